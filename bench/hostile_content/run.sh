#!/usr/bin/env bash
# Starts the real demo once per hostile content file (each put in place of one of the six
# content files in a copy of Content/) under Xvfb, and reports for each: whether an "Error" box
# or the running demo appeared, after how many seconds, the demo's peak resident memory, its
# exit status, the message it printed, and how many sanitizer reports its standard error holds
# (for a sanitized build). The box is dismissed with Return, a running demo
# ended with ESC.
# Usage: bench/hostile_content/run.sh [path to vellmora-demo]
set -u
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
demo=$(realpath "${1:-${top}/build-release/vellmora-demo}")
if [ -z "${DISPLAY:-}" ] || [ "${VELLMORA_HOSTILE_IN_SESSION:-}" != 1 ]; then
  VELLMORA_HOSTILE_IN_SESSION=1 exec "${top}/tests/support/run_in_x_session.sh" "$0" "${demo}"
fi
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
hostile="${top}/tests/effect/data/hostile"
images="${top}/tests/d3dx9/data"
head -c $((200 << 20)) /dev/urandom >"${work}/large.bin"
printf '#include "ambient.fx"\n#include "ambient.fx"\n' >"${work}/self_include.fx"

# name | content file replaced | replacement
cases=(
  "includes itself twice|Content/Shaders/ambient.fx|${work}/self_include.fx"
  "HLSL front end crash: matrix cast|Content/Shaders/ambient.fx|${hostile}/front_end_crashes/matrix_cast.fx"
  "HLSL front end crash: empty struct|Content/Shaders/ambient.fx|${hostile}/front_end_crashes/empty_struct.fx"
  "#line -5|Content/Shaders/ambient.fx|${hostile}/line_negative.fx"
  "#line 2000000000|Content/Shaders/blinn_phong_sm20.fx|${hostile}/line_absurd.fx"
  "300 includes|Content/Shaders/ambient.fx|${hostile}/many_includes.fx"
  "macro expansion bomb|Content/Shaders/ambient.fx|${hostile}/macro_bomb.fx"
  "runaway unrolled loop|Content/Shaders/blinn_phong_sm30.fx|${hostile}/unroll_runaway.fx"
  "200 MB effect file|Content/Shaders/ambient.fx|${work}/large.bin"
  "200 MB image file|Content/Textures/brick_color_map.jpg|${work}/large.bin"
  "truncated, claims 16384 x 4096|Content/Textures/brick_color_map.jpg|${images}/truncated_claims_16384x4096.jpg"
  "Adobe CMYK JPEG|Content/Textures/wood_color_map.jpg|${images}/adobe_cmyk.jpg"
  "greyscale JPEG|Content/Textures/stone_color_map.jpg|${images}/greyscale.jpg"
)

# Viewable windows with this exact title (message boxes sit inside window-manager frames).
windows_titled() {
  xwininfo -root -tree 2>/dev/null | awk -v title=" \"$1\": " 'index($0, title) { print $1 }' | while read -r id; do
    xwininfo -id "${id}" 2>/dev/null | grep -q "Map State: IsViewable" && echo $((id))
  done
}

printf "%-34s %-8s %8s %8s %6s %9s  %s\n" "case" "result" "seconds" "peak MB" "status" "sanitizer" "message"
for entry in "${cases[@]}"; do
  IFS='|' read -r name target replacement <<<"${entry}"
  dir="${work}/run"
  rm -rf "${dir}"
  mkdir -p "${dir}"
  cp -r "${top}/Content" "${dir}/Content"
  cp "${replacement}" "${dir}/${target}"
  cp "${hostile}/nothing.fxh" "${dir}/Content/Shaders/"
  start=$(date +%s.%N)
  (cd "${dir}" && exec /usr/bin/time -f "%M" -o "${dir}/peak" "${demo}" 2>"${dir}/stderr") &
  pid=$!
  result=none
  for _ in $(seq 300); do
    box=$(windows_titled Error | head -n 1)
    if [ -n "${box}" ]; then
      result=box
      break
    fi
    main=$(windows_titled "Vellmora Demo" | head -n 1)
    if [ -n "${main}" ]; then
      result=running
      break
    fi
    kill -0 "${pid}" 2>/dev/null || break
    sleep 0.1
  done
  seconds=$(echo "$(date +%s.%N) - ${start}" | bc)
  case ${result} in
    box) sleep 0.5; boxes=$(windows_titled Error | wc -l)
         [ "${boxes}" -eq 1 ] || result="${boxes}boxes"
         xdotool windowactivate --sync "${box}" key Return ;;
    running) sleep 2; xdotool windowactivate --sync "${main}" key Escape ;;
    none) kill "${pid}" 2>/dev/null ;;
  esac
  wait "${pid}"
  status=$?
  peak=$(( $(tail -n 1 "${dir}/peak" 2>/dev/null || echo 0) / 1024 ))
  message=$(sed -n '3p' "${dir}/stderr" | cut -c1-110)
  reports=$(grep -c -E "Sanitizer|runtime error:" "${dir}/stderr")
  printf "%-34s %-8s %8.2f %8d %6d %9d  %s\n" "${name}" "${result}" "${seconds}" "${peak}" "${status}" "${reports}" \
    "${message}"
done
