# ccache as the compiler launcher when it is installed, unless another launcher is given (the
# CMAKE_<LANG>_COMPILER_LAUNCHER variables or environment variables). The cache stays where
# ccache keeps it (~/.cache/ccache or CCACHE_DIR), outside the clone, so a developer's builds and
# CI on the same machine share their hits. LINSUAN_CCACHE=OFF builds without it.
#
# ccache caches a source compiled against a precompiled header only when it may ignore the
# header's macros and time stamps, so ccache is started with that sloppiness for this build,
# also when it was given as the launcher by name.
option(LINSUAN_CCACHE "Compile through ccache when it is installed" ON)

set(linsuan_ccache_sloppiness
    "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime")
if(LINSUAN_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT CMAKE_C_COMPILER_LAUNCHER)
  find_program(LINSUAN_CCACHE_PROGRAM ccache)
  if(LINSUAN_CCACHE_PROGRAM)
    foreach(lang C CXX)
      set(CMAKE_${lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${linsuan_ccache_sloppiness}
                                          ${LINSUAN_CCACHE_PROGRAM})
    endforeach()
    message(STATUS "Compiler cache: ${LINSUAN_CCACHE_PROGRAM}")
  endif()
else()
  foreach(lang C CXX)
    set(launcher_name "")
    if(CMAKE_${lang}_COMPILER_LAUNCHER)
      list(GET CMAKE_${lang}_COMPILER_LAUNCHER 0 launcher)
      get_filename_component(launcher_name "${launcher}" NAME)
    endif()
    if(launcher_name STREQUAL "ccache")
      set(CMAKE_${lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${linsuan_ccache_sloppiness}
                                          ${CMAKE_${lang}_COMPILER_LAUNCHER})
    endif()
  endforeach()
endif()
