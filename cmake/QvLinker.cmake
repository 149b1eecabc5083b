# LLVM's lld links the ~80 test and tool executables several times faster
# than GNU ld (about 0.7 s against 2.9 s for a test), which is most of the
# link time of a clean build. GNU ld stays when lld is missing or refused.
option(QV_USE_LLD "Link with lld when the compiler accepts it" ON)
if(QV_USE_LLD AND NOT CMAKE_CXX_FLAGS MATCHES "-fuse-ld=" AND NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=")
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" QV_HAVE_LLD)
  if(QV_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
