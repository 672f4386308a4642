#!/usr/bin/env bash
# Bad input at the kernel shell and in a client's batch never stops the transaction
# manager: each mistyped look-up or pointer command gives an error line, a batch
# with an unknown identifier rolls back, an empty batch is refused, and afterwards
# a set through a client queue still commits with "tmgr" and "tmgrDBSave" running.
# Usage: bad_input_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork bad-input
out=$work/board.out

# Each bad line with the error it must give. gpibMgr_address is 0x158054 (a
# persistent-only long scalar, 1 from the factory); 0x158055 and 0x158053 are its
# neighbours in native form, 0x154054 the dictionary key below it;
# signalPathMgr_gain (0x53405c) has the elements 0 to 3.
cases=(
  'dbmsShowParam 0x158055|paramId 0x158055: not found, exitStatus -111'
  'dbmsShowParam 0x158053|paramId 0x158053: not found, exitStatus -111'
  'dbmsShowParam 0x154054|paramId 0x154054: not found, exitStatus -111'
  'dbmsShowParam -1|paramId 0xffffffff: not found, exitStatus -111'
  'isdbGetParam -1, -1, -1, 1|isdbGetParam: no parameter 0xffffffff (exitStatus -111)'
  'isdbGetParam 0x154054, -1, -1, 0|isdbGetParam: no parameter 0x154054 (exitStatus -111)'
  'isdbGetParam 0x158055, -1, -1, 0|isdbGetParam: no parameter 0x158055 (exitStatus -111)'
  'isdbGetParam 0x158054, 0, 0x7fffffff, 0|isdbGetParam: parameter 0x158054 is a scalar, element -1 only'
  'isdbGetParam 0x53405c, 0, 4, 0|isdbGetParam: parameter 0x53405c has elements 0 to 3'
  'isdbGetParam 0x53405c, 4, 4, 0|isdbGetParam: parameter 0x53405c has elements 0 to 3'
  'isdbGetParam 0x53405c, -1, -1, 0|isdbGetParam: parameter 0x53405c has elements 0 to 3'
  'dbmsDumpDbms|dbmsDumpDbms: no database object given'
  'taskNameToId 5|error: taskNameToId: argument 1 (5) is not an address'
  'raxDbgRead 3, 0|error: raxDbgRead: argument 1 (3) is not an address'
  'DbgPrintRegistry 1|error: DbgPrintRegistry: argument 1 (1) is not an address'
  'DbgPrintRegistry TmgrPtr|is not a change-notification registry'
  'DbgAddEntry DbmsInterfaceLibPtr, 0x158054, -1|is not a change-notification registry'
  '__assert "Assertion failed: probe, file shell, line 1\n"|__assert: task tShellCall'
)

mkfifo "$work/input"
"$rtboard" --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" \
  --data-root "$work/data" <"$work/input" >"$out" 2>&1 &
pid=$!
ownPid $pid
exec 3>"$work/input"
echo 'printf "=== booted\n"' >&3
waitPrinted "=== booted"
n=0
for c in "${cases[@]}"; do
  printf '%s\nprintf "=== case %d\\n"\n' "${c%%|*}" $n >&3
  n=$((n + 1))
done
waitPrinted "=== case $((n - 1))"

# A case's error line lies between the marker before it and its own (markers
# follow the shell's prompt).
n=0
for c in "${cases[@]}"; do
  start="=== case $((n - 1))"
  [ $n -eq 0 ] && start="=== booted"
  section=$(awk -v a="$start" -v b="=== case $n" '$0 ~ b"$" { exit } f { print } $0 ~ a"$" { f = 1 }' "$out")
  grep -qF -- "${c#*|}" <<<"$section" || fail "'${c%%|*}' did not give: ${c#*|}"
  n=$((n + 1))
done

# A batch holding a native identifier past the directory rolls back whole (the
# good set with it), with its log line; an empty batch is refused and leaves the
# queue free; the next batch commits.
cat >&3 <<'INPUT'
q = 0
m = 0
tmgrCreateInputQueue TmgrPtr, 0x8000, 25, 0, 0, &q, &m, 1
value = calloc 1, 8
memset value, 7, 1
tmgrReqMessAddRequest m, 0x158054, -1, 4, value
tmgrReqMessAddRequest m, 0x9e3015dd, -1, 4, value
tmgrReqMessSetRequestType m, 0
tmgrQueueLockQueue q, 0
tmgrQueueSendTransRequest q
INPUT
waitPrinted "NON-fatal paramID (-110) error encountered: param 0x9e3015dd, elem -1"
cat >&3 <<'INPUT'
tmgrQueueLockQueue q, 0
printf "=== rolled back\n"
dbmsShowParam 0x158054
tmgrReqMessClearList m, 0
tmgrQueueSendTransRequest q
taken = tmgrQueueLockQueue q, 0
tmgrReqMessAddRequest m, 0x158054, -1, 4, value
tmgrReqMessSetRequestType m, 0
tmgrQueueSendTransRequest q
INPUT
waitPrinted "sendTransRequest: Sent a zero length message"
# A waiting lock, not a try: "tmgr" itself takes each queue for a moment while it
# scans them for other clients' batches. Left locked, the shell would wait forever.
waitUntil "the empty batch left its queue locked" grep -q "taken = 0x.*: value = .* = 0x" "$out"
grep -q "taken = .*: value = 0 = 0x0" "$out" || fail "the empty batch left its queue locked"
waitFor "dbmsShowParam 0x158054" "value 7 range 0 \.\. 30" "the set after the bad input did not commit"
rolledBack=$(sed -n '/=== rolled back$/,$p' "$out" | grep -m1 "value [0-9]* range")
grep -q "value 1 range 0 .. 30" <<<"$rolledBack" || fail "the bad batch was not rolled back: $rolledBack"

echo i >&3
echo 'printf "=== end\n"' >&3
echo exit >&3
exec 3>&-
wait $pid
status=$?
pid=""
[ $status -eq 0 ] || fail "rtboard ended with status $status"
for task in tmgr tmgrDBSave; do
  line=$(grep -E "^$task +0x" "$out" | tail -n 1)
  [ -n "$line" ] || fail "no task $task in the task list"
  grep -qE "SUSPEND|\+S" <<<"$line" && fail "$task is suspended: $line"
done

echo "bad input system test passed"
