# Cross-compiles for 64-bit ARM Linux with Debian's aarch64-linux-gnu compilers against a
# sysroot of Debian's arm64 packages (scripts/test-arm64.sh fills it). The programs built here
# run on this machine under qemu-user, which ctest uses as the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

# The sysroot is taken from RAILSITE_ARM64_SYSROOT (the script sets it) on the first configure,
# and kept in the cache after that.
if(DEFINED ENV{RAILSITE_ARM64_SYSROOT})
  set(arm64_sysroot "$ENV{RAILSITE_ARM64_SYSROOT}")
else()
  set(arm64_sysroot "$ENV{HOME}/.cache/railsite/arm64/sysroot")
endif()
set(RAILSITE_ARM64_SYSROOT "${arm64_sysroot}" CACHE PATH "Debian arm64 packages unpacked, to build against and run in")
if(NOT EXISTS "${RAILSITE_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu")
  message(FATAL_ERROR "no arm64 sysroot at ${RAILSITE_ARM64_SYSROOT}: scripts/test-arm64.sh makes it")
endif()
# The checks CMake compiles on the way see the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RAILSITE_ARM64_SYSROOT)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_SYSROOT "${RAILSITE_ARM64_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the arm64 packages' files only, and prefixes their paths with the sysroot.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${CMAKE_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR} "${CMAKE_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${CMAKE_SYSROOT}/usr/share/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})

find_program(RAILSITE_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${RAILSITE_QEMU_AARCH64};-L;${CMAKE_SYSROOT}")

# GCC's note that the passing of some structs changed in GCC 10 concerns only objects built by
# older compilers, of which there are none here.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
