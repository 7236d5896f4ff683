# The WebAssembly build (the web preset): the programs compiled with Debian's Emscripten, for
# node and for a page that a browser opens from disk. Include it after project() and before the
# first target; it does nothing in other builds.
if(NOT EMSCRIPTEN)
  return()
endif()

# zlib for WebAssembly, which web/build-zlib.sh makes from Debian's source package: Emscripten's
# own port would be downloaded at the first link.
set(ZTD_WEB_ZLIB "" CACHE PATH "The folder that web/build-zlib.sh filled with zlib for WebAssembly")
if(NOT EXISTS "${ZTD_WEB_ZLIB}/lib/libz.a" OR NOT EXISTS "${ZTD_WEB_ZLIB}/include/zlib.h")
  message(FATAL_ERROR "No zlib for WebAssembly in '${ZTD_WEB_ZLIB}' (ZTD_WEB_ZLIB): ./run page "
                      "makes it and the page (or web/build-zlib.sh build/web-zlib makes it alone)")
endif()
# Set from ZTD_WEB_ZLIB on every configure, so that a new folder takes effect.
set(ZLIB_INCLUDE_DIR "${ZTD_WEB_ZLIB}/include" CACHE PATH "zlib's headers for WebAssembly" FORCE)
set(ZLIB_LIBRARY "${ZTD_WEB_ZLIB}/lib/libz.a" CACHE FILEPATH "zlib for WebAssembly" FORCE)

# emcc's link runs its JavaScript optimizer with node, which needs the acorn module; a node that
# is not Debian's own does not look in Debian's module folder, so every link is told it.
set(ZTD_ACORN_MODULES /usr/share/nodejs CACHE PATH "The node module folder that holds acorn")
if(NOT EXISTS "${ZTD_ACORN_MODULES}/acorn/package.json")
  message(FATAL_ERROR "No acorn module in '${ZTD_ACORN_MODULES}' (ZTD_ACORN_MODULES): "
                      "install Debian's node-acorn")
endif()
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${ZTD_ACORN_MODULES}")

# CLI11 and the JSON library throw, and the programs catch std::bad_alloc: Emscripten's default
# turns every throw into an abort. No -pthread: a page opened from disk gets one thread, and so
# does every WebAssembly build here. The memory grows as the listings need it.
target_compile_options(ztd_warnings INTERFACE -fexceptions)
target_link_options(ztd_warnings INTERFACE -fexceptions -sALLOW_MEMORY_GROWTH=1)
