#!/usr/bin/env bash
# Booted sessions on the GPIB port (PyVISA) on a fresh data root: the port's power-on
# state as the factory values give it (response headers and the long keyword forms
# on, batching on, every device event enabled), one transaction per batched message,
# the port processor's switches, and a restart (the shell's exit, which saves, then
# a boot on the same data root) that keeps the settings.
# Usage: command_session_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork command-session

transactions() { ask "gpibPortTransactions"; sed -n 's/^value = \([0-9]*\) .*/\1/p' <<<"$answer" | tail -1; }

sessionBoot
# Headers, verbose keywords and every device event from the factory.
sessionRun fresh q:':ACQuire:STOPAfter?' q:':DESE?' q:':VERBose?;:HEADer?'
sessionHas fresh "= :ACQUIRE:STOPAFTER RUNSTOP" "a fresh port does not answer with headers and long keywords"
sessionHas fresh "= :DESE 255" "a fresh port does not enable every device event"
sessionHas fresh "= :VERBOSE 1;:HEADER 1" "a fresh port's switches are not on"

# Batching from the factory: two sets of one message are one transaction.
before=$(transactions)
sessionRun batched w:':ACQuire:STOPAfter SEQuence;:CH1:POSition 0.5' q:':ACQuire:STOPAfter?;:CH1:POSition?'
[ "$(transactions)" = $((before + 1)) ] || fail "two sets of one message were not one transaction"
sessionHas batched "= :ACQUIRE:STOPAFTER SEQUENCE;:CH1:POSITION 500.0000E-3" "the sets did not read back"

# The switches act on the port's processor at once (and are on again before the
# restart).
sessionRun switches w:':HEADer OFF' q:':ACQuire:STOPAfter?' w:':VERBose OFF' q:':ACQuire:STOPAfter?' \
  w:':HEADer ON;:VERBose ON'
sessionHas switches "= SEQUENCE" "HEADer OFF still answers a header"
sessionHas switches "= SEQ" "VERBose OFF still answers the long keyword"

sessionRestart
# The settings come back.
sessionRun restarted q:':ACQuire:STOPAfter?;:CH1:POSition?'
sessionHas restarted "= :ACQUIRE:STOPAFTER SEQUENCE;:CH1:POSITION 500.0000E-3" \
  "the restart did not keep the settings"
sessionEnd
echo "command session system test passed"
