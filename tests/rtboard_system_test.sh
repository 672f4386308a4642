#!/usr/bin/env bash
# Boots rtboard as run.sh does and checks what it prints: the start-up script runs
# clean, shell calls answer (each under its echoed line), lkup finds commands, mistakes
# give error lines, a call whose task gets suspended or faults leaves the shell
# running, and NVRAM survives a restart.
# Usage: rtboard_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TEST_FIRMWARE TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 testfw=$4 tmp=$5
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork rtboard-system
expect() { grep -qF -- "$1" "$out" || fail "missing line: $1"; }
board() {   # board NAME ARGS... < input: runs rtboard, output in $work/NAME.out
  out=$work/$1.out
  shift
  timeout 60 "$rtboard" "$@" >"$out" 2>&1
  status=$?
  [ $status -eq 0 ] || fail "rtboard ended with status $status"
}

# The start-up script of the firmware runs without an error line.
board boot --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" \
  --data-root "$work/data" --no-shell </dev/null
expect "-> semInitForQueueCheckLogMsg"
grep -q "^error:" "$out" && fail "the start-up script reported an error"
[ -f "$work/data/nvram.img" ] || fail "no NVRAM image in the data root"
cmp -s "$startup/startup.cmd" "$(ls -d "$work"/data/*vxboot*)/startup.cmd" ||
  fail "start-up files are not on the boot disk"
# The firmware made its NVRAM disk; the next boot mounts it with its files.
[ -d "$work/data/nvram" ] || fail "no /nvram disk under the data root after boot"
echo kept >"$work/data/nvram/KEEP.TXT"

# The kernel shell on stdin, with the firmware loaded.
board shell --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" \
  --data-root "$work/data" <<'INPUT'
x = dlReg "SysTest_Dll", 4
dlopen("SysTest_Dll", 0)
dbgSetHDPD "12.5"
HorizDelayPosDivisor
noSuchCommand 1, 2
dbgSetHDPD "1.0
sysNvRamSet "SN42", 4, 0x804
__assert "Assertion failed: probe, file shell, line 1\n"
i
INPUT
table=$(sed -n 's/^x = 0x[0-9a-f]*: value = \(-\?[0-9]*\) = .*/\1/p' "$out")
[ -n "$table" ] || fail "dlReg gave no value"
answered 'dlopen("SysTest_Dll", 0)' "value = $table = "
expect "HorizDelayPosDivisor set to 12.500000"
expect ": value = 12.5"
expect "error: undefined symbol: noSuchCommand"
expect "error: syntax: unterminated string"
expect "NAME"
# An assertion in a shell call suspends that call's task, not the shell.
expect "Assertion failed: probe, file shell, line 1"
expect "__assert: task tShellCall"
[ -f "$work/data/nvram/KEEP.TXT" ] || fail "the second boot did not keep the files of /nvram"

# NVRAM written by the last run is there after a restart; calls run in tasks of their
# own, so a task that gets suspended leaves the shell running.
cat >"$work/calls.cmd" <<'SCRIPT'
buf = calloc 1, 16
sysNvRamGet buf, 4, 0x804
printf "nvram holds %s\n", buf
scaleBy 1.5, 3
suspendSelf
sum3 1, 2, 3
testfwSay "after the suspended call"
SCRIPT
board calls --firmware "$testfw" --script "$work/calls.cmd" --data-root "$work/data" --no-shell </dev/null
expect "nvram holds SN42"
expect "value = 4.5"
expect "suspendSelf: task tShellCall"
expect "value = 6 = 0x6"
expect "testfw says after the suspended call"

# The README's first steps, from a pipe: each line is echoed after the prompt, above
# its answer; lkup finds published functions and variables by part of their name.
board firststeps --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" \
  --data-root "$work/data" <<'INPUT'
i
dbmsShowParam 0x158054
isdbGetParam 0x158054, -1, -1, 0
HorizDelayPosDivisor
lkup "dbmsShow"
lkup "Override"
lkup "noSuchName"
lkup dbms
help
exit
INPUT
answered "i" "NAME"
answered "i" "tmgr "
answered "dbmsShowParam 0x158054" "gpibMgr_address: paramId 0x00158054"
answered "isdbGetParam 0x158054, -1, -1, 0" "ParamID = 0x158054, index = -1, value = 1"
answered "HorizDelayPosDivisor" "HorizDelayPosDivisor = 0x"
[ "$(sed -n '/^-> lkup "dbmsShow"$/{n;p;}' "$out")" = "dbmsShowParam  function" ] ||
  fail "lkup \"dbmsShow\" did not list dbmsShowParam alone"
