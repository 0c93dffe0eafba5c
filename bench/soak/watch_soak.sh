#!/usr/bin/env bash
# Soak run of the real demo with --watch under Xvfb, over a copy of Content/: every 2 s a file
# is saved, alternating good and broken versions, of an effect and of a colour map in turn;
# broken ones are nonsense, or a good file cut short in place (as an editor that truncates,
# then writes, leaves it for a moment). The demo's live heap (mallinfo2, sampled in the process
# by a preloaded probe) and resident memory are logged; at the end the demo is closed with ESC.
# Passes when the demo stayed alive, exited 0, and the live heap's level (each minute's median
# sample) after the first minute stayed within 1 MB. The heap samples are left in /tmp/vellmora-watch-soak-heap.log.
# Usage: bench/soak/watch_soak.sh <minutes> [build folder, default build-release]
set -u
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
minutes=${1:?"usage: $0 <minutes> [build folder]"}
build=${2:-${top}/build-release}
if [ -z "${DISPLAY:-}" ] || [ "${VELLMORA_SOAK_IN_SESSION:-}" != 1 ]; then
  VELLMORA_SOAK_IN_SESSION=1 exec "${top}/tests/support/run_in_x_session.sh" "$0" "${minutes}" "${build}"
fi

work=$(mktemp -d)
cp -r "${top}/Content" "${work}/Content"
cd "${work}"
export XDG_CACHE_HOME="${work}/cache"
heap_log="${work}/heap.log"
VELLMORA_HEAP_LOG="${heap_log}" LD_PRELOAD="${build}/bench/soak/libvellmora_heap_sampler.so" \
  LP_NUM_THREADS=${LP_NUM_THREADS:-2} "${build}/vellmora-demo" --watch 2>"${work}/stderr" &
pid=$!
window=$(xdotool search --sync --onlyvisible --name "^Vellmora Demo$" | head -n 1)
if [ -z "${window}" ]; then
  echo "watch soak: the demo window did not appear" >&2
  exit 1
fi
alive() { kill -0 "${pid}" 2>/dev/null; }
rss() { awk '/VmRSS/ { print int($2 / 1024) }' "/proc/${pid}/status" 2>/dev/null; }

effect=Content/Shaders/ambient.fx
map=Content/Textures/stone_color_map.jpg
good_effect=$(cat "${effect}")
good_map="${work}/good.jpg"
cp "${map}" "${good_map}"
# Saved in place (truncate, then write) or by rename, in turn.
save() {
  if [ $(($2 % 2)) -eq 0 ]; then cat > "$1"; else cat > "$1.saving" && mv "$1.saving" "$1"; fi
}
saves=0 good=0 broken=0 cut=0 rss_max=0
end=$(($(date +%s) + minutes * 60))
echo "minute  saves  good  broken  cut short  RSS MB"
while [ "$(date +%s)" -lt "${end}" ] && alive; do
  kind=$((saves % 4))
  case ${kind} in
    0) printf '%s\n// version %d\n' "${good_effect}" "${saves}" | save "${effect}" "$((saves / 4))"; good=$((good + 1)) ;;
    2) save "${map}" "$((saves / 4))" < "${good_map}"; good=$((good + 1)) ;;
    1 | 3)
      target=${effect}; [ "${kind}" -eq 3 ] && target=${map}
      if [ $((saves / 4 % 2)) -eq 0 ]; then
        printf 'float4 broken( {\n%d\n' "${saves}" | save "${target}" 0
      else
        # In place, cut at a different length each time.
        size=$(stat -c %s "${target}")
        truncate -s $((size * (saves % 7 + 1) / 9)) "${target}"
        cut=$((cut + 1))
      fi
      broken=$((broken + 1))
      ;;
  esac
  saves=$((saves + 1))
  sleep 2
  current=$(rss)
  [ -n "${current}" ] && [ "${current}" -gt "${rss_max}" ] && rss_max=${current}
  if [ $((saves % 30)) -eq 0 ]; then
    printf "%6d  %5d  %4d  %6d  %9d  %6s\n" $(((minutes * 60 - (end - $(date +%s))) / 60)) \
      "${saves}" "${good}" "${broken}" "${cut}" "${current}"
  fi
done

if ! alive; then
  wait "${pid}"
  echo "watch soak: the demo died with status $? after ${saves} saves" >&2
  cat "${work}/stderr" >&2
  exit 1
fi
# The good versions back, so that the last state is a good one.
printf '%s\n' "${good_effect}" | save "${effect}" 1
save "${map}" 1 < "${good_map}"
sleep 3
xdotool windowactivate --sync "${window}" key Escape
status=124
for _ in $(seq 300); do
  if ! alive; then wait "${pid}"; status=$?; break; fi
  sleep 0.1
done
# The live heap's level in each minute after the first is its median there: a sample may fall
# on a reload in flight (a decoded colour map, a compiled effect not yet swapped in), which the
# minute's lowest and highest samples show.
minutes_log="${work}/minutes.log"
awk '$1 >= 60 { print int($1 / 60), $2 }' "${heap_log}" | sort -k1,1n -k2,2n |
  awk '{ v[$1] = v[$1] " " $2; n[$1]++ }
    END { for (m in n) { split(substr(v[m], 2), a, " "); print m + 1, a[1], a[int((n[m] + 1) / 2)], a[n[m]] } }' |
  sort -n >"${minutes_log}"
read -r level_low level_high <<<"$(awk 'NR == 1 || $3 < low { low = $3 } $3 > high { high = $3 } END { print low + 0, high + 0 }' "${minutes_log}")"
spread=$((level_high - level_low))
echo "minute  lowest MB  median MB  highest MB"
awk '{ printf "%6d  %9.3f  %9.3f  %10.3f\n", $1, $2 / 1048576, $3 / 1048576, $4 / 1048576 }' "${minutes_log}"
echo "${minutes} min: ${saves} saves (${good} good, ${broken} broken of which ${cut} cut short in place);" \
  "live heap level (minute medians after the first minute) ${level_low} to ${level_high} bytes" \
  "(spread $((spread / 1024)) KB); RSS at most ${rss_max} MB; exit status ${status}"
cp "${heap_log}" /tmp/vellmora-watch-soak-heap.log 2>/dev/null
rm -rf "${work}"
[ "${status}" -eq 0 ] && [ "${spread}" -le $((1 << 20)) ]
