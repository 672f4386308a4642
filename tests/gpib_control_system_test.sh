#!/usr/bin/env bash
# The GPIB control task on a booted board, driven as a controller on the port's
# socket (PyVISA): the command groups and the active package, power-on status clear
# in two transactions, batches (one transaction per program message with batching
# on, one per set with it off, a full batch truncated), queries after sets,
# enumerated keywords in the port processor's form, booleans from words and
# numbers, *OPC? held by a pending operation and released by *CLS from the pipe,
# the port's address and mode changes, the service commands behind their gate and
# the file-path helper.
# Usage: gpib_control_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork gpib_control
client="/usr/bin/python3 $(dirname "$0")/gpib_control_client.py"
channels="/usr/bin/python3 $(dirname "$0")/gpib_channels_client.py"
gpibPort

# The real start-up script without gpibTaskSpawn: the shell starts "gpib" once the
# settings it reads at its start are in place.
script=$work/startup.cmd
grep -v '^gpibTaskSpawn$' "$startup/startup.cmd" >"$script"
grep -q '^GpibInit$' "$script" || fail "the start-up script has no GpibInit"
out=$work/board.out
rm -f "$work/input"
mkfifo "$work/input"
"$rtboard" --firmware "$firmware" --startup-dir "$startup" --script "$script" --data-root "$work/data" \
  <"$work/input" >"$out" 2>&1 &
pid=$!
ownPid $pid
exec 3>"$work/input"
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"

number() { sed -n 's/^value = \(-\{0,1\}[0-9]*\) .*/\1/p' <<<"$answer" | tail -1; }
run() {   # run NAME STEP...: the client's steps on one connection, output in $work/NAME.out
  local name=$1
  shift
  $client "$port" "$@" >"$work/$name.out" 2>&1 || { cat "$work/$name.out"; fail "client $name failed"; }
}
has() { grep -qxF -- "$2" "$work/$1.out" || { cat "$work/$1.out"; fail "$3"; }; }
hasPart() { grep -qF -- "$2" "$work/$1.out" || { cat "$work/$1.out"; fail "$3"; }; }
transactions() { ask "gpibPortTransactions"; number; }
dbValue() { ask "isdbGetParam $1, -1, -1, 1"; grep -oE -- 'value = -?[0-9]+' <<<"$answer" | head -1 | grep -oE -- '-?[0-9]+$'; }

# The groups: the simulated board has communication triggering and no video
# triggering, so 24 packages from 1, without the video group.
answerMatches "gpibPeekNextPackage" "^value = 25 " || fail "not 24 packages from 1: $answer"
# The groups in their order: acquisition first, communication after serial
# triggering, vertical, mask, mask recall, status and error, service.
for h in "ACQuire:MODe 1" "TRIGger:MAIn:COMMunication:CODe 12" "CH1:POSition 16" "MASK:STANdard 17" \
  "MASK:AUTOSet:STANdard 18" "*ESE 22" "PARAMeter 23" "TRIGger:A:VIDeo:FIELD -1"; do
  answerMatches "gpibHeaderPackage \"${h% *}\"" "^value = ${h#* } " || fail "${h% *} is not in package ${h#* }: $answer"
done
answerMatches "CurrentInstrumentPackage" "^value = 0 " || fail "a package is active before gpib runs: $answer"

# Power-on status clear with other enable settings in the database.
openClientQueue
printf '%s\n' "v = calloc 1, 8" "t = 0x008B4004" "memcpy v, &t, 4" >&3
sendSet 0x00608070 -1 4 v   # utilityMgr_psc := DBMStrue
printf '%s\n' "s = 0x21" "memcpy v, &s, 2" >&3
sendSet 0x00600050 -1 2 v   # utilityMgr_eser := 0x21
sendSet 0x0060C050 -1 2 v   # utilityMgr_srer := 0x21
sendSet 0x005FC050 -1 2 v   # utilityMgr_deser := 0x21
answerMatches "gpibTaskSpawn" "^value = 0 " || fail "gpibTaskSpawn: $answer"
waitFor "CurrentInstrumentPackage" "^value = 1 " "package 1 is not active once gpib runs"
waitFor "gpibPortTransactions" "^value = 2 " "power-on status clear is not two transactions"
[ "$(dbValue 0x00600050)" = 0 ] && [ "$(dbValue 0x0060C050)" = 0 ] && [ "$(dbValue 0x005FC050)" = 255 ] ||
  fail "ESE, SRE, DESE in the database are not 0, 0, 255"
for mask in "2 0" "3 0" "4 255"; do
  answerMatches "gpibPortEnableMask ${mask% *}" "^value = ${mask#* } " ||
    fail "the port's status handler mask ${mask% *} is not ${mask#* }: $answer"
done
waitFor "DBGisGPIBonLine driver" "^value = 1 " "the port is not on line"

