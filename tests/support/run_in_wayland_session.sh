#!/usr/bin/env bash
# Runs a command inside a fresh Wayland session: sway's headless back end with the pixman
# renderer and one 1920x1080 output, without Xwayland. sway refuses to run as root, so under
# root it runs as the unprivileged user vellmora-test (created when missing) while the command
# stays root and reaches it through the socket. Usage: run_in_wayland_session.sh command [args...]
set -u
user=vellmora-test
if [ "$(id -u)" -eq 0 ]; then
  if ! id "${user}" >/dev/null 2>&1; then
    useradd --system --create-home --shell /usr/sbin/nologin "${user}" || exit 1
  fi
  as_user=(setpriv --reuid="$(id -u "${user}")" --regid="$(id -g "${user}")" --init-groups env HOME="$(getent passwd "${user}" | cut -d: -f6)")
  owner=${user}
else
  as_user=()
  owner=$(id -un)
fi
runtime=$(mktemp -d /tmp/vellmora-wayland-XXXXXX)
chown "${owner}" "${runtime}"
chmod 700 "${runtime}"
config="${runtime}/config"
# Floating windows keep the size they ask for, as windows do on a stacking desktop.
cat >"${config}" <<'CONFIG'
output HEADLESS-1 resolution 1920x1080 position 0 0
xwayland disable
for_window [app_id=".*"] floating enable
CONFIG
cleanup() {
  [ -n "${sway_pid:-}" ] && kill "${sway_pid}" 2>/dev/null
  wait 2>/dev/null
  rm -rf "${runtime}"
}
trap cleanup EXIT
env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="${runtime}" WLR_BACKENDS=headless WLR_RENDERER=pixman \
  WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 "${as_user[@]}" sway --config "${config}" \
  >"${runtime}/sway.log" 2>&1 &
sway_pid=$!
socket=
ipc=
for _ in $(seq 400); do
  socket=$(cd "${runtime}" && ls wayland-[0-9] 2>/dev/null | head -n 1)
  ipc=$(ls "${runtime}"/sway-ipc.*.sock 2>/dev/null | head -n 1)
  [ -n "${socket}" ] && [ -n "${ipc}" ] && SWAYSOCK="${ipc}" swaymsg -t get_outputs >/dev/null 2>&1 && break
  sleep 0.05
done
if [ -z "${socket}" ] || [ -z "${ipc}" ]; then
  echo "run_in_wayland_session: sway did not start; its log:" >&2
  cat "${runtime}/sway.log" >&2
  exit 1
fi
unset DISPLAY
export XDG_RUNTIME_DIR="${runtime}" WAYLAND_DISPLAY="${socket}" SWAYSOCK="${ipc}"
"$@"
