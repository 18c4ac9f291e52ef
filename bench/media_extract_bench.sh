#!/usr/bin/env bash
# Times the extraction of a web media block against 7zz on the same archive,
# in one run.
#   media_extract_bench.sh <wine-run.sh> <qvx_bench.exe> <media_extract_bench.exe> <native_decode_bench>
# qvx_bench.exe (under Wine) writes the data set (about 100 MB) as the block's
# folder BLOCK; 7zz (native) packs it as a web media block is packed (7z,
# password, encrypted headers) and extracts it, best of three, with all
# threads and with one; media_extract_bench.exe then extracts it as a setup
# does, checks the output and prints both timings and the speed ratios.
# Last, the decoding alone on both sides natively: native_decode_bench (the
# archive library's core built for this machine's processor) against 7zz t,
# since the engine's 32-bit code may run under an emulator here while 7zz
# runs natively.
# Never fails on time. QM_BENCH_QUICK=1 (the test command's default): a fifth
# of the data, one run each; the ratios are still printed.
set -euo pipefail
wine_run="$1"
data_maker="$2"
bench="$3"
native_bench="$4"
work=$(mktemp -d "${TMPDIR:-/tmp}/media-extract-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
windows() { echo "Z:${1//\//\\}"; }
password=Bench-Secret1

quick=()
runs=3
if [ "${QM_BENCH_QUICK:-0}" = 1 ]; then
  quick=(quick)
  runs=1
fi

mkdir -p "$work/data"
"$wine_run" "$data_maker" generate "$(windows "$work/data/BLOCK")" "${quick[@]}"
(cd "$work/data" && 7zz a -t7z -bd -bso0 -bsp0 -p"$password" -mhe=on "$work/BLOCK.7zip" BLOCK)

# shellcheck source=sevenzip_times.sh
source "$(dirname "${BASH_SOURCE[0]}")/sevenzip_times.sh"
all_threads=$(best_7zz_ms "$runs" "$work/BLOCK.7zip" "$work/out7zz" -p"$password")
one_thread=$(best_7zz_ms "$runs" "$work/BLOCK.7zip" "$work/out7zz" -p"$password" -mmt1)

"$wine_run" "$bench" "$(windows "$work/BLOCK.7zip")" "$(windows "$work/web")" "$(windows "$work/data/BLOCK")" \
  "$password" "$all_threads" "$one_thread" "${quick[@]}"

native_ms=$("$native_bench" "$work/BLOCK.7zip" "$password" "$runs")
test_ms=$(best_7zz_test_ms "$runs" "$work/BLOCK.7zip" -p"$password" -mmt1)
awk -v ours="$native_ms" -v theirs="$test_ms" 'BEGIN {
  print ""
  print "Decoding alone (no file written), both built for this machine'"'"'s own processor:"
  printf "%-44s %8d ms\n", "archive library core (native build)", ours
  printf "%-44s %8d ms\n", "7zz t -p (-mmt1, one thread)", theirs
  printf "Speed ratio core / 7zz t:  %.2f\n", theirs / ours
}'
if grep -qs '^enabled' /proc/sys/fs/binfmt_misc/qemu-i386; then
  echo "This machine runs 32-bit programs through qemu-i386 (binfmt_misc): the engine's figures above are"
  echo "emulated, 7zz's native; the decoding figures compare native builds of both."
fi
