#!/usr/bin/env bash
# MvlScope's front panel and frame commands on a booted board, on an X server of
# its own with the front-panel stand-in. Key packets from the stand-in change the
# instrument's settings (read back on the board's shell): channel 1's display
# (LED 23 follows), the trigger mode, the lock indicator (LED 61 and the "Q"
# byte), the power key (the platform's journal). Knob turns step channel 1's
# volts/div along 1-2-5 and its position (a reference computed here). The default
# set-up with its confirmation wanted asks once, a second key answers it and the
# instrument is back at the definition's defaults. An autoset with its
# confirmation wanted asks once, a second autoset key answers the question, the
# frame is disabled from before the PC's request for the autoset reaches the
# instrument until after the instrument's word that it ended reached the PC (the
# frame's enabling record and the host link's, seen through a relay, on one clock)
# and the autoset runs once.
# The PC clock set by another program reaches the instrument; a clock in 2038 or
# later is refused with notification 239 and the PC clock put back to 2027. A
# click on the strip's Cursors button turns the cursors on. "BUTTON_BAR_BUTTON"
# 1 at the next start hides the strip.
# Usage: mainapp_frontpanel_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL DBDEF
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8 dbdef=$9
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork mainapp_frontpanel
pcSystemSetup "$registry"
unset MVL_COM_TCP
# The board serves the host link on its ports; the PC reaches them through a relay
# of this test on three more, which records what passes of the autoset's state.
boardPort=$MVL_HOSTLINK_PORT
freePorts 3
relayPort=$port
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$startup/startup.cmd" --data-root "$work/data"; }

