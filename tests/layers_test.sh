#!/usr/bin/env bash
# tools/check-layers on the source tree and on small trees with one include each: the include of
# a lower layer, of the same layer and of another folder of a lower layer pass; one of a higher
# layer, of a peer on the same level (the command line and the Qt window) or from a folder the
# table does not know, is refused.
set -uo pipefail
root=$1
check=$root/tools/check-layers
"$check" "$root" || { echo "the source tree breaks its layers"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
while read -r expected source header; do
  tree=$scratch/$RANDOM$RANDOM
  mkdir -p "$tree/common" "$tree/ls_reg" "$tree/latapi" "$tree/data" "$tree/viewer" \
    "$(dirname "$tree/$source")"
  printf '#include "%s"\n#include <vector>\n' "$header" >"$tree/$source"
  "$check" "$tree" 2>/dev/null
  actual=$?
  if [[ ( $expected == pass && $actual != 0 ) || ( $expected == fail && $actual == 0 ) ]]; then
    echo "$source including $header: expected $expected, status $actual"
    failed=1
  fi
done <<'CASES'
pass data/a.cc latapi/records.h
pass data/a.cc data/b.h
pass viewer/form/a.cc viewer/painter.h
pass viewer/win32/a.cc viewer/form/desk_form.h
pass latapi/windows/a.cc latapi/open.h
pass viewer/programs/a.cc viewer/cli/show.h
pass viewer/cli/a.cc viewer/terminal/terminal_shell.h
fail latapi/a.cc data/tree_walk.h
fail data/a.cc viewer/form/desk_form.h
fail viewer/form/a.cc viewer/cli/export.h
fail viewer/cli/a.cc viewer/window/dialogs.h
fail viewer/terminal/a.cc viewer/window/dialogs.h
fail viewer/form/a.cc viewer/terminal/screen.h
fail common/windows/a.cc ls_reg/settings.h
fail viewer/extra/a.cc common/text.h
CASES
exit $failed
