#!/usr/bin/env bash
# Soak run of the real demo window under Xvfb with a window manager: for the given number of
# minutes, keys are pressed, full screen is toggled with Alt+Enter and the focus is taken away
# and given back, while the demo's resident memory is sampled and the screen is checked to keep
# changing (no stall). Ends with ESC and reports the figures and the demo's exit status.
# Usage: bench/soak/windowed_soak.sh <minutes> [path to vellmora-demo]
set -u
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
minutes=${1:?"usage: $0 <minutes> [vellmora-demo]"}
demo=${2:-${top}/build-release/vellmora-demo}
if [ -z "${DISPLAY:-}" ] || [ "${VELLMORA_SOAK_IN_SESSION:-}" != 1 ]; then
  VELLMORA_SOAK_IN_SESSION=1 exec "${top}/tests/support/run_in_x_session.sh" "$0" "${minutes}" "${demo}"
fi

cd "${top}"
# llvmpipe on a shared machine: a few rasterizer threads are plenty for one window.
LP_NUM_THREADS=${LP_NUM_THREADS:-2} "${demo}" 2>/tmp/vellmora_soak_stderr.$$ &
pid=$!
window=$(xdotool search --sync --onlyvisible --name "^Vellmora Demo$" | head -n 1)
if [ -z "${window}" ]; then
  echo "windowed soak: the demo window did not appear" >&2
  exit 1
fi

rss() { awk '/VmRSS/ { print int($2 / 1024) }' "/proc/${pid}/status" 2>/dev/null; }
screen_sum() { import -window root -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }
alive() { kill -0 "${pid}" 2>/dev/null; }

# SPACE twice: the lights keep moving, so an unchanged screen means a stall.
keys=(s m t l "space space" h plus minus s m t l)
end=$(($(date +%s) + minutes * 60))
toggles=0 focus_changes=0 presses=0 stalls=0 checks=0 step=0 fullscreen=0
rss_first=$(rss) rss_max=0 rss_last=0
echo "minute  RSS MB  full-screen toggles  focus changes  key presses  stalls"
while [ "$(date +%s)" -lt "${end}" ] && alive; do
  step=$((step + 1))
  case $((step % 10)) in
    0)
      xdotool windowactivate --sync "${window}" key alt+Return
      toggles=$((toggles + 1)); fullscreen=$((1 - fullscreen))
      ;;
    5)
      # Another client takes the focus for a moment; a full-screen demo minimises itself.
      xmessage -timeout 2 "focus elsewhere" 2>/dev/null &
      sleep 2.5
      xdotool windowactivate --sync "${window}" 2>/dev/null || xdotool windowmap "${window}"
      focus_changes=$((focus_changes + 1))
      ;;
    *)
      xdotool windowactivate "${window}" key ${keys[$((step % ${#keys[@]}))]} 2>/dev/null
      presses=$((presses + 1))
      ;;
  esac
  sleep 1
  if [ $((step % 5)) -eq 3 ] && alive; then
    # The light animation or at least the frame-rate text changes the screen within seconds.
    before=$(screen_sum); sleep 2; after=$(screen_sum)
    checks=$((checks + 1))
    [ "${before}" = "${after}" ] && stalls=$((stalls + 1))
  fi
  current=$(rss)
  if [ -n "${current}" ]; then
    rss_last=${current}
    [ "${current}" -gt "${rss_max}" ] && rss_max=${current}
  fi
  if [ $((step % 30)) -eq 0 ]; then
    printf "%6d  %6s  %19d  %13d  %11d  %6d\n" $(((minutes * 60 - (end - $(date +%s))) / 60)) \
      "${rss_last}" "${toggles}" "${focus_changes}" "${presses}" "${stalls}"
  fi
done

if ! alive; then
  wait "${pid}"
  echo "windowed soak: the demo died with status $? after ${step} steps" >&2
  cat /tmp/vellmora_soak_stderr.$$ >&2
  exit 1
fi
xdotool windowactivate --sync "${window}" key Escape
status=124
for _ in $(seq 300); do
  if ! alive; then wait "${pid}"; status=$?; break; fi
  sleep 0.1
done
echo "${minutes} min: ${toggles} full-screen toggles, ${focus_changes} focus changes, ${presses} key presses;" \
  "RSS ${rss_first} MB at start, ${rss_last} MB at the end, ${rss_max} MB at most;" \
  "${stalls} of ${checks} screen checks unchanged; exit status ${status}"
rm -f /tmp/vellmora_soak_stderr.$$
[ "${status}" -eq 0 ] && [ "${stalls}" -eq 0 ]
