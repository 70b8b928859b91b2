# Helpers shared by every folder's CMakeLists.txt.

# Our own code builds with every warning as an error.
function(project_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# project_library(NAME folder-target SOURCES ... [DEPENDS ...])
# One static library per folder; headers are included as "folder/file.h"
# relative to the repository root.
function(project_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  project_warnings(${name})
endfunction()

# project_test(NAME name SOURCES ... [DEPENDS ...] [ENVIRONMENT ...] [TIMEOUT s])
# One GoogleTest executable, registered with CTest as one test. GUI tests run
# on Qt's offscreen platform unless the environment says otherwise.
function(project_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPENDS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  project_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;${ARG_ENVIRONMENT}")
endfunction()

# PROJECT_SANITIZE builds every target of ours, tests included, with a
# sanitizer (scripts/test --sanitize and --tsan): "address" is AddressSanitizer
# with UndefinedBehaviorSanitizer, where any undefined behaviour ends the test;
# "thread" is ThreadSanitizer. The system libraries stay uninstrumented.
set(PROJECT_SANITIZE "" CACHE STRING "Sanitizer for our code and tests: address, thread or empty")
set_property(CACHE PROJECT_SANITIZE PROPERTY STRINGS "" address thread)
if(PROJECT_SANITIZE STREQUAL "address")
  set(PROJECT_SANITIZE_FLAGS
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(PROJECT_SANITIZE STREQUAL "thread")
  set(PROJECT_SANITIZE_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT PROJECT_SANITIZE STREQUAL "")
  message(FATAL_ERROR "PROJECT_SANITIZE must be address, thread or empty, not '${PROJECT_SANITIZE}'")
endif()
# Set here, before any folder is added, so every target of the project gets them.
add_compile_options(${PROJECT_SANITIZE_FLAGS})
add_link_options(${PROJECT_SANITIZE_FLAGS})
