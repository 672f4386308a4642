#!/usr/bin/env bash
# What a socket cannot send, through the pipe channel on a booted board: a file
# whose messages end with the escaped END and with Ctrl-E, then a Ctrl-X (a
# parser reset) and a line feed. Each response ends in the 8-byte terminator, the
# reset runs the instrument's reset action, and the pipe task ends at the file's
# end.
# Usage: command_pipe_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork command_pipe

out=$work/board.out
boot=$work/data/c_vxboot
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
[ -d "$boot" ] || fail "no boot disk folder $boot"

# The start-up script's own channels run as "gpibPipeTask" too.
pipeTasks() { ask "i"; grep -c "^gpibPipeTask " <<<"$answer"; }
startupPipeTasks=$(pipeTasks)
onlyStartupPipeTasks() { [ "$(pipeTasks)" = "$startupPipeTasks" ]; }

printf '*ESE 5;*ESE?\\&EOI*SRE?\005\030\n' >"$boot/in.txt"
rm -f "$boot/out.txt"
resets=$(grep -c "RST ACTION CALLED!!!" "$out")
answerMatches 'gpibPipeInit "C:/vxBoot/in.txt", "C:/vxBoot/out.txt"' "^value = " || fail "gpibPipeInit: $answer"
waitUntil "the pipe task did not end" onlyStartupPipeTasks
[ -f "$boot/out.txt" ] || fail "no out.txt written"
expected=$(printf '5\\n\\&EOI\n0\\n\\&EOI\n' | od -An -c)
got=$(od -An -c <"$boot/out.txt")
[ "$got" = "$expected" ] || fail "the pipe wrote$got, not$expected"
# The reset action logs through the log task.
reset() { [ "$(grep -c "RST ACTION CALLED!!!" "$out")" -gt "$resets" ]; }
waitUntil "the reset was not run" reset

endBoard
echo "command pipe system test passed"
