#!/usr/bin/env bash
# Runs a command inside a fresh X session: Xvfb at 1920x1080x24 with the openbox window manager,
# so windows get real frames, focus and stacking. Usage: run_in_x_session.sh command [args...]
set -u
for display in $(seq 90 190); do
  [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ] || break
done
Xvfb ":${display}" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  [ -n "${wm_pid:-}" ] && kill "${wm_pid}" 2>/dev/null
  kill "${xvfb_pid}" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
export DISPLAY=":${display}"
for _ in $(seq 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done
if ! xdpyinfo >/dev/null 2>&1; then
  echo "run_in_x_session: Xvfb did not start on ${DISPLAY}" >&2
  exit 1
fi
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
# Wait until the window manager owns the screen, so the first window gets a frame.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
"$@"
