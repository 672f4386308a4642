#!/usr/bin/env bash
# The diagnostics' result tree and their event-log entries on a booted board,
# driven through PyVISA on the GPIB port and from the shell: after boot the
# subsystem level lists the five subsystems, each passed: the boot's power-up
# sequence ran every user-mode test and the phase calibration; an entry written for a
# failed test 311 lists from the shell and reads back over the port with the
# test's name and the board's temperature, also after a restart; clearing the log
# from the shell asks first.
# Usage: diag_event_log_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork diag_event_log

# Every entry of the log over the port, one per line with its line breaks shown as
# "|": the diagnostics' text holds one, which a reader ending answers on a line
# feed receives as a line of its own, so an answer opened by a quote runs on to
# its closing quote.
logOverPort() {
  /usr/bin/python3 - "$MVL_GPIB_PORT" <<'PY'
import sys, pyvisa
rm = pyvisa.ResourceManager("@py")
inst = rm.open_resource("TCPIP::127.0.0.1::%s::SOCKET" % sys.argv[1], read_termination="\n",
                        write_termination="\n", open_timeout=5000)
inst.timeout = 30000
def answer(query):
    text = inst.query(query)
    while text.startswith('"') and (len(text) == 1 or not text.endswith('"') or text.endswith('""') and text.count('"') % 2):
        text += "|" + inst.read()
    return text
inst.write(":HEADer OFF")
inst.write(":PASSWord MELVOK")
n = int(inst.query(":ERRlog:NUMENTries?"))
print("entries", n)
for k in range(n):
    print("entry", answer(":ERRlog:FIRst?" if k == 0 else ":ERRlog:NEXt?"))
inst.close()
PY
}

sessionBoot

# ---- the subsystem level of the tree: names as shipped, areas below, and "Pass"
# for each: every subsystem holds user-mode power-up tests, which the factory board
# passed at boot ("Pass" outranks the factory-only tests never run, "****")
sessionRun level w:':HEADer OFF' w:':DIAg:LEVEL AREA' q:'*OPC?' w:':DIAg:LEVEL SUBSYS' q:'*OPC?' \
  q:':DIAg:NUMITEMS?' q:':DIAg:ITEM? 0' q:':DIAg:ITEM? 1' q:':DIAg:ITEM? 2' q:':DIAg:ITEM? 3' q:':DIAg:ITEM? 4'
[ "$(sessionAnswer level 3)" = 5 ] || { cat "$work/level.out"; fail "the subsystem level does not hold 5 items"; }
k=4
for item in '"Processor","Pass",0,3' '"Display","Pass",0,1' '"Acquisition","Pass",0,7' \
  '"Trigger","Pass",0,7' '"Misc","Pass",0,4'; do
  [ "$(sessionAnswer level $k)" = "$item" ] ||
    { cat "$work/level.out"; fail "item $((k - 4)) is not $item"; }
  k=$((k + 1))
done

# ---- an entry for test 311 failing in a diagnostic request at power-up 70000
ask "boardsimSetAmbientTempExact 41.2"
ask "rtlCalDiagRequest = 4"
ask "rtlCalDiagPuCount = 70000"
ask 'calDiagLogFailure "311", "bit 3 stuck"'
grep -q "^value = " <<<"$answer" || fail "the entry writer did not run: $answer"

# 70000 keeps its low 16 bits (4464); 41.2 degrees read as whole degrees.
want='D Pu=4464 T=41 TestId=311'
checkShellListing() {
  ask "cvxErrorLogPrintAll"
  grep -qE "^[0-9]+: ([0-9]{2}[A-Z][a-z]{2}[0-9]{2} [0-9:]{8}|\*{7}) $want\$" <<<"$answer" ||
    fail "$1: the shell's listing has no \"$want\" line: $answer"
  grep -qxF ' DAC: "bit 3 stuck"' <<<"$answer" || fail "$1: the listing does not name the test and its message: $answer"
}
checkPort() {
  local reading
  reading=$(logOverPort) || fail "$1: reading the log over the port failed: $reading"
  grep -qE "^entry \"?([0-9]{2}[A-Z][a-z]{2}[0-9]{2} [0-9:]{8}|\*{7}) $want\| DAC: \"+bit 3 stuck\"+\"?\$" <<<"$reading" ||
    fail "$1: the port's reading has no decoded entry for test 311: $reading"
}
checkShellListing "after writing"
checkPort "after writing"
noTaskStopped "after the entry"

# ---- the entry survives a restart
sessionRestart
checkShellListing "after the restart"
checkPort "after the restart"

# ---- clearing asks first: "n" keeps the log, "y" clears it
ask "diagErrLog_processReq 116"
count=$(sed -n 's/^There are \([0-9]*\) entries in the Event Log. *$/\1/p' <<<"$answer")
[ -n "$count" ] && [ "$count" -ge 1 ] || fail "the entry count is not shown: $answer"
printf '%s\n' "cvxErrorLogClear" "n" >&3
ask "diagErrLog_processReq 116"
grep -qx "There are $count entries in the Event Log. " <<<"$answer" || fail "answering n changed the log: $answer"
printed "Event Log has not been cleared." || fail "the refused clear was not confirmed"
printf '%s\n' "cvxErrorLogClear" "y" >&3
# Answered once the clear has run: the shell takes one line after another.
ask "diagErrLog_processReq 116"
grep -qE "There are [0-9]+ entries" <<<"$answer" && fail "answering y left entries: $answer"
waitPrinted "There are no entries in the Event Log." "the cleared log still lists entries"
sessionRun cleared w:':HEADer OFF' w:':PASSWord MELVOK' q:':ERRlog:NUMENTries?'
[ "$(sessionAnswer cleared 1)" = 0 ] || { cat "$work/cleared.out"; fail "answering y did not clear the log"; }
printed "Clearing the EventLog. Please wait..." || fail "the clear was not announced"
noTaskStopped "after the clear"
sessionEnd
echo "diagnostics event log system test passed"
