#!/usr/bin/env bash
# The diagnostics window's drop-downs on the booted instrument, as the window's
# bindings would set and read them (over the GPIB port's service commands): after
# boot the subsystem list holds its head and the five subsystems of the test tree
# (the shell's own listing of the tree is the reference) and the area and test lists
# their heads alone; picking a subsystem lists its areas at area level, picking one
# of those lists its tests at test level, picking a test selects it, and picking the
# subsystems' head goes back to the subsystem level with the lower lists emptied.
# Usage: diag_drop_downs_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork diag_drop_downs
. "$(dirname "$0")/gpib_session_lib.sh"

sessionBoot
open=':PASSWord MELVOK'

# The tree as the shell lists it: "\n%d %s::" a subsystem, "\t%d%c %s:" an area,
# "\t\t%d%c%c %s ..." a test (hidden tests included, which the lists leave out).
ask "printAllDiagTests"
tree=$answer
subsystems() { sed -nE 's/^([1-5]) (.*)::$/\2/p' <<<"$tree"; }
areasOf() { sed -nE "s/^\t$1[^ \t] (.*):\$/\1/p" <<<"$tree"; }
[ "$(subsystems | wc -l)" = 5 ] || fail "the shell did not list five subsystems: $tree"

# elements LIST COUNT: elements 0 to COUNT-1 of a drop-down's name list, one a line.
elements() {
  local list=$1 n=$2 i q=()
  for ((i = 0; i < n; i++)); do q+=("q::PARAMString:ELEMent? \"$list\",$i"); done
  sessionRun "$list" w:"$open" "${q[@]}"
  grep '^= ' "$work/$list.out" | sed -E 's/^= :PARAMSTRING:ELEMENT "[^"]*",[0-9.]+,"(.*)"$/\1/'
}
counts() {
  sessionRun counts w:"$open" q:':PARAMString? "diagUI_subsystemNumItems";:PARAMString? "diagUI_areaNumItems";:PARAMString? "diagUI_testNumItems";:DIAg:LEVEL?'
  sessionAnswer counts 1
}
pick() {   # DROP-DOWN POSITION
  sessionRun "pick" w:"$open" w:":PARAMString \"$1\",$2" q:'*OPC?'
}
expectCounts() {   # SUBSYSTEMS AREAS TESTS LEVEL MESSAGE
  local want=":PARAMSTRING \"diagUI_subsystemNumItems\",$1;:PARAMSTRING \"diagUI_areaNumItems\",$2;:PARAMSTRING \"diagUI_testNumItems\",$3;:DIAG:LEVEL $4"
  [ "$(counts)" = "$want" ] || fail "$5: $(counts)"
}

# After boot: the head and the five subsystems; the lower lists their heads alone.
expectCounts 6 1 1 SUBSYS "the booted drop-downs do not list the subsystems"
expected=$(printf 'All\n%s' "$(subsystems)")
[ "$(elements diagUI_subsystemItemName 6)" = "$expected" ] || \
  fail "the subsystem list is not the tree's: $(elements diagUI_subsystemItemName 6)"

# Subsystem 3: its areas at area level.
pick diagUI_selectSubsystem 3
areas=$(areasOf 3)
nAreas=$(wc -l <<<"$areas")
expectCounts 6 $((nAreas + 1)) 1 AREA "picking subsystem 3 did not list its areas"
[ "$(elements diagUI_areaItemName $((nAreas + 1)))" = "$(printf 'All\n%s' "$areas")" ] || \
  fail "the area list is not subsystem 3's: $(elements diagUI_areaItemName $((nAreas + 1)))"

# Its area 2: the area's tests at test level, named as the tree names them.
pick diagUI_selectArea 2
key=$(sed -nE 's/^\t3([^ \t]) .*:$/\1/p' <<<"$tree" | sed -n 2p)
tests=$(sed -nE "s/^\t\t3${key}[^ \t] (.*) \t\t.*\$/\1/p" <<<"$tree")
nTests=$(wc -l <<<"$tests")
sessionRun tests w:"$open" q:':DIAg:NUMITEMS?'
sessionHas tests "= :DIAG:NUMITEMS $nTests" "picking area 2 did not list its $nTests tests"
expectCounts 6 $((nAreas + 1)) $((nTests + 1)) TEST "picking area 2 did not list its tests"
listed=$(elements diagUI_testItemName $((nTests + 1)))
[ "$listed" = "$(printf 'All\n%s' "$tests")" ] || fail "the test list is not area 3${key}'s: $listed"

# The last test of the area: selected, with its name.
pick diagUI_selectTest $nTests
sessionRun test w:"$open" q:':PARAMString? "diag_selectTest";:DIAg:NAMe:TEST?'
sessionHas test "= :PARAMSTRING \"diag_selectTest\",$nTests;:DIAG:NAME:TEST \"$(sed -n "$((nTests + 1))p" <<<"$listed")\"" \
  "picking the last test did not select it"

# The subsystems' head: back to the subsystem level, the lower lists their heads.
pick diagUI_selectSubsystem 0
expectCounts 6 1 1 SUBSYS "picking the head did not go back to the subsystems"
sessionRun heads w:"$open" q:':PARAMString? "diagUI_selectArea";:PARAMString? "diagUI_selectTest"'
sessionHas heads '= :PARAMSTRING "diagUI_selectArea",0;:PARAMSTRING "diagUI_selectTest",0' \
  "the area and test drop-downs were not put back to their heads"

noTaskStopped "after the picks"
sessionEnd
echo "diagnostics drop-downs system test passed"
