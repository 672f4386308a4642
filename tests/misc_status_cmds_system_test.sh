#!/usr/bin/env bash
# The miscellaneous and status commands on a booted board with a fresh data root,
# driven by a controller through PyVISA: the composed identification (*IDN?, :ID?
# without a header) and its serial number and version from the database, the
# enable registers refusing values with their texts, the event queue (its events
# readable once *ESR? was read), the device
# trigger run by *TRG and emptied by *RST, operation complete, a date with wrong
# separators, :SET? beside *LRN?, and the enables, a setting and the switches kept
# across a restart unless power-on status clear is on.
# Usage: misc_status_cmds_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork misc_status_cmds
gpibPort

# run NAME STEP...: one session of the client's steps, output in $work/NAME.out.
run() { sessionRun "$@"; }
# expectRun NAME EXPECTED: the answers of session NAME, one per line, are EXPECTED.
expectRun() {
  [ "$(cat "$work/$1.out")" = "$2" ] || fail "$1 read:
$(cat "$work/$1.out")
not:
$2"
}

sessionBoot
# Identification of simulated board 7 with nothing stored: serial 0, no version;
# :ID? never carries a header, also with headers on. Every event kind reaches
# the queue (DESE 255), which starts without the power-on event.
run ident q:'*IDN?' w:':DESE 255;*CLS;:HEADer ON' q:':ID?' q:':HEADer?' w:':HEADer OFF'
expectRun ident '= MORVANTEL,Qrs5110,0,CF:91.1CT FV:
= ID MVL/Qrs5110,CF:91.1CT,FV:
= :HEADER 1'

# The serial number and version as the database holds them.
openClientQueue
printf '%s\n' 'v = calloc 1, 132' 'memcpy v, "\x07\x00\x00\x00B051234", 11' >&3
sendSet 0x0107C068 -1 132 v   # hwAccount_Scope_serial
printf '%s\n' 'memset v, 0, 132' 'memcpy v, "\x05\x00\x00\x001.0.1", 9' >&3
sendSet 0x01674068 -1 132 v   # hwAccount_Scope_version
run stored q:'*IDN?' q:':ID?'
expectRun stored '= MORVANTEL,Qrs5110,B051234,CF:91.1CT FV:1.0.1
= ID MVL/Qrs5110,CF:91.1CT,FV:1.0.1'

# Enables: a refused value leaves the register as it was, with the reason in the
# event queue; an emptied queue answers its no-events entry.
run enables q:'*ESE 36;*ESE?' w:'*ESE 256' e:':EVMsg?' w:'*SRE 32768' e:':EVMsg?' q:'*ESE?;*SRE?' q:':ALLEv?'
expectRun enables '= 36
= 222,"Data out of range; Value must be between 0 and 255; *ESE 256"
= 222,"Data out of range; Cannot set bit 15 of enable register; *SRE 32768"
= 36;0
= 0,"No events to report - queue empty"'

# Events queued since the standard event register was read wait for *ESR?: until
# then the text query answers the entry that says so, afterwards the event.
run pending w:'*CLS' w:':NO:SUCH:HEADer' q:':EVMsg?' q:'*ESR?' q:':EVMsg?'
expectRun pending '= 1,"No events to report - new events pending *ESR?"
= 32
= 113,"Undefined header; Command not found; :NO:SUCH:HEADer"'

# A single sequence still armed when *RST comes (held armed from the shell here, as
# a sequence waiting for its trigger would be): the factory set-up arms none, so
# nothing stays pending and operation complete follows at once.
ask "OpcTestPending 0"
run resetArmed q:':BUSY?' w:'*RST' q:':BUSY?' q:'*OPC?'
expectRun resetArmed '= 1
= 0
= 1'

# The device trigger: *TRG runs the macro; *RST sets the factory value, empties the
# macro and keeps the queue (the date error queued before it).
run trigger w:'*DDT ":ACQuire:STOPAfter SEQuence"' q:'*DDT?' w:'*TRG' q:':ACQuire:STOPAfter?' \
  w:':DATE "2024/05/17"' w:'*RST' q:':ACQuire:STOPAfter?;*DDT?' q:'*OPC?' q:':BUSY?' q:':EVQty?' q:':EVENT?'
expectRun trigger '= #227:ACQuire:STOPAfter SEQuence
= SEQUENCE
= RUNSTOP;#10
= 1
= 0
= 1
= 151'

# The learn string: :SET? is *LRN? and neither starts with a header of its own.
run learn w:':HEADer ON' q:'*LRN?' q:':SET?' w:':HEADer OFF'
lrn=$(sed -n 1p "$work/learn.out")
set=$(sed -n 2p "$work/learn.out")
[ "$lrn" = "$set" ] || fail "*LRN? and :SET? differ:
$lrn
$set"
case "$lrn" in
"= :SET"* | "= *LRN"*) fail "the learn string starts with its query's header: $lrn" ;;
esac
grep -q ":HEADER 1" <<<"$lrn" || fail "the learn string has no :HEADER: $lrn"
for h in ":DATE" ":TIME" "*DDT" "*ESE" "*SRE" ":DESE" "*PSC" "*PUD"; do
  # As a unit of its own: ":TRIGGER:B:TIME" holds ":TIME " too.
  { grep -qF -- ";$h " <<<"$lrn" || grep -qF -- "= $h " <<<"$lrn"; } && fail "the learn string holds $h: $lrn"
done

# Settings for the restart: without power-on status clear the enables come back.
run keep w:'*PSC 0;*ESE 36;*SRE 32;:ACQuire:STOPAfter SEQuence;:HEADer OFF;:VERBose OFF' q:'*PSC?'
expectRun keep '= 0'
sessionRestart
run kept q:'*ESE?;*SRE?;:ACQuire:STOPAfter?' w:'*PSC 1' q:'*IDN?'
[ "$(sed -n 1p "$work/kept.out")" = "= 36;32;SEQ" ] || fail "the enables or the setting were lost: $(cat "$work/kept.out")"
# The serial number is stored for good; whether the version is, is the definition's.
grep -q '^= MORVANTEL,Qrs5110,B051234,CF:91.1CT FV:' "$work/kept.out" || fail "the serial number was lost: $(cat "$work/kept.out")"
sessionRestart
run cleared q:'*ESE?;*SRE?;*PSC?'
expectRun cleared '= 0;0;1'
sessionEnd
echo "misc status commands system test passed"
