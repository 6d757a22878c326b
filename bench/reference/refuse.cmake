# Fails a test with the reason it cannot run: cmake -DREASON=<text> -P refuse.cmake
message(FATAL_ERROR "comparison refused: ${REASON}")
