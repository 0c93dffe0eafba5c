#!/usr/bin/env bash
# The installed demo, as a user gets it from `cmake --install`.
#   install_test.sh install BUILD PREFIX SOURCE  installs BUILD into PREFIX and checks the layout
#   install_test.sh start PREFIX       (X session) started from /, it shows its window; ESC ends it with 0
#   install_test.sh benchmark PREFIX   (X session) --benchmark 1 prints consistent figures, writes the
#                                      CSV file in the caller's folder and exits 0 by itself
#   install_test.sh usage PREFIX       a bad command line prints the usage and exits 2, also from a
#                                      moved copy of the tree and through a symbolic link
set -uo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

check_png_size() {
  local file=$1 size=$2
  # The IHDR chunk holds width and height as big-endian 32-bit numbers at bytes 16 and 20.
  local dims
  dims=$(od -An -tu4 --endian=big -j16 -N8 "${file}" | tr -s ' ' | sed 's/^ //')
  [ "$(head -c 8 "${file}" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "${file} is not a PNG"
  [ "${dims}" = "${size} ${size}" ] || fail "${file} is not ${size} x ${size} (${dims})"
}

install_and_check_layout() {
  local build=$1 prefix=$2 source=$3
  rm -rf "${prefix}"
  "${CMAKE_COMMAND:-cmake}" --install "${build}" --prefix "${prefix}" >/dev/null || fail "cmake --install failed"

  local launcher="${prefix}/bin/vellmora-demo"
  local program="${prefix}/libexec/vellmora-demo/vellmora-demo"
  [ -x "${launcher}" ] || fail "no executable launcher ${launcher}"
  [ -x "${program}" ] || fail "no executable program ${program}"
  [ "$(head -c 4 "${program}" | od -An -c | tr -d ' ')" = "177ELF" ] || fail "${program} is not an ELF executable"
  ! grep -q "${build}" "${launcher}" || fail "the launcher names the build folder"
  ! grep -q "${prefix}" "${launcher}" || fail "the launcher names the prefix: the tree could not be moved"

  local content="${prefix}/share/vellmora-demo/Content"
  local expected
  expected=$(cd "${source}/Content" && find . -type f | sort)
  [ -n "${expected}" ] || fail "no content in ${source}/Content"
  [ "$(cd "${content}" && find . -type f | sort)" = "${expected}" ] || fail "${content} holds other files than Content/"
  while read -r file; do
    cmp -s "${source}/Content/${file}" "${content}/${file}" || fail "${content}/${file} differs from the source"
  done <<<"${expected}"

  local desktop="${prefix}/share/applications/vellmora-demo.desktop"
  [ -f "${desktop}" ] || fail "no desktop entry"
  grep -qx "Exec=${prefix}/bin/vellmora-demo" "${desktop}" || fail "the desktop entry does not start ${launcher}"
  grep -qx "Icon=vellmora-demo" "${desktop}" || fail "the desktop entry names another icon"
  desktop-file-validate "${desktop}" || fail "desktop-file-validate refuses the entry"

  local icons="${prefix}/share/icons/hicolor"
  grep -q "<svg" "${icons}/scalable/apps/vellmora-demo.svg" || fail "no scalable icon"
  for size in 48 256; do
    check_png_size "${icons}/${size}x${size}/apps/vellmora-demo.png" "${size}"
  done
  echo "installed layout under ${prefix} is complete"
}

# For a failure message: whether the demo still runs, and its stderr.
demo_state() {
  local demo=$1 log=$2
  if kill -0 "${demo}" 2>/dev/null; then
    echo "the demo runs; stderr: $(cat "${log}")"
  else
    echo "the demo has ended; stderr: $(cat "${log}")"
  fi
}

start_from_root() {
  local prefix=$1
  local log
  log=$(mktemp)
  cd / || fail "cannot change to /"
  "${prefix}/bin/vellmora-demo" 2>"${log}" &
  local demo=$!
  # Only a shown window counts: after a start-up failure the window is never shown.
  local window=""
  for _ in $(seq 1200); do
    window=$(xdotool search --onlyvisible --name '^Vellmora Demo$' 2>/dev/null | head -n 1)
    [ -n "${window}" ] && break
    # A start-up failure shows its message box and waits for it to be closed.
    kill -0 "${demo}" 2>/dev/null || break
    xwininfo -root -tree | grep -q '^ *0x[0-9a-f]* "Error":' && break
    sleep 0.1
  done
  if [ -z "${window}" ]; then
    kill "${demo}" 2>/dev/null
    fail "no window appeared; stderr: $(cat "${log}")"
  fi
  local geometry
  geometry=$(xwininfo -id "${window}" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
  [ "${geometry}" = "960x540" ] || fail "client area ${geometry}, not half the 1920 x 1080 screen"
  # A task bar ties the window to the menu entry through the entry's StartupWMClass.
  local wm_class entry_class
  wm_class=$(xprop -id "${window}" WM_CLASS | sed -nE 's/.*= "[^"]*", "([^"]*)"$/\1/p')
  entry_class=$(sed -n 's/^StartupWMClass=//p' "${prefix}/share/applications/vellmora-demo.desktop")
  [ -n "${wm_class}" ] && [ "${wm_class}" = "${entry_class}" ] ||
    fail "the window's class '${wm_class}' is not the desktop entry's StartupWMClass '${entry_class}'"
  xdotool windowactivate --sync "${window}" || fail "the window could not be activated; $(demo_state "${demo}" "${log}")"
  # Not checked: the demo may have destroyed its window on the press before xdotool sends the
  # release to it. Whether ESC arrived shows in how the demo ends.
  xdotool key --window "${window}" Escape 2>/dev/null
  for _ in $(seq 600); do
    kill -0 "${demo}" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "${demo}" 2>/dev/null; then
    kill "${demo}"
    fail "the demo did not end within a minute after ESC; stderr: $(cat "${log}")"
  fi
  wait "${demo}"
  local status=$?
  [ "${status}" -eq 0 ] || fail "exit status ${status} after ESC; stderr: $(cat "${log}")"
  rm -f "${log}"
  echo "started from /, showed a ${geometry} window of class ${wm_class}, ended with status 0 on ESC"
}

# The figure after a label on a line of the report, e.g. figure median "${line}".
figure() {
  sed -E "s/.*$1 ([0-9.]+).*/\1/" <<<"$2"
}

benchmark() {
  local prefix=$1
  local work
  work=$(mktemp -d)
  cd "${work}" || fail "cannot change to ${work}"
  local report status
  report=$(timeout 300 "${prefix}/bin/vellmora-demo" --benchmark 1 --benchmark-csv frames.csv)
  status=$?
  echo "${report}"
  [ "${status}" -eq 0 ] || fail "exit status ${status}"
  grep -qx "Benchmark at 960 x 540 for 1 s" <<<"${report}" || fail "no heading with the client size and time"
  local frames times fps
  frames=$(sed -nE 's/^frames drawn: ([0-9]+)$/\1/p' <<<"${report}")
  times=$(grep -E '^frame time \(ms\): mean [0-9.]+, median [0-9.]+, 1% worst [0-9.]+, best [0-9.]+$' <<<"${report}")
  fps=$(sed -nE 's/^frames per second: ([0-9.]+)$/\1/p' <<<"${report}")
  [ "${frames:-0}" -gt 0 ] || fail "no frame count"
  [ -n "${times}" ] || fail "no frame times"
  [ -n "${fps}" ] || fail "no frame rate"
  awk -v n="${frames}" -v mean="$(figure mean "${times}")" -v median="$(figure median "${times}")" \
    -v worst="$(figure worst "${times}")" -v best="$(figure best "${times}")" -v fps="${fps}" 'BEGIN {
      if (!(best <= median && median <= worst && best <= mean && mean <= worst)) { print "figures out of order"; exit 1 }
      if (n * mean < 1000 - n * 0.005) { print "the frames cover less than the second asked for"; exit 1 }
      # Both are printed rounded: the mean to 0.005 ms, the rate to 0.05 frames per second.
      if ((fps - 1000 / mean) ^ 2 > (0.05 + fps * 0.006 / mean) ^ 2) { print "frames per second disagree with the mean"; exit 1 }
    }' || fail "inconsistent figures"
  [ -f "${work}/frames.csv" ] || fail "no frames.csv in the folder the demo was started from"
  local warmup
  warmup=$(sed -nE 's/^warm-up: ([0-9]+) frames? in [0-9.]+ s, left out of the figures$/\1/p' <<<"${report}")
  [ "${warmup:-0}" -gt 0 ] || fail "no warm-up line with its frames"
  [ "$(head -n 1 "${work}/frames.csv")" = "frame,milliseconds,warmup" ] || fail "frames.csv has no header"
  [ "$(($(wc -l <"${work}/frames.csv") - 1))" -eq "$((warmup + frames))" ] || fail "frames.csv does not hold one line per frame"
  grep -vxEq '[0-9]+,[0-9]+\.[0-9]{4},[01]' <(tail -n +2 "${work}/frames.csv") && fail "frames.csv has a malformed line"
  [ "$(grep -c ',1$' "${work}/frames.csv")" -eq "${warmup}" ] || fail "frames.csv marks other frames than the warm-up's"
  [ "$(tail -n +2 "${work}/frames.csv" | head -n "${warmup}" | grep -c ',1$')" -eq "${warmup}" ] ||
    fail "the warm-up is not the first frames"
  rm -rf "${work}"
  echo "benchmark printed consistent figures for ${frames} frames and exited 0"
}

# Runs the launcher with a bad option and with --help; the usage must come back either way.
check_usage() {
  local launcher=$1
  local out err status
  err=$(mktemp)
  out=$("${launcher}" --no-such-option 2>"${err}")
  status=$?
  [ "${status}" -eq 2 ] || fail "${launcher} --no-such-option: status ${status}, not 2"
  [ -z "${out}" ] || fail "${launcher} --no-such-option wrote to stdout"
  [ "$(sed -n 1p "${err}")" = "vellmora-demo: unknown option '--no-such-option'" ] || fail "no reason on stderr: $(cat "${err}")"
  sed -n 2p "${err}" | grep -qE '^usage: vellmora-demo .*--benchmark' || fail "no usage line on stderr: $(cat "${err}")"
  rm -f "${err}"
  out=$("${launcher}" --help) || fail "${launcher} --help failed"
  grep -qE '^usage: vellmora-demo ' <<<"${out}" || fail "${launcher} --help printed no usage"
  out=$("${launcher}" --version) || fail "${launcher} --version failed"
  grep -qxE 'vellmora-demo [0-9]+\.[0-9]+\.[0-9]+' <<<"${out}" || fail "${launcher} --version printed ${out}"
}

usage() {
  local prefix=$1
  local elsewhere
  elsewhere=$(mktemp -d)
  check_usage "${prefix}/bin/vellmora-demo"
  cp -a "${prefix}" "${elsewhere}/moved"
  check_usage "${elsewhere}/moved/bin/vellmora-demo"
  ln -s "${prefix}/bin/vellmora-demo" "${elsewhere}/linked"
  check_usage "${elsewhere}/linked"
  rm -rf "${elsewhere}"
  echo "bad option: usage and status 2, from the prefix, a moved copy and a link"
}

case "${1:-}" in
  install) install_and_check_layout "$2" "$3" "$4" ;;
  start) start_from_root "$2" ;;
  benchmark) benchmark "$2" ;;
  usage) usage "$2" ;;
  *) fail "usage: install_test.sh install|start|benchmark|usage ..." ;;
esac
