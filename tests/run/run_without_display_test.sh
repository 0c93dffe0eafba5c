#!/usr/bin/env bash
# ./run without a display, through the script it hands over to: each line of the table runs the
# demo with its arguments from a folder with or without Content/, on a virtual display of the
# script's own, and checks the exit status and what the demo printed.
#   run_without_display_test.sh SOURCE DEMO
set -uo pipefail
source_dir=$1
demo=$2
script="${source_dir}/scripts/run_without_display.sh"
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
mkdir -p "${work}/with" "${work}/without"
cp -r "${source_dir}/Content" "${work}/with/Content"
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# folder, expected status, a text stdout must hold (empty: stdout must be empty), a text stderr
# must hold, arguments...
check() {
  local folder=$1 status=$2 out=$3 err=$4
  shift 4
  local shot="${work}/shot.png"
  rm -f "${shot}"
  (cd "${work}/${folder}" && env -u DISPLAY -u WAYLAND_DISPLAY "${script}" "${demo}" "${shot}" "$@" \
    >"${work}/out" 2>"${work}/err")
  local got=$?
  local line="'$*' from the folder ${folder} Content/"
  [ "${got}" -eq "${status}" ] || fail "${line}: status ${got}, not ${status}; stderr: $(cat "${work}/err")"
  if [ -z "${out}" ]; then
    [ ! -s "${work}/out" ] || fail "${line}: stdout is not empty: $(cat "${work}/out")"
  else
    grep -qF -- "${out}" "${work}/out" || fail "${line}: stdout lacks '${out}': $(cat "${work}/out")"
  fi
  grep -qF -- "${err}" "${work}/err" || fail "${line}: stderr lacks '${err}': $(cat "${work}/err")"
  # Only a run without arguments that got to its frames takes the screenshot.
  if [ $# -eq 0 ] && [ "${status}" -eq 0 ]; then
    [ "$(identify -format '%wx%h' "${shot}" 2>/dev/null)" = "1920x1080" ] || fail "${line}: no 1920x1080 screenshot"
  else
    [ ! -e "${shot}" ] || fail "${line}: a screenshot was taken"
  fi
  echo "ok: ${line}: status ${got}"
}

check with 2 "" "vellmora-demo: unknown option '--bogus'" --bogus
check with 2 "" "vellmora-demo: --benchmark: bad value '-1'" --benchmark -1
check with 0 "vellmora-demo " "No display found" --version
check with 0 "  --benchmark [SECONDS]" "No display found" --help
check with 0 "frames per second: " "No display found" --benchmark 1 --benchmark-warmup 0.5
check without 1 "" "was not found (working directory " --benchmark 1
# The error box of an interactive run is closed for it: the status comes back, no screenshot.
check without 1 "" "Error: Application initialization failed!"
check with 0 "Screenshot saved to " "for 5 seconds"

[ "${failures}" -eq 0 ] || exit 1
echo "every run without a display ended with the demo's status"
