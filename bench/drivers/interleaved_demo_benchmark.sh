#!/usr/bin/env bash
# The demo's benchmark mode on each GL driver Mesa has, llvmpipe, softpipe and zink over
# lavapipe, in turns: ROUNDS rounds, the drivers' order reversed every other round, so that a
# drift of the machine's speed falls on all alike. Prints each run's frame rate (from the mean
# frame time, which still resolves softpipe's few frames) and, per round,
# softpipe's and zink's as ratios to llvmpipe's. Start it in the folder that holds Content/ (the
# repository root for a build's demo). Needs a display; for a virtual one:
#   tests/support/run_in_x_session.sh bench/drivers/interleaved_demo_benchmark.sh DEMO [ROUNDS] [SECONDS]
set -euo pipefail
demo=$(realpath "${1:?usage: interleaved_demo_benchmark.sh DEMO [ROUNDS] [SECONDS]}")
rounds=${2:-3}
seconds=${3:-10}
runtime=$(mktemp -d)
trap 'rm -rf "${runtime}"' EXIT

rate() {
  local settings
  case $1 in
    llvmpipe) settings=(GALLIUM_DRIVER=llvmpipe) ;;
    softpipe) settings=(GALLIUM_DRIVER=softpipe) ;;
    zink) settings=(XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-${runtime}}" LIBGL_ALWAYS_SOFTWARE=1 MESA_LOADER_DRIVER_OVERRIDE=zink) ;;
  esac
  env -u GALLIUM_DRIVER -u MESA_LOADER_DRIVER_OVERRIDE -u LIBGL_ALWAYS_SOFTWARE "${settings[@]}" \
    "${demo}" --benchmark "${seconds}" | sed -n 's/^frame time (ms): mean \([0-9.]*\),.*/\1/p' |
    awk '{ printf "%.3f", 1000 / $1 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

for round in $(seq "${rounds}"); do
  order=(llvmpipe softpipe zink)
  [ $((round % 2)) -eq 0 ] && order=(zink softpipe llvmpipe)
  declare -A fps=()
  for driver in "${order[@]}"; do
    fps[${driver}]=$(rate "${driver}")
  done
  printf 'round %d: llvmpipe %s, softpipe %s, zink %s frames/s; softpipe/llvmpipe %s, zink/llvmpipe %s\n' "${round}" \
    "${fps[llvmpipe]}" "${fps[softpipe]}" "${fps[zink]}" \
    "$(ratio "${fps[softpipe]}" "${fps[llvmpipe]}")" "$(ratio "${fps[zink]}" "${fps[llvmpipe]}")"
done
