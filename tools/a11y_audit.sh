#!/bin/sh
# Accessibility audit of the real window: a private X server (1024x768) with
# a window manager, a session bus with the accessibility bus, the program on a
# fresh settings folder, and tools/a11y_audit.py reading it through AT-SPI.
#
#   tools/a11y_audit.sh [-b BINARY] [-o FILE | -f FILE] [-l LANG] [-d OUTDIR] [STEP...]
#
#   -b BINARY  the program (default build/src/fenwray)
#   -o FILE    statement handed over with --open, for a loaded grid
#   -f FILE    statement named alone, as a file manager's "Open with" does
#   -l LANG    start in that language (a language file's code: de, ru, ...)
#   -d OUTDIR  screenshots and the log (default /tmp/fenwray-a11y)
#   STEP...    steps for a11y_audit.py (see there); without any, the default
#              walk: first-run notice, main window, focus order, Help > About,
#              Language menu, translation editor.
# Needs (Debian 12): xvfb openbox xdotool x11-apps imagemagick dbus-x11
# at-spi2-core python3-pyatspi.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
bin="$here/build/src/fenwray"
open=""
alone=""
lang=""
out=/tmp/fenwray-a11y
while getopts b:o:f:l:d: opt; do
    case $opt in
    b) bin=$OPTARG ;;
    o) open=$OPTARG ;;
    f) alone=$OPTARG ;;
    l) lang=$OPTARG ;;
    d) out=$OPTARG ;;
    *) sed -n '2,18p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ -x "$bin" ] || { echo "no program at $bin: build it first" >&2; exit 2; }
mkdir -p "$out"

if [ -z "${FENWRAY_A11Y_INNER:-}" ]; then
    # Our own session bus; the accessibility bus is started on it on demand.
    FENWRAY_A11Y_INNER=1 exec dbus-run-session -- "$0" -b "$bin" ${open:+-o "$open"} ${alone:+-f "$alone"} ${lang:+-l "$lang"} -d "$out" "$@"
fi

if [ $# -eq 0 ]; then
    set -- audit:first-run-notice focus:4 key:Escape wait:1 audit:main-window focus:25 \
        menu:Help/About audit:about-box key:Escape \
        menu:Language audit:language-menu key:Escape \
        "menu:Language/Add/Edit Translation" wait:2 audit:translation-editor key:Escape wait:1 \
        audit:after-editor
fi

pids=""
cleanup() { for p in $pids; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT INT TERM

exec 3>"$out/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
pids="$! $pids"
for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$out/display")"
openbox >"$out/wm.log" 2>&1 &
pids="$! $pids"
sleep 0.5

export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
export NO_AT_BRIDGE=0 GTK_MODULES=gail:atk-bridge
# Make sure the accessibility bus is up before the program asks for it.
dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 || true
cfg=$(mktemp -d)
if [ -n "$lang" ]; then
    mkdir -p "$cfg/Brinmoor"
    printf '[main]\nlanguage=%s\n' "$lang" >"$cfg/Brinmoor/Fenwray.ini"
fi
if [ -n "$open" ]; then
    XDG_CONFIG_HOME="$cfg" "$bin" --open "$open" >"$out/program.log" 2>&1 &
elif [ -n "$alone" ]; then
    XDG_CONFIG_HOME="$cfg" "$bin" "$alone" >"$out/program.log" 2>&1 &
else
    XDG_CONFIG_HOME="$cfg" "$bin" >"$out/program.log" 2>&1 &
fi
app=$!
pids="$app $pids"
status=0
/usr/bin/python3 "$here/tools/a11y_audit.py" --pid "$app" --out "$out" "$@" >"$out/audit.log" 2>&1 || status=$?
cat "$out/audit.log"
rm -rf "$cfg"
exit $status
