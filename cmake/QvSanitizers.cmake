# -DQV_SANITIZE=address,undefined or -DQV_SANITIZE=thread instruments every
# target of the tree (client, dev server, tests, tools). The system libraries
# (Qt, SQLite, fontconfig, GoogleTest) stay uninstrumented; what they alone
# report is suppressed in tests/sanitizers/, nothing of ours.
set(QV_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread (empty: none)")

if(QV_SANITIZE)
  string(REPLACE "," ";" _qv_san "${QV_SANITIZE}")
  foreach(_s ${_qv_san})
    if(NOT _s MATCHES "^(address|undefined|thread|leak)$")
      message(FATAL_ERROR "QV_SANITIZE: unknown sanitizer '${_s}'")
    endif()
  endforeach()
  if("thread" IN_LIST _qv_san AND ("address" IN_LIST _qv_san OR "leak" IN_LIST _qv_san))
    message(FATAL_ERROR "QV_SANITIZE: thread cannot be combined with address or leak")
  endif()

  add_compile_options(-fsanitize=${QV_SANITIZE} -fno-omit-frame-pointer)
  if("undefined" IN_LIST _qv_san)
    # A finding fails the test instead of printing a line nobody reads.
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The instrumentation makes GCC's flow analysis report faults that are
    # not there: uninitialised reads (Boost.Beast's optional) and unpaired
    # new/delete (Boost.Asio's coroutine frames). GCC's manual warns against
    # -Werror with sanitizers for this reason; the normal build keeps both
    # warnings, and ASan checks the pairing at run time.
    add_compile_options(-Wno-maybe-uninitialized -Wno-mismatched-new-delete)
    if("thread" IN_LIST _qv_san)
      # GCC's note that TSan does not model atomic_thread_fence.
      add_compile_options(-Wno-tsan)
    endif()
  endif()
  add_link_options(-fsanitize=${QV_SANITIZE})
  message(STATUS "Sanitizers: ${QV_SANITIZE}")
endif()

# Every executable gets the runtime's default options and the suppression
# files compiled in, so ctest, its test discovery, the dev server the tests
# start and a hand-started binary all run alike. Variables in the environment
# (ASAN_OPTIONS, TSAN_OPTIONS, ...) still override them.
function(qv_sanitizer_defaults)
  if(NOT QV_SANITIZE)
    return()
  endif()
  add_library(qvsanitizerdefaults OBJECT ${PROJECT_SOURCE_DIR}/tests/sanitizers/defaults.cpp)
  set_target_properties(qvsanitizerdefaults PROPERTIES AUTOMOC OFF)
  target_compile_definitions(qvsanitizerdefaults PRIVATE
    QV_SANITIZER_SUPP_DIR="${PROJECT_SOURCE_DIR}/tests/sanitizers")
  qv_warnings(qvsanitizerdefaults)
  set(_dirs ${PROJECT_SOURCE_DIR})
  while(_dirs)
    list(POP_FRONT _dirs _dir)
    get_property(_sub DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_sub})
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_t ${_targets})
      get_target_property(_type ${_t} TYPE)
      if(_type STREQUAL "EXECUTABLE")
        target_link_libraries(${_t} PRIVATE qvsanitizerdefaults)
      endif()
    endforeach()
  endwhile()
endfunction()
