# Single sequences on the booted board through the client queue, sourced after
# system_test_lib.sh once the board runs and openClientQueue was called.

status="dbmsShowParam 0x009A8070"   # acqMgr_acqStatus
on=0x00268004 stopped=0x006c8004 run=0x00660004 single=0x00014004
tdiv=0x009E4260 runStop=0x00938070

printf '%s\n' "e = 0" "d = 0" "ev = calloc 1, 4" "dv = calloc 1, 8" >&3
setEnum() {     # PARAMETER ELEMENT ENUMERATOR
  printf '%s\n' "e = $3" "memcpy ev, &e, 4" >&3
  sendSet "$1" "$2" 4 ev
}
number() { sed -n 's/.*value = \(-\{0,1\}[0-9]*\) .*/\1/p' <<<"$answer" | tail -1; }
starts() { ask "acqEngineStartCount"; number; }
stoppedAfter() {
  local now
  now=$(starts)
  [ -n "$now" ] && [ "$now" -gt "$1" ] && answerMatches "$status" "value enumerator $stopped"
}

# singleSequencesAt4us: single sequences with channels 2-4 on beside channel 1, at
# 4 us/div, where channel 1's sine (1 us) has many periods in a record.
singleSequencesAt4us() {
  setEnum 0x00014070 -1 $single   # acqMgr_stopAfter := ACQsingleSeq
  for element in 1 2 3; do setEnum 0x003C8070 $element $on; done   # wfmMgr_state
  printf '%s\n' "d = 0x3ED0C6F7A0B5ED8D" "memcpy dv, &d, 8" >&3
  sendSet $tdiv -1 8 dv
  waitFor "isdbGetParam $tdiv, -1, -1, 0" "value = 4\.0000e-06" "time/div 4e-6 was not taken"
}

# singleSequence: runs one single sequence and waits until it stopped.
singleSequence() {
  local before
  before=$(starts)
  setEnum $runStop -1 $run
  waitUntil "no single sequence after ${before} engine starts" stoppedAfter "$before"
}
