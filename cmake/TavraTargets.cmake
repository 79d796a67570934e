# Build settings shared by every target of our own, carried by an interface
# target so that nothing is set globally.
add_library(tavra_build_flags INTERFACE)
target_compile_features(tavra_build_flags INTERFACE cxx_std_20)
target_compile_options(tavra_build_flags INTERFACE -Wall -Wextra -Werror)
if(TAVRA_SANITIZE)
    target_compile_options(tavra_build_flags INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(tavra_build_flags INTERFACE -fsanitize=address,undefined)
endif()

# tavra_use_defaults(<target>): gives one of our targets the shared settings.
function(tavra_use_defaults target)
    target_link_libraries(${target} PRIVATE tavra_build_flags)
endfunction()

# tavra_use_test_paths(<target>): where a test program finds the sources
# (sample files) and the built programs.
function(tavra_use_test_paths target)
    target_compile_definitions(${target} PRIVATE
        TAVRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TAVRA_BUILD_DIR="${PROJECT_BINARY_DIR}")
endfunction()

# tavra_add_gtest(<name> SOURCES <files...> LIBRARIES <targets...>):
# one GoogleTest executable, registered with CTest test by test.
function(tavra_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    tavra_use_defaults(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
    tavra_use_test_paths(${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# With TAVRA_FUZZ under clang every target of our own carries libFuzzer's
# coverage instrumentation; the fuzz programs add the fuzzer's own main
# (tests/fuzz).
if(TAVRA_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(tavra_build_flags INTERFACE -fsanitize=fuzzer-no-link)
    target_link_options(tavra_build_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()
