#!/bin/sh
# Converts every statement file we know of, under several settings, into one
# folder, so that two builds can be compared byte for byte:
#   tools/output_snapshot.sh build/src/fenwray /tmp/before
#   tools/output_snapshot.sh build/src/fenwray /tmp/after
#   diff -r /tmp/before /tmp/after
# The clock and time zone are pinned; the time-stamped fields are therefore
# the same on both runs. Inputs: the test fixtures, the shared corpus when it
# is present, and generated files (bench/gen_statements, fixed seed).
set -eu
fenwray=$(realpath "$1")
out=$2
here=$(cd "$(dirname "$0")/.." && pwd)
corpus=${FENWRAY_CORPUS:-$here/../shared/corpus}
gen=${FENWRAY_GEN:-$(dirname "$fenwray")/../bench/gen_statements}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

inputs="$work/inputs.txt"
: >"$inputs"
kinds="-iname *.qif -o -iname *.ofx -o -iname *.qfx -o -iname *.qbo -o -iname *.csv -o -iname *.tsv"
# The corpus's own reference tables are not statements.
# shellcheck disable=SC2086
set -f
find "$here/tests/data" -type f \( $kinds \) >>"$inputs"
[ -d "$corpus" ] && find "$corpus" -type f \( $kinds \) ! -name 'REFERENCE*.tsv' >>"$inputs"
set +f
if [ -x "$gen" ]; then
    for kind in qif ofx ofx1 csv; do
        ext=$kind; [ "$kind" = ofx1 ] && ext=ofx
        "$gen" "$kind" 3000 "$work/gen-$kind.$ext" >/dev/null
        echo "$work/gen-$kind.$ext" >>"$inputs"
    done
fi
sort -o "$inputs" "$inputs"

# name|options
cat >"$work/variants.txt" <<'EOF'
default|
western-dmy|--encoding Western --date-order D/M/Y --currency EUR --account-number 12345678
unicode-ymd|--encoding Unicode --date-order Y/M/D --year 2019 --account-type SAVINGS
japanese-credit|--encoding Japanese --account-type CREDIT CARD --intu-bid 12345 --bank-id 021000021 --branch-id 7
hebrew-nomemo|--encoding Hebrew --no-payee-memo-duplicate --deterministic-reference
investments|--standard-investments --account-type INVESTMENT --deterministic-reference
EOF

n=0
while IFS= read -r input; do
    n=$((n + 1))
    name=$(printf '%03d-%s' "$n" "$(basename "$input" | tr -c 'A-Za-z0-9._\n-' '_')")
    while IFS='|' read -r variant options; do
        cfg="$work/cfg"
        rm -rf "$cfg"; mkdir -p "$cfg"
        dest="$out/$name.$variant.qfx"
        # shellcheck disable=SC2086
        set -- $options
        # "CREDIT CARD" is one value.
        args=""
        [ "$variant" = japanese-credit ] && set -- --encoding Japanese --account-type "CREDIT CARD" --intu-bid 12345 --bank-id 021000021 --branch-id 7
        status=0
        XDG_CONFIG_HOME="$cfg" HOME="$cfg" TZ=UTC LC_ALL=C.UTF-8 \
            faketime -f '2024-03-05 06:07:08' "$fenwray" "$@" "$input" "$dest" \
            >"$out/$name.$variant.log" 2>&1 || status=$?
        echo "exit $status" >>"$out/$name.$variant.log"
        # The log names the temporary inputs; keep only what does not move.
        sed -i "s|$work|WORK|g; s|$here|HERE|g; s|$corpus|CORPUS|g" "$out/$name.$variant.log"
    done <"$work/variants.txt"
done <"$inputs"
echo "$n inputs, $(ls "$out"/*.qfx 2>/dev/null | wc -l) outputs in $out"
