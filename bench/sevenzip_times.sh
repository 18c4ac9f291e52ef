# Sourced by the extraction benchmarks: 7zz's times on an archive.
#   best_7zz_ms RUNS ARCHIVE OUTPUT [7zz options...]
#       the best of RUNS extractions into OUTPUT, in milliseconds; OUTPUT is
#       emptied before each run (untimed) and removed after.
#   best_7zz_test_ms RUNS ARCHIVE [7zz options...]
#       the best of RUNS tests (decoded and checked, nothing written).

# ms_of COMMAND...: runs COMMAND and prints how long it took in milliseconds.
ms_of() {
  local start end
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

best_7zz_ms() {
  local runs="$1" archive="$2" output="$3"
  shift 3
  for _ in $(seq "$runs"); do
    rm -rf "$output"
    ms_of 7zz x -y -bd -bso0 -bsp0 "$@" -o"$output" "$archive"
  done | sort -n | head -n 1
  rm -rf "$output"
}

best_7zz_test_ms() {
  local runs="$1" archive="$2"
  shift 2
  for _ in $(seq "$runs"); do
    ms_of 7zz t -bd -bso0 -bsp0 "$@" "$archive"
  done | sort -n | head -n 1
}
