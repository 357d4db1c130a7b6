# Project-wide warning flags; third-party code is compiled elsewhere and never sees them.
function(quarrow_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
