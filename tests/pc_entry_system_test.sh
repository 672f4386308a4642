#!/usr/bin/env bash
# The client library's free functions on a booted board, through brv_client: a
# client started before the board waits for the embedded link (first 3 s with no
# instrument: 0 after its time; then up to 300 s) and its wait ends within about a
# second after a second client, polling every 50 ms, saw the link come up.
# CreateParam("gpibMgr_address", "", 3) gives a bound, cached CParamLong holding
# the value the shell shows. SetMPKTop on that parameter returns 1, a knob object
# then follows it (its name and type 21) and its SetValue("2.7") reaches the board
# as 2 (3.7 and 3 if the address is 2 already). With channel 1 displayed, a pick at
# its marker (the display's published position) answers 1 with the marker's box,
# outline and knobs; a SetObject 100 rows down and ReleaseObject move channel 1 to
# 2 divisions, as the shell then shows.
# Usage: pc_entry_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY CLIENT
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 client=$6
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork pc_entry
pcSystemSetup "$registry"
unset MVL_COM_TCP

address=0x158054      # gpibMgr_address, a long of 0 ... 30
position=0x0055805C   # signalPathMgr_position, float[4] in divisions
gainReq=0x0066405C    # signalPathMgr_gainReq
gain=0x0053405C       # signalPathMgr_gain

# shown ID: the value dbmsShowParam prints for the scalar ID.
shown() {
  ask "dbmsShowParam $1"
  sed -n 's/^ *value \([^ ]*\) range.*/\1/p' <<<"$answer" | head -n 1
}
# shownElement ID INDEX: element INDEX of the array ID as dbmsShowParam prints it.
shownElement() {
  ask "dbmsShowParam $1"
  awk -v at="[$2]" '$1 == at { found = 1; next } found && $1 == "value" { print $2; exit }' <<<"$answer"
}
# field LINE WORD: the word following WORD in LINE.
field() { sed -n "s/.* $2 \([^ ]*\).*/\1/p" <<<"$1"; }

# No instrument yet: the wait gives 0 after its 3 seconds.
pcStart one "$client"
pcSend one "waitlink 3"
start=$SECONDS
until [ -n "$(pcLine one "waitlink ")" ]; do
  ownAlive "$pcPid_one" || { cat "$work/one.out"; fail "the client ended in its first wait"; }
  [ $((SECONDS - start)) -lt 60 ] || { cat "$work/one.out"; fail "the first wait never ended"; }
  pause 0.1
done
line=$(pcLine one "waitlink ")
[[ $line =~ ^waitlink\ 0\ took\ ([0-9]+)\ at ]] || { cat "$work/one.out"; fail "the wait without an instrument: $line"; }
took=${BASH_REMATCH[1]}
[ "$took" -ge 3000 ] || fail "the wait without an instrument ended after $took ms"
pcAdopt $(pcServerPids Ostrivel)

# Then the long wait, a watcher, and the board.
pcSend one "waitlink 300"
pcStart two "$client"
pcSend two linkat
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
start=$SECONDS
until [ "$(grep -c '^waitlink ' "$work/one.out")" = 2 ] && [ -n "$(pcLine two "linkat ")" ]; do
  ownAlive "$pcPid_one" || { cat "$work/one.out"; fail "the waiting client ended"; }
  [ $((SECONDS - start)) -lt 200 ] || { cat "$work/one.out" "$work/two.out"; fail "the link was never seen up"; }
  pause 0.1
