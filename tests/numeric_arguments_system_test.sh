#!/usr/bin/env bash
# Numbers as a controller sends them (PyVISA on the GPIB port's socket), read by
# the port's command processor: "*ESE 3.2E1" enables 32, "*ESE 2.5" rounds to 3,
# and an exponent out of range is refused and leaves the mask alone.
# Usage: numeric_arguments_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork numeric_arguments
client="/usr/bin/python3 $(dirname "$0")/gpib_control_client.py"

gpibPort

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "DBGisGPIBonLine driver" "^value = 1 " "the port is not on line"

$client "$port" q:'*ESE 3.2E1;*ESE?' q:'*ESE 2.5;*ESE?' w:'*ESE 1E123456' q:'*ESE?' \
  >"$work/visa.out" 2>&1 || { cat "$work/visa.out"; fail "the controller failed"; }
answers=$(cat "$work/visa.out")
[ "$(sed -n 1p <<<"$answers")" = "= 32" ] || fail "*ESE 3.2E1 is not 32: $answers"
[ "$(sed -n 2p <<<"$answers")" = "= 3" ] || fail "*ESE 2.5 is not rounded to 3: $answers"
[ "$(sed -n 3p <<<"$answers")" = "= 3" ] || fail "a refused number changed the mask: $answers"

endBoard
grep -q "Assertion failed\|assert failed" "$out" && fail "an assertion failed"
echo "numeric arguments system test passed"
