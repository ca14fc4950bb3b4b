#!/usr/bin/env bash
# The release files, made in one folder (by default build-dist/):
#
#   daycount_<version>_amd64.deb              the Debian package, 64-bit x86
#   daycount_<version>_arm64.deb              the same for 64-bit ARM (where the
#                                             aarch64 cross compiler is installed)
#   daycount-<version>-windows-x86_64.zip     daycount.exe, README.md, LICENSE
#   daycount.html                             the web page, one file
#   SHA256SUMS                                their digests, for sha256sum -c
#
#   bash dist/make.sh [FOLDER]
#
# Each comes from the build folder CI uses for it (build-package, build-aarch64,
# build-windows, build-web), which is reused where it is there and configured
# as CI configures it where it is not; so after CI nothing is built twice.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-dist}")
jobs=$(nproc)
version=$(sed -n 's/^project(daycount VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

fail() {
  echo "dist: $*" >&2
  exit 1
}

# A build folder as CI configures it, then its target brought up to date
# (cpack builds the whole folder again anyway).
buildFolder() {
  local folder=$1 target=$2
  shift 2
  if [[ ! -f "$folder/CMakeCache.txt" ]]; then
    echo "== configuring $folder"
    "$@" >/dev/null
  fi
  echo "== building $folder ($target)"
  cmake --build "$folder" -j "$jobs" --target "$target" >/dev/null
}

mkdir -p "$out"
rm -f "$out"/daycount_*.deb "$out"/daycount-*.zip "$out"/daycount.html "$out"/SHA256SUMS

buildFolder build-package all cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DDAYCOUNT_WERROR=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
(cd build-package && cpack -G DEB >/dev/null)
cp "build-package/daycount_${version}_amd64.deb" "$out/"

# The arm64 package's library dependencies come from the cross libc's own
# records (libc6-arm64-cross), which name the libc6 "libc6:arm64"; on an arm64
# machine that is plain libc6, as a native build would say it.
plainDepends() {
  local package=$1 tree
  tree=$(mktemp -d)
  dpkg-deb -R "$package" "$tree/root"
  sed -i 's/\blibc6:arm64\b/libc6/g' "$tree/root/DEBIAN/control"
  dpkg-deb --root-owner-group -b "$tree/root" "$package" >/dev/null
  rm -rf "$tree"
}
if command -v aarch64-linux-gnu-g++ >/dev/null 2>&1; then
  buildFolder build-aarch64 all cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
    -DCMAKE_BUILD_TYPE=Release -DDAYCOUNT_WERROR=ON
  (cd build-aarch64 && DEB_HOST_ARCH=arm64 LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib cpack -G DEB >/dev/null)
  cp "build-aarch64/daycount_${version}_arm64.deb" "$out/"
  plainDepends "$out/daycount_${version}_arm64.deb"
else
  echo "== no aarch64 cross compiler (apt-get install g++-aarch64-linux-gnu): no arm64 package"
fi

buildFolder build-windows all cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DDAYCOUNT_WERROR=ON
(cd build-windows && cpack -G ZIP >/dev/null)
cp "build-windows/daycount-${version}-windows-x86_64.zip" "$out/"

command -v emcmake >/dev/null 2>&1 || fail "emscripten is needed for the web page (apt-get install emscripten)"
buildFolder build-web daycountPage emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DDAYCOUNT_WERROR=ON
cp build-web/daycount.html "$out/"

(cd "$out" && sha256sum daycount_*.deb daycount-*.zip daycount.html >SHA256SUMS)
echo "== the release files in $out"
(cd "$out" && ls -l && sha256sum -c SHA256SUMS)
