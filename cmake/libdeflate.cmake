# libdeflate, which inflates in one call the members that fit in memory (zlib streams the
# others): the target ztd_libdeflate, empty when ZTD_LIBDEFLATE is off, which leaves zlib alone.
# On the build machine it is Debian's libdeflate-dev. Debian has no libdeflate for mingw-w64, so
# a Windows cross build fetches Debian's libdeflate source package once into the build folder
# (cmake/debian-source.sh, which needs dpkg-dev, and root the first time when apt knows no source
# packages) and builds its static library with its own Makefile and the cross compiler; the
# WebAssembly build (Emscripten) does the same with emcc.
set(libdeflate_default ON)
option(ZTD_LIBDEFLATE "Inflate the members that fit in memory with libdeflate" ${libdeflate_default})
add_library(ztd_libdeflate INTERFACE)
# What inflates the members, as the Windows release's README.txt says it (packaging.cmake).
if(NOT ZTD_LIBDEFLATE)
  set_property(GLOBAL PROPERTY ztd_inflaters "zlib")
  message(STATUS "ztd-audit inflates every member with zlib")
  return()
endif()
set_property(GLOBAL PROPERTY ztd_inflaters "libdeflate (its licence is in
   libdeflate-COPYING.txt), and those larger than 64 MiB with zlib")
message(STATUS "ztd-audit inflates the members of up to 64 MiB with libdeflate, larger ones with zlib")

if((WIN32 AND CMAKE_CROSSCOMPILING) OR EMSCRIPTEN)
  set(libdeflate_fetch ${PROJECT_BINARY_DIR}/debian-source)
  execute_process(
    COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/debian-source.sh libdeflate ${libdeflate_fetch}
    OUTPUT_VARIABLE libdeflate_source OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE libdeflate_fetched)
  if(NOT libdeflate_fetched EQUAL 0 OR NOT EXISTS ${libdeflate_source}/libdeflate.h)
    message(FATAL_ERROR "Debian's libdeflate source could not be fetched (see above); "
                        "-DZTD_LIBDEFLATE=OFF builds with zlib alone")
  endif()
  # Only the decompressor and the CRC-32 (which comes with the gzip format) are used. The
  # library is built in the fetched folder, by a make of its own jobs.
  # Its Makefile names the static library by the platform that the compiler builds for.
  set(libdeflate_file libdeflatestatic.lib)
  if(EMSCRIPTEN)
    set(libdeflate_file libdeflate.a)
  endif()
  set(libdeflate_library ${libdeflate_source}/${libdeflate_file})
  include(ExternalProject)
  ExternalProject_Add(libdeflate_build
    SOURCE_DIR ${libdeflate_source}
    BUILD_IN_SOURCE TRUE
    CONFIGURE_COMMAND ""
    BUILD_COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS
                  make -j 4 CC=${CMAKE_C_COMPILER} AR=${CMAKE_AR} DECOMPRESSION_ONLY=1
                  DISABLE_ZLIB=1 ${libdeflate_file}
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${libdeflate_library})
  add_library(libdeflate_static STATIC IMPORTED)
  set_target_properties(libdeflate_static PROPERTIES IMPORTED_LOCATION ${libdeflate_library})
  add_dependencies(libdeflate_static libdeflate_build)
  # Only libdeflate.h from a folder of the library's own sources.
  set(libdeflate_headers ${PROJECT_BINARY_DIR}/libdeflate-headers)
  file(MAKE_DIRECTORY ${libdeflate_headers})
  file(COPY ${libdeflate_source}/libdeflate.h DESTINATION ${libdeflate_headers})
  target_include_directories(ztd_libdeflate SYSTEM INTERFACE ${libdeflate_headers})
  target_link_libraries(ztd_libdeflate INTERFACE libdeflate_static)
  # The programs carry libdeflate, so the release zip carries its licence, as the licence asks.
  install(FILES ${libdeflate_source}/COPYING DESTINATION . RENAME libdeflate-COPYING.txt)
else()
  find_path(LIBDEFLATE_INCLUDE_DIR libdeflate.h REQUIRED)
  find_library(LIBDEFLATE_LIBRARY deflate REQUIRED)
  target_include_directories(ztd_libdeflate SYSTEM INTERFACE ${LIBDEFLATE_INCLUDE_DIR})
  target_link_libraries(ztd_libdeflate INTERFACE ${LIBDEFLATE_LIBRARY})
endif()
target_compile_definitions(ztd_libdeflate INTERFACE ZTD_WITH_LIBDEFLATE)
