#!/usr/bin/env bash
# The resources of a Windows program read back as Explorer reads them: the version resource's
# texts, the icon in every size, the manifest with common controls 6 and per-monitor DPI.
# Usage: resources_test.sh EXE DESCRIPTION VERSION
set -euo pipefail
exe=$1
description=$2
version=$3
name=$(basename "$exe")

failed=0
fail() {
  echo "$name: $*"
  failed=1
}
# The texts of the version resource, one a line: key, then value.
texts=$(wrestool -x --raw --type=version "$exe" | iconv -f UTF-16LE -t UTF-8 |
  tr -c '[:print:]' '\n' | grep -v '^.\?$')
expected=(
  "CompanyName" "Korvella"
  "FileDescription" "$description"
  "FileVersion" "$version"
  "OriginalFilename" "$name"
  "ProductName" "Lattisan"
  "ProductVersion" "$version"
)
for ((i = 0; i < ${#expected[@]}; i += 2)); do
  key=${expected[i]}
  value=$(grep -A1 -x "$key" <<<"$texts" | sed -n 2p)
  [[ $value == "${expected[i + 1]}" ]] || fail "$key is '$value', not '${expected[i + 1]}'"
done

icon=$(mktemp)
trap 'rm -f "$icon"' EXIT
wrestool -x --type=group_icon "$exe" >"$icon"  # icotool reads a PNG inside only from a file
sizes=$(icotool -l "$icon" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
[[ $sizes == "16 24 32 48 64 128 256 " ]] || fail "icon sizes '$sizes'"

manifest=$(wrestool -x --raw --type=24 "$exe")
for wanted in 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' 'PerMonitorV2' \
  'true/pm'; do
  grep -q -F "$wanted" <<<"$manifest" || fail "the manifest lacks $wanted"
done
exit $failed
