#!/usr/bin/env bash
# latview.exe under Wine draws what the Linux latview draws, up to the font: for the demo pair,
# the first screen and after clicks that select, enter a sub-list, go back to the parent list
# and follow the link, the same rows, discs and bands at the same places (same_rows.py); and no
# picture goes to a device or a folder. Wine
# needs a display for a window, even one never shown: DISPLAY, as tools/cross-windows sets it
# (Wine's own processes started with the prefix must have it too), or a virtual one of the
# test's own.
# Usage: same_picture_test.sh LINUX_BIN LATVIEW_EXE WINE
set -euo pipefail
linux_bin=$1
exe=$2
wine=$3
here=$(dirname "$0")

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
(cd "$work" && APPDATA="$work/appdata" "$linux_bin/make-demo" >/dev/null)

if [[ -z ${DISPLAY:-} ]]; then
  exec {display_fd}<> <(:)
  Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 10 display <&"$display_fd" || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$display"
fi

cases=(
  ""
  "--click 300,45"
  "--click 21,32"
  "--click 21,32 --click 7,20"
  "--click 21,58"
  "--click 21,32 --click 100,40"
)
failed=0
for clicks in "${cases[@]}"; do
  read -r -a args <<<"$clicks"
  rm -f "$work/linux.png" "$work/windows.png"
  if ! (cd "$work" && QT_QPA_PLATFORM=offscreen APPDATA="$work/appdata" \
    "$linux_bin/latview" demo.pdb --snapshot linux.png "${args[@]}" >"$work/out" 2>&1); then
    echo "latview demo.pdb ${clicks}: the Linux latview failed:"
    cat "$work/out"
    failed=1
  elif ! (cd "$work" && "$wine" "$exe" demo.pdb --snapshot windows.png "${args[@]}" </dev/null \
    >"$work/out" 2>&1); then
    echo "latview.exe demo.pdb ${clicks}: failed:"
    cat "$work/out"
    failed=1
  elif ! python3 "$here/same_rows.py" "$work/linux.png" "$work/windows.png"; then
    echo "latview demo.pdb ${clicks}: the pictures differ"
    failed=1
  fi
done

# A picture is never written to a device or into a folder's place: both refused, exit status 1.
mkdir -p "$work/folder.png"
for name in NUL folder.png; do
  set +e
  (cd "$work" && "$wine" "$exe" demo.pdb --snapshot "$name" </dev/null >/dev/null 2>&1)
  status=$?
  set -e
  if [[ $status != 1 ]]; then
    echo "latview.exe --snapshot $name: exit status $status, not 1"
    failed=1
  fi
done
exit $failed
