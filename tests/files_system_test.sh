#!/usr/bin/env bash
# Every file the firmware writes lies on a disk under the data root: exported set-up
# names that name no disk or climb out of one are refused, a relative name lands on
# the boot disk, and nothing appears beside the data root. Also: a log line with a
# floating-point conversion prints the value.
# Usage: files_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork files-system
out=$work/data.out

# rtboard runs in a folder of its own, where a host-relative name would land; a
# folder "C:" there would catch "C:/../../x" in the work folder.
mkdir -p "$work/cwd/C:"
etcBefore=no
[ -e /etc/x ] && etcBefore=yes
save=_ZN12dbmsDbObject17dbmsSaveSetupFileEPKcPi   # dbmsDbObject::dbmsSaveSetupFile
(cd "$work/cwd" && timeout 60 "$rtboard" --firmware "$firmware" --startup-dir "$startup" \
  --script "$startup/startup.cmd" --data-root "$work/data" >"$out" 2>&1 <<INPUT) ||
status = calloc 1, 8
$save DbmsInterfaceLibPtr, "/etc/x", status
$save DbmsInterfaceLibPtr, "../x", status
$save DbmsInterfaceLibPtr, "C:/../../x", status
$save DbmsInterfaceLibPtr, "profile.set", status
memcpy &chanPositions, "\\x00\\x00\\x00\\x00\\x00\\x00\\x20\\x40", 8
consumeVertSettings 0
INPUT
  fail "rtboard ended with status $?"

# The three refused names answer 256 (the set-up file was not created), the relative
# one 0; the shell prints one value line per call after the status buffer.
results=$(sed -n '/^-> status = /,$p' "$out" | sed -n 's/^\(-> \)\{0,1\}value = \([0-9]*\) = .*/\2/p' | head -4 | tr '\n' ' ')
[ "$results" = "256 256 256 0 " ] || fail "set-up saves answered: $results"
[ -f "$(ls -d "$work"/data/*vxboot*)/profile.set" ] || fail "the relative name is not on the boot disk"
[ "$etcBefore" = yes ] || [ ! -e /etc/x ] || fail "/etc/x was written on the host"
extra=$(cd "$work" && find . -path ./data -prune -o ! -name . ! -name data.out ! -name cwd ! -name C: -print)
[ -z "$extra" ] || fail "files outside the data root: $extra"

grep -qF "RTL: New position received by channel 1: 2.500000." "$out" ||
  fail "the log line does not print the position"

echo "files system test passed"
