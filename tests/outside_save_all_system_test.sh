#!/usr/bin/env bash
# The save library's save of all reference waveforms against the booted
# instrument, the call made by the outside caller program (outsidecaller) and its
# folder answered by MVL_OUTSIDE_SCRIPT. References 1 and 3 hold waveforms
# (recalled from a file of channel 1 through a client queue of "tmgr"), 2 and 4
# none: with flag 0 the instrument writes REF1.WFM and REF3.WFM into the chosen
# folder (the PC's C: is the instrument's disk), each a reference waveform file
# with the samples of the instrument's own reference file, and no file for 2 or 4;
# the mode is OFF afterwards. A reference the instrument does not save (its trace
# off) while its file of an earlier save is there: the box names it. With flag 1
# only REF1.WFM. A PC program holding the target file open under a lease (the
# oplock a client of a shared disk takes) holds the instrument's rewrite of it in
# its open until the program lets go, as a slow disk would: EndSaveDlg while the
# first save waits so: that save finishes, no further one starts; the save held
# past the call's 15 s bound: a box naming REF1, no file written while held, no
# further save. A folder the disk does not have: one box naming REF1, no file.
# Cancel: nothing set, no box. No services server to reach: one box, no file, back
# within the bound.
# Usage: outside_save_all_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY CALLER
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 caller=$6
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork outside_save_all
pcSystemSetup "$registry"
unset MVL_COM_TCP DISPLAY
disk=$MVL_DATA_ROOT/c          # the instrument's disk "C:", the PC's C: too
log=$MVL_WIN32_RUNTIME/outside.log

# sock PATH LINE: one test-socket command; its answer in $sockAnswer.
sock() {
  sockAnswer=$(/usr/bin/python3 - "$1" "$2" <<'PY'
import os, socket, sys
path = sys.argv[1]
# A socket address holds 108 bytes: a deeper path goes through its folder's descriptor.
folder = os.open(os.path.dirname(path), os.O_PATH | os.O_DIRECTORY)
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(30)
s.connect(path if len(os.fsencode(path)) < 108 else "/proc/self/fd/%d/%s" % (folder, os.path.basename(path)))
s.sendall((sys.argv[2] + "\n").encode())
print(s.makefile().readline().rstrip("\n"))
PY
) || fail "no answer on $1 to: $2"
}
# callerStart NAME SCRIPT [VAR=VALUE...]: the caller program on its test socket
# $work/NAME.sock with the answers of the file SCRIPT.
callerStart() {
  local name=$1 script=$2
  shift 2
  pcStart "$name" env MVL_TEST_SOCKET="$work/$name.sock" MVL_OUTSIDE_SCRIPT="$script" "$@" "$caller"
  pcWait "$name" ready
}
# call NAME ID CALL: the call on the caller's main thread; returns when it did.
call() {
  sock "$work/$1.sock" "do $2 $3"
  [ "$sockAnswer" = ok ] || fail "the caller did not take: $3"
  pcWait "$1" "$2 done"
}
# records CALL: the record lines of CALL, without the pid.
records() { grep -F " $1(" "$log" 2>/dev/null | cut -d' ' -f2- || :; }
# wfmFiles FOLDER: the .WFM files in the host folder (names only, sorted).
wfmFiles() { [ -d "$1" ] && find "$1" -maxdepth 1 -type f -iname '*.wfm' -printf '%f\n' | sort || :; }
# points FILE: the curve samples of a reference waveform file, checked against its
# own layout and checksum, as hex.
points() {
  /usr/bin/python3 - "$1" <<'PY' || fail "$1 is no reference waveform file"
import struct, sys
b = open(sys.argv[1], "rb").read()
assert b[0:2] == b"\xf0\xf0" and b[2:10] == b":WFM#001", "header"
assert sum(b[:-8]) == struct.unpack_from(">Q", b, len(b) - 8)[0], "checksum"
curve = struct.unpack_from(">I", b, 16)[0]
pre, data, post, stop, end = struct.unpack(">5I", b[78 + 742 - 20: 78 + 742])
assert post > data, "no points"
print(b[curve + data - pre: curve + post - pre].hex())
PY
}

