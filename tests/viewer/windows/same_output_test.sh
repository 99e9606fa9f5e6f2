#!/usr/bin/env bash
# lattisan.exe under Wine prints what the Linux lattisan prints, byte for byte and with the same
# exit status, for the same pair of demo databases: every subcommand, a followed link, both
# export formats to the terminal and to a file, a file that is not there, the help, and convert
# (the rows of its SQLite file, the time of the conversion aside). Only where a path
# names a folder may "\" stand for "/".
# Usage: same_output_test.sh LINUX_BIN LATTISAN_EXE WINE
set -euo pipefail
linux_bin=$1
exe=$2
wine=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/linux/data" "$work/windows/data"
(cd "$work/linux" && APPDATA="$work/linux/appdata" "$linux_bin/make-demo" >/dev/null)
cp "$work/linux/demo.pdb" "$work/linux/lenke.pdb" "$work/windows/"
cp "$work/linux/demo.pdb" "$work/linux/data/"
cp "$work/linux/demo.pdb" "$work/windows/data/"

commands=(
  "show demo.pdb"
  "show demo.pdb --click 3,4"
  "show demo.pdb --key Down --key Right"
  "tree demo.pdb"
  "tree lenke.pdb --depth 1"
  "export demo.pdb"
  "export demo.pdb --format json"
  "export demo.pdb --format csv --output out.csv"
  "check demo.pdb"
  "check lenke.pdb"
  "info demo.pdb"
  "info data/demo.pdb"
  "show missing.pdb"
  "tree"
  "--help"
  "convert demo.pdb out.sqlite"
  "convert demo.pdb out.sqlite"
  "convert lenke.pdb out.sqlite --force"
)

failed=0
for command in "${commands[@]}"; do
  read -r -a args <<<"$command"
  set +e
  (cd "$work/linux" && APPDATA="$work/linux/appdata" "$linux_bin/lattisan" "${args[@]}" \
    >out.txt 2>err.txt </dev/null)
  linux_status=$?
  (cd "$work/windows" && "$wine" "$exe" "${args[@]//\//\\}" >out.txt 2>err.txt </dev/null)
  windows_status=$?
  set -e
  for stream in out err; do
    sed 's|\\|/|g' "$work/windows/$stream.txt" >"$work/windows/$stream.slashed"
    if ! cmp -s "$work/linux/$stream.txt" "$work/windows/$stream.slashed"; then
      echo "lattisan $command: std$stream differs (Linux, then Windows):"
      diff "$work/linux/$stream.txt" "$work/windows/$stream.slashed" | head -20
      failed=1
    fi
  done
  if [[ $linux_status != "$windows_status" ]]; then
    echo "lattisan $command: exit status $linux_status on Linux, $windows_status on Windows"
    failed=1
  fi
done
if ! cmp -s "$work/linux/out.csv" "$work/windows/out.csv"; then
  echo "export --output: the files differ"
  failed=1
fi
# The SQLite files hold the same rows, the time of the conversion aside.
dump() {
  sqlite3 "$1" .dump | grep -v "^INSERT INTO meta VALUES('converted',"
}
if ! cmp -s <(dump "$work/linux/out.sqlite") <(dump "$work/windows/out.sqlite"); then
  echo "convert: the SQLite files differ (Linux, then Windows):"
  diff <(dump "$work/linux/out.sqlite") <(dump "$work/windows/out.sqlite") | head -20
  failed=1
fi
for db in demo.pdb lenke.pdb; do
  cmp -s "$work/linux/$db" "$work/windows/$db" || { echo "$db was changed"; failed=1; }
done
exit $failed
