#!/bin/sh
# Builds the fuzz targets with clang and runs them, by default one at a
# time (the machine is shared).
#
# Usage: fuzz/run.sh [--smoke] [-j JOBS] [seconds per target] [target ...] [-- libFuzzer options]
#   fuzz/run.sh                     every target for 60 s, corpus kept in the build
#   fuzz/run.sh 600 fuzz_qif        one target for ten minutes
#   fuzz/run.sh 120 fuzz_ofx -- -max_len=1048576
#   fuzz/run.sh -j 4 3600           every target for an hour, four at a time
#   fuzz/run.sh -j 4 36000 -- -runs=10000000
#                                   ten million inputs per target (or ten hours)
#   fuzz/run.sh --smoke             every target for 20 s over its seeds only
#   fuzz/run.sh --fast -j 8 ...     without the address sanitizer (undefined
#                                   behaviour only), several times the inputs
#                                   a second, in its own build folder
#
# Each target reads one way: fuzz_qif and fuzz_ofx as the quiet conversion
# does (in pieces), fuzz_qif_lines and fuzz_ofx_lines as the window does (a
# list of lines); the two share seeds and a dictionary.
# fuzz/<target>.dict, where there is one, lists the words of the format.
# Seeds: the readers' test fixtures (tests/data/<format>/ and the loader's
# tests/data/app/) and, when the folder exists, the real statement files of
# ../shared/corpus/ (FENWRAY_CORPUS_DIR overrides it). They are copied into
# the build folder, never into the repository. A finding is saved as
# <build>/<target>-crash-*, -timeout-*, -leak-* or -oom-*; the script then
# ends with status 1. Each target's log, with its execs/s and totals, is
# <build>/logs/<target>.log.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/fuzz-build"
corpus_dir=${FENWRAY_CORPUS_DIR:-"$here/../shared/corpus"}

smoke=0
sanitizers="address,undefined"
secs=60
jobs=1
targets=""
while [ $# -gt 0 ]; do
    case "$1" in
    --smoke) smoke=1; secs=20 ;;
    --fast) sanitizers=undefined; build="$here/fuzz-build-fast" ;;
    -j) shift; jobs=$1 ;;
    -j[0-9]*) jobs=${1#-j} ;;
    --) shift; break ;;
    [0-9]*) secs=$1 ;;
    *) targets="$targets $1" ;;
    esac
    shift
done

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFENWRAY_FUZZ=ON -DFENWRAY_FUZZ_SANITIZERS="$sanitizers" -DFENWRAY_TESTS=OFF >/dev/null
[ -n "$targets" ] || targets=$(cd "$here/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
# shellcheck disable=SC2086
cmake --build "$build" -j 2 --target $targets >/dev/null

# Without a stack for every allocation the sanitizer's store of them stays
# flat: a long run of a fast target otherwise ends in a false out-of-memory
# report. Run a finding again with malloc_context_size=30 for its stacks.
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:malloc_context_size=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# Copies the files of a folder whose names end in one of the extensions
# (any case) into a seed folder.
add_seeds() { # folder seeddir ext...
    from=$1 to=$2
    shift 2
    [ -d "$from" ] || return 0
    for ext in "$@"; do
        find "$from" -type f -iname "*.$ext" -exec cp {} "$to/" \;
    done
}

# Small texts for the recogniser and settings targets. A date or amount
# seed starts with the byte that picks its locale facts and order.
write_seed() { # seeddir name firstbyte text
    printf "\\$(printf %03o "$3")" >"$1/$2"
    printf '%s' "$4" >>"$1/$2"
}
# The text is a printf format: octal escapes, no "%".
write_text() { # seeddir name format
    # shellcheck disable=SC2059
    printf "$3" >"$1/$2"
}

make_seeds() { # target seeddir
    case "${1%_lines}" in
    fuzz_qif)
        add_seeds "$here/tests/data/qif" "$2" qif
        add_seeds "$here/tests/data/app" "$2" qif
        add_seeds "$corpus_dir" "$2" qif ;;
    fuzz_ofx)
        add_seeds "$here/tests/data/ofx" "$2" ofx qfx qbo xml sgml
        add_seeds "$here/tests/data/app" "$2" ofx qfx qbo
        add_seeds "$corpus_dir" "$2" ofx qfx qbo xml sgml ;;
    fuzz_camt)
        add_seeds "$here/tests/data/camt" "$2" xml
        add_seeds "$corpus_dir/ofxstatement-iso20022" "$2" xml
        add_seeds "$corpus_dir/genkgo-camt" "$2" xml ;;
    fuzz_mt940)
        add_seeds "$here/tests/data/mt940" "$2" sta txt
        add_seeds "$corpus_dir/jejik-mt940" "$2" txt ;;
    fuzz_xlsx)
        add_seeds "$corpus_dir" "$2" xlsx
        # A workbook of two sheets written by the shell's own tools.
        if command -v python3 >/dev/null; then
            python3 - "$2" <<'PY'
