# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread model, which
# std::thread and std::mutex need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VEYRA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VEYRA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VEYRA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VEYRA_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${VEYRA_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${VEYRA_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# Headers and libraries come from the MinGW sysroot and from the Windows toolchain cache (Qt,
# QCoro, libsodium, built by scripts/windows-toolchain), never from the Linux host; programs (moc, rcc, uic)
# come from the host. Package configurations are looked up in both, so that Qt finds the host
# tools' packages under QT_HOST_PATH; the cache's prefixes come first.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VEYRA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

if(DEFINED ENV{VEYRA_WINDOWS_TOOLCHAIN})
    set(VEYRA_WINDOWS_TOOLCHAIN "$ENV{VEYRA_WINDOWS_TOOLCHAIN}")
else()
    set(VEYRA_WINDOWS_TOOLCHAIN /var/cache/veyra-windows-toolchain)
endif()
# Only a complete cache is offered: while scripts/windows-toolchain builds Qt it must not find a
# half-installed one.
if(EXISTS "${VEYRA_WINDOWS_TOOLCHAIN}/complete")
    foreach(part qt qcoro sodium)
        list(APPEND CMAKE_FIND_ROOT_PATH "${VEYRA_WINDOWS_TOOLCHAIN}/${part}")
        list(APPEND CMAKE_PREFIX_PATH "${VEYRA_WINDOWS_TOOLCHAIN}/${part}")
    endforeach()
    set(QT_HOST_PATH /usr CACHE PATH "Where the host's Qt tools are")
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "The host Qt's CMake packages")
endif()

# Host .pc files describe Linux libraries; keep pkg-config from offering them.
set(ENV{PKG_CONFIG_LIBDIR} "")
set(ENV{PKG_CONFIG_PATH} "")
