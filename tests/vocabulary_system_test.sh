#!/usr/bin/env bash
# The PC dictionary against a booted board: the board's "MvlScope.DBF" holds no
# PC-only name; a program on the link library (osv_vocabulary_walk) reads every
# dictionary row with a positive identifier through 'gall' (element 0 of an array,
# -1 of a scalar), and each answer is checked against the record kind that the
# parameter's type in the definition source names, read here by a reader of its
# own; then an enumeration set through the link gives the changed-field mask 0x11,
# with 0x20 when the value's list position (from the definition's list) moved.
# Usage: vocabulary_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR CLIENT DBDEF
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 client=$5 dbdef=$6
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork vocabulary

hostlinkPorts
mkdir -p "$work/registry" "$work/runtime"
export MVL_REGISTRY_DIR=$work/registry MVL_WIN32_RUNTIME=$work/runtime MVL_DATA_ROOT=$work/data

# The board's definition file: names of the board's own entries are in it, the
# PC-only ones (negative identifiers, side=pc) are not.
dbf=$startup/MvlScope.DBF
[ -f "$dbf" ] || fail "no $dbf"
grep -qaF "acqMgr_acqCount" "$dbf" || fail "the definition file holds no acqMgr_acqCount: the name check would mean nothing"
grep -qaF "acqMgr_runAgg" "$dbf" || fail "the definition file lost the board-only acqMgr_runAgg"
pcOnly=$(awk '($1 == "param" || $1 == "enum") && / side=pc/ { print $2 }' "$dbdef")
[ "$(wc -l <<<"$pcOnly")" -eq 59 ] || fail "expected 59 PC-only entries in the definition source, found $(wc -l <<<"$pcOnly")"
for name in $pcOnly; do
  grep -qaF "$name" "$dbf" && fail "the board's definition file holds the PC-only $name"
done

# The expected kind of every PC row with a positive identifier: NAME ID INDEX KIND.
expected=$work/expected.txt
/usr/bin/python3 - "$dbdef" <<'PY' | sort >"$expected" || fail "the definition source could not be read"
import sys
kinds = {"short": 1, "long": 2, "float": 3, "double": 4, "enum": 5, "longlist": 6, "floatlist": 7,
         "doublelist": 8, "string": 9, "longlong": 10, "block": 0}
for line in open(sys.argv[1]):
    words = line.split("#")[0].split()
    if len(words) < 4 or words[0] != "param" or words[2].startswith("-") or "side=board" in words:
        continue
    index = 0 if any(w.startswith("elems=") for w in words) else -1
    print("%s 0x%X %d %d" % (words[1], int(words[2], 0), index, kinds[words[3]]))
PY
[ "$(wc -l <"$expected")" -eq 1006 ] || fail "expected 1006 PC rows with positive identifiers, found $(wc -l <"$expected")"

# utilityMgr_verbose: DBMStrue at the factory, set to DBMSfalse.
enumParam=utilityMgr_verbose enumTo=DBMSfalse
list=$(awk -v p="$enumParam" '$1 == "param" && $2 == p { for (i = 4; i <= NF; i++) if ($i ~ /^list=/) print substr($i, 6) }' "$dbdef")
position() { tr ',' '\n' <<<"$list" | grep -nx "$1" | cut -d: -f1; }

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
ask "dbmsShowParam 0x14EC070"
fromId=$(sed -n "s/.* value enumerator \(0x[0-9a-f]*\).*/\1/p" <<<"$answer" | head -n 1)
[ -n "$fromId" ] || fail "dbmsShowParam printed no value for $enumParam: $answer"
# enumNamed ID / enumId NAME: the definition source's enumerators.
enumNamed() { while read -r kind name id rest; do [ "$kind" = enum ] && [ $((id)) -eq $(($1)) ] && echo "$name"; done <"$dbdef"; }
enumId() { while read -r kind name id rest; do [ "$kind" = enum ] && [ "$name" = "$1" ] && echo $((id)); done <"$dbdef"; }
fromName=$(enumNamed "$fromId")
[ -n "$fromName" ] && [ "$fromName" != "$enumTo" ] || fail "$enumParam starts at ${fromName:-?}, not a value other than $enumTo"

pcOut=$work/walk.out
"$client" "$enumParam" "$enumTo" >"$pcOut" 2>&1 &
pc=$!
ownPid $pc
wait "$pc" || { cat "$pcOut"; fail "the walk failed"; }

grep '^gall ' "$pcOut" | awk '{ print $2, $3, $4, $6 }' | sort >"$work/got.txt"
grep '^gall ' "$pcOut" | awk '$5 != "0x00000000" { print }' >"$work/failed.txt"
[ -s "$work/failed.txt" ] && { cat "$work/failed.txt"; fail "$(wc -l <"$work/failed.txt") reads did not answer S_OK"; }
# A read the board itself cannot answer (its shell's isdbGetParam says "dbmsGet
# error", e.g. a pseudo parameter whose get function has nothing to compute from)
# comes back with no record; every other read has its type's kind.
[ "$(wc -l <"$work/got.txt")" -eq 1006 ] || fail "the walk read $(wc -l <"$work/got.txt") rows, not 1006"
join -j 1 <(sort -k1,1 "$expected") <(awk '{ print $1, $4 }' "$work/got.txt" | sort -k1,1) |
  awk '$4 != $5' >"$work/differ.txt"
unreadable=0
while read -r name id index want got; do
  [ "$got" = 0 ] || fail "$name $id [$index]: the record is of kind $got, its type names $want"
  ask "isdbGetParam $id, $index, $index, 0"
  grep -q "dbmsGet error" <<<"$answer" || fail "$name $id [$index] gave no record, yet the board reads it: $answer"
  unreadable=$((unreadable + 1))
done <"$work/differ.txt"
[ "$unreadable" -le 10 ] || fail "$unreadable rows the board cannot read: more than a few pseudo parameters"

moved=0
[ "$(position "$fromName")" != "$(position "$enumTo")" ] && moved=1
want=$(printf "mask 0x%X from %d to %d" $((0x11 | (moved ? 0x20 : 0))) $(($(position "$fromName") - 1)) $(($(position "$enumTo") - 1)))
grep -qxF "$want" "$pcOut" || { cat "$pcOut" | tail -5; fail "the set did not give \"$want\""; }
waitFor "dbmsShowParam 0x14EC070" "value enumerator $(printf '0x%08x' "$(enumId "$enumTo")")" \
  "the shell does not show $enumTo"
noTaskStopped "after the walk"
endBoard
tail -3 "$pcOut"
echo "rows the board cannot read itself: $unreadable"
echo "vocabulary system test passed"
