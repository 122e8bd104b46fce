# Shared build rules: our own code builds with warnings as errors, without
# fused multiply-add or fast-math, so single-precision results repeat exactly.

# Compiles through ccache when it is installed, unless a launcher was given.
# Paths are hashed relative to the source folder and the working folder is
# left out, so every clone and worktree shares the hits; the user's own ccache
# settings stay as they are.
find_program(TOWLINE_CCACHE ccache)
if(TOWLINE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(launcher env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${TOWLINE_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

set(TOWLINE_COMMON_FLAGS -ffp-contract=off -fno-fast-math)
set(TOWLINE_WARNING_FLAGS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)

if(TOWLINE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(TOWLINE_SANITIZE)
endif()
add_compile_options(${TOWLINE_COMMON_FLAGS})

# Adds every direct subdirectory of DIR that has a CMakeLists.txt, in name order.
function(towline_add_subdirectories dir)
  set(base ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  if(EXISTS ${base}/CMakeLists.txt)
    add_subdirectory(${dir})
    return()
  endif()
  file(GLOB children RELATIVE ${base} ${base}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${base}/${child} AND EXISTS ${base}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

function(towline_warnings target)
  target_compile_options(${target} PRIVATE ${TOWLINE_WARNING_FLAGS})
endfunction()

# towline_library(name SOURCES ... DEPS ...)
function(towline_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  towline_warnings(${name})
endfunction()

# towline_test_sources(var [EXCEPT file ...]): every *.cpp of the calling
# folder but the ones named, sorted. Test folders take their sources this way
# (docs/architecture.md).
function(towline_test_sources var)
  cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(skip ${ARG_EXCEPT})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${skip})
  endforeach()
  list(SORT sources)
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# towline_test(name [EXCEPT file ...] DEPS ...): a GoogleTest binary of every
# *.cpp of the calling folder (but the ones named), whose cases ctest lists
# one by one. Its contexts find assets/ through TOWLINE_SOURCE_DIR.
function(towline_test name)
  cmake_parse_arguments(ARG "" "" "EXCEPT;DEPS" ${ARGN})
  towline_test_sources(sources EXCEPT ${ARG_EXCEPT})
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/TestAssets.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} towline_engine_data GTest::gtest GTest::gmock
                        GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  towline_warnings(${name})
  # Stored progress goes to the build tree, never the user's own data.
  # One value per property: the discovery splits a list given to one.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data"
                       ENVIRONMENT_MODIFICATION "TOWLINE_SOURCE_DIR=set:${PROJECT_SOURCE_DIR}")
endfunction()

# towline_bench(name SOURCES ... DEPS ...)
function(towline_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  towline_warnings(${name})
endfunction()

# What the window tests (on an X server of their own) run under in the
# sanitize preset: the GL driver stays loaded with its worker threads to the
# end, and the leak checker's stop-the-world at exit now and then crashes on
# them; the headless suite checks for leaks, the window runs the rest.
set(TOWLINE_XVFB_ASAN "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