# Batches (a query after the sets: its answer shows the message before was run):
# two sets of one message are one transaction with batching on, two with
# it off; a query after sets in one message sees them.
# Answers without headers: the port starts with its stored switch (on from the factory).
run batch w:'HEADer OFF' w:'CMDBatch ON' q:'CMDBatch?'
has batch "= 1" "batching did not go on"
before=$(transactions)
run batch1 w:'CH1:POS 0.1;:CH1:POS 0.2' q:'*IDN?'
[ "$(transactions)" = $((before + 1)) ] || fail "two sets with batching on were not one transaction"
run batch2 w:'CMDBatch OFF' w:'CH1:POS 0.3;:CH1:POS 0.4' q:'*IDN?'
# The switch itself is stored in a transaction of its own.
[ "$(transactions)" = $((before + 4)) ] || fail "two sets with batching off were not two transactions"
run seen w:'CMDBatch ON' q:'*ESE 6;CH1:POS 0.25;:CH1:POS?;*ESE?'
has seen "= 250.0000E-3;6" "a query did not see the sets before it"

# The 501st set of a message is dropped with event 280; the 500 before it are one
# transaction.
before=$(transactions)
run full sets:501 q:'CH1:POS?' q:'ALLEv?'
[ "$(transactions)" = $((before + 1)) ] || fail "500 sets were not one transaction"
grep -qxF '= 500.0000E-3' "$work/full.out" || { cat "$work/full.out"; fail "the 500th set is not the value"; }
grep -qF '280,"Program error; Batch full, command(s) truncated"' "$work/full.out" ||
  { cat "$work/full.out"; fail "no event 280 for the full batch"; }
run suffix w:'CH5:POS 1' q:'ALLEv?' w:'TRIGger:A:VIDeo:FIELD?' q:'ALLEv?' w:'TRIGger:MAIn:COMMunication:CODe NRZ' q:'ALLEv?'
hasPart suffix '= 113,"Undefined header; Command not found; TRIGger:A:VIDeo:FIELD?"' "the video group's header is defined without video hardware"
[ "$(tail -1 "$work/suffix.out")" = '= 0,"No events to report - queue empty"' ] ||
  { cat "$work/suffix.out"; fail "the communication group's header is not defined"; }
# CH4 in a header takes the suffixes 1 to 4: CH5 is no header of the tree.
hasPart suffix '= 113,"Undefined header; Command not found; CH5:POS' "suffix 5 was not refused"

# Enumerations: the port processor's verbose flag decides the form for every
# channel; E4_0 goes through the "?" of its keyword list.
run enum w:'VERBose ON' w:'ACQuire:MODe PEAK' q:'ACQuire:MODe?' w:'VERBose OFF' q:'ACQuire:MODe?' \
  w:'MASK:AUTOSet:STANdard E4_0' q:'MASK:AUTOSet:STANdard?'
has enum "= PEAKDETECT" "verbose on does not answer the long form"
has enum "= PEAK" "verbose off does not answer the keyword's own form"
has enum "= E4_0" "E4_0 is not selected and answered"
answerMatches "isdbGetParam 0x01914270, -1, -1, 1" "value = 0xd78084$" || fail "maskAutoset_selection is not MASKE4Bin0: $answer"
# Booleans take ON, OFF and numbers rounded half away from zero.
run bools w:'CMDBatch 0.5' q:'CMDBatch?' w:'CMDBatch 0.49' q:'CMDBatch?' w:'CMDBatch on' q:'CMDBatch?' \
  w:'CMDBatch OFF' q:'CMDBatch?'
[ "$(grep '^= ' "$work/bools.out" | tr -d '= ' | tr -d '\n')" = 1010 ] || { cat "$work/bools.out"; fail "booleans not 1, 0, 1, 0"; }
# The pipe's own switch is on (a VERBose set from the port changes the port's
# and the virtual channel's processors only), yet the port's decides.
printf '%s\n' 'VERB?;ACQ:MODE?' | $channels text "$work/data/dbios" GPIBPIPE >"$work/pipe.out" 2>&1 ||
  { cat "$work/pipe.out"; fail "the pipe client failed"; }
grep -qE "VERBOSE 1;:ACQUIRE:MODE PEAK$" "$work/pipe.out" && ! grep -q "PEAKDETECT" "$work/pipe.out" ||
  { cat "$work/pipe.out"; fail "the pipe's own verbose flag decided the form"; }

# Service commands: locked they look undefined; open, a value without a keyword
# answers nothing but event 220, an enumeration reads in hexadecimal, a long string is cut to 127,
# a short (maskPre_totalAMIbits, up to 32767) saturates, the event log takes 79 characters and refuses 80.
run locked w:'PARAMeter? #H608070' q:'ALLEv?'
hasPart locked '= 113,"Undefined header; Command not found; PARAMeter? #H608070' "a locked service command was not 113"
long=$(printf 'x%.0s' $(seq 200))
text79=$(printf 'e%.0s' $(seq 79))
run service w:'PASSWord MELVOK' q:'PARAMeter? #H608070' w:"PARAMeter #H0BF4068,\"$long\"" \
  q:'PARAMeter? #H0BF4068' w:'PARAMeter #H18DC050,70000' q:'PARAMeter? #H18DC050' \
  w:'PARAMeter #H1914270,#H10D8004' q:'MASK:AUTOSet:STANdard?;*IDN?' \
  w:'ERRlog CLEar' w:"ERRlog:ADD 1,7,\"$text79\"" q:'ERRlog:NUMENTries?' \
  w:"ERRlog:ADD 1,8,\"${text79}e\"" q:'ERRlog:NUMENTries?;:ALLEv?'