done
line=$(grep '^waitlink ' "$work/one.out" | tail -n 1)
[[ $line =~ ^waitlink\ 1\ took\ [0-9]+\ at\ ([0-9]+)$ ]] || { cat "$work/one.out"; fail "the long wait: $line"; }
waited=${BASH_REMATCH[1]}
seen=$(pcLine two "linkat ")
seen=${seen#linkat }
# Checked once a second: at most a second (and a little scheduling) after the watcher saw it.
late=$((waited - seen))
[ "$late" -ge -200 ] && [ "$late" -le 1500 ] || fail "the wait ended $late ms after the link came up"
echo "the wait ended $late ms after the watcher saw the link up"
pcAdopt $(pcServerPids Ostrivel)

# A cached long made by name.
before=$(shown $address)
[[ $before =~ ^[0-9]+$ ]] || fail "dbmsShowParam printed no usable value: $before"
pcSend one "create gpibMgr_address 3"
pcWait one "create gpibMgr_address CParamLong $(printf '0x%x' $address) bound 1 get 0 $before cached 0 $before"

# The upper knob on that parameter, and a text written through the knob.
pcSend one "mpktop $address"
pcWait one "mpktop $address 1"
pcSend one knob
pcWait one "knob gpibMgr_address 21"
if [ "$before" = 2 ]; then text=3.7 expected=3; else text=2.7 expected=2; fi
pcSend one "knobset $text"
pcWait one "knobset $text 0"
waitUntil "the address never became $expected" eval '[ "$(shown $address)" = "$expected" ]'

# Channel 1's marker: picked, moved 100 rows down the graticule and released.
waitFor "dsyWfmSetsDrawn" "value = [1-9]" "the display drew no set"
[ "$(shownElement $position 0)" = 0 ] || fail "channel 1 is not at position 0: $(shownElement $position 0)"
pcSend one pick
start=$SECONDS
until [ -n "$(pcLine one "pick ")" ]; do
  ownAlive "$pcPid_one" || { cat "$work/one.out"; fail "the client ended in the pick"; }
  [ $((SECONDS - start)) -lt 120 ] || { cat "$work/one.out"; fail "the pick never answered"; }
  pause 0.1
done
line=$(pcLine one "pick ")
[[ $line == "pick 1 at "* ]] || fail "the pick did not find the marker: $line"
read -r x y < <(sed -n 's/.* at \([0-9-]*\) \([0-9-]*\) box.*/\1 \2/p' <<<"$line")
read -r left top right bottom < <(sed -n 's/.* box \([0-9-]*\) \([0-9-]*\) \([0-9-]*\) \([0-9-]*\) rate.*/\1 \2 \3 \4/p' <<<"$line")
# The marker's handle: the left margin beside the graticule's rows.
[ "$left $top $right $bottom" = "0 42 29 442" ] || fail "the marker's box: $line"
[ "$x" -ge "$left" ] && [ "$x" -le "$right" ] && [ "$y" -ge "$top" ] && [ "$y" -le "$bottom" ] ||
  fail "the picked point is outside the box: $line"
knobs=$(sed -n 's/.* knobs \(.*\) points.*/\1/p' <<<"$line")
[ "$knobs" = "$(printf '0x%x 0x%x 0x%x 0x%x' $position $position $gainReq $gain)" ] || fail "the marker's knobs: $line"
[ "$(field "$line" assign)" = 1 ] || fail "the marker assigns no knobs: $line"
points=${line#* points}
count=0
for p in $points; do
  px=${p%,*} py=${p#*,}
  [ "$px" -ge "$left" ] && [ "$px" -le "$right" ] && [ "$py" -ge "$top" ] && [ "$py" -le "$bottom" ] ||
    fail "outline point $p outside the box: $line"
  count=$((count + 1))
done
[ "$count" = 6 ] || fail "the outline has $count points: $line"

pcSend one "setobj $((24 + 100)) $((42 + 100))"
pcWait one "setobj $((24 + 100)) $((42 + 100))"
pcSend one release
pcWait one release
waitUntil "channel 1's position never became 2 divisions" eval '[ "$(shownElement $position 0)" = 2 ]'
noTaskStopped "after the library's entry points"

pcSend one end
pcWait one "done"
pcSend two end
pcWait two "done"
pcEndAll
endBoard
cat "$work/one.out"
echo "pc entry system test passed"
