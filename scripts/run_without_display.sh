#!/usr/bin/env bash
# Runs the demo where there is no display, on a virtual one (Xvfb at 1920 x 1080 with openbox),
# from the current folder. Usage: run_without_display.sh DEMO SCREENSHOT [ARGUMENTS...]
#   with arguments: the demo runs with them until it ends (a benchmark ends by itself);
#   without: the demo runs for five seconds after its window appears, and a screenshot of the
#   display is saved to SCREENSHOT.
# A start-up error box would wait for a key that nobody can press: its text is on stderr
# already, so it is closed with Return and the demo ends with its status 1.
# The exit status is the demo's: 0 after a normal run or the screenshot, 1 when start-up
# failed, 2 for a bad command line.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ $# -lt 2 ]; then
  echo "usage: run_without_display.sh DEMO SCREENSHOT [ARGUMENTS...]" >&2
  exit 2
fi
demo=$1
screenshot=$2
shift 2

if [ -z "${VELLMORA_VIRTUAL_DISPLAY_SESSION:-}" ]; then
  if [ $# -eq 0 ]; then
    echo "No display found: running the demo on a virtual 1920x1080 display for 5 seconds." >&2
  else
    echo "No display found: running the demo on a virtual 1920x1080 display: vellmora-demo $*" >&2
  fi
  exec "${here}/../tests/support/run_in_x_session.sh" env VELLMORA_VIRTUAL_DISPLAY_SESSION=1 \
    "${BASH_SOURCE[0]}" "${demo}" "${screenshot}" "$@"
fi

# Inside the virtual display's session from here on.
"${demo}" "$@" &
pid=$!

# Presses Return in the demo's error box, should one appear, as long as the demo runs. The box
# is found by its title in the window tree: xdotool's search does not see it.
close_error_boxes() {
  while kill -0 "${pid}" 2>/dev/null; do
    box=$(xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Error":.*/\1/p' | head -n 1)
    if [ -n "${box}" ]; then
      timeout 10 xdotool windowactivate --sync "${box}" key Return >/dev/null 2>&1
    fi
    sleep 0.2
  done
}
close_error_boxes &
closer=$!

if [ $# -gt 0 ]; then
  wait "${pid}"
  status=$?
  kill "${closer}" 2>/dev/null
  exit "${status}"
fi

# The screenshot: five seconds of frames once the window is there, unless the demo ends first.
for _ in $(seq 1200); do
  kill -0 "${pid}" 2>/dev/null || break
  xdotool search --onlyvisible --name '^Vellmora Demo$' >/dev/null 2>&1 && break
  sleep 0.1
done
for _ in $(seq 50); do
  kill -0 "${pid}" 2>/dev/null || break
  sleep 0.1
done
if ! kill -0 "${pid}" 2>/dev/null; then
  wait "${pid}"
  status=$?
  kill "${closer}" 2>/dev/null
  echo "The demo ended with status ${status} before the screenshot; none was saved." >&2
  exit "${status}"
fi
import -window root "${screenshot}"
kill "${pid}" "${closer}" 2>/dev/null
wait "${pid}" 2>/dev/null
echo "Screenshot saved to ${screenshot}"
exit 0
