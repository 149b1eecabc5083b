# The fuzz configuration (-DQV_FUZZ=ON, clang only): the wire, data and
# record libraries plus the two promotions sources the targets exercise, all
# built with libFuzzer's coverage and AddressSanitizer/UBSan, and the targets
# in tests/fuzz. Qt and the other system libraries stay uninstrumented.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "QV_FUZZ needs clang (e.g. -DCMAKE_CXX_COMPILER=clang++)")
endif()

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui)
find_package(Boost 1.74 REQUIRED)
find_package(simdjson REQUIRED)
find_package(Threads REQUIRED)

include(${PROJECT_SOURCE_DIR}/cmake/QvWarnings.cmake)

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
  -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

add_subdirectory(${PROJECT_SOURCE_DIR}/platform ${PROJECT_BINARY_DIR}/platform)
add_subdirectory(${PROJECT_SOURCE_DIR}/server ${PROJECT_BINARY_DIR}/server)
add_subdirectory(${PROJECT_SOURCE_DIR}/tests/fuzz ${PROJECT_BINARY_DIR}/fuzz)