# No services server to reach (a registry without its registration), before any
# server ran: one error box naming REF1, no file, back within the 15 s bound.
mkdir -p "$work/bare" "$disk/MvlScope/Waveforms/nowhere"
printf '%s\n' 'SaveAllWaveformsOCW 1 C:\MvlScope\Waveforms\nowhere' 'SaveAllWaveformsError 1' >"$work/bare.script"
callerStart bare "$work/bare.script" MVL_REGISTRY_DIR="$work/bare"
start=$SECONDS
call bare 1 'SaveAllWaveformsOCW main|0'
[ $((SECONDS - start)) -lt 15 ] || fail "without a server the call took $((SECONDS - start)) s"
[ "$(records SaveAllWaveformsError)" = 'SaveAllWaveformsError(265, "REF1 was not saved: the instrument cannot be reached.") -> shown scripted' ] ||
  fail "not one error box for the missing server: $(cat "$log")"
records SaveAllWaveformsOCW | grep -qxE 'SaveAllWaveformsOCW\([0-9a-f]+, 0\) -> folder "C:\\MvlScope\\Waveforms\\nowhere" saved none failed at REF1 scripted' ||
  fail "the call's record: $(cat "$log")"
[ -z "$(wfmFiles "$disk/MvlScope/Waveforms/nowhere")" ] || fail "a file without a server: $(wfmFiles "$disk/MvlScope/Waveforms/nowhere")"
rmdir "$disk/MvlScope/Waveforms/nowhere"
pcEndAll
: >"$log"

# The instrument, with references 1 and 3 recalled from a file of channel 1.
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
openClientQueue
# saveRecallWfm_saveDestination (0x00FF0070) WFMfile (0x91C004), saveRecallWfm_filename
# (0x00E64068, the character count and the characters), saveRecallWfm_mode
# (0x00E68070) WFMsave (0x924004) / WFMrecall (0x920004), saveRecallWfm_destination
# (0x00E60070) WFMref1 (0x4A0004) / WFMref3 (0x4A8004); refMgr_defined (0x00B80070)
# WFMdefined (0x670004) / WFMundefined (0x774004); OFF (0x264004).
mode="isdbGetParam 0x00E68070, -1, -1, 0"
cat >&3 <<'INPUT'
toFile = 0x91C004
f = calloc 1, 8
memcpy f, &toFile, 4
name = calloc 1, 132
sprintf name, "%c%c%c%c%s", 29, 0, 0, 0, "C:\\MvlScope\\Waveforms\\CH1.WFM"
save = 0x924004
sv = calloc 1, 8
memcpy sv, &save, 4
recall = 0x920004
rc = calloc 1, 8
memcpy rc, &recall, 4
ref1 = 0x4A0004
d1 = calloc 1, 8
memcpy d1, &ref1, 4
ref3 = 0x4A8004
d3 = calloc 1, 8
memcpy d3, &ref3, 4
INPUT
sendSet 0x00FF0070 -1 4 f
sendSet 0x00E64068 -1 132 name
sendSet 0x00E68070 -1 4 sv
waitFor "srWfmUpMapSaves" "value = 1 " "the executor did not save channel 1"
waitFor "$mode" "value = 0x264004$" "the mode did not return to OFF after saving channel 1"
for r in 1 3; do
  sendSet 0x00E60070 -1 4 d$r
  sendSet 0x00E68070 -1 4 rc
  waitFor "isdbGetParam 0x00B80070, $((r - 1)), $((r - 1)), 0" "value = 0x670004$" "reference $r did not become defined"
  waitFor "$mode" "value = 0x264004$" "the mode did not return to OFF after recalling reference $r"
done
for r in 2 4; do
  waitFor "isdbGetParam 0x00B80070, $((r - 1)), $((r - 1)), 0" "value = 0x774004$" "reference $r is not empty"
done
own() { find "$disk" -type f -ipath "$disk/MvlScope/Waveforms/CVX_REF$1.WFM"; }
[ -n "$(own 1)" ] && [ -n "$(own 3)" ] || fail "the references' own files are missing"

