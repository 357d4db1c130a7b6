# Imported targets for the static third-party libraries in QUARROW_DEPS.

function(quarrow_import name lib)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    IMPORTED_LOCATION "${QUARROW_DEPS}/lib/${lib}"
    INTERFACE_INCLUDE_DIRECTORIES "${QUARROW_DEPS}/include")
endfunction()

quarrow_import(deps::zlib libz.a)
quarrow_import(deps::minizip libminizip.a)
target_link_libraries(deps::minizip INTERFACE deps::zlib)
target_include_directories(deps::minizip INTERFACE "${QUARROW_DEPS}/include/minizip")

quarrow_import(deps::inih libinih.a)
quarrow_import(deps::jsoncpp libjsoncpp.a)

# Built without TIXML_USE_STL: its own string class, no standard streams.
quarrow_import(deps::tinyxml libtinyxml.a)

quarrow_import(deps::curl libcurl.a)
target_compile_definitions(deps::curl INTERFACE CURL_STATICLIB)
# zlib decodes the gzip answers libcurl is offered.
target_link_libraries(deps::curl INTERFACE deps::zlib ws2_32 crypt32 secur32 bcrypt advapi32)

quarrow_import(deps::sodium libsodium.a)
target_compile_definitions(deps::sodium INTERFACE SODIUM_STATIC)
target_link_libraries(deps::sodium INTERFACE advapi32)

quarrow_import(deps::gtest libgtest.a)
quarrow_import(deps::gmock libgmock.a)
target_link_libraries(deps::gmock INTERFACE deps::gtest)
