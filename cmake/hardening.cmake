# The hardening of Debian's own packages, for the optimised build that gets packed: fortified
# libc calls, a strong stack protector, a position-independent executable, and relocations made
# read-only and bound at start-up. Only the Release flags get it, so the test, sanitizer and
# fuzz builds are left alone; _FORTIFY_SOURCE needs the optimisation that Release has. Include
# it after project() and before the first target. Not for WebAssembly: Emscripten has no stack
# protector guard to link, nor a loader that would apply the rest.
if(NOT WIN32 AND NOT EMSCRIPTEN AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  string(APPEND CMAKE_CXX_FLAGS_RELEASE
         " -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fPIE")
  string(APPEND CMAKE_EXE_LINKER_FLAGS_RELEASE " -pie -Wl,-z,relro,-z,now")
endif()
