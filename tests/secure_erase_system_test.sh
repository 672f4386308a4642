#!/usr/bin/env bash
# The secure erase on the booted instrument, started from the GPIB port (:MVLSecure)
# as a remote user would. Before it, a saved set-up in slot 3 (a save through a
# client queue of "tmgr", as the front panel sends it) and settings off their
# factory values: the values the erase keeps (the palette, the reference
# waveforms' vertical scale, offset and position) and others. After it the kept
# values read back as they were set, everything else reads its factory value (from
# the definition), slot 3 is empty again with its label "Factory", its file holds
# only zeros and the trigger-level labels and levels are the factory presets (not the
# 'x' strings the erase overwrites them with on its way).
# Usage: secure_erase_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork secure-erase

palette=0x00F08070     # dsyMgr_selectedPalette (factory OFF 0x264004)
refOffset=0x00B1C060   # refMgr_vertOffset (factory 0)
save=0x00504070        # setupMgr_save
slotState3="isdbGetParam 0x00508070, 3, 3, 0"    # setupMgr_status of slot 3
slotLabel3="isdbGetParam 0x00490068, 2, 2, 0"    # setupMgr_setupLabels of slot 3
levelLabel="isdbGetParam 0x01444068"             # preferenceMgr_trigLevelLabel
levels="dbmsShowParam 0x0144805C"                # preferenceMgr_trigLevelValue
On=0x268004 SETUP3=0x0028C004 SETUPuser=0x2b0004 SETUPfactory=0x2a8004

# shellValue LINE: the value isdbGetParam prints for LINE ("value = X" of its line).
shellValue() {
  ask "$1"
  sed -n 's/^ParamID = .*, value = \(.*\)$/\1/p' <<<"$answer" | head -n 1
}
# factoryOf NAME: the factory value of a parameter in the definition.
factoryOf() {
  sed -n "s/^param $1 .* value=\([^ ]*\).*/\1/p" "$(dirname "$0")/../firmware/paramdb/definition/mvlscope.dbdef"
}

sessionBoot

# Settings off their factory values: kept ones from the remote door and the shell,
# others from the remote door.
sessionRun set 'w::REF1:VERTical:SCAle 2.5' 'w::REF3:VERTical:POSition -1.5' \
  'w::ACQuire:STOPAfter SEQuence' 'w::CH2:POSition 1.5' 'q:*OPC?' \
  'q::ACQuire:STOPAfter?' 'q::CH2:POSition?'
sessionHas set '= :ACQUIRE:STOPAFTER SEQUENCE' "the stop condition was not set"
sessionHas set '= :CH2:POSITION 1.5000' "channel 2's position was not set"
[ "$(factoryOf acqMgr_stopAfter)" = ACQbuttonStop ] || fail "the stop condition's factory value moved"
[ "$(factoryOf signalPathMgr_position)" = 0.0 ] || fail "the channel position's factory value moved"
openClientQueue
# -2.5 as a double: 0xC004000000000000.
cat >&3 <<INPUT
onValue = $On
onBytes = calloc 1, 4
memcpy onBytes, &onValue, 4
slotValue = $SETUP3
slotBytes = calloc 1, 4
memcpy slotBytes, &slotValue, 4
offsetValue = 0xC004000000000000
offsetBytes = calloc 1, 8
memcpy offsetBytes, &offsetValue, 8
INPUT
sendSet $palette -1 4 onBytes
sendSet $refOffset 1 8 offsetBytes
sendSet $save -1 4 slotBytes
[ "$(shellValue "isdbGetParam $palette, -1, -1, 0")" = "$On" ] || fail "the palette was not set: $answer"
[ "$(shellValue "isdbGetParam $refOffset, 1, 1, 0")" = "-2.5000e+00" ] || fail "reference 2's offset was not set: $answer"
[ "$(shellValue "$slotState3")" = "$SETUPuser" ] || fail "the save did not fill slot 3: $answer"
ask "$slotLabel3"
grep -q "^  User$" <<<"$answer" || fail "the save did not label slot 3 \"User\": $answer"
[ -s "$work/data/nvram/Qrs3.DBS" ] || fail "no file of slot 3 on the NVRAM disk"
tr -d '\0' <"$work/data/nvram/Qrs3.DBS" | grep -q . || fail "slot 3's file holds only zeros before the erase"

# The erase, as one remote command.
sessionRun erase 'w::MVLSecure' 'q:*OPC?'
sessionHas erase '= 1' "*OPC? after the erase did not answer 1"
waitUntil "the erase did not empty slot 3" answerMatches "$slotState3" "value = $SETUPfactory\$"

# Kept: as they were set.
sessionRun after 'q::REF1:VERTical:SCAle?' 'q::REF3:VERTical:POSition?' 'q::ACQuire:STOPAfter?' \
  'q::CH2:POSition?'
sessionHas after '= :REF1:VERTICAL:SCALE 2.5000' "reference 1's scale was not kept"
sessionHas after '= :REF3:VERTICAL:POSITION -1.5000' "reference 3's position was not kept"
[ "$(shellValue "isdbGetParam $palette, -1, -1, 0")" = "$On" ] || fail "the palette was not kept: $answer"
[ "$(shellValue "isdbGetParam $refOffset, 1, 1, 0")" = "-2.5000e+00" ] || fail "reference 2's offset was not kept: $answer"
# Not kept: the factory value.
sessionHas after '= :ACQUIRE:STOPAFTER RUNSTOP' "the stop condition is not back at its factory value"
sessionHas after '= :CH2:POSITION 0.0000' "channel 2's position is not back at its factory value"
# What the erase overwrites: the slot empty and labelled "Factory", its file zeros,
# the trigger-level labels and levels the factory ones.
ask "$slotLabel3"
grep -q "^  Factory$" <<<"$answer" || fail "slot 3's label is not \"Factory\" after the erase: $answer"
for slot in 0 1 2 3 4 5 6 7 8 9 10; do
  [ "$(shellValue "isdbGetParam 0x00508070, $slot, $slot, 0")" = "$SETUPfactory" ] || fail "slot $slot is not empty: $answer"
done
[ -s "$work/data/nvram/Qrs3.DBS" ] || fail "slot 3's file is gone instead of overwritten"
tr -d '\0' <"$work/data/nvram/Qrs3.DBS" | grep -q . && fail "slot 3's file still holds its set-up"
# The presets a fresh instrument offers: TTL, ECL and CMOS at 1.4 V, -1.3 V, 2.5 V.
labels=(TTL ECL CMOS) volts=(1.4 -1.3 2.5)
for k in 0 1 2; do
  ask "$levelLabel, $k, $k, 0"
  # The string is the line after "ParamID ...", indented by two spaces.
  [ "$(grep "^  " <<<"$answer")" = "  ${labels[k]}" ] || fail "trigger-level label $k is not the factory ${labels[k]}: $answer"
done
ask "$levels"
got=$(sed -n 's/^ *value \([^ ]*\) range.*/\1/p' <<<"$answer" | tr '\n' ' ')
awk -v got="$got" -v want="${volts[*]}" 'BEGIN { n = split(got, g, " "); split(want, w, " ")
  if (n != 3) exit 1; for (i = 1; i <= 3; i++) if (g[i] - w[i] > 1e-6 || w[i] - g[i] > 1e-6) exit 1 }' ||
  fail "the trigger levels are not the factory ${volts[*]} V: $answer"

sessionWhole "after the erase"
sessionEnd
echo "secure erase system test passed"