# filename: saveRecallWfm_filename (0x00E64068) as the shell shows it.
filename() {
  ask "dbmsShowParam 0x00E64068"
  sed -n 's/^ *value "\(.*\)".*/\1/p' <<<"$answer" | head -n 1
}

mkdir -p "$disk/MvlScope/Waveforms/all" "$disk/MvlScope/Waveforms/two" "$disk/MvlScope/Waveforms/ended" "$disk/MvlScope/Waveforms/late"
cat >"$work/scope.script" <<'SCRIPT'
SaveAllWaveformsOCW 1 C:\MvlScope\Waveforms\all
SaveAllWaveformsOCW 1 C:\MvlScope\Waveforms\all
SaveAllWaveformsError 1
SaveAllWaveformsOCW 1 C:\MvlScope\Waveforms\two
SaveAllWaveformsOCW 1 C:\MvlScope\Waveforms\ended
SaveAllWaveformsOCW 1 C:\MvlScope\Waveforms\late
SaveAllWaveformsError 1
SaveAllWaveformsOCW 1 C:\MvlScope\Waveforms\missing
SaveAllWaveformsError 1
SaveAllWaveformsOCW 0
SCRIPT
callerStart scope "$work/scope.script"

# Flag 0: references 1 to 4 shown; 1 and 3 saved, each with its reference's samples.
call scope 1 'SaveAllWaveformsOCW main|0'
pcAdopt $(pcServerPids Ostrivel)
[ -z "$(records SaveAllWaveformsError)" ] || fail "an error box: $(records SaveAllWaveformsError)"
records SaveAllWaveformsOCW | grep -qxE 'SaveAllWaveformsOCW\([0-9a-f]+, 0\) -> folder "C:\\MvlScope\\Waveforms\\all" saved REF1 REF3 scripted' ||
  fail "the call's record: $(cat "$log")"
[ "$(wfmFiles "$disk/MvlScope/Waveforms/all")" = $'REF1.WFM\nREF3.WFM' ] ||
  fail "the folder holds: $(wfmFiles "$disk/MvlScope/Waveforms/all")"
for r in 1 3; do
  [ "$(points "$disk/MvlScope/Waveforms/all/REF$r.WFM")" = "$(points "$(own $r)")" ] ||
    fail "REF$r.WFM does not hold reference $r's samples"
done
waitFor "$mode" "value = 0x264004$" "the mode is not OFF after the saves"

# Reference 3's trace off: the instrument refuses to save it (no active source) and
# writes nothing; the REF3.WFM of the first call, still there, is no proof of a
# save, so the box names REF3, after REF1 was saved again.
cat >&3 <<'INPUT'
offValue = 0x264004
off = calloc 1, 8
memcpy off, &offValue, 4
INPUT
sendSet 0x003C8070 10 4 off   # wfmMgr_state element 10: reference 3's trace
waitFor "isdbGetParam 0x00C14050, 10, 10, 0" "value = 0$" "reference 3 stayed active"   # wfmMgr_activationState
cp -p "$disk/MvlScope/Waveforms/all/REF3.WFM" "$work/REF3.first"
call scope 2 'SaveAllWaveformsOCW main|0'
[ "$(records SaveAllWaveformsError)" = 'SaveAllWaveformsError(268, "REF3 was not saved: the instrument wrote no file C:\MvlScope\Waveforms\all\REF3.WFM.") -> shown scripted' ] ||
  fail "the refused save's boxes: $(records SaveAllWaveformsError)"
records SaveAllWaveformsOCW | grep -qxE 'SaveAllWaveformsOCW\([0-9a-f]+, 0\) -> folder "C:\\MvlScope\\Waveforms\\all" saved REF1 failed at REF3 scripted' ||
  fail "the refused save's record: $(cat "$log")"
cmp -s "$disk/MvlScope/Waveforms/all/REF3.WFM" "$work/REF3.first" || fail "REF3.WFM changed"
: >"$log"

