# Shared build rules for every library, test, benchmark and fuzz target.

# Installed layout, as Debian places games: the executable in games/, its game folder in
# share/games/brindlemoor/. The executable finds that folder relative to its own, so an installed tree works
# under any prefix.
include(GNUInstallDirs)
set(BM_INSTALL_BIN_DIR games)
set(BM_INSTALL_GAME_DIR ${CMAKE_INSTALL_DATADIR}/games/brindlemoor)
file(RELATIVE_PATH BM_GAME_DIR_FROM_BIN ${CMAKE_INSTALL_PREFIX}/${BM_INSTALL_BIN_DIR}
     ${CMAKE_INSTALL_PREFIX}/${BM_INSTALL_GAME_DIR})

set(BM_WARNINGS -Wall -Wextra)
if(BM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(BM_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "BM_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
function(bm_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# bm_library(NAME SOURCES a.cpp b.cpp LIBS dep1 dep2)
# Headers are included from the repository root: #include "platform/fs/fs.h".
function(bm_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${BM_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# bm_test(NAME SOURCES t1.cpp LIBS lib1)  -> a GoogleTest executable registered with CTest.
find_package(GTest QUIET)
function(bm_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${BM_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE BM_SOURCE_DIR="${PROJECT_SOURCE_DIR}" BM_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "BRINDLEMOOR_TEST=1")
endfunction()

# bm_bench(NAME SOURCES b.cpp LIBS lib1) -> a Google Benchmark executable (run by hand or by CI for information).
find_package(benchmark QUIET)
function(bm_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${BM_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# bm_fuzzer(NAME SOURCES f.cpp LIBS lib1 [COSTLY] [OPTIONS -flag=value ...]) -> a libFuzzer target; .ci/run
# runs each for a bounded time, with its OPTIONS. A COSTLY target, whose runs take milliseconds, runs after
# the others on every processor.
function(bm_fuzzer name)
  cmake_parse_arguments(ARG "COSTLY" "" "SOURCES;LIBS;OPTIONS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(ARG_COSTLY)
    set(share costly)
  else()
    set(share one)
  endif()
  list(JOIN ARG_OPTIONS " " options)
  # One line for .ci/run: name|share|options
  set_property(GLOBAL APPEND PROPERTY BM_FUZZERS "${name}|${share}|${options}")
endfunction()
