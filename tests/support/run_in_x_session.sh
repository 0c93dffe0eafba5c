#!/usr/bin/env bash
# Runs a command inside a fresh X session: Xvfb at 1920x1080x24 with the openbox window manager,
# so windows get real frames, focus and stacking. Usage: run_in_x_session.sh command [args...]
set -u
# Xvfb picks a free display itself and reports it, so sessions started at the same moment
# never share a server.
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"${displayfile}" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "${displayfile}" ] && break
  sleep 0.05
done
display=$(head -n 1 "${displayfile}")
rm -f "${displayfile}"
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
