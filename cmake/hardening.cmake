# Flags that whole builds need, carried by interface targets that every target links, so that
# no flag goes into the global ones:
#   ztd_hardening   the hardening of Debian's own packages, for the optimised build that gets
#                   packed: fortified libc calls, a strong stack protector, a position-independent
#                   executable, and relocations made read-only and bound at start-up. Only the
#                   Release configuration gets it, since _FORTIFY_SOURCE needs its optimisation.
#                   Not for WebAssembly: Emscripten has no stack protector guard to link, nor a
#                   loader that would apply the rest.
#   ztd_sanitizers  AddressSanitizer and UndefinedBehaviorSanitizer when ZTD_SANITIZE is on, and
#                   libFuzzer's coverage as well when ZTD_FUZZ is on.
add_library(ztd_hardening INTERFACE)
if(NOT WIN32 AND NOT EMSCRIPTEN AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(ztd_hardening INTERFACE
    $<$<CONFIG:Release>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fPIE>)
  target_link_options(ztd_hardening INTERFACE $<$<CONFIG:Release>:-pie -Wl,-z,relro,-z,now>)
endif()

add_library(ztd_sanitizers INTERFACE)
set(sanitizers "")
if(ZTD_SANITIZE OR ZTD_FUZZ)
  set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
endif()
if(ZTD_FUZZ)
  list(APPEND sanitizers -fsanitize=fuzzer-no-link)
endif()
target_compile_options(ztd_sanitizers INTERFACE ${sanitizers})
if(ZTD_SANITIZE OR ZTD_FUZZ)
  target_link_options(ztd_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
