# The compiler of the clang presets (clang, fuzz, coverage): clang++ as
# tools/llvm-tool finds it, the plain name first and then the newest
# versioned one, so that the presets name no release of clang.
if(NOT CMAKE_CXX_COMPILER)
  execute_process(
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/../tools/llvm-tool clang++
    OUTPUT_VARIABLE talno_clang OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_VARIABLE talno_clang_error RESULT_VARIABLE talno_clang_failed)
  if(talno_clang_failed)
    message(FATAL_ERROR "${talno_clang_error}")
  endif()
  set(CMAKE_CXX_COMPILER ${talno_clang} CACHE FILEPATH "clang++ of the clang presets")
endif()
