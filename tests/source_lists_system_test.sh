#!/usr/bin/env bash
# The lists a waveform is picked from as a source (histogram source, mask copy
# source, the measurements' sources 1 and 2), read by a PC over the host link on a
# booted board: right after a boot with factory settings they offer only channel 1
# (the only waveform on), a controller's :SELect:CH2 ON offers channel 2 as well,
# a boot with the saved settings offers both from its first read, and *RST takes
# channel 2 out again. What a list must offer is worked out from the waveforms the
# controller reads on (:SELect:<waveform>?) and the enumerators of the definition.
# Usage: source_lists_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork source_lists
lists="/usr/bin/python3 $(dirname "$0")/source_lists_client.py"
definition="$(dirname "$0")/../firmware/paramdb/definition/mvlscope.dbdef"

hostlinkPorts
gpibPort

waveforms=(CH1 CH2 CH3 CH4 MATH1 MATH2 MATH3 MATH4 REF1 REF2 REF3 REF4)
enumerators=(WFMch1 WFMch2 WFMch3 WFMch4 WFMmath1 WFMmath2 WFMmath3 WFMmath4 WFMref1 WFMref2 WFMref3 WFMref4)

# idOf NAME: the identifier the definition gives a parameter or enumerator, in the
# client's form (0x and eight lower-case digits).
idOf() {
  local id
  id=$(awk -v n="$1" '($1 == "param" || $1 == "enum") && $2 == n { print $3 }' "$definition")
  [ -n "$id" ] || fail "no $1 in the definition"
  printf '%#010x' "$id"
}

pairs=("$(idOf histogram_source):-1" "$(idOf mask_copySource):-1")
for slot in 1 2 3 4 5 6 7 8; do
  pairs+=("$(idOf measMgr_UIsource1):$slot" "$(idOf measMgr_UIsource2):$slot")
done

# expectOffered WHAT [WAVEFORM...]: the controller reads exactly the WAVEFORMs on,
# and every list offers exactly their enumerators, in list order.
expectOffered() {
  local what=$1 w i steps=() on=() expected=""
  shift
  for w in "${waveforms[@]}"; do steps+=("q::SELect:$w?"); done
  sessionRun states "${steps[@]}"
  for i in "${!waveforms[@]}"; do
    [ "$(sessionAnswer states $((i + 1)) | awk '{ print $NF }')" = 1 ] && on+=("${waveforms[$i]}")
  done
  [ "${on[*]:-}" = "$*" ] || fail "$what: the controller reads on: ${on[*]:-none}, not: $*"
  for i in "${!waveforms[@]}"; do
    [[ " $* " == *" ${waveforms[$i]} "* ]] && expected+="${expected:+,}$(idOf "${enumerators[$i]}")"
  done
  $lists "$MVL_HOSTLINK_PORT" "${pairs[@]}" >"$work/lists.out" 2>&1 || { cat "$work/lists.out"; fail "$what: the PC's reads"; }
  [ "$(grep -c . "$work/lists.out")" -eq ${#pairs[@]} ] || { cat "$work/lists.out"; fail "$what: not every list read"; }
  local wrong
  wrong=$(awk -v e="$expected" '$4 != e' "$work/lists.out")
  [ -z "$wrong" ] || fail "$what: lists that do not offer just $* ($expected):"$'\n'"$wrong"
}

# Fresh data root: the factory settings, channel 1 on.
sessionBoot
expectOffered "after the first boot" CH1

sessionRun on w:':SELect:CH2 ON' q:'*OPC?'
expectOffered "channel 2 switched on" CH1 CH2

# The settings are saved on the way out and come back with the boot.
sessionRestart
expectOffered "after a boot with channel 2 on" CH1 CH2

sessionRun rst w:'*RST' q:'*OPC?'
expectOffered "after *RST" CH1

sessionWhole "after the reads"
sessionEnd
echo "PASS"
