#!/usr/bin/env bash
# Runs the production station's calibration (factory.cmd) on a new board and keeps
# what a shipped board and disk hold: OUT/eeprom.img and OUT/calCons/.
# Usage: make_factory_image.sh RTBOARD FIRMWARE OUT
set -eu
rtboard=$1 firmware=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/mvl-factory.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
log=$scratch/factory.log
# Leaks at exit are not the station's concern.
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} MVL_DIP_SWITCHES=0 MVL_EEPROM_SILENT=0 \
  "$rtboard" --firmware "$firmware" --script "$here/factory.cmd" --data-root "$scratch/data" --no-shell \
  >"$log" 2>&1 </dev/null || { cat "$log"; exit 1; }
# The commit wrote both service banks and read them back.
grep -q "^factoryCommit = .*: value = 0 = 0x0$" "$log" || { cat "$log"; echo "the service banks were not committed"; exit 1; }
# Another task's line may come between a command and its value.
saved=$(awk '/^-> cc_saveBank / { bank = 1; next } /^-> / { bank = 0 } bank && /^value = / { if ($0 == "value = 0 = 0x0") n++; bank = 0 }
  END { print n + 0 }' "$log")
[ "$saved" -eq 8 ] || { cat "$log"; echo "$saved of the 8 compensation banks saved"; exit 1; }
banks=$(find "$scratch/data" -ipath "*/c_vxboot/calcons" -type d | head -n 1)
[ -n "$banks" ] || { cat "$log"; echo "no bank folder"; exit 1; }
rm -rf "$out.new"
mkdir -p "$out.new/calCons"
cp "$scratch/data/eeprom.img" "$out.new/eeprom.img"
cp "$banks"/* "$out.new/calCons/"
rm -rf "$out"
mv "$out.new" "$out"
