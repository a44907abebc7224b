# Warnings for the project's own targets.
function(linsuan_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(LINSUAN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
