# What the compensation system tests measure on the booted board, sourced after
# system_test_lib.sh once the board runs and a client queue is open (descriptor 3):
# each channel's sine acquired in single sequences at 4 us/div, its amplitude and
# middle in 8-bit codes, compared with what the volts per division call for.

. "$(dirname "${BASH_SOURCE[0]}")/single_sequence_lib.sh"
internal="dbmsShowParam 0x00074070"     # calMgr_internalCalStatus
pass=0x00034004 calFail=0x0002c004
# span CHANNEL: "amplitude middle" of the channel's record of the last single
# sequence, in the converters' 8-bit codes, from whole periods (wholePeriodSpan).
span() {
  ask "acqShowRecord $1, 0"
  grep -q "^record of channel $1 frame 0: " <<<"$answer" || fail "no record of channel $1: $answer"
  recordCodes <<<"$answer" | wholePeriodSpan | awk '{ printf "%.2f %.2f\n", $1, $2 }'
}
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; exit !(d <= t && d >= -t) }'; }

# setUp: single sequences of every channel at 4 us/div, each channel at 0.5 V/div as
# a user sets it (10X, 50 mV: the varigain spans 0.5 to 1 V/div); the compensation
# recalls the set-up it found, so this comes again after it.
setUp() {
  singleSequencesAt4us
  setAll 0.5
}
# The 0.6 V sine spans 0.6 / (V/div) divisions of 25 codes.
setAll() {   # VOLTS/DIV
  for ch in 0 1 2 3; do setVertical $ch "$1" 0; done
}
# checkAll LABEL [CHANNELS]: the channels' (0-3, all by default) amplitude and middle
# at 0.5, 0.7 and 1 V/div: the amplitude within a code, the middle within a code and
# a half (the compensation balances within 0.03 divisions and the record rounds to 8
# bits); counts the misses in $mismatches. An 8 % gain error alone moves 30 codes by
# 2.4, a 0.4 division offset error the middle by 10 codes.
checkAll() {
  local vpd ch amplitude middle expected
  for vpd in 0.5 0.7 1.0; do
    setAll $vpd
    singleSequence
    expected=$(awk -v v=$vpd 'BEGIN { print 0.6 / v * 25 }')
    for ch in ${2:-0 1 2 3}; do
      read -r amplitude middle <<<"$(span $ch)"
      if near "$amplitude" "$expected" 1.0 && near "$middle" 128 1.5; then
        echo "$1: channel $((ch + 1)) at $vpd V/div: amplitude $amplitude middle $middle"
      else
        echo "$1: channel $((ch + 1)) at $vpd V/div: amplitude $amplitude middle $middle, not $expected 128"
        mismatches=$((mismatches + 1))
      fi
    done
  done
}

# compensate: runs the compensation as its command word asks and waits for its end.
compensate() {
  ask "spcRunCommand 0x200"
  waitFor "calIsUnderway" "value = 1 " "the compensation did not start"
  # A whole compensation outlasts waitUntil's minute: about 35 s of a loaded host's
  # processor in a plain build, up to three minutes under the sanitizers.
  local start=$SECONDS
  until answerMatches "calIsUnderway" "value = 0 "; do
    ownAlive $pid || fail "rtboard ended during the compensation"
    [ $((SECONDS - start)) -lt 300 ] || fail "the compensation did not end within 300 s"
    pause 0.2
  done
}
