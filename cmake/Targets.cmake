# Shared helpers for the libraries, programs and tests of the tree.

# A shared library of the system: hidden visibility, own symbols bound inside.
function(orvane_shared_library target)
  add_library(${target} SHARED ${ARGN})
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic -Wl,--no-undefined)
endfunction()

# A test's bound in CTest. It is there to end a hang; the sanitized builds
# run the tests that fork, kill and restart children several times slower,
# and a loaded machine slows them again: the killed-save test took four
# minutes under the thread sanitizer beside a busy load and a build.
if(ORVANE_TSAN OR ORVANE_SANITIZERS)
  set(ORVANE_TEST_TIMEOUT 600)
else()
  set(ORVANE_TEST_TIMEOUT 120)
endif()

# Every test program links it: each test starts without the caller's values
# of the system's environment variables, and takes its scratch folders from
# scratch_folder.h.
set(orvane_test_support ${PROJECT_SOURCE_DIR}/test_support)
add_library(orvane_test_environment OBJECT ${orvane_test_support}/test_environment.cpp
                                           ${orvane_test_support}/scratch_folder.cpp)
target_link_libraries(orvane_test_environment PUBLIC GTest::gtest)
target_include_directories(orvane_test_environment PUBLIC ${orvane_test_support})
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/system_variables.txt orvane_system_variables REGEX "^[A-Za-z_]")
list(JOIN orvane_system_variables " " orvane_system_variables)
target_compile_definitions(orvane_test_environment PRIVATE ORVANE_SYSTEM_VARIABLES="${orvane_system_variables}")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/system_variables.txt)

# One test program for a folder of tests: every *_test.cpp in DIR, with the
# helpers in DIR/support. DIR may be a list, for a library whose folders
# each keep their tests beside them but share one program. The suites named
# THREADED are labelled as orvane_threaded_suites labels them.
# Usage: orvane_test_folder(NAME DIR LIBS lib1 lib2 ... [THREADED suite1 suite2 ...])
function(orvane_test_folder name dirs)
  cmake_parse_arguments(T "" "" "LIBS;THREADED" ${ARGN})
  set(sources "")
  set(helpers "")
  foreach(dir ${dirs})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*_test.cpp ${dir}/test_*.cpp)
    list(APPEND sources ${found})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/support/*.cpp)
    list(APPEND helpers ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${helpers})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads
                        orvane_test_environment)
  target_include_directories(${name} PRIVATE ${dirs})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ORVANE_TEST_TIMEOUT})
  if(T_THREADED)
    orvane_threaded_suites(${name} ${T_THREADED})
  endif()
endfunction()

# Labels "threaded" every test of PROGRAM in the named suites: those that
# start a thread or a process, which tools/test --hunt repeats to find races.
# A suite's name covers its parameterised and typed forms (Inst/Suite.Test/x,
# Suite/0.Test) under any test prefix, so a test added to a named suite is
# labelled without more. Called after PROGRAM's tests are declared, in the
# same folder: the labels are set once CTest has read the tests the program
# lists.
# Usage: orvane_threaded_suites(PROGRAM suite1 suite2 ...)
function(orvane_threaded_suites program)
  if(NOT TARGET ${program})
    return()
  endif()
  list(JOIN ARGN "|" suites)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${program}_threaded.cmake)
  file(WRITE ${script}
    "foreach(test IN LISTS ${program}_TESTS)\n"
    "  if(test MATCHES \"(^|\\\\.)([^./]+/)?(${suites})(/[^./]+)?\\\\.[^.]+$\")\n"
    "    set_tests_properties(\"\${test}\" PROPERTIES LABELS threaded)\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# Fuzz targets. libFuzzer needs clang; tools/fuzz makes such a build under
# build/fuzz with ORVANE_FUZZ on, and only that build declares them.
if(ORVANE_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES Clang)
  set(ORVANE_FUZZ_BUILD ON)
else()
  set(ORVANE_FUZZ_BUILD OFF)
endif()

# Instruments the code of the named targets that a fuzz target drives
# through a library, not built into the target itself.
function(orvane_fuzz_instrument)
  if(NOT ORVANE_FUZZ_BUILD)
    return()
  endif()
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  endforeach()
endfunction()

# A fuzz target: a program of its SOURCES, instrumented, that tools/fuzz runs
# from the inputs in its SEEDS folder. Every target declared is a line
# "NAME SEEDS" of fuzz_targets.txt in the build folder, which tools/fuzz
# reads.
# Usage: orvane_fuzz_target(NAME SEEDS dir SOURCES ... [INCLUDES ...] [LIBS ...] [DEPENDS ...])
function(orvane_fuzz_target name)
  if(NOT ORVANE_FUZZ_BUILD)
    return()
  endif()
  cmake_parse_arguments(F "" "SEEDS" "SOURCES;INCLUDES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_include_directories(${name} PRIVATE ${F_INCLUDES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  if(F_DEPENDS)
    add_dependencies(${name} ${F_DEPENDS})
  endif()
  set_property(GLOBAL APPEND PROPERTY ORVANE_FUZZ_TARGETS "${name} ${F_SEEDS}")
endfunction()

function(orvane_write_fuzz_targets)
  if(NOT ORVANE_FUZZ_BUILD)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY ORVANE_FUZZ_TARGETS)
  list(JOIN targets "\n" lines)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_targets.txt CONTENT "${lines}\n" @ONLY)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL orvane_write_fuzz_targets)
