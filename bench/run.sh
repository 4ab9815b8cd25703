#!/bin/sh
# One benchmark command: builds an optimised tree, generates large statement
# files, runs the headless conversion on each and prints one table with two
# floors measured on the same file (wc -l, and a std::getline line splitter).
# Usage: bench/run.sh [counts...]   (default: 100000 1000000)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/bench/out"
build="$here/build-bench"
counts=${*:-"100000 1000000"}
mkdir -p "$out"

command -v /usr/bin/time >/dev/null 2>&1 || {
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time >/dev/null
}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFENWRAY_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

# Wall seconds and peak RSS (KB) of a command, as "secs kb".
measure() {
    /usr/bin/time -f "%e %M" -o "$out/time.txt" "$@" >/dev/null 2>"$out/stderr.txt" || {
        echo "failed: $*" >&2; cat "$out/stderr.txt" >&2; return 1; }
    cat "$out/time.txt"
}

cfg="$out/config"
mkdir -p "$cfg"
export XDG_CONFIG_HOME="$cfg"

printf "%-6s %9s %8s %8s %9s %12s %7s %7s %8s %7s\n" \
    kind txns inputMB wall_s peakMB txn_per_s wc_s x_wc getl_s x_getl
for kind in qif ofx ofx1; do
    for n in $counts; do
        ext=$kind; [ "$kind" = ofx1 ] && ext=ofx
        file="$out/$kind-$n.$ext"
        [ -f "$file" ] || "$build/bench/gen_statements" "$kind" "$n" "$file"
        bytes=$(stat -c %s "$file")
        set -- $(measure "$build/src/fenwray" "$file" "$out/$kind-$n.qfx"); wall=$1; rss=$2
        [ "$kind" = qif ] && eval "cli_qif_$n=$wall"
        set -- $(measure wc -l "$file"); wcs=$1
        set -- $(measure "$build/bench/getline_floor" "$file"); gls=$1
        awk -v k="$kind" -v n="$n" -v b="$bytes" -v w="$wall" -v r="$rss" -v wc="$wcs" -v gl="$gls" 'BEGIN {
            m = (w > 0 ? w : 0.01); wcd = (wc > 0 ? wc : 0.01); gld = (gl > 0 ? gl : 0.01);
            printf "%-6s %9d %8.1f %8.2f %9.1f %12.0f %7.2f %7.1f %8.2f %7.1f\n",
                k, n, b / 1048576, w, r / 1024, n / m, wc, w / wcd, gl, w / gld }'
    done
done
# Reloading is measured on the largest QIF file of the table.
largest=0
for n in $counts; do [ "$n" -gt "$largest" ] && largest=$n; done
for prog in bench_model bench_recognize bench_qif bench_ofx bench_reload bench_gui bench_fidir; do
    if [ -x "$build/bench/$prog" ]; then
        echo; echo "== $prog"
        if [ "$prog" = bench_reload ]; then
            "$build/bench/$prog" "$out/qif-$largest.qif"
        elif [ "$prog" = bench_gui ]; then
            # The window on the largest QIF file, against the command line's
            # conversion of the same file: shown within twice its time,
            # every sort within a second.
            "$build/bench/$prog" "$out/qif-$largest.qif" | tee "$out/gui.txt"
            eval "cli=\$cli_qif_$largest"
            awk -v cli="$cli" '$1 == "load" { printf "%-22s %9.2f (window %.2f s, command line %.2f s)\n", "shown / command line", $4 / (cli > 0 ? cli : 0.01), $4, cli }
                $1 == "sort" { if ($4 > worst) worst = $4 } END { printf "%-22s %9.2f\n", "slowest sort s", worst }' "$out/gui.txt"
        else
            "$build/bench/$prog"
        fi
    fi
done
