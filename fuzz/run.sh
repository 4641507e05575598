#!/usr/bin/env bash
# Long fuzzing runs for the targets a change touches: run them before closing an
# issue that touches a parser (ten minutes each is enough).
#
#   fuzz/run.sh TARGET... [--minutes N]     (default 10 minutes a target, one after another)
#
# TARGET is a fuzz/*_fuzz.cpp file without "_fuzz.cpp" (document, events, path, ...).
# Builds the fuzz targets in build-fuzz (clang, address and undefined sanitizers) if
# needed. The corpus fuzz/corpus/TARGET then becomes the fewest inputs that reach all
# the code the old corpus and the run's finds reach (commit it); a crash is saved in
# fuzz/crashes/TARGET, where the test suite replays it until it is fixed, and ends
# the run with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=10
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes=$2; shift 2 ;;
    --minutes=*) minutes=${1#--minutes=}; shift ;;
    -h|--help) sed -n '2,/^set /p' "$0" | grep '^#'; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "usage: fuzz/run.sh TARGET... [--minutes N]; targets:" $(ls fuzz/*_fuzz.cpp | sed 's|fuzz/||; s|_fuzz.cpp||') >&2
  exit 2
fi

cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKSX_FUZZ=ON -DKSX_SANITIZE=ON >/dev/null
cmake --build build-fuzz -j2 --target "${targets[@]/#/fuzz_}"

status=0
for t in "${targets[@]}"; do
  corpus=fuzz/corpus/$t crashes=fuzz/crashes/$t work=build-fuzz/fuzz-work/$t
  mkdir -p "$corpus" "$crashes" "$work"
  echo "== $t: $minutes minute(s)"
  # New inputs go to the work folder first; only those that add coverage join the corpus.
  if ! "build-fuzz/fuzz_$t" -max_total_time=$((minutes * 60)) -timeout=20 -rss_limit_mb=2048 \
      -artifact_prefix="$crashes/" "$work" "$corpus"; then
    echo "== $t: crash saved in $crashes" >&2
    status=1
  fi
  # Edges, not hit counts, decide: the committed corpus stays a few small files.
  merged=$work.merged
  rm -rf "$merged" && mkdir -p "$merged"
  if "build-fuzz/fuzz_$t" -set_cover_merge=1 -use_counters=0 -timeout=20 "$merged" "$corpus" "$work" 2>/dev/null &&
      [ -n "$(ls -A "$merged")" ]; then
    rm -f "$corpus"/* && cp "$merged"/* "$corpus"/
  fi
  rmdir "$crashes" 2>/dev/null || true
done
exit $status
