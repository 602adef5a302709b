#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-15 under AddressSanitizer and UBSan, and runs each
# for a while on its seed corpus (fuzz/corpus/TARGET, from the shipped content and tests).
#
#   scripts/fuzz.sh              every target for 60 s
#   scripts/fuzz.sh 600          every target for 10 minutes
#   scripts/fuzz.sh 600 scene_loader
#
# A crash leaves its input in build/fuzz/crash-*; turn it into a test before fixing it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(scene_loader content_check scenario_parser settings)

scripts/setup.sh >/dev/null
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-15 -DCMAKE_CXX_COMPILER=clang++-15 \
  -DRAILSITE_SANITIZE=ON -DRAILSITE_FUZZ=ON -DRAILSITE_FRONTEND=OFF -DRAILSITE_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

status=0
for t in "${targets[@]}"; do
  echo "== fuzz_$t for ${seconds} s"
  mkdir -p "build/fuzz/corpus/$t"
  # The loaders print every fault they find; -close_fd_mask=3 keeps that off the screen.
  (cd build/fuzz && ./"fuzz_$t" -max_total_time="$seconds" -close_fd_mask=3 -max_len=65536 \
      -dict=../../fuzz/json.dict "corpus/$t" "../../fuzz/corpus/$t") || status=1
done
exit "$status"
