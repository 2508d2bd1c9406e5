# Helpers for test, benchmark and fuzz programs.
#
# korvane_add_test(NAME n SOURCES ... [LIBRARIES ...] [LABELS ...] [SANITIZE] [QT])
#   A GoogleTest program run by CTest in the headless environment (offscreen SDL video, dummy SDL
#   audio, offscreen Qt). SANITIZE adds it to the sanitizer runs of scripts/test; QT links Qt Test
#   instead of gtest_main.
# korvane_add_benchmark(NAME n SOURCES ... [LIBRARIES ...])
#   A Google Benchmark program; built with the tests, run by hand (never by CTest).
# korvane_add_fuzzer(NAME n SOURCES ... [LIBRARIES ...])
#   A libFuzzer target; only with -DKORVANE_FUZZ=ON and clang (scripts/fuzz runs them).

set(KORVANE_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/tests)
set(KORVANE_TEST_ENV
  "SDL_VIDEODRIVER=offscreen"
  "SDL_AUDIODRIVER=dummy"
  "QT_QPA_PLATFORM=offscreen"
  "ASAN_OPTIONS=detect_leaks=0"
  "KORVANE_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
  "KORVANE_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
)

if(NOT TARGET korvane_sanitize_tests)
  add_custom_target(korvane_sanitize_tests)
endif()

function(korvane_add_test)
  cmake_parse_arguments(T "SANITIZE;QT" "NAME" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_QT)
    set_target_properties(${T_NAME} PROPERTIES AUTOMOC ON)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBRARIES} Qt6::Test)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBRARIES} GTest::gtest GTest::gtest_main GTest::gmock)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    KORVANE_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    KORVANE_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KORVANE_TEST_BIN_DIR})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(labels ${T_LABELS})
  if(T_SANITIZE)
    list(APPEND labels sanitize)
    add_dependencies(korvane_sanitize_tests ${T_NAME})
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${KORVANE_TEST_ENV}" TIMEOUT 600)
  if(labels)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}")
  endif()
endfunction()

function(korvane_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBRARIES} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${B_NAME} PRIVATE
    KORVANE_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    KORVANE_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

function(korvane_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBRARIES})
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
