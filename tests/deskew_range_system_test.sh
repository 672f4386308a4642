#!/usr/bin/env bash
# A channel's deskew written far beyond its range, as a new user tries it (1 us, then
# 0.5 s), and at the extremes: each write ends at the nearer end of +-25 ns, with no
# error, as any bounded setting's does (:CH1:POSition 1000 ends at 5 divisions), and
# the instrument keeps working: *IDN? answers at once, the shell answers,
# acquisitions advance and no task is stopped.
# Usage: deskew_range_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork deskew-range
gpibPort

# Writes as a new user makes them (1 us, then 0.5 s), then the extremes on
# every channel, all four on, kept while the instrument is checked; then a value
# inside the range. CHANNEL WRITTEN READ-BACK.
newUser=("1 0.000001 25.0000E-9" "1 0.5 25.0000E-9")
extremes=(
  "2 -0.5 -25.0000E-9"
  "3 1000 25.0000E-9"
  "4 -1E30 -25.0000E-9"
  "2 9.9E37 25.0000E-9"
  "3 -25E-9 -25.0000E-9"
  "4 25E-9 25.0000E-9"
)
inside=("1 1.5E-9 1.5000E-9")

# writeDeskews NAME CASE...: each case's write and query in one session, then every
# read-back checked; no write gave an error (limited, not refused, as the position's
# limit: :CH1:POSition 1000 reads back 5 divisions without an event).
writeDeskews() {
  local name=$1 steps=() n=0 c ch written expected got
  shift
  for c in "$@"; do
    read -r ch written _ <<<"$c"
    steps+=("w::CH$ch:DESKew $written" "q::CH$ch:DESKew?")
  done
  MVL_SESSION_TIMEOUT_MS=10000 sessionRun "$name" "${steps[@]}" 'q:*OPC?' 'q::ALLEv?'
  for c in "$@"; do
    read -r ch written expected <<<"$c"
    n=$((n + 1))
    got=$(sessionAnswer "$name" "$n")
    [ "$got" = ":CH$ch:DESKEW $expected" ] ||
      { cat "$work/$name.out"; fail "CH$ch deskew written $written read back \"$got\", not $expected"; }
  done
  sessionHas "$name" '= :ALLEV 0,"No events to report - queue empty"' "a deskew write gave an error"
}

sessionBoot
sessionRun drain 'q::ALLEv?'   # the power-on event
writeDeskews new-user "${newUser[@]}"
sessionWhole "after :CH1:DESKew 0.5"
sessionRun channels 'w::SELect:CH2 1' 'w::SELect:CH3 1' 'w::SELect:CH4 1' 'q:*OPC?'
writeDeskews extremes "${extremes[@]}"
sessionWhole "with every channel at an end of the range"
writeDeskews inside "${inside[@]}"
sessionRun position 'w::CH1:POSition 1000' 'q::CH1:POSition?' 'q::ALLEv?'
sessionHas position '= :CH1:POSITION 5.0000' "the position is not limited to its range"
sessionHas position '= :ALLEV 0,"No events to report - queue empty"' "the position's limit gave an error"
noTaskStopped "after the deskew writes"
sessionEnd
echo "deskew range system test passed"
