#!/bin/sh
# Runs the fuzz targets side by side, each for the given minutes (default
# 10), from the seeds here and the data-file fixtures, keeping what they
# find in <build>/fuzz-corpus/<target>. Crash and time-out inputs land in
# <build>/fuzz-out/<target>; the last lines of each log give the figures.
#   tests/fuzz/run.sh <build folder> [minutes]
set -eu
build=$(cd "$1" && pwd)
minutes=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
fixtures="$here/../support/pdfdata"
seconds=$((minutes * 60))
export LSAN_OPTIONS="suppressions=$here/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1"

run() {
  target=$1
  leaks=$2
  shift 2
  corpus="$build/fuzz-corpus/$target"
  out="$build/fuzz-out/$target"
  mkdir -p "$corpus" "$out"
  (cd "$out" && "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
     -max_len=262144 -dict="$here/plist.dict" -print_final_stats=1 -detect_leaks="$leaks" "$corpus" "$@" >"$out/log" 2>&1) &
}

# Leaks are looked for in the reader; the loader's inputs go through Qt's
# font and widget caches, which every leak check would report.
run fuzz_plist 1 "$here/seeds/plist" "$fixtures"
run fuzz_drawing_data 0 "$fixtures"
run fuzz_rooms 1 "$here/seeds/rooms"
wait
for log in "$build"/fuzz-out/*/log; do
  echo "== $log"
  grep -E "^Done|stat::number_of_executed_units|ERROR|SUMMARY|timeout" "$log" || tail -3 "$log"
done