enumId() { awk -v n="$1" '$1 == "enum" && $2 == n { print $3; exit }' "$dbdef"; }
paramId() { awk -v n="$1" '$1 == "param" && $2 == n { print $3; exit }' "$dbdef"; }
enumHex() { printf '0x%x' "$(enumId "$1")"; }
setEnum() {
  local p e
  p=$(paramId "$1") e=$(enumId "$3")
  [ -n "$p" ] && [ -n "$e" ] || fail "no identifier for $1 or $3"
  printf '%s\n' "v = calloc 1, 4" "flag = $e" "memcpy v, &flag, 4" >&3
  sendSet "$p" "$2" 4 v
}
setFloat() {
  local p bits
  p=$(paramId "$1")
  bits=$(/usr/bin/python3 -c 'import struct, sys; print("0x%08x" % struct.unpack("<I", struct.pack("<f", float(sys.argv[1])))[0])' "$3")
  [ -n "$p" ] && [ -n "$bits" ] || fail "no identifier for $1 or bits for $3"
  printf '%s\n' "v = calloc 1, 4" "flag = $bits" "memcpy v, &flag, 4" >&3
  sendSet "$p" "$2" 4 v
}
# shown NUMBER: NUMBER as the board's shell prints a float.
shown() { /usr/bin/python3 -c 'import sys; print("%.4e" % float(sys.argv[1]))' "$1"; }
# waitFloat PARAM ELEMENT NUMBER [MESSAGE]: waitValue for a float.
waitFloat() {
  local v
  v=$(shown "$3")
  waitValue "$1" "$2" "${v//+/\\+}" "${4:-$1[$2] never became $v}"
}
# defaultOf PARAM ELEMENT: the definition's default of that element (its list's
# entry for an array).
defaultOf() {
  awk -v n="$1" '$1 == "param" && $2 == n { for (i = 3; i <= NF; i++) if ($i ~ /^value=/) { print substr($i, 7); exit } }' "$dbdef" |
    tr ',' '\n' | sed -n "$(( ${2#-} + 1 ))p;$([ "$2" = -1 ] && echo 1p)" | head -n 1
}
# valueOf PARAM ELEMENT: the board's "value = ..." of that element's working value.
valueOf() {
  ask "isdbGetParam $(paramId "$1"), $2, $2, 1"
  grep -o "index = $2, value = [^ ]*" <<<"$answer" | tail -n 1 | sed "s/^index = [^,]*, //"
}
waitValue() { waitFor "isdbGetParam $(paramId "$1"), $2, $2, 1" "value = $3\$" "${4:-$1[$2] never became $3}"; }
ledsNow() { grep '^leds' "$panelLog" | tail -n 1; }
ledLit() { ledsNow | tr ' ' '\n' | grep -qx "$1"; }
waitLed() {
  local start=$SECONDS
  until { [ "$2" = on ] && ledLit "$1"; } || { [ "$2" = off ] && ! ledLit "$1"; }; do
    [ $((SECONDS - start)) -lt 60 ] || fail "LED $1 not $2: $(ledsNow)"
    pause 0.1
  done
}
scopeWindows() { pcAsk scope windows; }
childRect() { scopeWindows | awk -v id="$1" '$(NF-6) == id { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }'; }
childVisible() { scopeWindows | awk -v id="$1" '$(NF-6) == id { print $(NF-1); exit }'; }
frameEnabled() { scopeWindows | grep -F "$frameClass" | awk '{ print $NF; exit }'; }
settle() { pcAsk scope "idle 20000" >/dev/null; }
startScope() {
  pcScope scope "$scope"
  local start=$SECONDS
  until scopeWindows | grep -F "$frameClass" | grep -q ' 0 0 640 480 1 '; do
    ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended before its main window"; }
    [ $((SECONDS - start)) -lt 200 ] || { cat "$work/scope.out"; fail "no main window"; }
    pause 0.2
  done
  settle
}
stopScope() {
  [ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the main window did not close"
  waitUntil "MvlScope did not end" eval '! ownAlive $pcPid_scope'
}
outsideLog=$MVL_WIN32_RUNTIME/outside.log
autosetRunsNow() { ask autosetRuns; sed -n 's/^value = \([0-9]*\) .*/\1/p' <<<"$answer" | head -n 1; }
# startRelay: the host link's relay from $relayPort.. to $boardPort.. (request,
# reply and event channels), bytes passed on as they come. Each set of
# autosetMgr_autosetInProgress the PC asks for and each value of it the event
# channel brings (a change notification) goes to $linkLog as "<CLOCK_MONOTONIC ns>
# set|told <value>", stamped as it reaches the relay, before it is passed on.
linkLog=$work/link.log
startRelay() {
  rm -f "$work/relay.ready"
  /usr/bin/python3 - "$relayPort" "$boardPort" "$(paramId autosetMgr_autosetInProgress)" "$work/relay.ready" \
    >"$linkLog" 2>"$work/relay.err" <<'PY' &
import socket, struct, sys, threading, time
listen, board, param, ready = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3], 0), sys.argv[4]
lock = threading.Lock()
def write(line):
    with lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()
def tag(t):
    return int.from_bytes(t.encode().ljust(4, b"\0"), "big")
XNOT, RETV, SET = tag("xnot"), tag("retv"), tag("set")
def chunks(data):
    at = 0
    while at + 8 <= len(data):
        kind, n = struct.unpack_from(">II", data, at)
        yield kind, data[at + 8:at + 8 + n]
        at += 8 + n
def told(body, stamp):
    # A change notification: retv messages of chunks (0, parameter, element, then
    # the attribute record whose first chunk is the value).
    for kind, retv in chunks(body):
        if kind != RETV:
            continue
        parts = list(chunks(retv))
        if len(parts) < 4 or struct.unpack(">I", parts[1][1][:4])[0] != param:
            continue
        inner = list(chunks(parts[3][1]))
        if inner and len(inner[0][1]) >= 4:
            write("%d told 0x%x" % (stamp, struct.unpack(">I", inner[0][1][:4])[0]))
def asked(body, stamp):
    # A set: chunks of words, the parameter and its element, the value last.
    words = [struct.unpack(">I", d[:4])[0] for _, d in chunks(body) if len(d) >= 4]
    if param in words[:-1]:
        write("%d set 0x%x" % (stamp, words[-1]))
