#!/usr/bin/env bash
# Run/Stop from every door on the booted instrument, in real time and in fast
# raster: the front panel's Run/Stop request, the remote door's :ACQuire:STATE and a
# client batch setting acqMgr_runStop each stop the acquisitions (the hardware's
# count, the engine's starts in real time and channel 1's demultiplexer DSP in fast
# raster, stands still and so does the count :ACQuire:NUMACq? reads) and run them
# again (both move on); every task keeps running.
# Usage: acq_run_stop_doors_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork acq-run-stop-doors
runStop="isdbGetParam 0x00938070, -1, -1, 0"     # acqMgr_runStop
acqRun=0x660004 acqStop=0x664004
started="" acquired=""

# counts: started := the hardware's count of the mode ($hardwareCount, the shell),
# acquired := the acquisition count as a remote controller reads it.
hardwareCount="acqEngineStartCount"
counts() {
  ask "$hardwareCount"
  started=$(sed -n 's/.*value = \([0-9]*\).*/\1/p' <<<"$answer")
  sessionRun numacq q:':ACQuire:NUMACq?'
  acquired=$(sessionAnswer numacq 1)
  [[ $started =~ ^[0-9]+$ && $acquired =~ ^[0-9]+$ ]] || fail "no counts: \"$started\", \"$acquired\""
}
# advancing: both counts grow over a short look; holding: neither changes.
advancing() {
  counts
  local s=$started a=$acquired
  pause 0.5
  counts
  [ "$started" != "$s" ] && [ "$acquired" -gt "$a" ]
}
holding() {
  counts
  local s=$started a=$acquired
  pause 0.5
  counts
  [ "$started" = "$s" ] && [ "$acquired" = "$a" ]
}
# stopped DOOR / running DOOR: the run state, what :ACQuire:STATE? answers and the
# counts agree with a stop (a run) through DOOR, and no task stopped on the way.
stopped() {
  failWhere="stop through $1"
  waitFor "$runStop" "value = $acqStop" "acqMgr_runStop does not read ACQstop"
  waitUntil "acquisitions go on (started $started, acquired $acquired)" holding
  sessionRun state q:':ACQuire:STATE?'
  sessionHas state "= 0" ":ACQuire:STATE? does not answer 0"
  noTaskStopped "after the stop"
  # Still standing after the queries: stopped, not between two acquisitions.
  local s=$started a=$acquired
  counts
  [ "$started" = "$s" ] && [ "$acquired" = "$a" ] || fail "acquisitions went on ($s -> $started, $a -> $acquired)"
  failWhere=""
}
running() {
  failWhere="run through $1"
  waitFor "$runStop" "value = $acqRun" "acqMgr_runStop does not read ACQrun"
  waitUntil "acquisitions do not go on (started $started, acquired $acquired)" advancing
  sessionRun state q:':ACQuire:STATE?'
  sessionHas state "= 1" ":ACQuire:STATE? does not answer 1"
  noTaskStopped "after the run"
  failWhere=""
}

# everyDoor MODE: each door stops and runs the acquisitions in turn.
everyDoor() {
  pressRunStop
  stopped "the front panel ($1)"
  pressRunStop
  running "the front panel ($1)"

  sessionRun remote-stop w:':ACQuire:STATE STOP'
  stopped "the remote door ($1)"
  sessionRun remote-run w:':ACQuire:STATE RUN'
  running "the remote door ($1)"

  sendSet 0x00938070 -1 4 stopBytes   # acqMgr_runStop = ACQstop
  stopped "a client batch ($1)"
  sendSet 0x00938070 -1 4 runBytes    # acqMgr_runStop = ACQrun
  running "a client batch ($1)"
}

sessionBoot
sessionRun headers w:':HEADer OFF'
openClientQueue
printf '%s\n' "stopValue = $acqStop" "stopBytes = calloc 1, 4" "memcpy stopBytes, &stopValue, 4" \
  "runValue = $acqRun" "runBytes = calloc 1, 4" "memcpy runBytes, &runValue, 4" \
  "onValue = 0x00268004" "onBytes = calloc 1, 4" "memcpy onBytes, &onValue, 4" >&3
running "the boot"
everyDoor "real time"

sendSet 0x003C8070 1 4 onBytes      # wfmMgr_state element 1: channel 1 on
sendSet 0x01118070 -1 4 onBytes     # acqMgr_zvhState: fast raster on
waitFor 'taskNameToId "aAcqZvhExecutor"' "value = [1-9]" "no fast-raster executor with the fast-raster mode on"
hardwareCount="readAcqCountForDmux 1, 0"
running "the fast raster's start"
everyDoor "fast raster"

sessionEnd
grep -q "AcqExecutor Assert" "$out" && fail "the acquisition executor asserted"
echo "Run/Stop doors system test passed"