import sys, zipfile
rels = ('<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Target="worksheets/sheet2.xml"/></Relationships>')
with zipfile.ZipFile(f"{sys.argv[1]}/book.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("xl/workbook.xml", '<workbook><workbookPr date1904="0"/><sheets><sheet name="A" r:id="rId1" '
               'xmlns:r="r"/><sheet name="B" r:id="rId2" xmlns:r="r"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", rels)
    z.writestr("xl/styles.xml", '<styleSheet><numFmts><numFmt numFmtId="164" formatCode="dd.mm.yyyy"/></numFmts>'
               '<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/></cellXfs></styleSheet>')
    z.writestr("xl/sharedStrings.xml", '<sst><si><t>Date</t></si><si><r><t>Am</t></r><r><t>ount</t></r></si></sst>')
    z.writestr("xl/worksheets/sheet1.xml", '<worksheet><sheetData/></worksheet>')
    z.writestr("xl/worksheets/sheet2.xml", '<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c>'
               '<c r="B1" t="s"><v>1</v></c></row><row r="3"><c r="A3" s="1"><v>45657.5</v></c>'
               '<c r="C3" t="inlineStr"><is><t>x</t></is></c><c r="D3" t="b"><v>1</v></c></row></sheetData></worksheet>')
PY
        fi ;;
    fuzz_csv)
        add_seeds "$here/tests/data/csv" "$2" csv tsv txt
        add_seeds "$corpus_dir" "$2" csv tsv
        write_text "$2" quoted 'Date,Payee,Amount\r\n"01/15/2024","A, ""B""",-1.00\r\n15/01/2024,C,2\n' ;;
    fuzz_date)
        write_seed "$2" us 0 '01/15/2024'
        write_seed "$2" de 9 '15.01.2024'
        write_seed "$2" iso 2 '2024-01-15T10:30:00'
        write_seed "$2" names 0 'Monday 15th January 2024'
        write_seed "$2" short 0 '15-JAN-24'
        write_seed "$2" french 8 '15 janvier 2024'
        write_seed "$2" apostrophe 0 "1/15 '24"
        write_seed "$2" digits 0 '20240115'
        write_seed "$2" daymonth 32 '15 1' ;;
    fuzz_amount)
        write_seed "$2" us 0 '1,234.56'
        write_seed "$2" eu 1 '1.234,56'
        write_seed "$2" paren 0 '(12.50)'
        write_seed "$2" debit 0 '12.50 DR'
        write_seed "$2" currency 0 'USD 1,000'
        write_seed "$2" euro 1 "$(printf '\342\202\254 1.234,56')" ;;
    fuzz_zip)
        # Small archives written by the shell's own tools, when it has them.
        if command -v python3 >/dev/null; then
            python3 - "$2" <<'PY'
import io, sys, zipfile
out = sys.argv[1]
for name, method in (("stored", zipfile.ZIP_STORED), ("deflated", zipfile.ZIP_DEFLATED)):
    with zipfile.ZipFile(f"{out}/{name}.zip", "w", method) as z:
        z.writestr("fenwray", b"#!/bin/sh\necho new\n" * 20)
        z.writestr("bin\\Readme.TXT", "notes")
        z.writestr("folder/", "")
        z.comment = b"release"
# A stream it cannot seek makes zipfile write sizes in data descriptors.
class Unseekable(io.RawIOBase):
    def __init__(self):
        self.data = bytearray()
    def writable(self):
        return True
    def write(self, b):
        self.data += b
        return len(b)
sink = Unseekable()
with zipfile.ZipFile(sink, "w", zipfile.ZIP_DEFLATED) as z:
    with z.open("streamed", "w") as f:
        f.write(b"data descriptor " * 50)
open(f"{out}/descriptor.zip", "wb").write(sink.data)
PY
        fi ;;
    fuzz_settings)
        write_text "$2" main '[main]\nloadpath=/home/a\nlanguage=de\ninstalled=12/31/2024\nOFXCurrency=1.5\nPayeeList=2\n[main_PayeeList]\n0=a=b\n1=" c "\n'
        write_text "$2" bom '\357\273\277[Main]\r\nLoadPath = x\r\n; note\r\n' ;;
    esac
}

# Runs one target; its status is left in <build>/logs/<target>.status.
run_target() { # name [libFuzzer options]
    name=$1
    shift
    target="$build/fuzz/$name"
    seeds="$build/seeds/$name"
    rm -rf "$seeds"
    mkdir -p "$seeds" "$build/logs"
    make_seeds "$name" "$seeds"
    if [ "$smoke" = 1 ]; then
        corpus=$(mktemp -d)
    else
        corpus="$build/corpus/$name"
        mkdir -p "$corpus"
    fi
    log="$build/logs/$name.log"
    dict=""
    [ -f "$here/fuzz/${name%_lines}.dict" ] && dict="-dict=$here/fuzz/${name%_lines}.dict"
    status=0
    # shellcheck disable=SC2086
    "$target" $dict -max_total_time="$secs" -timeout=1 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$build/$name-" "$@" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
    echo "$status" >"$build/logs/$name.status"
    [ "$smoke" = 1 ] && rm -rf "$corpus"
    return 0
}

report() { # name
    log="$build/logs/$1.log"
    echo "== $1 ($secs s, $(ls "$build/seeds/$1" | wc -l) seeds)"
    grep -E '^#[0-9]+.*(INITED|DONE)|^Done|^stat::(number_of_executed_units|average_exec_per_sec|peak_rss)' "$log" || true
    if [ "$(cat "$build/logs/$1.status")" != 0 ]; then
        grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|ALARM|artifact_prefix|Test unit written)' "$log" | head -5
        failed="$failed $1"
    fi
}

failed=""
running=0
for name in $targets; do
    if [ "$jobs" -le 1 ]; then
        run_target "$name" "$@"
        report "$name"
        continue
    fi
    run_target "$name" "$@" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait
        running=0
    fi
done
if [ "$jobs" -gt 1 ]; then
    wait
    for name in $targets; do
        report "$name"
    done
fi
if [ -n "$failed" ]; then
    echo "findings in:$failed (logs in $build/logs)"
    exit 1
fi
