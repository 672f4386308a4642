#!/usr/bin/env bash
# The client library's typed parameter objects on a booted board, through a
# program of the library's classes (brv_client): a CParamLong bound with its cache
# to gpibMgr_address answers GetValue with the value the shell shows; a set made on
# the shell reaches its change target once, with the mask 0x11 (value and string)
# and the object, and the cached value and value text follow; disconnected, the
# object still answers from its cache. A CParamEnumList takes SetValue("on") on an
# OFF/ON setting and the firmware then holds ON. A CParamDouble with units answers
# its readout (3 digits) from its cache, and again with a new value set on the shell;
# the expected readouts are computed here from the values the shell shows.
# Usage: pc_params_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY CLIENT
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 client=$6
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork pc_params
pcSystemSetup "$registry"
unset MVL_COM_TCP

address=0x158054     # gpibMgr_address, a long of 0 ... 30
selector=0xF5C070    # cursorMgr_UISrcSelectorActive, an enumeration CURSOR1/CURSOR2
cursor2=0x00b14004   # the enumerator CURSOR2 (its text "2")
timeDiv=0x9E4260     # horzCmdr_mainTDiv, a double in seconds

# shown ID: the value dbmsShowParam prints for the scalar ID.
shown() {
  ask "dbmsShowParam $1"
  sed -n 's/^ *value \([^ ]*\) range.*/\1/p' <<<"$answer" | head -n 1
}
# shownEnum ID: the enumerator dbmsShowParam prints for the scalar ID.
shownEnum() {
  ask "dbmsShowParam $1"
  sed -n 's/.*value enumerator \(0x[0-9A-Fa-f]*\).*/\1/p' <<<"$answer" | head -n 1
}
# setOnBoard ID SIZE HEX: a set of the 4- or 8-byte value (its bits in hex) through the shell's client queue.
sets=0
setOnBoard() {
  sets=$((sets + 1))
  local bytes="setBytes$sets"
  printf '%s\n' "v$bytes = $3" "$bytes = calloc 1, $2" "memcpy $bytes, &v$bytes, $2" >&3
  sendSet "$1" -1 "$2" "$bytes"
}
# doubleBits VALUE: the bits of the double in hex.
doubleBits() { /usr/bin/python3 -c 'import struct,sys; print(hex(struct.unpack("<Q", struct.pack("<d", float(sys.argv[1])))[0]))' "$1"; }
# readout VALUE DIGITS UNITS: the readout text of the value, with the SI prefixes
# (micro as the byte 0xB5) and significant digits of the instrument's readouts.
readout() {
  /usr/bin/python3 - "$@" <<'PY'
import math, sys
v, digits, units = float(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
sign = "-" if v < 0 else ""
v = abs(v)
prefixes = ["y", "z", "a", "f", "p", "n", "\xb5", "m", "", "k", "M", "G", "T", "P", "E", "Z", "Y"]
power = 0 if v == 0 else max(-8, min(8, math.floor(math.log10(v) / 3)))
# rounding of log10 near a power of a thousand
while power < 8 and v != 0 and v >= 1000.0 ** (power + 1): power += 1
while power > -8 and v != 0 and v < 1000.0 ** power: power -= 1
m = v / 1000.0 ** power
whole = 3 if m >= 100 else 2 if m >= 10 else 1
decimals = digits - whole
text = "%.*f" % (max(decimals, 0), m)
if decimals > 0:
    text = text.rstrip("0")
    if text.endswith("."): text += "0"
sys.stdout.buffer.write((sign + text + prefixes[power + 8] + units + "\n").encode("latin-1"))
PY
}

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
openClientQueue
before=$(shown $address)
[[ $before =~ ^[0-9]+$ ]] || fail "dbmsShowParam printed no usable value: $before"

pcStart one "$client"
pcSend one connect
start=$SECONDS
until [ -n "$(pcLine one "connected ")" ]; do
  ownAlive "$pcPid_one" || { cat "$work/one.out"; fail "the client ended before it connected"; }
  [ $((SECONDS - start)) -lt 120 ] || { cat "$work/one.out"; fail "the client never connected"; }
  pause 0.1
done
line=$(pcLine one "connected ")
[[ $line =~ ^connected\ 1\ link\ 1\ session\ [1-9][0-9]*$ ]] || { cat "$work/one.out"; fail "no session: $line"; }
pcAdopt $(pcServerPids Ostrivel)

# The cached long.
pcSend one "long $address"
pcWait one "long $address 0"
pcSend one longget
pcWait one "longget 0 $before $before"
value=$((before == 12 ? 9 : 12))
setOnBoard $address 4 $value
pcWait one "changed long 0x11 $(printf '0x%x' $address) same"
pcSend one longget
pcWait one "longget 0 $value $value"
[ "$(grep -c '^changed long ' "$work/one.out")" = 1 ] || { cat "$work/one.out"; fail "the long's target was not called once"; }
pcSend one longdrop
pcWait one "longdrop 0 $value"

# The enumeration, written by its text.
[ "$(shownEnum $selector)" != "$cursor2" ] || fail "the selector is at cursor 2 before the test"
pcSend one "enumset $selector 2"
pcWait one "enumset $selector 2 0"
waitUntil "the firmware never showed the selector at cursor 2" eval '[ "$(shownEnum $selector)" = "$cursor2" ]'

# The cached double's readout.
setOnBoard $timeDiv 8 "$(doubleBits 0.002)"
first=$(shown $timeDiv)
[ -n "$first" ] || fail "dbmsShowParam printed no time per division"
pcSend one "double $timeDiv"
pcWait one "double $timeDiv 0"
pcSend one "readout 3"
pcWait one "readout 0 $(readout "$first" 3 s)"
valueChanges() { grep -cE "^changed double 0x[0-9a-f]*[13579bdf] $(printf '0x%x' $timeDiv) same\$" "$work/one.out" || :; }
heard=$(valueChanges)
setOnBoard $timeDiv 8 "$(doubleBits 0.005)"
second=$(shown $timeDiv)
[ "$second" != "$first" ] || fail "the time per division did not change: $second"
# A change of the value (bit 0x1 of the mask) reaches the object after the set ...
start=$SECONDS
until [ "$(valueChanges)" -gt "$heard" ]; do
  [ $((SECONDS - start)) -lt 120 ] || { cat "$work/one.out"; fail "the double's target never heard the new value"; }
  pause 0.1
done
# ... and its readout, from the cache, shows the value the shell shows (once the
# last of the set's value changes is in, should the firmware have moved it twice).
expected=$(readout "$second" 3 s)
asked=0
until [ "$(grep '^readout ' "$work/one.out" | tail -n 1)" = "readout 0 $expected" ]; do
  [ $asked -lt 100 ] || { cat "$work/one.out"; fail "the readout never showed $expected"; }
  [ $asked = 0 ] || pause 0.2
  asked=$((asked + 1))
  answers=$(grep -c '^readout ' "$work/one.out" || :)
  pcSend one "readout 3"
  until [ "$(grep -c '^readout ' "$work/one.out" || :)" -gt "$answers" ]; do
    ownAlive "$pcPid_one" || { cat "$work/one.out"; fail "the client ended"; }
    pause 0.1
  done
done
noTaskStopped "after the parameter objects' reads and sets"

pcSend one end
pcWait one "done"
pcEndAll
cat "$work/one.out"
echo "pc params system test passed"