def pump(src, dst, events, requests=False):
    pending = b""
    try:
        while True:
            data = src.recv(65536)
            if not data:
                break
            stamp = time.monotonic_ns()
            if events or requests:
                pending += data
                while len(pending) >= 8:
                    kind, n = struct.unpack_from(">II", pending)
                    if len(pending) < 8 + n:
                        break
                    if kind == XNOT and events:
                        told(pending[8:8 + n], stamp)
                    if kind == SET and requests:
                        asked(pending[8:8 + n], stamp)
                    pending = pending[8 + n:]
            dst.sendall(data)
    except OSError:
        pass
    for s in (src, dst):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
def serve(channel, listener):
    while True:
        pc, _ = listener.accept()
        try:
            to = socket.create_connection(("127.0.0.1", board + channel))
        except OSError:
            pc.close()   # the PC sees the link drop and connects again
            continue
        for s in (pc, to):
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        threading.Thread(target=pump, args=(pc, to, False, channel == 0), daemon=True).start()
        threading.Thread(target=pump, args=(to, pc, channel == 2), daemon=True).start()
listeners = []
for channel in range(3):
    l = socket.socket()
    l.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    l.bind(("127.0.0.1", listen + channel))
    l.listen(4)
    listeners.append(l)
open(ready, "w").close()
threads = [threading.Thread(target=serve, args=(c, l), daemon=True) for c, l in enumerate(listeners)]
for t in threads:
    t.start()
for t in threads:
    t.join()
PY
  pcAdopt $!
  waitUntil "the relay did not start" test -e "$work/relay.ready"
  export MVL_HOSTLINK_PORT=$relayPort
}
callsOf() { grep -c " $1(" "$outsideLog" 2>/dev/null || :; }

"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"
pcXvfb
pcFrontPanel "$panel"
out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"
openClientQueue
startRelay
startScope
pcAdopt $(pcServerPids Ostrivel)
waitUntil "the stand-in never saw the init command" pcPanelLogged Offde

# Key 17: channel 1's display toggles and LED 23 follows.
setEnum wfmMgr_state 0 ON
waitLed 23 on
pcPanelSend K11
waitValue wfmMgr_state 0 "$(enumHex OFF)"
waitLed 23 off
pcPanelSend K11
waitValue wfmMgr_state 0 "$(enumHex ON)"
waitLed 23 on

# Key 14: the trigger mode between normal and auto, LED 31 lit for normal and 30
# for auto. The key toggles the mode the program knows: each press waits for the
# LED that shows the program has the mode the board has.
setEnum trigMgr_UImode -1 TRIGnormal
waitValue trigMgr_UImode -1 "$(enumHex TRIGnormal)"
waitLed 31 on
waitLed 30 off
pcPanelSend K0E
waitValue trigMgr_UImode -1 "$(enumHex TRIGauto)"
waitLed 30 on
waitLed 31 off
pcPanelSend K0E
waitValue trigMgr_UImode -1 "$(enumHex TRIGnormal)"
waitLed 31 on

# Knob 15 turns channel 1's volts/div: a positive count down the 1-2-5 sequence,
# a negative one up. Knob 14 its position: n x 0.06 div, a count of 1 to 4 (or
# -1 to -4) counting as one step. The references are worked out here.
step125() {
  /usr/bin/python3 -c '
import sys
seq = [m * 10.0 ** e for e in range(-3, 2) for m in (1, 2, 5)]
v, n = float(sys.argv[1]), int(sys.argv[2])
i = min(range(len(seq)), key=lambda k: abs(seq[k] - v))
print(seq[i - n])' "$1" "$2"
}
positionAfter() {
  /usr/bin/python3 -c '
import struct, sys
f = lambda x: struct.unpack("<f", struct.pack("<f", x))[0]
n = int(sys.argv[2])
k = 1 if 1 <= n <= 4 else -1 if -4 <= n <= -1 else n
print(f(float(sys.argv[1]) + f(k * f(0.06))))' "$1" "$2"
}
hexCount() { printf '%02X' $(( $1 & 0xFF )); }
setFloat signalPathMgr_gainReq 0 1.0
waitFloat signalPathMgr_gain 0 1.0
volts=1.0
for count in 2 1 -3 -1; do
  volts=$(step125 "$volts" "$count")
  pcPanelSend "A0F$(hexCount "$count")"
  waitFloat signalPathMgr_gain 0 "$volts" "knob 15 by $count did not give $volts V/div"