has service "= #H8B4004" "the enumeration was not read in hexadecimal"
has service "= \"$(printf 'x%.0s' $(seq 127))\"" "the 200-character string was not stored as 127"
has service "= 32767" "70000 did not saturate in a short"
has service "= MORVANTEL,Qrs5110,0,CF:91.1CT FV:" "a value without a keyword answered something"
printed "HASH LOOKUP FAILED FOR 0x10d8004" || fail "the missing keyword was not logged"
has service "= 1" "a 79-character event-log text was not accepted"
hasPart service '= 1;220,"Parameter error; No keyword for the setting'"'"'s value; MASK:AUTOSet:STANdard?;",144,"Character data too long; event log add entry Error; ' \
  "the value without a keyword left no 220, or 80 characters were not refused with 144"

# *OPC? waits for a pending operation; *CLS from another channel (the terminal)
# releases it.
ask "OpcTestPending 0"
$client "$port" q:'*OPC?' >"$work/opc.out" 2>&1 &
opc=$!
ownPid $opc
# Released only once the board holds the query: a *CLS before it arrived would
# leave nothing to release.
opcHeld() {
  ownAlive $opc || { cat "$work/opc.out"; fail "*OPC? answered while the operation was pending"; }
  answerMatches "OpcTestStatus" "^value = 1 "
}
waitUntil "*OPC? was not held by the pending operation" opcHeld
printf '%s\n' '*CLS' | $channels text "$work/data/dbios" GPIBTTY >"$work/cls.out" 2>&1 ||
  { cat "$work/cls.out"; fail "the pipe client failed"; }
wait $opc || { cat "$work/opc.out"; fail "*OPC? failed"; }
has opc "= 1" "*OPC? was not released by *CLS"
run sequence w:'ACQuire:STOPAfter SEQuence' q:'ACQuire:STATE RUN;*OPC?'
has sequence "= 1" "*OPC? after a single sequence did not answer"
answerMatches "dbmsShowParam 0x009A8070" "value enumerator 0x006c8004" ||
  fail "*OPC? answered before the single sequence stopped: $answer"

# The port's address: off bus it changes only the address; in talk/listen the port
# goes off line and on line again at the new address.
printf '%s\n' "a = 7" "memcpy v, &a, 4" >&3
sendSet 0x00158054 -1 4 v
waitFor "DBGgetGPIBprimaryAddress driver" "^value = 7 " "the new address did not take effect"
answerMatches "DBGisGPIBonLine driver" "^value = 1 " || fail "the port is not back on line: $answer"
run address q:'*IDN?'
printf '%s\n' "mo = 0x0012C004" "memcpy v, &mo, 4" >&3
sendSet 0x0015C070 -1 4 v   # gpibMgr_mode := GPIBoffBus
waitFor "DBGisGPIBonLine driver" "^value = 0 " "off bus did not take the port off line"
printf '%s\n' "a = 9" "memcpy v, &a, 4" >&3
sendSet 0x00158054 -1 4 v
answerMatches "DBGisGPIBonLine driver" "^value = 0 " || fail "an address change put the port on line"
printf '%s\n' "mo = 0x00130004" "memcpy v, &mo, 4" >&3
sendSet 0x0015C070 -1 4 v   # gpibMgr_mode := GPIBtalkListen
waitFor "DBGisGPIBonLine driver" "^value = 1 " "talk/listen did not put the port on line"
waitFor "DBGgetGPIBprimaryAddress driver" "^value = 9 " "the address of the off-bus change was lost"

# File paths: drive names as given on mapped drives only, confined to the disks.
printf '%s\n' "path = calloc 1, 64" >&3
for c in '"plain", "C:/dir/", 0 C:/dir/plain' '"/x.txt", "C:/dir/", 0 C:\x.txt' \
  '"", "C:/dir/", 0 C:/dir/untitled' '"C:/a.set", "C:/dir/", 0 C:/a.set' \
  '"Q:/a.set", "C:/dir/", -1 ' '"C:/../etc/passwd", "C:/dir/", -1 '; do
  set -- $c
  answerMatches "gpibFormatFilePath $1 $2 path, 64" "^value = $3 " || fail "gpibFormatFilePath $1: $answer"
  ask "puts path"
  [ "$(head -1 <<<"$answer")" = "${4:-}" ] || fail "path of $1: $answer"
done

endBoard
grep -q "Assertion failed\|assert failed" "$out" && fail "an assertion failed"
echo "gpib control system test passed"
