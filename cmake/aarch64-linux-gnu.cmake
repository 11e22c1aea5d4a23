# Cross-building for 64-bit ARM Linux (Raspberry Pi OS, Debian arm64) on an x86-64 Debian
# machine: Debian's cross compiler (g++-aarch64-linux-gnu) and the arm64 libraries
# installed beside the machine's own through multiarch (libncurses-dev:arm64), so
# headers come from /usr/include and libraries from /usr/lib/aarch64-linux-gnu.
# Usage: cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The machine's own x86-64 libraries must never be linked into the ARM program.
list(APPEND CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)
# GCC 12 for ARM warns that a copy inside std::string may overlap when a one-character
# literal is assigned (drop_files.cc): a literal never overlaps the string, the warning is
# false. The x86-64 builds keep it.
set(CMAKE_CXX_FLAGS_INIT -Wno-restrict)
