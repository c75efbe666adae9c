# Cross build for the panel's ARM board (32-bit ARM, hard float) with Debian's
# cross toolchain (crossbuild-essential-armhf) and the armhf builds of the
# libraries (dpkg --add-architecture armhf; scripts/packages-armhf.txt).
#
# The build-time tools (resource compiler, font, art and keyboard-layout
# generators, firmware and HTTP document makers) run on the build machine:
# give the folder of a native build that made them as VANTOR_HOST_TOOLS
# (scripts/test shows how). Test programs run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(VANTOR_CROSS_TRIPLET arm-linux-gnueabihf)
set(CMAKE_C_COMPILER ${VANTOR_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VANTOR_CROSS_TRIPLET}-g++)

# pkg-config reads only the armhf packages' .pc files.
set(PKG_CONFIG_EXECUTABLE ${VANTOR_CROSS_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config of the armhf packages")
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${VANTOR_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)

# ARM programs of the build (the tests) run through qemu-user; binfmt need not
# be registered on the build machine. They load the armhf libraries installed
# beside the machine's own (libc6:armhf and the rest, below /), never the cross
# toolchain's copy of the C library, whose version may differ from theirs.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /)

# Programs the build runs are the build machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
