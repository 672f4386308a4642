#!/usr/bin/env bash
# Boots rtboard with the real start-up script and reads the hardware inventory and
# the diagnostics' pseudo parameters through the shell: the waveform memory is
# sized from the inventory's pseudo parameter, the Ethernet address reads from its
# last stored byte, reading the abort parameter aborts diagnostics.
# Usage: hw_account_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork hw-account-system
out=$work/boot.out

# Parameters: hwAccount_systemWfmMemSize 0x010380D4, hwAccount_Cpu_ethernetAddr
# 0x01060068, hwAccount_Acq_boardID 0x0103C054, diag_abort 0x016AC050.
timeout 60 "$rtboard" $(boot) >"$out" 2>&1 <<'INPUT'
wfmMemInitialized
isdbGetParam 0x010380D4, -1, -1, 0
isdbGetParam 0x01060068, -1, -1, 0
isdbGetParam 0x0103C054, -1, -1, 0
calDiagAborted
isdbGetParam 0x016AC050, -1, -1, 0
calDiagAborted
INPUT
status=$?
[ $status -eq 0 ] || fail "rtboard ended with status $status"
grep -q "^error:" "$out" && fail "an error line"
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -qF -- "-> wfmMemInit 0" "$out" || fail "the start-up script did not size the waveform memory"
grep -q "physical memory partition creation failed" "$out" && fail "the waveform memory has no size"
grep -q "wfmMemInit: ERROR" "$out" && fail "wfmMemInit reported an error"

answered "wfmMemInitialized" "value = 1 "
# Board 7: 128 MiB of processor memory less the 46 MiB the system keeps.
answered "isdbGetParam 0x010380D4, -1, -1, 0" "value = 85983232"
answered "isdbGetParam 0x0103C054, -1, -1, 0" "value = 7"
# The simulated board's unit-0 address is 02:00:4D:56:4C:01 in record order.
answered "isdbGetParam 0x01060068, -1, -1, 0" "01:4c:56:4d:00:02"
# Reading the abort parameter raises the abort flag and reads 0.
answers calDiagAborted | sed -n 1p | grep -q "value = 0 " ||
  fail "the abort flag was up before the read"
answered "isdbGetParam 0x016AC050, -1, -1, 0" "value = 0"
answers calDiagAborted | sed -n 2p | grep -q "value = 1 " ||
  fail "reading diag_abort did not abort"
echo "hardware account system test passed"
