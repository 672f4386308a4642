#!/usr/bin/env bash
# Boots rtboard with the real start-up script and checks the acquisition mapper
# area through the shell: its place in the boot order, the list in "Map_Dll", and
# the helpers' statistics.
# Usage: acq_map_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork acq-map-system
out=$work/boot.out

line_of() {   # line_of TEXT: the number of the first line that is exactly TEXT
  grep -nxF -- "$1" "$out" | head -1 | cut -d: -f1
}

timeout 60 "$rtboard" $(boot) >"$out" 2>&1 <<'INPUT'
m = dlopen("Map_Dll", 0)
dlsym m, "AcqMapperRtlDataList"
downmapHelperShowStats
rtlMapperHelperShowStats
intObjectsShowStats
INPUT
status=$?
[ $status -eq 0 ] || fail "rtboard ended with status $status"
grep -q "^error:" "$out" && fail "an error line"
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "initAcqMapper: Enter" "$out" || fail "initAcqMapper did not log its entry"

# Init after the transaction manager's (which makes Map_Dll), every hookup before
# its startup (whose power-up transaction runs the first mapping).
tmgr_init=$(line_of '-> TmgrInit "C:/vxBoot"')
init=$(line_of "-> initAcqMapper")
hookup=$(line_of "-> hookupAcqMapper")
startup_line=$(line_of "-> startupAcqMapper")
tmgr_startup=$(line_of "-> TmgrStartup")
for v in tmgr_init init hookup startup_line tmgr_startup; do
  [ -n "${!v}" ] || fail "the script did not run the line of $v"
done
[ "$tmgr_init" -lt "$init" ] || fail "initAcqMapper ran before TmgrInit"
[ "$init" -lt "$hookup" ] && [ "$hookup" -lt "$tmgr_startup" ] && [ "$startup_line" -lt "$tmgr_startup" ] ||
  fail "the mapper area's hookup or startup ran after TmgrStartup"
for entry in trevanishMapHookup zvhMapHookup vertMapHookup autosetMapHookup timeSyncMapHookup \
             horizMapHookup trigMapHookup auxTrigMapHookup; do
  n=$(line_of "-> $entry")
  [ -n "$n" ] && [ "$n" -lt "$tmgr_startup" ] || fail "$entry did not run before TmgrStartup"
done

case "$(value 'dlsym m, "AcqMapperRtlDataList"')" in
  "value = 0 "*|"") fail "Map_Dll has no AcqMapperRtlDataList" ;;
esac
answered "downmapHelperShowStats" "DownMapHelper dataToTag[] contains "
answered "rtlMapperHelperShowStats" "dataToTag contains "
answered "rtlMapperHelperShowStats" "callbackToTag contains "
answered "intObjectsShowStats" "IntObjects containts "
echo "PASS"
