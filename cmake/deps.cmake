# Imported targets for the third-party libraries that scripts/setup built.
include(${GAMELIST_DEPS_FILE})

set(mingw_lib /usr/${GAMELIST_TRIPLE}/lib)

add_library(gl_zlib STATIC IMPORTED GLOBAL)
set_target_properties(gl_zlib PROPERTIES IMPORTED_LOCATION ${mingw_lib}/libz.a)
add_library(ZLIB::ZLIB ALIAS gl_zlib)

add_library(gl_minizip STATIC IMPORTED GLOBAL)
set_target_properties(gl_minizip PROPERTIES
  IMPORTED_LOCATION ${GAMELIST_MINIZIP_DIR}/lib/libminizip.a
  INTERFACE_INCLUDE_DIRECTORIES ${GAMELIST_MINIZIP_DIR}/include
  INTERFACE_LINK_LIBRARIES gl_zlib)
add_library(minizip::minizip ALIAS gl_minizip)

add_library(gl_png STATIC IMPORTED GLOBAL)
set_target_properties(gl_png PROPERTIES
  IMPORTED_LOCATION ${GAMELIST_LIBPNG_DIR}/lib/libpng.a
  INTERFACE_INCLUDE_DIRECTORIES ${GAMELIST_LIBPNG_DIR}/include
  INTERFACE_LINK_LIBRARIES gl_zlib)
add_library(PNG::PNG ALIAS gl_png)

add_library(gl_jpeg STATIC IMPORTED GLOBAL)
set_target_properties(gl_jpeg PROPERTIES
  IMPORTED_LOCATION ${GAMELIST_LIBJPEG_DIR}/lib/libjpeg.a
  INTERFACE_INCLUDE_DIRECTORIES ${GAMELIST_LIBJPEG_DIR}/include)
add_library(JPEG::JPEG ALIAS gl_jpeg)

add_library(gl_tinyxml STATIC IMPORTED GLOBAL)
set_target_properties(gl_tinyxml PROPERTIES
  IMPORTED_LOCATION ${GAMELIST_TINYXML_DIR}/lib/libtinyxml.a
  INTERFACE_INCLUDE_DIRECTORIES ${GAMELIST_TINYXML_DIR}/include)
add_library(tinyxml::tinyxml ALIAS gl_tinyxml)

add_library(gl_rapidxml INTERFACE IMPORTED GLOBAL)
set_target_properties(gl_rapidxml PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${GAMELIST_RAPIDXML_DIR}/include)
add_library(rapidxml::rapidxml ALIAS gl_rapidxml)

foreach(lib gtest gtest_main gmock)
  add_library(gl_${lib} STATIC IMPORTED GLOBAL)
  set_target_properties(gl_${lib} PROPERTIES
    IMPORTED_LOCATION ${GAMELIST_GOOGLETEST_DIR}/lib/lib${lib}.a
    INTERFACE_INCLUDE_DIRECTORIES ${GAMELIST_GOOGLETEST_DIR}/include)
  add_library(GTest::${lib} ALIAS gl_${lib})
endforeach()
set_target_properties(gl_gtest_main PROPERTIES INTERFACE_LINK_LIBRARIES gl_gtest)
set_target_properties(gl_gmock PROPERTIES INTERFACE_LINK_LIBRARIES gl_gtest)
