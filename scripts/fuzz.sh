#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-15 under AddressSanitizer and UBSan, and runs each
# for a while on its seed corpus (fuzz/corpus/TARGET, from the shipped content and tests).
#
#   scripts/fuzz.sh              every target for 60 s
#   scripts/fuzz.sh 600          every target for 10 minutes
#   scripts/fuzz.sh 600 scene_loader
#
# Only the targets and the libraries they link are built (no window, no tests), optimised
# lightly with line tables only, as libFuzzer advises, and over precompiled common headers
# (about a third of the build time of -O2 -g without them). As many targets run at once as there are
# cores; each one's output goes to build/fuzz/TARGET.log. A crash leaves its input in
# build/fuzz/crash-*: turn it into a test before fixing it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(scene_loader content_check scenario_parser settings)

scripts/setup.sh >/dev/null
export CCACHE_BASEDIR="$PWD" CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-15 -DCMAKE_CXX_COMPILER=clang++-15 \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DRAILSITE_PRECOMPILE=ON -DRAILSITE_SANITIZE=ON -DRAILSITE_FUZZ=ON -DRAILSITE_FRONTEND=OFF -DRAILSITE_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

run() {
  local t="$1"
  mkdir -p "build/fuzz/corpus/$t"
  # The loaders print every fault they find; -close_fd_mask=3 keeps that out of the log.
  (cd build/fuzz && ./"fuzz_$t" -max_total_time="$seconds" -close_fd_mask=3 -max_len=65536 \
      -dict=../../fuzz/json.dict "corpus/$t" "../../fuzz/corpus/$t") >"build/fuzz/$t.log" 2>&1
}

status=0
pids=()
names=()
finish_one() {
  local i="$1"
  if wait "${pids[$i]}"; then
    echo "== fuzz_${names[$i]}: $(grep -E '^Done [0-9]+ runs' "build/fuzz/${names[$i]}.log" | tail -1)," \
      "$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' "build/fuzz/${names[$i]}.log" | tail -1)"
  else
    status=1
    echo "== fuzz_${names[$i]} FAILED; the end of build/fuzz/${names[$i]}.log:"
    tail -40 "build/fuzz/${names[$i]}.log"
  fi
}
jobs_at_once="$(nproc)"
echo "== fuzzing ${targets[*]} for ${seconds} s each, ${jobs_at_once} at once"
for t in "${targets[@]}"; do
  if [ "${#pids[@]}" -ge "$jobs_at_once" ]; then
    finish_one 0
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
  run "$t" &
  pids+=("$!")
  names+=("$t")
done
for i in "${!pids[@]}"; do finish_one "$i"; done
exit "$status"
