# Native dependencies, all from Debian packages. GTK and WebKit are looked up only where the
# platform layer is built (src/platform).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
# The core decodes the packaged web UI; only the packer, at build time, encodes it.
pkg_check_modules(BROTLI_DEC REQUIRED IMPORTED_TARGET libbrotlidec)
pkg_check_modules(BROTLI_ENC REQUIRED IMPORTED_TARGET libbrotlienc)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)

if(QUORVEL_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(QUORVEL_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