# Flag 1: two references shown, so reference 3 is left out.
call scope 3 'SaveAllWaveformsOCW main|1'
[ "$(wfmFiles "$disk/MvlScope/Waveforms/two")" = REF1.WFM ] ||
  fail "with flag 1 the folder holds: $(wfmFiles "$disk/MvlScope/Waveforms/two")"
records SaveAllWaveformsOCW | grep -qxE 'SaveAllWaveformsOCW\([0-9a-f]+, 1\) -> folder "C:\\MvlScope\\Waveforms\\two" saved REF1 scripted' ||
  fail "the call's record with flag 1: $(cat "$log")"

# holdFile NAME FILE: a PC program (its lines in $work/NAME.out) opens FILE, there
# already, for reading and takes a read lease on it. The first open of the file to
# write it or cut it waits in the kernel until the program lets go ("release" on
# its input) and the program says "asked" as that open arrives; a reader's open
# does not wait. The kernel breaks a lease not let go of after
# fs.lease-break-time seconds: the held save needs more than the call's bound.
read -r breakTime </proc/sys/fs/lease-break-time || fail "no fs.lease-break-time"
[ "$breakTime" -ge 40 ] || fail "the kernel breaks a held lease after $breakTime s (fs.lease-break-time): the held save needs 40"
holdFile() {
  pcStart "$1" /usr/bin/python3 -c '
import fcntl, os, signal, sys
F_SETLEASE = 1024   # Linux fcntl(2)
fd = os.open(sys.argv[1], os.O_RDONLY)
signal.signal(signal.SIGIO, lambda *_: print("asked", flush=True))
fcntl.fcntl(fd, F_SETLEASE, fcntl.F_RDLCK)
print("held", flush=True)
for line in sys.stdin:
    if line.strip() == "release":
        break
fcntl.fcntl(fd, F_SETLEASE, fcntl.F_UNLCK)
os.close(fd)
print("released", flush=True)' "$2"
  pcWait "$1" held
}
# placeholder FILE: an empty file last written long ago, which the save must rewrite.
placeholder() { : >"$1" && touch -d '2001-01-01 00:00:00' "$1"; }

# EndSaveDlg while the first save runs: its file held, the instrument's save of
# reference 1 waits in its open of the file, so EndSaveDlg lands inside it.
ended=$disk/MvlScope/Waveforms/ended/REF1.WFM
placeholder "$ended"
holdFile endedHold "$ended"
sock "$work/scope.sock" 'do 4 SaveAllWaveformsOCW main|0'
[ "$sockAnswer" = ok ] || fail "the caller did not take the save all"
pcWait endedHold asked
waitFor "dbmsShowParam 0x00E64068" 'Waveforms\\ended\\REF1\.WFM' "the library never asked for reference 1's save"
waitFor "$mode" "value = 0x924004$" "the save of reference 1 is not running"
sock "$work/scope.sock" 'thread 5 EndSaveDlg'
pcWait scope "5 done"
pcSaid scope "4 done" && fail "the save all returned while reference 1's file was held"
pcSend endedHold release
pcWait endedHold released
pcWait scope "4 done"
records SaveAllWaveformsOCW | grep -qxE 'SaveAllWaveformsOCW\([0-9a-f]+, 0\) -> folder "C:\\MvlScope\\Waveforms\\ended" saved REF1 ended before REF2 scripted' ||
  fail "the ended call's record: $(cat "$log")"
[ "$(wfmFiles "$disk/MvlScope/Waveforms/ended")" = REF1.WFM ] ||
  fail "after EndSaveDlg the folder holds: $(wfmFiles "$disk/MvlScope/Waveforms/ended")"
[ "$(points "$ended")" = "$(points "$(own 1)")" ] || fail "the ended save's REF1.WFM does not hold reference 1's samples"
[ -z "$(records SaveAllWaveformsError)" ] || fail "EndSaveDlg brought an error box: $(records SaveAllWaveformsError)"
waitFor "$mode" "value = 0x264004$" "the mode is not OFF after the ended saves"

