#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, build-fuzz/) and runs each in turn for
# FUZZ_SECONDS (default 60), then prints executions and coverage per harness.
# Each harness starts from its seeds (corpus/<name>/) and kept regressions
# (regressions/<name>/); what it learns is kept in build-fuzz/corpus/<name>/ for
# the next run, and a crashing input lands in build-fuzz/artifacts/<name>/.
#   FUZZ_SECONDS=300 fuzz/run.sh            every harness, 5 minutes each
#   fuzz/run.sh rtf dbf                     only these harnesses
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-60}
RSS_MB=${FUZZ_RSS_MB:-2048}
TIMEOUT=${FUZZ_TIMEOUT:-10}

export CCACHE_BASEDIR=$ROOT
export CCACHE_NOHASHDIR=1
# A leak or undefined behaviour is a finding like a crash.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

if [ $# -gt 0 ]; then
  HARNESSES=("$@")
else
  HARNESSES=()
  for f in fuzz/fuzz_*.cpp; do
    n=$(basename "$f" .cpp)
    HARNESSES+=("${n#fuzz_}")
  done
fi

if [ ! -f "$BUILD/build.ninja" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$BUILD" -G Ninja -DTAVIK_GUI=OFF -DTAVIK_BENCH=OFF \
    -DTAVIK_FUZZ=ON -DTAVIK_WERROR=OFF || exit 1
fi
targets=()
for h in "${HARNESSES[@]}"; do targets+=("fuzz_$h"); done
cmake --build "$BUILD" -j "$(nproc)" --target "${targets[@]}" || exit 1

summary=()
failed=0
for h in "${HARNESSES[@]}"; do
  work=$BUILD/corpus/$h
  artifacts=$BUILD/artifacts/$h/
  log=$BUILD/fuzz-$h.log
  mkdir -p "$work" "$artifacts"
  dirs=("$work" "fuzz/corpus/$h")
  [ -d "fuzz/regressions/$h" ] && dirs+=("fuzz/regressions/$h")
  dict=()
  [ -f "fuzz/dict/$h.dict" ] && dict=(-dict="fuzz/dict/$h.dict")
  echo "== fuzz_$h for ${SECONDS_EACH}s (log: $log)"
  "$BUILD/fuzz/fuzz_$h" -max_total_time="$SECONDS_EACH" -rss_limit_mb="$RSS_MB" -timeout="$TIMEOUT" \
    -artifact_prefix="$artifacts" -print_final_stats=1 "${dict[@]}" "${dirs[@]}" >"$log" 2>&1
  rc=$?
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -1)
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([^ ]*\).*/\1/p' <<<"$last")
  result=ok
  if [ $rc -ne 0 ]; then
    result="FAILED (exit $rc; see $artifacts)"
    failed=1
    grep -E 'ERROR: |runtime error|SUMMARY' "$log" | head -3
  fi
  summary+=("$(printf '%-16s %12s %7s %7s %12s  %s' "$h" "${execs:--}" "${cov:--}" "${ft:--}" "${corp:--}" "$result")")
done

echo
printf '%-16s %12s %7s %7s %12s  %s\n' harness executions cov ft corpus result
for line in "${summary[@]}"; do echo "$line"; done
exit $failed
