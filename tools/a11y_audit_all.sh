#!/bin/sh
# The accessibility audit (tools/a11y_audit.sh) in every shipped language:
# the first-run notice, the main window with a statement loaded (named
# alone on the command line, as a desktop opens a file), the About box and
# the translation editor, each at 1024x768. Exit status 0 when no
# language shows a problem, 1 when one does, 77 (a skipped test) when the
# X server, window manager or AT-SPI bindings are not installed.
#
#   tools/a11y_audit_all.sh [-b BINARY] [-d OUTDIR] [LANG...]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
bin="$here/build/src/fenwray"
out=/tmp/fenwray-a11y-all
while getopts b:d: opt; do
    case $opt in
    b) bin=$OPTARG ;;
    d) out=$OPTARG ;;
    *) sed -n '2,9p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

for tool in Xvfb openbox xdotool xwd dbus-run-session; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed (./fenwray.sh test installs it)"
        exit 77
    fi
done
if ! /usr/bin/python3 -c 'import pyatspi' >/dev/null 2>&1; then
    echo "skipped: python3-pyatspi is not installed (./fenwray.sh test installs it)"
    exit 77
fi

if [ $# -eq 0 ]; then
    for f in "$here"/src/i18n/lang/*.lng; do
        set -- "$@" "$(basename "$f" .lng)"
    done
fi
statement="$here/tests/data/app/bank-and-card-with-split.qif"
failed=""
for lang in "$@"; do
    # By place, not by name: the menus speak the language under audit.
    if "$here/tools/a11y_audit.sh" -b "$bin" -f "$statement" -l "$lang" -d "$out/$lang" \
        wait:1 audit:first-run-notice key:Escape wait:1 audit:main-window rows:3 \
        "menu:#-1/#-1" audit:about-box key:Escape \
        "menu:#-2/#0" wait:2 audit:translation-editor key:Escape wait:1 >"$out-$lang.log" 2>&1; then
        echo "$lang: no problems"
    else
        echo "$lang: problems (log: $out-$lang.log)"
        sed -n '/^=== problems ===/,/problem(s)$/p' "$out-$lang.log"
        failed="$failed $lang"
    fi
done
[ -z "$failed" ] || { echo "languages with problems:$failed"; exit 1; }
