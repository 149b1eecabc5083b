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
# (ASAN_OPTIONS, TSAN_OPTIONS, ...) still override them. Executables that
# link QtWebEngine get a variant that tolerates its delete-size mismatch.
function(qv_sanitizer_defaults)
  if(NOT QV_SANITIZE)
    return()
  endif()
  foreach(_variant qvsanitizerdefaults qvsanitizerdefaults_webengine)
    add_library(${_variant} OBJECT ${PROJECT_SOURCE_DIR}/tests/sanitizers/defaults.cpp)
    set_target_properties(${_variant} PROPERTIES AUTOMOC OFF)
    target_compile_definitions(${_variant} PRIVATE
      QV_SANITIZER_SUPP_DIR="${PROJECT_SOURCE_DIR}/tests/sanitizers")
    qv_warnings(${_variant})
  endforeach()
  target_compile_definitions(qvsanitizerdefaults_webengine PRIVATE QV_LINKS_WEBENGINE)
  set(_dirs ${PROJECT_SOURCE_DIR})
  while(_dirs)
    list(POP_FRONT _dirs _dir)
    get_property(_sub DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_sub})
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_t ${_targets})
      get_target_property(_type ${_t} TYPE)
      if(_type STREQUAL "EXECUTABLE")
        _qv_links_webengine(${_t} _web)
        if(_web)
          target_link_libraries(${_t} PRIVATE qvsanitizerdefaults_webengine)
        else()
          target_link_libraries(${_t} PRIVATE qvsanitizerdefaults)
        endif()
      endif()
    endforeach()
  endwhile()
endfunction()

# Whether target links Qt's WebEngine, directly or through our libraries.
function(_qv_links_webengine target out)
  set(_todo ${target})
  set(_seen "")
  set(_found FALSE)
  while(_todo AND NOT _found)
    list(POP_FRONT _todo _t)
    if(_t IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_t})
    if(_t MATCHES "^Qt6::WebEngine")
      set(_found TRUE)
    elseif(TARGET ${_t} AND NOT _t MATCHES "::")
      foreach(_prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(_libs ${_t} ${_prop})
        if(_libs)
          foreach(_l ${_libs})
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _l "${_l}")
            list(APPEND _todo ${_l})
          endforeach()
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()
