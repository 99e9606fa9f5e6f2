#!/usr/bin/env bash
# The installer under Wine, in a prefix of its own: an older version installed and then this
# one over it (one product left, its files), the file type .pdb opened by the installed
# latview.exe, the installed lattisan.exe converting the installed demo to the rows the Linux
# lattisan writes, and an uninstall that leaves no program file and no file type behind.
# Usage: installer_test.sh PACKAGE_DIR NAME LINUX_BIN WXS
#   PACKAGE_DIR holds NAME.msi and the folder NAME it was made from (tools/package-windows).
set -euo pipefail
package=$(realpath "$1")
name=$2
linux_bin=$(realpath "$3")
wxs=$(realpath "$4")
wine=/usr/lib/wine/wine64

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
"$wine" wineboot -i </dev/null >/dev/null 2>&1
installed="$WINEPREFIX/drive_c/Program Files/Lattisan"

failed=0
fail() {
  echo "installer: $*"
  failed=1
}
msiexec() {
  "$wine" msiexec "$@" /qn </dev/null >/dev/null 2>&1
}
# A registry value as reg query shows it; empty when the key or value is not there.
value() {
  "$wine" reg query "$1" ${2:+/v "$2"} ${2:-/ve} 2>/dev/null </dev/null | tr -d '\r' |
    sed -n 's/^ *[^ ].*REG_SZ *//p' | head -1
}
products() {
  "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s </dev/null \
    2>/dev/null | tr -d '\r' | grep -c 'DisplayName *REG_SZ *Lattisan$' || true
}

# An older version of the same product, to be replaced in place.
version=$(sed -n 's/^lattisan-\([0-9.]*\)-windows-x64$/\1/p' <<<"$name")
# wixl takes its sources' names relative to the working folder only.
(cd "$package" && wixl -a x64 -D Version=0.9.0 -D Stage="$name" -D Icon=icon.ico \
  -o "$work/old.msi" "$wxs")
msiexec /i "$work/old.msi"
[[ $(products) == 1 ]] || fail "the older version is not installed"
msiexec /i "$package/$name.msi"
[[ $(products) == 1 ]] || fail "$(products) products after the upgrade, not one"
version_now=$("$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s </dev/null \
    2>/dev/null | tr -d '\r' | sed -n 's/^ *DisplayVersion *REG_SZ *//p' | grep -x "$version" || true)
[[ -n $version_now ]] || fail "version $version is not the one installed"

for file in latview.exe lattisan.exe README-Windows.txt demo.pdb lenke.pdb; do
  [[ -f $installed/$file ]] || fail "$file is not installed"
done
# Wine puts the shortcut of a machine's install in the user's menu; Windows in all users'.
shortcuts() {
  find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Lattisan-viser.lnk' | wc -l
}
[[ $(shortcuts) == 1 ]] || fail "$(shortcuts) Start-menu entries Lattisan-viser"
[[ $(value 'HKCR\.pdb') == Lattisan.Database ]] || fail ".pdb is '$(value 'HKCR\.pdb')'"
command=$(value 'HKCR\Lattisan.Database\shell\open\command')
[[ $command == '"C:\Program Files\Lattisan\latview.exe" "%1"' ]] || fail "open command '$command'"

# The installed programs at work, from a folder of the user's.
cp "$installed/demo.pdb" "$work/demo.pdb"
(cd "$work" && "$wine" 'C:\Program Files\Lattisan\lattisan.exe' convert demo.pdb windows.sqlite \
  </dev/null >/dev/null) || fail "the installed lattisan.exe convert failed"
(cd "$work" && "$linux_bin/lattisan" convert demo.pdb linux.sqlite >/dev/null)
dump() {
  sqlite3 "$1" .dump | grep -v "^INSERT INTO meta VALUES('converted',"
}
cmp -s <(dump "$work/linux.sqlite") <(dump "$work/windows.sqlite") ||
  fail "the installed convert wrote other rows than the Linux one"

msiexec /x "$package/$name.msi"
[[ ! -e $installed ]] || fail "left behind: $(ls "$installed" | tr '\n' ' ')"
[[ -z $(value 'HKCR\.pdb') ]] || fail ".pdb still opens with '$(value 'HKCR\.pdb')'"
[[ -z $(value 'HKCR\Lattisan.Database\shell\open\command') ]] || fail "the file type is left"
[[ $(products) == 0 ]] || fail "the product is still listed"
[[ $(shortcuts) == 0 ]] || fail "the Start-menu entry is left"
exit $failed
