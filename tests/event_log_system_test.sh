#!/usr/bin/env bash
# The error reporter and the event log on a booted board, driven through PyVISA on
# the GPIB port and from the shell: an error raised from the shell reaches the
# remote event queue after the next transaction; an entry added by remote command
# survives a restart, reads back with its date, is stored as the remote-command
# client whatever client the command names, and lies in EVENTLOG.DAT as a separate
# reader finds it; one changed byte there leaves a log of only "Clr Corrupt Log".
# Usage: event_log_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork event_log

# The file as an independent reader sees it: CRC-32/MPEG-2 of every byte after the
# CRC field, then the count, and for each entry "client code text".
readLogFile() {
  /usr/bin/python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
def crc32mpeg2(b):
    crc = 0xFFFFFFFF
    for byte in b:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
            crc &= 0xFFFFFFFF
    return crc
stored, count, nxt, over = struct.unpack(">IBBB", data[:7])
print("size", len(data), "crc", "ok" if stored == crc32mpeg2(data[4:]) else "bad", "count", count)
for k in range(count):
    stamp, client, code = struct.unpack(">IHH", data[7 + 88 * k:15 + 88 * k])
    text = data[15 + 88 * k:95 + 88 * k].split(b"\0")[0].decode("latin-1")
    print("entry", client, code, text)
PY
}

# The log's answers in time order: FIRst? then NEXt? for each further entry.
logAnswers() {
  local n steps=()
  sessionRun count w:':HEADer OFF' w:':PASSWord MELVOK' q:':ERRlog:NUMENTries?'
  n=$(sessionAnswer count 1)
  steps=(w:':HEADer OFF' w:':PASSWord MELVOK' q:':ERRlog:FIRst?')
  for ((k = 1; k < n; k++)); do steps+=(q:':ERRlog:NEXt?'); done
  sessionRun "$1" "${steps[@]}"
}

sessionBoot
openClientQueue

# ---- an error raised from the shell, distributed after the next transaction
ask "ErrRepAddError ErrorReporterPtr, 6"
grep -q "^value = 0 " <<<"$answer" || fail "the error was not queued: $answer"
pressRunStop
# The queue's events up to the empty mark: the power-on event, then the overload.
steps=(w:':HEADer OFF' e:':EVMsg?')
for k in 2 3 4 5 6; do steps+=(q:':EVMsg?'); done
sessionRun overload "${steps[@]}"
grep '^= ' "$work/overload.out" | sed -n '/^= 0,/q;p' | grep -q '^= 630,' ||
  { cat "$work/overload.out"; fail "the overload error did not reach the event queue"; }

# ---- a remote entry naming the diagnostics client
sessionRun add w:':HEADer OFF' w:':PASSWord MELVOK' w:':ERRlog:ADD 2,7,"bars"' q:'*OPC?' e:':EVMsg?'
sessionAnswer add 2 | grep -q '^0,' || { cat "$work/add.out"; fail "the remote add was refused"; }
day=$(date +%d%b%y)
sessionRestart

logAnswers after
grep -qE "^= \"?$day [0-9]{2}:[0-9]{2}:[0-9]{2} bars\"?$" "$work/after.out" ||
  [ "$(date +%d%b%y)" != "$day" ] ||
  { cat "$work/after.out"; fail "the remote entry did not read back with today's date ($day)"; }
grep -qE "^= \"?[0-9]{2}[A-Z][a-z]{2}[0-9]{2} [0-9:]{8} bars\"?$" "$work/after.out" ||
  { cat "$work/after.out"; fail "the remote entry is not in the log after the restart"; }

ask "dbgPrintLog"
grep -qE "^[0-9]+ [0-9]{2}[A-Za-z]{3}[0-9]{2} [0-9:]{8}  1 7   "$'\t'"98-97-114-115-0-" <<<"$answer" ||
  fail "dbgPrintLog does not show the entry as client 1, code 7: $answer"
grep -q "^Number of entries are " <<<"$answer" || fail "dbgPrintLog printed no header: $answer"

file=$(find "$work/data" -iname EVENTLOG.DAT | head -1)
[ -n "$file" ] || fail "no EVENTLOG.DAT under the data root"
[ "$(basename "$(dirname "$file")")" != data ] || fail "EVENTLOG.DAT is not in a disk's folder: $file"
sessionRun count2 w:':HEADer OFF' w:':PASSWord MELVOK' q:':ERRlog:NUMENTries?'
count=$(sessionAnswer count2 1)
reading=$(readLogFile "$file")
grep -qx "size $((7 + 88 * count)) crc ok count $count" <<<"$reading" ||
  fail "EVENTLOG.DAT does not hold $count entries of 88 bytes behind a valid header: $reading"
grep -qx "entry 1 7 bars" <<<"$reading" || fail "the file does not hold the entry as client 1: $reading"
noTaskStopped "after the remote entry"

# ---- one changed byte, then a start
sessionEnd
/usr/bin/python3 - "$file" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.find(b"bars")
data[at] ^= 0x20
open(sys.argv[1], "wb").write(bytes(data))
PY
sessionBoot
logAnswers corrupt
[ "$(sessionAnswer count 1)" = 1 ] || { cat "$work/count.out"; fail "the damaged log does not hold a single entry"; }
grep -qE '^= "?([0-9]{2}[A-Z][a-z]{2}[0-9]{2} [0-9:]{8}|\*{7}) Clr Corrupt Log"?$' "$work/corrupt.out" ||
  { cat "$work/corrupt.out"; fail "the damaged log's entry is not \"Clr Corrupt Log\""; }
reading=$(readLogFile "$file")
grep -qx "size 95 crc ok count 1" <<<"$reading" || fail "the new log file is not one valid entry: $reading"
grep -qx "entry 0 1 Clr Corrupt Log" <<<"$reading" || fail "the new log's entry: $reading"
noTaskStopped "after the damaged log"
sessionEnd
echo "event log system test passed"
