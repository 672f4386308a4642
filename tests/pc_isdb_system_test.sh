#!/usr/bin/env bash
# The parameter-database object on a booted board: client programs create
# "isdbparams.isdbparams" as a local server, so that COM starts Ostrivel with
# -Embedding in a process of its own, which brings its link up. Reads match what
# the shell's dbmsShowParam prints; a set returns at once and reaches the board
# at the first synchronous read, a set behind it not before the set queue's first
# 10 s; a knob step reaches the instrument; a second client is served by the
# same server process; identifier and link failures come back as the client
# sees them.
# First the program's registration on a registry of its own.
# Usage: pc_isdb_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY CLIENT OSTRIVEL
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 client=$6 ostrivel=$7
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork pc_isdb
pcSystemSetup "$registry"

# Registration: the first of "RegServer" and "UnregServer" after "-" or "/", in any
# case, acts; the AppID key stays when the server goes.
regDir=$work/own-registry
mkdir -p "$regDir"
hive=$regDir/HKEY_LOCAL_MACHINE.txt
registerAs() { MVL_REGISTRY_DIR=$regDir timeout 60 "$ostrivel" "$@" >>"$work/register.out" 2>&1 || fail "Ostrivel $* failed"; }
hasKey() { grep -qixF "[SOFTWARE\\Classes\\$1]" "$hive"; }
registerAs -other -regserver /unregserver
hasKey "ISDBParams.ISDBParams\CurVer" || fail "-regserver did not register the class"
hasKey "AppID\{EAE31502-7497-11D2-A8EE-00A0C9763A0A}" || fail "-regserver did not register the AppID"
grep -qF '"AppID" = sz:"{7AE71922-2615-11D2-A8EE-00A0C9763A0A}' "$hive" || fail "the class names no AppID"
registerAs /UNREGSERVER -RegServer
hasKey "ISDBParams.ISDBParams" && fail "/UNREGSERVER left the class"
hasKey "ChgNotifyData.ChgNotifyData" && fail "/UNREGSERVER left the data object's class"
hasKey "AppID" || fail "/UNREGSERVER removed the AppID key"
registerAs /RegServer
hasKey "ISDBParams.ISDBParams.1\CLSID" || fail "/RegServer did not register the class again"

address=0x158054       # gpibMgr_address, a long
persistence=0x13405c   # dsyMgr_persistenceTime, a float in seconds
gainRequest=0x66405c   # signalPathMgr_gainReq, stepped along 1-2-5 (volts/div)
gain=0x53405c          # signalPathMgr_gain
# shown ID: the value dbmsShowParam prints for the scalar ID.
shown() {
  ask "dbmsShowParam $1"
  sed -n 's/^ *value \([^ ]*\) range.*/\1/p' <<<"$answer" | head -n 1
}
showsValue() { [ "$(shown "$1")" = "$2" ]; }
nowMs() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
before=$(shown $address)
[ -n "$before" ] && [ "$before" != 7 ] && [ "$before" != 5 ] || fail "dbmsShowParam printed no usable value: $before"
seconds=$(shown $persistence)
[ -n "$seconds" ] || fail "dbmsShowParam printed no value for the float"

pcStart one "$client" create isdbparams.isdbparams open connected get $address -1 \
  set $address -1 7 wait read syncget $address -1 wait again set $address -1 5 wait second \
  inc $gainRequest 0 1 1 syncget $gain 0 \
  ascii $persistence -1 get 0x15805C -1 wait killed get 0x98060 -1
pcWait one "session 1"
servers=$(pcServerPids Ostrivel)
pcAdopt $servers
[ "$(wc -w <<<"$servers")" = 1 ] || fail "not one Ostrivel process: $servers"
tr '\0' ' ' <"/proc/$servers/cmdline" | grep -q -- "-Embedding" || fail "Ostrivel was not started with -Embedding"
pcWait one "connected 1"
pcWait one "get $address I4 $before"

created=$(sed -n 's/^creating at \([0-9]*\)$/\1/p' "$work/one.out")
[ -n "$created" ] || fail "the client printed no creation time"

