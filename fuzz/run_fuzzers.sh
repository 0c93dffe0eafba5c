#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) in build-fuzz/ and runs
# one target or all of them for a given time. Each starts from the seeds in fuzz/corpus/<target>/;
# what it finds goes to fuzz/findings/<target>/ (not in git): its growing corpus in corpus/, and
# crashes, time-outs and out-of-memory inputs beside it. Reproducers worth keeping belong in
# fuzz/crashes/<target>/, which the replay tests run.
# Usage: fuzz/run_fuzzers.sh <target|all> <seconds> [workers per target]
# Targets: fx_front_end, effect_creation, image_decoding, effect_answer.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
target=${1:?"usage: $0 <target|all> <seconds> [workers]"}
seconds=${2:?"usage: $0 <target|all> <seconds> [workers]"}
workers=${3:-1}
build="${top}/build-fuzz"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "${top}" -B "${build}" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELLMORA_FUZZ=ON -DVELLMORA_TESTS=OFF -DVELLMORA_BENCH=OFF \
  -DVELLMORA_ONLY="src/platform/d3d9,src/platform/d3dx9,src/platform/d3dx9/effect,fuzz" \
  -DCMAKE_C_FLAGS="${flags}" -DCMAKE_CXX_FLAGS="${flags}" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "${build}" -j 6

run_one() {
  local name=$1
  local findings="${top}/fuzz/findings/${name}"
  local dict=()
  case ${name} in fx_front_end | effect_creation) dict=(-dict="${top}/fuzz/fx.dict") ;; esac
  mkdir -p "${findings}/corpus"
  # Leaks are left to the sanitized test suite: the HLSL front end keeps pools across inputs.
  "${build}/fuzz/fuzz_${name}" "${findings}/corpus" "${top}/fuzz/corpus/${name}" "${dict[@]}" \
    -max_total_time="${seconds}" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -detect_leaks=0 \
    -fork="${workers}" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -artifact_prefix="${findings}/" -print_final_stats=1 2>&1 | tee "${findings}/run.log" | grep -E "^#|DONE|INFO: fuzzed|stat::" || true
}

if [ "${target}" = all ]; then
  for name in fx_front_end effect_creation image_decoding effect_answer; do run_one "${name}"; done
else
  run_one "${target}"
fi
