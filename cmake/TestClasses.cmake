# One CTest entry per test class. A test program lists its registered classes with
# `--list-classes`; CTest asks it each time it reads the tests, so a class added, renamed or
# removed is picked up without reconfiguring, and a program that cannot list its classes stops
# CTest with an error instead of dropping its tests.
#
#   linsuan_add_test_classes(<target> PREFIX <name> LABELS <label>... [ENVIRONMENT <var=value>...])
#
# Each class becomes the test <name>.<Class>, running the program with LINSUAN_TEST_CLASS=<Class>.
function(linsuan_add_test_classes target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX" "LABELS;ENVIRONMENT")
  if(NOT arg_PREFIX)
    message(FATAL_ERROR "linsuan_add_test_classes(${target}): PREFIX is missing")
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_classes.cmake")
  string(REPLACE ";" "\\\\;" environment "${arg_ENVIRONMENT}")
  string(REPLACE ";" "\\\\;" labels "${arg_LABELS}")
  file(GENERATE OUTPUT "${include_file}" CONTENT "\
set(program \"$<TARGET_FILE:${target}>\")
if(NOT EXISTS \"\${program}\")
  message(FATAL_ERROR \"${target} is not built; build the project before running the tests\")
endif()
execute_process(COMMAND \"\${program}\" --list-classes
                OUTPUT_VARIABLE classes ERROR_VARIABLE errors RESULT_VARIABLE result)
string(STRIP \"\${classes}\" classes)
if(NOT result EQUAL 0 OR classes STREQUAL \"\")
  message(FATAL_ERROR \"${target} --list-classes failed (\${result}): \${errors}\")
endif()
string(REPLACE \"\\n\" \";\" classes \"\${classes}\")
foreach(class IN LISTS classes)
  add_test(\"${arg_PREFIX}.\${class}\" \"\${program}\")
  set_tests_properties(\"${arg_PREFIX}.\${class}\" PROPERTIES
    ENVIRONMENT \"LINSUAN_TEST_CLASS=\${class};${environment}\"
    LABELS \"${labels}\"
    WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\")
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
