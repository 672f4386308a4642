#!/usr/bin/env bash
# An update of the instrument's definition that changes factory values keeps what a
# user saved: set-ups in slots 1 to 3 and the settings left current, saved under a
# definition with the earlier factory values of the front-panel lock, the
# measurements' signal type and the hard-copy handshake (the same stored layout,
# which dbfgen checks), read back
# the same after a boot with the current one, with no line about values of another
# definition or a removed slot; Default Setup then gives the current definition's
# factory values.
# Usage: definition_upgrade_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR DBFGEN DBDEF
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 dbfgen=$5 dbdef=$6
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork definition_upgrade

current=$startup
startup=$work/earlier
mkdir "$startup"
cp -a "$current"/. "$startup"/
sed -e '/^param utilityMgr_frontPanelAccess /s/ value=UNLOCK / value=LOCK /' \
    -e '/^param zizIR_signalType /s/ value=ZIZirPulse / value=ZIZirEye /' \
    -e '/^param hardcopyMgr_toggle /s/ value=DONE / value=HARDCOPYready /' "$dbdef" >"$work/earlier.dbdef"
[ "$(diff "$dbdef" "$work/earlier.dbdef" | grep -c '^> ')" -eq 3 ] ||
  fail "the earlier factory values were not put in"
"$dbfgen" "$work/earlier.dbdef" "$startup/MvlScope.DBF" || fail "dbfgen refused the earlier definition"

# number NAME N: the N-th answer of session NAME as a plain number.
number() { sessionAnswer "$1" "$2" | awk '{ print $NF + 0 }'; }
expect() {   # expect WHAT GOT WANTED
  awk -v a="$2" -v b="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 1e-9 + 1e-6 * (b < 0 ? -b : b)) }' ||
    fail "$1: $2, not $3"
}

failWhere="under the earlier definition"
sessionBoot
sessionRun saves w:':SELect:CH1 ON;:CH1:SCAle 0.5;:HORizontal:MAIn:SCAle 1e-5' w:'*SAV 1' \
  w:':CH1:SCAle 0.2;:HORizontal:MAIn:SCAle 2e-6' w:'*SAV 2' \
  w:':SELect:CH2 ON;:CH2:SCAle 0.05' w:'*SAV 3' \
  w:':CH1:SCAle 1;:SELect:CH3 ON;:CH3:SCAle 0.02;:HORizontal:MAIn:SCAle 1e-4' q:'*OPC?'
sessionRun before q:':CH1:SCAle?' q:':CH3:SCAle?' q:':HORizontal:MAIn:SCAle?'
expect "channel 1 before the update" "$(number before 1)" 1
expect "channel 3 before the update" "$(number before 2)" 0.02
expect "the time base before the update" "$(number before 3)" 1e-4
sessionEnd

failWhere="under the current definition"
startup=$current
sessionBoot
printed "belong to another definition" && fail "the current values were reset to factory"
printed "removing " && fail "a saved slot was removed"
sessionRun kept q:':CH1:SCAle?' q:':CH3:SCAle?' q:':HORizontal:MAIn:SCAle?' q:':SELect:CH3?'
expect "channel 1 after the update" "$(number kept 1)" 1
expect "channel 3 after the update" "$(number kept 2)" 0.02
expect "the time base after the update" "$(number kept 3)" 1e-4
expect "channel 3's display after the update" "$(number kept 4)" 1

sessionRun slots w:'*RCL 1' q:':CH1:SCAle?' q:':HORizontal:MAIn:SCAle?' \
  w:'*RCL 2' q:':CH1:SCAle?' q:':HORizontal:MAIn:SCAle?' \
  w:'*RCL 3' q:':CH1:SCAle?' q:':CH2:SCAle?' q:':SELect:CH2?'
expect "slot 1's channel 1" "$(number slots 1)" 0.5
expect "slot 1's time base" "$(number slots 2)" 1e-5
expect "slot 2's channel 1" "$(number slots 3)" 0.2
expect "slot 2's time base" "$(number slots 4)" 2e-6
expect "slot 3's channel 1" "$(number slots 5)" 0.2
expect "slot 3's channel 2" "$(number slots 6)" 0.05
expect "slot 3's channel 2 display" "$(number slots 7)" 1

# The factory set-up is the current definition's: the front panel is not locked.
sessionRun factory w:'*RST' q:':LOCk?' q:':MEASUrement:IMMed:SOUrce1:SIGType?'
sessionHas factory "= :LOCK NONE" "Default Setup after the update left the front panel locked"
grep -q '^= .*SIGTYPE PUL' "$work/factory.out" || { cat "$work/factory.out"; fail "Default Setup after the update kept the earlier signal type"; }
failWhere=""
sessionWhole "after the update"
sessionEnd
echo "PASS (three slots and the current settings kept across the definition update)"
