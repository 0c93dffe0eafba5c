#!/usr/bin/env bash
# Starts the real demo under Xvfb against what it reads back rather than is given: its effect
# cache damaged in each way an earlier run, another build or the disk can leave it (entries
# sealed again with a valid checksum, so that the checks behind it are met), the cache on a
# full file system, tiny JPEGs whose headers claim huge images, and copies of the demo without
# a trusted compiler beside them. Each case runs in a fresh copy of Content/ with a cache of
# its own, filled first by a start of the same demo where the case needs entries. Reports as
# run.sh does: what appeared, after how many seconds, peak resident memory, exit status, the
# message printed.
# Usage: bench/hostile_content/read_back.sh [build folder, default build-release]
set -u
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath "${1:-${top}/build-release}")
if [ -z "${DISPLAY:-}" ] || [ "${VELLMORA_HOSTILE_IN_SESSION:-}" != 1 ]; then
  VELLMORA_HOSTILE_IN_SESSION=1 exec "${top}/tests/support/run_in_x_session.sh" "$0" "${build}"
fi
tool="${build}/bench/hostile_content/vellmora_read_back_files"
work=$(mktemp -d)
mounted=""
trap '[ -n "${mounted}" ] && umount "${mounted}"; rm -rf "${work}"' EXIT

windows_titled() {
  xwininfo -root -tree 2>/dev/null | awk -v title=" \"$1\": " 'index($0, title) { print $1 }' | while read -r id; do
    xwininfo -id "${id}" 2>/dev/null | grep -q "Map State: IsViewable" && echo $((id))
  done
}

# Starts a demo in ${dir}, waits for its window or an error box, closes it; sets result,
# seconds, status, peak and message.
run_demo() {
  local demo=$1
  start=$(date +%s.%N)
  (cd "${dir}" && exec /usr/bin/time -f "%M" -o "${dir}/peak" "${demo}" 2>"${dir}/stderr") &
  local pid=$!
  result=none
  for _ in $(seq 600); do
    box=$(windows_titled Error | head -n 1)
    if [ -n "${box}" ]; then result=box; break; fi
    main=$(windows_titled "Vellmora Demo" | head -n 1)
    if [ -n "${main}" ]; then result=running; break; fi
    kill -0 "${pid}" 2>/dev/null || break
    sleep 0.1
  done
  seconds=$(echo "$(date +%s.%N) - ${start}" | bc)
  case ${result} in
    box) sleep 0.5; xdotool windowactivate --sync "${box}" key Return ;;
    running) sleep 2; xdotool windowactivate --sync "${main}" key Escape ;;
    none) kill "${pid}" 2>/dev/null ;;
  esac
  wait "${pid}"
  status=$?
  peak=$(( $(tail -n 1 "${dir}/peak" 2>/dev/null || echo 0) / 1024 ))
  message=$(grep -v "^Command exited" "${dir}/stderr" | head -n 3 | tr '\n' ' ' | cut -c1-100)
}

fresh() {
  dir="${work}/run"
  rm -rf "${dir}"
  mkdir -p "${dir}"
  cp -r "${top}/Content" "${dir}/Content"
  export XDG_CACHE_HOME="${dir}/cache"
}

entries() { find "${XDG_CACHE_HOME}/vellmora/effects" -name '*.vfx' 2>/dev/null; }

# name | how
cases=(
  "cache: offset past the block|damage offset"
  "cache: block claims 4 GiB|damage size"
  "cache: strides overlap|damage strides"
  "cache: shader text does not link|damage link"
  "cache: one bit flipped|damage bit"
  "cache: folders in place of entries|folders"
  "cache on a full file system|full"
  "JPEG arith 16x16 claims 16384x4096|jpeg 16384 4096 arithmetic"
  "JPEG arith 16x16 claims 65289x58107|jpeg 65289 58107 arithmetic"
  "JPEG prog. arith claims 16384x4096|jpeg 16384 4096 progressive-arithmetic"
  "copy without a compiler beside it|copy none"
  "copy, compiler in a 0777 folder|copy open"
  "copy, trusted compiler beside it|copy trusted"
)

printf "%-38s %-8s %8s %8s %6s %7s  %s\n" "case" "result" "seconds" "peak MB" "status" "entries" "message"
for entry in "${cases[@]}"; do
  IFS='|' read -r name how <<<"${entry}"
  fresh
  demo="${build}/vellmora-demo"
  set -- ${how}
  case $1 in
    damage)
      run_demo "${demo}"
      for e in $(entries); do "${tool}" damage "${e}" "$2"; done ;;
    folders)
      run_demo "${demo}"
      for e in $(entries); do rm -f "${e}"; mkdir -p "${e}/inside"; done ;;
    full)
      mkdir -p "${dir}/full"
      mount -t tmpfs -o size=1m tmpfs "${dir}/full" && mounted="${dir}/full"
      head -c $((2 << 20)) /dev/zero > "${dir}/full/fill" 2>/dev/null
      export XDG_CACHE_HOME="${dir}/full" ;;
    jpeg)
      "${tool}" jpeg "${dir}/Content/Textures/brick_color_map.jpg" "$2" "$3" "$4" ;;
    copy)
      mkdir -p "${dir}/bin"
      cp "${demo}" "${dir}/bin/vellmora-demo"
      demo="${dir}/bin/vellmora-demo"
      case $2 in
        open) cp "${build}/src/platform/d3dx9/effect/vellmora-effect-compiler" "${dir}/bin/"; chmod 0777 "${dir}/bin" ;;
        trusted) cp "${build}/src/platform/d3dx9/effect/vellmora-effect-compiler" "${dir}/bin/" ;;
      esac ;;
  esac
  run_demo "${demo}"
  count=$(entries | wc -l)
  if [ -n "${mounted}" ]; then umount "${mounted}"; mounted=""; fi
  [ "${1}" = jpeg ] && name="${name} ($(stat -c %s "${dir}/Content/Textures/brick_color_map.jpg") B)"
  printf "%-38s %-8s %8.2f %8d %6d %7d  %s\n" "${name}" "${result}" "${seconds}" "${peak}" "${status}" "${count}" \
    "${message}"
done
