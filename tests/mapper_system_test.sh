#!/usr/bin/env bash
# Boots rtboard with the real start-up script and checks the mapper and the block
# net managers through the shell: the "Map_Dll" receivers, the utility block's
# calibration and diagnostics defaults, the net-manager and executor tasks, and the
# transformer dump.
# Usage: mapper_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork mapper-system
out=$work/boot.out

startBoard
cat >&3 <<'INPUT'
m = dlopen("Map_Dll", 0)
dlsym m, "MapperUpReceiverImmediatePtr"
dlsym m, "MapperUpReceiverSlowPtr"
dlsym m, "MapperUpReceiverFastPtr"
dlsym m, "MapperUpReceiverSyncPtr"
INPUT
# The power-up mapping run delivers the diagnostic settings' factory values; the
# shell may ask before it has run (the factory clear-failures value differs from the
# receiver's initial one).
waitFor "printCalDiagValues" "clearFailures  = 0" "the power-up mapping run did not deliver the diagnostic settings"
waitFor "i" "aAcqExecutor" "no acquisition executor after the first batch"
echo "mapperControlDumpTransList" >&3
endBoard
grep -q "^error:" "$out" && fail "an error line"
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -qF -- "-> send_signal_systemStartup" "$out" || fail "the start-up script did not start the blocks"

for name in Immediate Slow Fast; do
  line="dlsym m, \"MapperUpReceiver${name}Ptr\""
  v=$(value "$line")
  case "$v" in
    "value = 0 "*|"") fail "Map_Dll has no MapperUpReceiver${name}Ptr: $v" ;;
  esac
done
case "$(value 'dlsym m, "MapperUpReceiverSyncPtr"')" in
  "value = 0 "*) ;;
  *) fail "Map_Dll still publishes MapperUpReceiverSyncPtr" ;;
esac

for line in "diagMode       = 0" "calDiagRequest = 0" "selSubsys      = 1" "selArea        = 1" \
            "selTest        = 1" "selLast        = 1" "clearFailures  = 0" "rsi            = 0"; do
  after "printCalDiagValues" | grep -qF -- "$line" || fail "no \"$line\" in the last answer to printCalDiagValues"
done
after "i" | grep -q "aAcqNetMgr" || fail "no aAcqNetMgr task"
after "i" | grep -q "aUtilNetMgr" || fail "no aUtilNetMgr task"
grep -qF "index	ID	Elem	trans	armed" "$out" || fail "no transformer table header"
echo "PASS"
