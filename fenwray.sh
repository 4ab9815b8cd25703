#!/bin/sh
# Set-up, build and run in one step on Debian 12 (run as root for the
# package install). Usage:
#   ./fenwray.sh run [arguments...]   build and start the converter
#   ./fenwray.sh test                 build and run every test
# Set FENWRAY_SANITIZE_PASS=1 with "test" to run the suite a second time
# under AddressSanitizer and UndefinedBehaviorSanitizer, and
# FENWRAY_FUZZ_SMOKE=1 to end with a short run of every fuzz target.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cmd=${1:-run}
[ $# -gt 0 ] && shift

packages="cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libicu-dev zlib1g-dev libmimalloc-dev tzdata"
packages="$packages qt6-translations-l10n"
packages="$packages libssl-dev"
# The Debian package of the README (cpack -G DEB) needs these after "run" too.
packages="$packages file dpkg-dev"
case "$cmd" in test) packages="$packages ofx" ;; esac
case "$cmd" in test) packages="$packages desktop-file-utils appstream xdg-utils shared-mime-info libglib2.0-bin lintian dpkg-dev zsh" ;; esac
case "$cmd" in test) packages="$packages python3-ofxparse openssl" ;; esac
# The accessibility audit: a private X server, a window manager, the
# accessibility bus and its Python bindings, and tools for screenshots.
case "$cmd" in test) packages="$packages xvfb openbox xdotool x11-apps imagemagick dbus-x11 at-spi2-core python3-pyatspi" ;; esac
case "$cmd" in test) packages="$packages node-csv-spectrum" ;; esac
if [ "$cmd" = test ] && [ "${FENWRAY_FUZZ_SMOKE:-0}" = 1 ]; then
    packages="$packages clang libclang-rt-14-dev"
fi
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi

jobs=$(nproc 2>/dev/null || echo 2)
build() {
    dir=$1; shift
    cmake -S "$here" -B "$here/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$here/$dir" -j "$jobs"
}

case "$cmd" in
run)
    build build -DFENWRAY_TESTS=OFF -DFENWRAY_EXTRAS=OFF
    if [ $# -eq 0 ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
        echo "Built $here/build/src/fenwray; there is no display to open its window on." >&2
        echo "Convert without a window: $0 run INPUT... OUTPUT.qfx" >&2
    fi
    exec "$here/build/src/fenwray" "$@"
    ;;
test)
    build build -DFENWRAY_TESTS=ON -DFENWRAY_EXTRAS=ON
    (cd "$here/build" && ctest --output-on-failure -j "$jobs")
    if [ "${FENWRAY_SANITIZE_PASS:-0}" = 1 ]; then
        build build-asan -DFENWRAY_SANITIZE=ON -DFENWRAY_TESTS=ON -DFENWRAY_EXTRAS=OFF
        (cd "$here/build-asan" && \
         ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
         ctest --output-on-failure -j "$jobs")
    fi
    if [ "${FENWRAY_FUZZ_SMOKE:-0}" = 1 ]; then
        "$here/fuzz/run.sh" --smoke
    fi
    ;;
*)
    echo "usage: $0 run [arguments...] | test" >&2
    exit 2
    ;;
esac