answered 'lkup "Override"' "BoardIdOverride "
answered 'lkup "Override"' "VideoTriggerOverride "
answered 'lkup "noSuchName"' 'no published name contains "noSuchName"'
answered "lkup dbms" "error: lkup takes the text to look for in quotes"
answered "help" "Built-in commands: i (task list), lkup"
answered "help" 'lkup "text" lists the published functions and variables'
expect "-> exit"

# The parameter database started at boot: the shell prints a parameter's definition.
board dbms --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" \
  --data-root "$work/data" <<'INPUT'
dbmsShowParam 0x4058
INPUT
expect '-> TmgrInit "C:/vxBoot"'
expect "Acquisition Count: paramId 0x00004058 native"
expect "value 0 range 0 .. 9223372036854775807"

# The transaction manager at boot: "tmgr" (POSIX priority 129, kernel 126) and
# "tmgrDBSave" (149, kernel 106) run; the script already called tsComp, so a second
# call is an assertion, which stops only the shell's call. The end of input stops
# the board through the power-off path, so the next boot is not a failed power-up.
# Each task sets its own priority when it first runs, which may be after the shell
# lists the tasks.
out=$work/tmgr.out
rm -f "$work/input"
mkfifo "$work/input"
timeout 60 "$rtboard" --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" \
  --data-root "$work/tmgrdata" <"$work/input" >"$out" 2>&1 &
pid=$!
ownPid $pid
exec 3>"$work/input"
echo "taskDelay 10" >&3
waitFor i '^tmgr +0x[0-9a-f]+ +[0-9a-f]+ +126 ' "no task tmgr at priority 129"
waitFor i '^tmgrDBSave +0x[0-9a-f]+ +[0-9a-f]+ +106 ' "no task tmgrDBSave at priority 149"
echo "tsComp" >&3
exec 3>&-
wait $pid
status=$?
pid=""
[ $status -eq 0 ] || fail "rtboard ended with status $status"
expect "-> TmgrHookup 0"
expect "-> TmgrStartup"
expect "-> tsComp"
expect "Assertion failed: FALSE == topScriptIsComplete"
grep -q "Last powerup failed" "$out" && fail "the first start took the factory values"
board tmgr2 --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" \
  --data-root "$work/tmgrdata" <<'INPUT'
taskDelay 10
INPUT
expect "-> TmgrStartup"
grep -q "Last powerup failed" "$out" && fail "an orderly stop was taken for a failed power-up"

# A fault in a task suspends that task only and the kernel logs it: on the booted
# instrument the shell call strlen(NULL) faults in its call task; the shell, "tmgr"
# and later calls go on.
board fault --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" \
  --data-root "$work/faultdata" <<'INPUT'
strlen 0
i
dbmsShowParam 0x4058
INPUT
# The log task writes when it runs, so its line may split the shell's prompt and reply.
faulted=$(sed -n 's/.*strlen: task tShellCall (\(0x[0-9a-f]*\)) suspended, the call did not return$/\1/p' "$out")
[ -n "$faulted" ] || fail "the faulting call was not reported as a suspended task"
expect "Exception in task tShellCall ($faulted): SIGSEGV at address 0x0, task suspended"
grep -qE "^tShellCall +0x[0-9a-f]+ +${faulted#0x} +[0-9]+ +SUSPEND" "$out" ||
  fail "i does not show the faulted task suspended"
grep -qE '^tmgr +0x[0-9a-f]+ +[0-9a-f]+ +126 +(READY|PEND|DELAY) ' "$out" || fail "tmgr is not running"
expect "Acquisition Count: paramId 0x00004058 native"

# A faulted task is deleted like any other, although it never runs again.
cat >"$work/fault.cmd" <<'SCRIPT'
faulty = faultInTask
i
taskDelete faulty
i
testfwSay "after the deletion"
SCRIPT
board faultdel --firmware "$testfw" --script "$work/fault.cmd" --data-root "$work/data" --no-shell </dev/null
expect "Exception in task tFaulty"
[ "$(grep -cE '^tFaulty +0x[0-9a-f]+ +[0-9a-f]+ +[0-9]+ +SUSPEND' "$out")" -eq 1 ] ||
  fail "i does not show tFaulty suspended before its deletion, and only then"
expect "testfw says after the deletion"

echo "rtboard system test passed"
