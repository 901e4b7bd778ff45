# Everything every target shares: the language level, the warning set, Qt's strictness
# defines and, for the sanitizer build, the sanitizer flags. Targets link this instead of
# relying on directory-wide settings.
add_library(fennerwhisk_options INTERFACE)
target_compile_features(fennerwhisk_options INTERFACE cxx_std_20)
target_compile_options(fennerwhisk_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
target_compile_definitions(fennerwhisk_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_USE_QSTRINGBUILDER
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_DISABLE_DEPRECATED_BEFORE=0x060400
    FENNERWHISK_VERSION="${PROJECT_VERSION}")

# Every test program links both static libraries, so uncompressed debug info would make a full
# build and its sanitizer twin need tens of gigabytes; compressed, they need a few.
target_compile_options(fennerwhisk_options INTERFACE -gz)
target_link_options(fennerwhisk_options INTERFACE -gz)

# libFuzzer steers by the coverage of the code it reaches, so the libraries under test are
# instrumented too, not only the fuzz targets.
if(FENNERWHISK_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "FENNERWHISK_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
    endif()
    target_compile_options(fennerwhisk_options INTERFACE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
    target_link_options(fennerwhisk_options INTERFACE -fsanitize=address)
endif()

if(FENNERWHISK_SANITIZE)
    target_compile_options(fennerwhisk_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(fennerwhisk_options INTERFACE -fsanitize=address,undefined)
endif()
