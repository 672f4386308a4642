#!/usr/bin/env bash
# Boots rtboard with the real start-up script and checks the trigger system on the
# running instrument: the trigger hardware's power-on state after
# initializeTriggerHW, and the edge trigger's level and slope, set through a client
# queue of the transaction manager, reaching the level DAC and the source register.
# Usage: trigger_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork trigger-system
out=$work/board.out

uiLevel=0x017100DC        # trigMgr_UImainTriggerLevel (float, volts)
mainSlope=0x00DC8070      # trigMgr_mainSlope
TRIGslopeNegative=0x003AC004
TRIGslopePositive=0x003B0004

# reg NAME: the register's value as raxDbgRead prints it ("{21 = 0x15}" -> 21).
reg() {
  ask "raxDbgRead \"$1\""
  sed -n 's/.*: {\(-\?[0-9]*\) = .*/\1/p' <<<"$answer" | head -n 1
}
# regIs NAME VALUE
regIs() { [ "$(reg "$1")" = "$2" ]; }
# regIsNot NAME VALUE
regIsNot() { local v; v=$(reg "$1"); [ -n "$v" ] && [ "$v" != "$2" ]; }

startBoard
waitFor "getAcqTransactionId" "value = "

# The power-on state the supervisor programs.
waitUntil "BTLCLKREG is not 21" regIs "BTL/BTLCLKREG" 21
waitUntil "the main hysteresis is not 2250" regIs "DAC/MainTrigHysteresis[0]" 2250
waitUntil "ETLFast is not 800" regIs "DAC/ETLFast[0]" 800
waitUntil "the extended trigger logic is not 2" regIs "EXTL/ExtendedTriggerLogic[0]" 2
[ "$(reg "GTL/FORCETRIGSHADOW")" = "$(reg "BTL/MTRIGCTRL")" ] || fail "FORCETRIGSHADOW is not MTRIGCTRL"

# The edge model programmed its event at startup: channel 1 at 0 V sits mid-scale.
waitUntil "the level DAC is not at mid-scale after boot" regIs "DAC/TrigLevel[0]" 2047

openClientQueue
printf '%s\n' "v = calloc 1, 4" >&3
# setFloat PARAM VALUE-WORD: one set of a float given as its 32-bit word.
setWord() {
  printf '%s\n' "w = $2" "memcpy v, &w, 4" >&3
  sendSet "$1" -1 4 v
}

# A positive level moves the comparator up, a negative one below mid-scale.
setWord $uiLevel 0x3E4CCCCD   # 0.2 V
waitUntil "a 0.2 V level did not move the level DAC up" regIsNot "DAC/TrigLevel[0]" 2047
up=$(reg "DAC/TrigLevel[0]")
[ "$up" -gt 2047 ] || fail "0.2 V gave the level code $up, not above mid-scale"
setWord $uiLevel 0xBE4CCCCD   # -0.2 V
waitUntil "a -0.2 V level did not move the level DAC" regIsNot "DAC/TrigLevel[0]" "$up"
down=$(reg "DAC/TrigLevel[0]")
[ "$down" -lt 2047 ] || fail "-0.2 V gave the level code $down, not below mid-scale"

# The slope is bit 1 of the main source field.
msrc=$(reg "BTL/MSRC")
[ $((msrc & 2)) -eq 0 ] || fail "MSRC $msrc has the negative slope at boot"
setWord $mainSlope $TRIGslopeNegative
slopeNegative() { [ $(( $(reg "BTL/MSRC") & 2 )) -eq 2 ]; }
waitUntil "a negative slope did not reach MSRC" slopeNegative
setWord $mainSlope $TRIGslopePositive
slopePositive() { [ $(( $(reg "BTL/MSRC") & 2 )) -eq 0 ]; }
waitUntil "a positive slope did not reach MSRC" slopePositive

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -qF -- "-> initializeTriggerHW" "$out" || fail "the start-up script did not initialise the trigger hardware"
echo "PASS"
