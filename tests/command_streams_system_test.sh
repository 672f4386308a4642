#!/usr/bin/env bash
# Command text from files on the booted board: the pipe task reads a file on the
# boot disk through the terminal's stream driver (escapes and Ctrl-E end messages,
# each response ends in the 8-byte "\n\&EOI" terminator) and ends at the file's
# end; *OPC? and *WAI through it wait and answer as on the port; command files
# that cannot run are reported with their error.
# Usage: command_streams_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork command_streams

out=$work/board.out
boot=$work/data/c_vxboot
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
[ -d "$boot" ] || fail "no boot disk folder $boot"

# The terminal and the pipe of the start-up script run as "gpibPipeTask" too.
pipeTasks() { ask "i"; grep -c "^gpibPipeTask " <<<"$answer"; }
startupPipeTasks=$(pipeTasks)
[ "$startupPipeTasks" -ge 1 ] || fail "no gpibPipeTask after the start-up"
onlyStartupPipeTasks() { [ "$(pipeTasks)" = "$startupPipeTasks" ]; }
# runPipe IN OUT: the pipe task over two files of the boot disk, until it ended.
runPipe() {
  rm -f "$boot/$2"
  onlyStartupPipeTasks || fail "a pipe task of an earlier run is still there"
  answerMatches "gpibPipeInit \"C:/vxBoot/$1\", \"C:/vxBoot/$2\"" "^value = " || fail "gpibPipeInit: $answer"
  waitUntil "the pipe task over $1 did not end" onlyStartupPipeTasks
  [ -f "$boot/$2" ] || fail "no $2 written"
}

# Two messages: one ended by the escaped END, one by Ctrl-E.
printf '*ESE 5;*ESE?\\&EOI*ESE?\005' >"$boot/in.txt"
runPipe in.txt out.txt
expected=$(printf '5\\n\\&EOI\n5\\n\\&EOI\n' | od -An -c)
got=$(od -An -c <"$boot/out.txt")
[ "$got" = "$expected" ] || fail "the pipe wrote$got, not$expected"

# Lines ended with CR LF, as a PC writes them: the CR is white space.
printf '*ESE 4\r\n*ESE?\r\n' >"$boot/crlf.txt"
runPipe crlf.txt crlf.out
expected=$(printf '4\\n\\&EOI\n' | od -An -c)
got=$(od -An -c <"$boot/crlf.out")
[ "$got" = "$expected" ] || fail "CR LF lines wrote$got, not$expected"

# Operation-complete waiting through the terminal's driver.
printf '*OPC?\n*WAI;*OPC?\n' >"$boot/opc.txt"
runPipe opc.txt opc.out
expected=$(printf '1\\n\\&EOI\n1\\n\\&EOI\n' | od -An -c)
got=$(od -An -c <"$boot/opc.out")
[ "$got" = "$expected" ] || fail "*OPC? through the pipe wrote$got, not$expected"

# Command files that cannot run: too big, empty, outside the disks.
head -c 32769 /dev/zero | tr '\0' ' ' >"$boot/big.msk"
: >"$boot/empty.msk"
for f in '"C:/vxBoot/big.msk"' '"C:/vxBoot/empty.msk"' '"/etc/passwd"' '"C:/vxBoot/../../x"'; do
  before=$(grep -c "GPIB FilePseudoDriver Error!" "$out")
  answerMatches "gpibFilePseudoParser $f, 0, 0, 0" "^value = 0 " || fail "gpibFilePseudoParser $f: $answer"
  reported() { [ "$(grep -c "GPIB FilePseudoDriver Error!" "$out")" -gt "$before" ]; }
  waitUntil "no error reported for $f" reported
done
grep -q "GPIB FilePseudoDriver Error! 2259, File too big" "$out" || fail "no 2259 for the big or empty file"
[ "$(grep -c "GPIB FilePseudoDriver Error! 2259, File too big" "$out")" = 2 ] || fail "not two 2259 reports"
[ "$(grep -c "GPIB FilePseudoDriver Error! 256, File name not found" "$out")" = 2 ] || fail "not two 256 reports"
ask "i"
grep -q "^gpibFilePseud" <<<"$answer" && fail "a command-file task is still running"
endBoard
echo "command streams system test passed"
