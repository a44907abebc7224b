# Keeps a library off Qt modules it must not use. For each header of the forbidden modules a header
# of the same name that stops the compile with #error is generated, as <Module/Header> and as the
# bare <Header>, and the folder goes first on the library's include path. The compiler then finds
# the guard before the Qt include root (which is on every Qt target's path), so a forbidden include
# fails where it is written instead of compiling because the root happens to be reachable.
#
#   linsuan_forbid_qt_modules(<target> MODULES <Qt module>... REASON <text>)
function(linsuan_forbid_qt_modules target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "REASON" "MODULES")
  set(guard_dir "${CMAKE_BINARY_DIR}/include_guards/${target}")
  set(stamp "${guard_dir}/.stamp")
  set(stamp_text "${Qt6_VERSION}|${arg_MODULES}|${arg_REASON}|1")
  set(old_stamp "")
  if(EXISTS "${stamp}")
    file(READ "${stamp}" old_stamp)
  endif()
  if(NOT old_stamp STREQUAL stamp_text)
    file(REMOVE_RECURSE "${guard_dir}")
    list(TRANSFORM arg_MODULES PREPEND Qt OUTPUT_VARIABLE module_folders)
    foreach(module IN LISTS arg_MODULES)
      get_target_property(module_dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
      set(header_dir "")
      foreach(dir IN LISTS module_dirs)
        get_filename_component(dir_name "${dir}" NAME)
        if(dir_name STREQUAL "Qt${module}")
          set(header_dir "${dir}")
        endif()
      endforeach()
      if(NOT header_dir OR NOT IS_DIRECTORY "${header_dir}")
        message(FATAL_ERROR "cannot find the headers of Qt${module} to guard ${target} against")
      endif()
      file(GLOB headers RELATIVE "${header_dir}" "${header_dir}/*")
      if(NOT headers)
        message(FATAL_ERROR "Qt${module} in ${header_dir} has no headers")
      endif()
      foreach(header IN LISTS headers)
        if(IS_DIRECTORY "${header_dir}/${header}")
          continue()
        endif()
        set(text "#error ${target}: ${arg_REASON} (<Qt${module}/${header}>)\n")
        file(WRITE "${guard_dir}/Qt${module}/${header}" "${text}")
        # The module header <QtGui/QtGui> has the name of the module's folder, which the guard
        # folder holds already.
        if(NOT header IN_LIST module_folders)
          file(WRITE "${guard_dir}/${header}" "${text}")
        endif()
      endforeach()
    endforeach()
    file(WRITE "${stamp}" "${stamp_text}")
  endif()
  target_include_directories(${target} BEFORE PRIVATE "${guard_dir}")
endfunction()

# A CTest that compiles one small file with the include path, definitions and Qt modules of
# <target> and expects it to compile (EXPECT compiles) or to stop at a guard (EXPECT guarded).
#
#   linsuan_include_probe(<name> TARGET <target> INCLUDE <header> EXPECT compiles|guarded)
function(linsuan_include_probe name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TARGET;INCLUDE;EXPECT" "")
  set(source "${CMAKE_BINARY_DIR}/include_guards/probes/${name}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "#include <${arg_INCLUDE}>\nint probe_${name}();\nint probe_${name}() { return 0; }\n")
  set(probe include_probe_${name})
  add_library(${probe} OBJECT EXCLUDE_FROM_ALL "${source}")
  set_target_properties(${probe} PROPERTIES AUTOMOC OFF)
  target_include_directories(${probe} PRIVATE
                             $<TARGET_PROPERTY:${arg_TARGET},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${probe} PRIVATE
                             $<TARGET_PROPERTY:${arg_TARGET},COMPILE_DEFINITIONS>)
  target_link_libraries(${probe} PRIVATE $<TARGET_PROPERTY:${arg_TARGET},LINK_LIBRARIES>)
  add_test(NAME include_guard.${name}
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${probe})
  # The probes build in the build tree; one at a time.
  set_tests_properties(include_guard.${name} PROPERTIES LABELS core RESOURCE_LOCK build_tree)
  if(arg_EXPECT STREQUAL "guarded")
    # Only the guard's own message counts: a probe failing for any other reason fails the test.
    get_filename_component(header_name "${arg_INCLUDE}" NAME)
    set_tests_properties(include_guard.${name} PROPERTIES
                         PASS_REGULAR_EXPRESSION "#error ${arg_TARGET}: [^\n]*/${header_name}>")
  elseif(NOT arg_EXPECT STREQUAL "compiles")
    message(FATAL_ERROR "linsuan_include_probe(${name}): EXPECT compiles or guarded")
  endif()
endfunction()