# The set returns at once, before the instrument has it: the set queue's worker
# sends nothing in the first 10 s after the object was made (which followed
# "creating"), so a shell answer within them still shows the old value.
pcWait one "waiting for read"
setLine=$(pcLine one "set $address ")
[[ $setLine =~ ^set\ $address\ S_OK\ ms\ [0-9]+$ ]] || { cat "$work/one.out"; fail "the set failed: $setLine"; }
stillShown=$(shown $address)
if [ $(($(nowMs) - created)) -lt 10000 ]; then
  [ "$stillShown" = "$before" ] || fail "the board had the set before any synchronous call: $stillShown"
else
  echo "note: the host was too slow to see the set still queued"
fi
# The synchronous read behind it sends it first.
pcSend one read
pcWait one "syncget $address I4 7"
waitUntil "the shell does not show 7" showsValue $address 7

# A set with no synchronous call behind it waits for the worker's first pass, 10 s
# after the object was made.
pcSend one again
pcWait one "waiting for second"
[ "$(grep -c "^set $address S_OK ms [0-9]*$" "$work/one.out")" = 2 ] || { cat "$work/one.out"; fail "the second set failed"; }
waitUntil "the shell does not show 5" showsValue $address 5
seen=$(nowMs)
[ $((seen - created)) -ge 10000 ] || fail "the queued set reached the board $((seen - created)) ms after the object was made"
noTaskStopped "after the PC's sets"

# A second client program: served by the same server process and the same
# object, which serves every client: its session is the object's next, 2.
pcStart two "$client" create ISDBPARAMS.ISDBPARAMS open connected get $address -1
pcWait two "connected 1"
pcWait two "get $address I4 5"
pcSaid two "session 2" || { cat "$work/two.out"; fail "the second client did not get the object's next session, 2"; }
[ "$(pcServerPids Ostrivel)" = "$servers" ] || fail "the second client was not served by $servers"
pcWait two "done"

# A coarse step of channel 1's volts/div from its default 100 mV: the read behind
# it sends it first, and the instrument is at 200 mV.
pcSend one second
pcWait one "inc $gainRequest S_OK"
pcWait one "syncget $gain R4 0.200000003"
ask "isdbGetParam $gain, 0, 0, 1"
grep -q "index = 0, value = 2.0000e-01" <<<"$answer" || fail "the step did not reach the instrument: $answer"

# The float as engineering text with its units, the value dbmsShowParam prints.
pcWait one "get 0x15805C hr 0x80070057 no error info"
pcWait one "waiting for killed"
text=$(pcLine one "ascii $persistence ")
/usr/bin/python3 - "$text" "$seconds" <<'PY' || fail "the text does not read $seconds s: $text"
import re, sys
m = re.fullmatch(r"ascii \S+ \[(-?\d*(?:\.\d+)?)([munpkMG\xb5]?)s\]", sys.argv[1], re.S)
scale = {"": 1, "m": 1e-3, "u": 1e-6, "\xb5": 1e-6, "n": 1e-9, "p": 1e-12, "k": 1e3, "M": 1e6, "G": 1e9}
sys.exit(0 if m and abs(float(m.group(1)) * scale[m.group(2)] - float(sys.argv[2])) <= 1e-6 * max(1, abs(float(sys.argv[2]))) else 1)
PY

# A read the link cannot make: the board is gone.
ownKill KILL $pid
wait "$pid" 2>/dev/null
pid=""
pcSend one killed
pcWait one "done"
failed=$(pcLine one "get 0x98060 ")
expected="get 0x98060 hr 0x80070057 error 'IDS_INVALID_ISDB_ID_ERROR(749): ISDB parameter id '98060' does not exist in database.' source 'ISDBParams.ISDBParams.1' iid IISDBParams"
[ "$failed" = "$expected" ] || { cat "$work/one.out"; fail "the failed read said: $failed"; }

pcEndAll
cat "$work/one.out" "$work/two.out"
echo "pc isdb system test passed"