done
setFloat signalPathMgr_position 0 0.0
waitFloat signalPathMgr_position 0 0
position=0
for count in 2 6 -3 -5; do
  position=$(positionAfter "$position" "$count")
  pcPanelSend "A0E$(hexCount "$count")"
  waitFloat signalPathMgr_position 0 "$position" "knob 14 by $count did not give $position div"
done

# Key 59 twice: LED 61 back as it was, "Q" written twice.
before61=off
ledLit 61 && before61=on
q0=$(grep -cx Q "$panelLog" || :)
pcPanelSend K3B
pcPanelSend K3B
waitUntil "two Q bytes were not written" eval '[ "$(grep -cx Q "$panelLog")" -ge $((q0 + 2)) ]'
settle
[ "$(grep -cx Q "$panelLog")" = $((q0 + 2)) ] || fail "not exactly two Q bytes"
waitLed 61 $before61

# The default set-up with its confirmation: the question shows, the second key
# answers it, and the instrument's settings are back at their defaults.
setEnum wfmMgr_state 0 OFF
setEnum trigMgr_UImode -1 TRIGnormal
setEnum preferenceMgr_defaultSetupConfim -1 ON
waitValue preferenceMgr_defaultSetupConfim -1 "$(enumHex ON)"
waitValue trigMgr_UImode -1 "$(enumHex TRIGnormal)"
confirms0=$(callsOf Confirmer)
pcPanelSend K3D
waitUntil "no default set-up question" eval 'scopeWindows | grep -q "#32770 \"MvlScope\""'
pcCapture "$work/default-setup.ppm"
[ "$(grep -c ' Confirmer(.*, 220) ' "$outsideLog" 2>/dev/null || :)" = 0 ] || fail "the default set-up question was answered before the second key"
[ "$(valueOf wfmMgr_state 0)" = "value = $(enumHex OFF)" ] || fail "the default set-up ran before it was answered"
pcPanelSend K3D
waitUntil "the default set-up question was not answered" eval 'grep -q " Confirmer(.*, 220) -> 6" "$outsideLog"'
waitUntil "the default set-up question stayed" eval '! scopeWindows | grep -q "#32770 \"MvlScope\""'
[ "$(callsOf Confirmer)" = $((confirms0 + 1)) ] || fail "asked $(( $(callsOf Confirmer) - confirms0 )) times"
waitValue wfmMgr_state 0 "$(enumHex "$(defaultOf wfmMgr_state 0)")" "channel 1 is not back at its default"
waitValue trigMgr_UImode -1 "$(enumHex "$(defaultOf trigMgr_UImode -1)")" "the trigger mode is not back at its default"
waitFloat signalPathMgr_gain 0 "$(defaultOf signalPathMgr_gain 0)" "the volts/div are not back at their default"
waitFloat signalPathMgr_position 0 "$(defaultOf signalPathMgr_position 0)" "the position is not back at its default"
waitValue setupMgr_factoryInit -1 "$(enumHex DONE)"
# The defaults leave the front panel free: the lock indicator dark, the frame enabled.
waitValue utilityMgr_frontPanelAccess -1 "$(enumHex UNLOCK)" "the default set-up locked the front panel"
waitLed 61 off
waitUntil "the frame is disabled after the default set-up" eval '[ "$(frameEnabled)" = 1 ]'

