#!/bin/bash
# One benchmark command: builds an optimised tree, generates large statement
# files, runs the headless conversion on each and prints one table with two
# floors measured on the same file (wc -l, and a std::getline line splitter).
# The conversion and the line splitter run in turns, RUNS times each
# (default 5); the table gives their median times and the median of the
# pairs' ratios, and the conversion's peak from a run of its own.
# The program runs as on a desktop: a UTF-8 locale of the machine
# (en_US.UTF-8 when there is one, else C.UTF-8) and no TZ variable, so the
# C library takes the zone from /etc/localtime; each kind also gets a row
# with TZ=UTC beside it (env column), which hides any per-call zone lookup.
# Usage: [RUNS=n] [BENCH_LOCALE=name] bench/run.sh [counts...]   (default: 100000 1000000)
set -eu
export LC_ALL=C
runs=${RUNS:-5}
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

# Every run starts from empty settings: a conversion records the IDs it
# wrote, and a history grown by the runs before would be measured too.
fresh_settings() {
    [ -n "${cfg:-}" ] && rm -rf "$cfg" && mkdir -p "$cfg"
    return 0
}

# Wall seconds of a command run straight from the shell, whose clock reads
# to the microsecond: a line splitter's run takes hundredths.
wall_of() {
    fresh_settings
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>"$out/stderr.txt" || { echo "failed: $*" >&2; cat "$out/stderr.txt" >&2; return 1; }
    local end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

# Peak RSS (KB) of a command, in a run of its own.
peak_of() {
    fresh_settings
    /usr/bin/time -f "%M" -o "$out/time.txt" "$@" >/dev/null 2>"$out/stderr.txt" || {
        echo "failed: $*" >&2; cat "$out/stderr.txt" >&2; return 1; }
    cat "$out/time.txt"
}

# The median of the numbers given.
median() {
    printf "%s\n" "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

desktop_locale=${BENCH_LOCALE:-$(locale -a 2>/dev/null | grep -i -m1 -E '^en_US\.utf-?8$' || echo C.UTF-8)}
# The script's own tools keep LC_ALL=C (decimal points for awk and sort).
desktop=(env -u LC_ALL -u TZ LANG="$desktop_locale")
utc=(env -u LC_ALL LANG="$desktop_locale" TZ=UTC)
echo "program environment: LANG=$desktop_locale, TZ unset (env local); TZ=UTC (env UTC)"

cfg="$out/config"
mkdir -p "$cfg"
export XDG_CONFIG_HOME="$cfg"

printf "%-6s %-5s %9s %8s %8s %9s %12s %7s %7s %8s %7s\n" \
    kind env txns inputMB wall_s peakMB txn_per_s wc_s x_wc getl_s x_getl
for kind in qif ofx ofx1 csv camt mt940; do
    for n in $counts; do
      for zone in local UTC; do
        if [ "$zone" = local ]; then run=("${desktop[@]}"); else run=("${utc[@]}"); fi
        ext=$kind
        case $kind in ofx1) ext=ofx ;; camt) ext=xml ;; mt940) ext=sta ;; esac
        file="$out/$kind-$n.$ext"
        [ -f "$file" ] || "$build/bench/gen_statements" "$kind" "$n" "$file"
        bytes=$(stat -c %s "$file")
        rss=$(peak_of "${run[@]}" "$build/src/fenwray" "$file" "$out/$kind-$n.qfx")
        walls=(); gets=(); ratios=()
        for ((i = 0; i < runs; i++)); do
            walls+=("$(wall_of "${run[@]}" "$build/src/fenwray" "$file" "$out/$kind-$n.qfx")")
            gets+=("$(wall_of "$build/bench/getline_floor" "$file")")
            ratios+=("$(awk -v a="${walls[i]}" -v b="${gets[i]}" 'BEGIN { print a / (b > 0 ? b : 0.0001) }')")
        done
        wall=$(median "${walls[@]}"); gls=$(median "${gets[@]}"); ratio=$(median "${ratios[@]}")
        [ "$kind" = qif ] && [ "$zone" = local ] && eval "cli_qif_$n=$wall"
        wcs=$(wall_of wc -l "$file")
        awk -v k="$kind" -v z="$zone" -v n="$n" -v b="$bytes" -v w="$wall" -v r="$rss" -v wc="$wcs" -v gl="$gls" -v x="$ratio" 'BEGIN {
            m = (w > 0 ? w : 0.01); wcd = (wc > 0 ? wc : 0.01);
            printf "%-6s %-5s %9d %8.1f %8.3f %9.1f %12.0f %7.3f %7.1f %8.3f %7.1f\n",
                k, z, n, b / 1048576, w, r / 1024, n / m, wc, w / wcd, gl, x }'
      done
    done
done
# Start-up: --version and a 100-transaction conversion, the median wall
# time of RUNS runs and the shared objects the loader brought in (LD_DEBUG
# names each one it maps, at start and opened later).
objects_of() {
    LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -cE 'file=.*(needed|dynamically loaded) by' || true
}
small="$out/startup-100.qif"
[ -f "$small" ] || "$build/bench/gen_statements" qif 100 "$small" >/dev/null
echo
printf "%-14s %8s %8s\n" startup wall_s objects
for what in version convert100; do
    if [ "$what" = version ]; then set -- "$build/src/fenwray" --version
    else set -- "$build/src/fenwray" "$small" "$out/startup-100.qfx"; fi
    walls=()
    for ((i = 0; i < runs; i++)); do walls+=("$(wall_of "$@")"); done
    printf "%-14s %8.4f %8d\n" "$what" "$(median "${walls[@]}")" "$(objects_of "$@")"
done

# Reloading is measured on the largest QIF file of the table.
largest=0
for n in $counts; do [ "$n" -gt "$largest" ] && largest=$n; done
for prog in bench_model bench_recognize bench_qif bench_ofx bench_reload bench_gui bench_fidir bench_duplicates; do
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
