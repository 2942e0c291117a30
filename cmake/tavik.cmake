# Shared build helpers: warning flags for our targets and one ctest entry per test file.

set(TAVIK_FIXTURES_DIR "${PROJECT_SOURCE_DIR}/tests/fixtures/real")

# Sanitized and fuzzing builds instrument every target of the build directory, so a
# fault is caught wherever the core is used from (tests, tools, harnesses). A fault
# aborts rather than prints and carries on: a test must fail on it.
if(TAVIK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TAVIK_FUZZ needs clang: configure with CC=clang-14 CXX=clang++-14")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -Wno-unknown-warning-option)
elseif(TAVIK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined)
endif()
if(TAVIK_FUZZ OR TAVIK_SANITIZE)
  add_compile_options(-fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

function(tavik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local)
  if(TAVIK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# tavik_core_library(name SOURCES ... LIBS ...): a core library (QtCore at most).
function(tavik_core_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core ${A_LIBS})
  tavik_warnings(${name})
endfunction()

# tavik_test(name SOURCES ... LIBS ...): a GoogleTest executable, one ctest entry.
# Tests find the sample files (tests/fixtures/real) through TAVIK_FIXTURES_DIR and
# scratch space through TAVIK_BINARY_DIR; both are compiled in so the test runs
# from any directory. XDG_DATA_HOME points into the build tree, so a program that
# falls back to the user's own setup directory never touches the real one.
function(tavik_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main tavik_testsupport)
  tavik_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;XDG_DATA_HOME=${PROJECT_BINARY_DIR}/test-data-home")
endfunction()

# tavik_qtest(name SOURCES ... LIBS ...): a Qt Test executable for widgets.
function(tavik_qtest name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} Qt6::Test tavik_testsupport)
  tavik_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;XDG_DATA_HOME=${PROJECT_BINARY_DIR}/test-data-home")
endfunction()

# tavik_module(name LIBS ... TEST_LIBS ...): the library of one folder. Every .cpp
# of the folder that is not a test goes into the library; every *_test.cpp becomes
# its own test executable and ctest entry linked against the library. New files
# are picked up without editing the CMakeLists (the glob is re-checked at build).
function(tavik_module name)
  cmake_parse_arguments(A "" "" "LIBS;TEST_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$")
  tavik_core_library(${name} SOURCES ${srcs} LIBS ${A_LIBS})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(t ${tests})
    get_filename_component(tn ${t} NAME_WE)
    tavik_test(${tn} SOURCES ${t} LIBS ${name} ${A_TEST_LIBS})
  endforeach()
endfunction()

# tavik_gui_module(name LIBS ... TEST_LIBS ...): the widget library of a gui/
# folder. Like tavik_module, but the tests are Qt Tests run offscreen, and a
# main.cpp in the folder is left to the folder's own executable.
function(tavik_gui_module name)
  cmake_parse_arguments(A "" "" "LIBS;TEST_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "(_test|/main)\\.cpp$")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS} Qt6::Widgets)
  tavik_warnings(${name})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(t ${tests})
    get_filename_component(tn ${t} NAME_WE)
    tavik_qtest(${tn} SOURCES ${t} LIBS ${name} ${A_TEST_LIBS})
  endforeach()
endfunction()