# The file held past the bound: the library stops waiting on reference 1's save
# after 15 s with a box naming it, and starts no further save; the instrument ends
# its save once the file is let go.
late=$disk/MvlScope/Waveforms/late/REF1.WFM
placeholder "$late"
cp -p "$late" "$work/late.before"
holdFile lateHold "$late"
start=$SECONDS
call scope 8 'SaveAllWaveformsOCW main|0'
took=$((SECONDS - start))
[ $took -ge 15 ] && [ $took -lt 30 ] || fail "the held save ended after $took s"
pcSaid lateHold asked || fail "the instrument never opened REF1.WFM of the held save"
cmp -s "$late" "$work/late.before" && [ ! "$late" -nt "$work/late.before" ] && [ ! "$late" -ot "$work/late.before" ] ||
  fail "REF1.WFM was written while it was held"
[ "$(wfmFiles "$disk/MvlScope/Waveforms/late")" = REF1.WFM ] || fail "a file while REF1.WFM was held: $(wfmFiles "$disk/MvlScope/Waveforms/late")"
[ "$(records SaveAllWaveformsError)" = 'SaveAllWaveformsError(267, "REF1 was not saved: the instrument did not finish the save to C:\MvlScope\Waveforms\late\REF1.WFM in time.") -> shown scripted' ] ||
  fail "the held save's boxes: $(records SaveAllWaveformsError)"
records SaveAllWaveformsOCW | grep -qxE 'SaveAllWaveformsOCW\([0-9a-f]+, 0\) -> folder "C:\\MvlScope\\Waveforms\\late" saved none failed at REF1 scripted' ||
  fail "the held save's record: $(cat "$log")"
pcSend lateHold release
pcWait lateHold released
waitFor "$mode" "value = 0x264004$" "the mode is not OFF once the file was let go"
[ "$(points "$late")" = "$(points "$(own 1)")" ] || fail "the held save's REF1.WFM does not hold reference 1's samples"
[ "$(wfmFiles "$disk/MvlScope/Waveforms/late")" = REF1.WFM ] || fail "a further save: $(wfmFiles "$disk/MvlScope/Waveforms/late")"
: >"$log"

# A folder the disk does not have: one box naming REF1, nothing asked of the
# instrument, no file.
before=$(filename)
touch "$work/mark"
call scope 6 'SaveAllWaveformsOCW main|0'
[ "$(records SaveAllWaveformsError)" = 'SaveAllWaveformsError(269, "REF1 was not saved: the folder of C:\MvlScope\Waveforms\missing\REF1.WFM does not exist.") -> shown scripted' ] ||
  fail "the error boxes: $(records SaveAllWaveformsError)"
records SaveAllWaveformsOCW | grep -qxE 'SaveAllWaveformsOCW\([0-9a-f]+, 0\) -> folder "C:\\MvlScope\\Waveforms\\missing" saved none failed at REF1 scripted' ||
  fail "the missing folder's record: $(cat "$log")"
[ ! -e "$disk/MvlScope/Waveforms/missing" ] || fail "the missing folder appeared: $(ls -R "$disk/MvlScope/Waveforms/missing")"
[ -z "$(find "$disk" -type f -newer "$work/mark")" ] || fail "a file appeared: $(find "$disk" -type f -newer "$work/mark")"
[ "$(filename)" = "$before" ] || fail "the missing folder's save set the file name $(filename)"

# Cancel: nothing set on the instrument, no box.
before=$(filename)
[ -n "$before" ] || fail "dbmsShowParam showed no file name"
call scope 7 'SaveAllWaveformsOCW main|0'
records SaveAllWaveformsOCW | grep -qxE 'SaveAllWaveformsOCW\([0-9a-f]+, 0\) -> cancelled scripted' ||
  fail "the cancelled call's record: $(cat "$log")"
[ "$(records SaveAllWaveformsError | wc -l)" = 1 ] || fail "cancel showed a box: $(records SaveAllWaveformsError)"
[ "$(filename)" = "$before" ] || fail "cancel changed the file name from $before to $(filename)"

noTaskStopped "after the saves"
pcEndAll
endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
echo "outside save all system test passed"
