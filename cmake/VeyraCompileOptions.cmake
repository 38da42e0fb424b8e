# Warning and sanitizer flags shared by every target of the project.
add_library(veyra_compile_options INTERFACE)
target_compile_options(veyra_compile_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
# GCC 12 reports false -Wrestrict overlaps inside libstdc++'s string code once it inlines at
# -O2 and above (GCC bug 105329); the warning says nothing about our code there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(veyra_compile_options INTERFACE -Wno-restrict)
endif()
if(VEYRA_WERROR)
    target_compile_options(veyra_compile_options INTERFACE -Werror)
endif()
if(VEYRA_SANITIZE)
    target_compile_options(veyra_compile_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(veyra_compile_options INTERFACE -fsanitize=address,undefined)
endif()
if(VEYRA_FUZZ)
    # Coverage feedback for libFuzzer in every object; the fuzz targets add the fuzzer's main.
    # Clang 14 cannot emit coroutines that carry both the coverage counters and the function
    # type checks of -fsanitize=function ("Cannot represent a difference across sections"), so
    # that one check of UndefinedBehaviorSanitizer is left out here.
    target_compile_options(veyra_compile_options INTERFACE
        -fsanitize=fuzzer-no-link -fno-sanitize=function)
    target_link_options(veyra_compile_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
target_compile_definitions(veyra_compile_options INTERFACE QT_NO_URL_CAST_FROM_STRING)
