# Single sequences on the booted board through the client queue, sourced after
# system_test_lib.sh once the board runs and openClientQueue was called.

status="dbmsShowParam 0x009A8070"   # acqMgr_acqStatus
on=0x00268004 stopped=0x006c8004 run=0x00660004 single=0x00014004
tdiv=0x009E4260 runStop=0x00938070

# The boot's channel tables first: the probe monitor's rebuild delivers settings to
# the acquisition, and one that lands after a sequence has stopped previews it, so
# the status would read "previewing" where the sequence left "stopped".
waitUntil "the probe monitor did not finish the boot's channel tables" bootChannelTablesBuilt

printf '%s\n' "e = 0" "d = 0" "ev = calloc 1, 4" "dv = calloc 1, 8" "f = 0" "fv = calloc 1, 4" >&3
setEnum() {     # PARAMETER ELEMENT ENUMERATOR
  printf '%s\n' "e = $3" "memcpy ev, &e, 4" >&3
  sendSet "$1" "$2" 4 ev
}
# setVertical CHANNEL VOLTS/DIV OFFSET: a channel's (0-3) volts per division and
# offset as a user sets them, waited for in the stored settings. The vertical mapper
# hands a channel's paths their settings again whenever it delivers the channel (as
# other channels come on), so direct path requests from the shell would not last.
setVertical() {
  setFloat 0x0066405C "$1" "$2"   # signalPathMgr_gainReq
  waitUntil "channel $(($1 + 1)) did not take $2 V/div" shownIs 0x0053405C "$1" "$2"   # signalPathMgr_gain
  setFloat 0x0054C05C "$1" "$3"   # signalPathMgr_offset
  waitUntil "channel $(($1 + 1)) did not take an offset of $3 V" shownIs 0x0054C05C "$1" "$3"
}
# A few values come again and again: each one's bits are computed once.
declare -A floatBits=()
setFloat() {   # PARAMETER ELEMENT VALUE
  [ -n "${floatBits[$3]:-}" ] ||
    floatBits[$3]=$(/usr/bin/python3 -c 'import struct, sys; print("0x%08X" % struct.unpack(">I", struct.pack(">f", float(sys.argv[1])))[0])' "$3")
  printf '%s\n' "f = ${floatBits[$3]}" "memcpy fv, &f, 4" >&3
  sendSet "$1" "$2" 4 fv
}
shownIs() {    # PARAMETER ELEMENT VALUE: the element shows the value
  ask "dbmsShowParam $1"
  awk -v k="[$2]" -v want="$3" '$1 == k { n = 1; next } n { d = $2 - want; exit !(d * d <= 1e-12 * (want * want + 1e-6)) }' <<<"$answer"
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
