# ccache as the compiler launcher when it is installed, unless a launcher is given already (the
# CMAKE_<LANG>_COMPILER_LAUNCHER variables or environment variables). The cache stays where
# ccache keeps it (~/.cache/ccache or CCACHE_DIR), outside the clone, so a developer's builds and
# CI on the same machine share their hits. LINSUAN_CCACHE=OFF builds without it.
#
# Sources compiled against a precompiled header are cached only when ccache may ignore the
# header's macros and time stamps, so the launcher sets that sloppiness for the build alone.
option(LINSUAN_CCACHE "Compile through ccache when it is installed" ON)

if(LINSUAN_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER AND NOT CMAKE_C_COMPILER_LAUNCHER)
  find_program(LINSUAN_CCACHE_PROGRAM ccache)
  if(LINSUAN_CCACHE_PROGRAM)
    set(launcher ${CMAKE_COMMAND} -E env
                 "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
                 ${LINSUAN_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
    message(STATUS "Compiler cache: ${LINSUAN_CCACHE_PROGRAM}")
  endif()
endif()