# Autoset with its confirmation: the question shows, the second key answers it.
setEnum preferenceMgr_autosetConfim -1 ON
setEnum preferenceMgr_autosetDisplayUndo -1 ON
waitValue preferenceMgr_autosetConfim -1 "$(enumHex ON)"
confirms0=$(callsOf Confirmer)
pcPanelSend K3C
waitUntil "no confirmation box" eval 'scopeWindows | grep -q "#32770 \"MvlScope\""'
pcCapture "$work/confirm.ppm"
[ "$(grep -c ' Confirmer(.*, 218) ' "$outsideLog" 2>/dev/null || :)" = 0 ] || fail "the question was answered before the second key"
# The frame's enabling record (the test socket's) and the host link's record of
# the autoset's state (the relay's), on one clock: the answer gives the frame back
# from the question, the autoset takes it before the PC's request for the autoset
# passes the link to the instrument and gives it back only once the instrument's
# word that the autoset ended has passed it to the PC, with no change between.
frameHwnd=$(scopeWindows | grep -F "$frameClass" | awk '{ print $1; exit }')
[ "$(pcAsk scope "enables $frameHwnd")" = end ] || fail "no enabling record of the frame"
# enablings: the record's lines ("cut" and what came of a record without its end).
enablings() {
  local record
  record=$(pcAsk scope "enables $frameHwnd")
  if [ "$(tail -n 1 <<<"$record")" = end ]; then grep -v '^end$' <<<"$record" || :; else echo "cut $record"; fi
}
runs0=$(autosetRunsNow)
linkMark=$(wc -l <"$linkLog")
outsideMark=$(wc -l <"$outsideLog")
pcPanelSend K3C
waitUntil "the confirmation was not answered" eval 'grep -q " Confirmer(.*, 218) -> " "$outsideLog"'
waitUntil "the confirmation box stayed" eval '! scopeWindows | grep -q "#32770 \"MvlScope\""'
[ "$(callsOf Confirmer)" = $((confirms0 + 1)) ] || fail "asked $(( $(callsOf Confirmer) - confirms0 )) times"
answered=$(tail -n +"$((outsideMark + 1))" "$outsideLog")
grep -q " Confirmer(.*, 218) -> 6$" <<<"$answered" && [ "$(grep -c " CloseNotificationWith(" <<<"$answered")" = 1 ] &&
  grep -q " CloseNotificationWith(6) " <<<"$answered" || fail "the second key did not answer with 6:"$'\n'"$answered"
waitFor "autosetRuns" "^value = $((runs0 + 1)) " "the autoset did not run"
waitValue autosetMgr_autosetInProgress -1 "$(enumHex OFF)" "the autoset did not end"
waitUntil "the frame stayed disabled after the autoset" eval '[ "$(frameEnabled)" = 1 ]'
# (The record takes the change as the frame's thread is told it, just after.)
recordEnded() { [ "$(enablings | tail -n 1 | cut -d " " -f 2)" = 1 ] && [ "$(enablings | wc -l)" -ge 3 ]; }
waited=$SECONDS
until recordEnded; do
  [ $((SECONDS - waited)) -lt 60 ] || fail "the frame's enabling record has not the end of the autoset:"$'\n'"$(enablings)"$'\n'"$(tail -n +"$((linkMark + 1))" "$linkLog")"
  pause 0.2
done
enabling=$(enablings)
[ "$(cut -d ' ' -f 2 <<<"$enabling" | tr -d '\n')" = 101 ] ||
  fail "the frame was not given back by the question, taken by the autoset and given back at its end:"$'\n'"$enabling"
tDisabled=$(sed -n 2p <<<"$enabling" | cut -d ' ' -f 1)
tEnabled=$(sed -n 3p <<<"$enabling" | cut -d ' ' -f 1)
# The PC asked for the autoset once, and was told of one run: from a value other
# than OFF back to OFF.
off=$(enumHex OFF)
linked=$(tail -n +"$((linkMark + 1))" "$linkLog")
told=$(awk '$2 == "told"' <<<"$linked")
[ "$(awk '$2 == "set" { print $3 }' <<<"$linked")" = "$(enumHex ON)" ] || fail "the PC did not ask for one autoset:"$'\n'"$linked"
[ "$(awk -v off="$off" '{ on = $3 != off; if (on && !was) n++; was = on } END { print n + 0 "," was + 0 }' <<<"$told")" = 1,0 ] ||
  fail "the PC was not told of one autoset that ended:"$'\n'"$linked"
tAsked=$(awk '$2 == "set" { print $1; exit }' <<<"$linked")
tStarted=$(awk -v off="$off" '$3 != off { print $1; exit }' <<<"$told")
tEnded=$(awk -v off="$off" -v s="$tStarted" '$1 >= s && $3 == off { print $1; exit }' <<<"$told")
((tDisabled < tAsked)) || fail "the frame was disabled only after the PC asked for the autoset"$'\n'"$enabling"$'\n'"$linked"
((tEnded < tEnabled)) || fail "the frame was enabled before the PC was told that the autoset ended"$'\n'"$enabling"$'\n'"$linked"
settle
[ "$(autosetRunsNow)" = $((runs0 + 1)) ] || fail "the autoset ran $(( $(autosetRunsNow) - runs0 )) times"
[ "$(frameEnabled)" = 1 ] && [ "$(enablings | wc -l)" = 3 ] || fail "the frame did not stay enabled: $(enablings)"

# The strip's Cursors button turns the cursors on.
setEnum cursorMgr_state -1 OFF
waitValue cursorMgr_state -1 "$(enumHex OFF)"
read -r cl ct cr cb <<<"$(childRect 1004)"
[ -n "${cb:-}" ] || fail "no Cursors button"
[ "$(pcAsk scope "click 0 $(( (cl + cr) / 2 )) $(( (ct + cb) / 2 ))")" = ok ] || fail "the click was not delivered"
waitValue cursorMgr_state -1 "$(enumHex ON)" "the Cursors button did not turn the cursors on"

# The PC clock set by another program of the session: the instrument's GMT clock
# follows (seconds since 1970, worked out here; the clock runs on meanwhile).
epochOf() { /usr/bin/python3 -c 'import calendar, sys; print(calendar.timegm(tuple(int(a) for a in sys.argv[1:])))' "$@"; }
gmtWithin() {
  local v
  v=$(valueOf realDateTime_currentGMTtime -1)
  v=${v#value = }
  [[ $v =~ ^-?[0-9]+$ ]] && [ "$v" -ge "$1" ] && [ "$v" -le $(($1 + 120)) ]
}
set2026=$(epochOf 2026 3 14 15 9 26)
[ "$("$wintool" settime 2026 3 14 15 9 26)" = set ] || fail "the clock could not be set"
waitUntil "the instrument's clock did not follow the PC's to 2026: $(valueOf realDateTime_currentGMTtime -1)" gmtWithin "$set2026"
# 2040 does not fit the instrument's clock: notification 239, nothing written to
# the instrument, and the PC clock set to 2027 once the notice is closed.
[ "$("$wintool" settime 2040 6 1 12 0 0)" = set ] || fail "the clock could not be set to 2040"
waitUntil "no notification for a clock in 2040" eval 'scopeWindows | grep -q "#32770 \"MvlScope\""'
pcCapture "$work/clock.ppm"
gmtWithin "$set2026" || fail "the instrument's clock changed for 2040: $(valueOf realDateTime_currentGMTtime -1)"
grep -q " SetSystemTime 2027-" "$MVL_WIN32_RUNTIME/journal.log" && fail "the clock went to 2027 before the notice was closed"
pcAsk scope "key 13 down" >/dev/null
pcAsk scope "key 13 up" >/dev/null
waitUntil "notification 239 was not shown" eval 'grep -q " Informer(.*, 239) -> " "$outsideLog"'
waitUntil "the PC clock was not set to 2027" eval 'grep "^$pcPid_scope SetSystemTime 2027-06-01 " "$MVL_WIN32_RUNTIME/journal.log" | grep -q .'
# The 2027 clock is one the instrument takes.
waitUntil "the instrument's clock did not follow the PC's to 2027" gmtWithin "$(epochOf 2027 6 1 12 0 0)"

# The power key reaches the journal only.
pcPanelSend K80
waitUntil "no power-off in the journal" eval 'grep ExitWindowsEx "$MVL_WIN32_RUNTIME/journal.log" | grep -q power-off'
settle
ownAlive "$pcPid_scope" || fail "MvlScope ended on the power key"

# The menu bar mode is kept for the next start.
stopScope
pcMenuBarModeAtNextStart
startScope
strip=$(scopeWindows | awk '$(NF-6) == 134 || $(NF-6) == 163 { print $(NF-1); exit }')
[ "$strip" = 0 ] || { scopeWindows; fail "the strip shows in menu bar mode ($strip)"; }
pcCapture "$work/menubar.ppm"
stopScope

noTaskStopped "beside MvlScope"
pcEndAll
endBoard
echo "front panel system test passed"
