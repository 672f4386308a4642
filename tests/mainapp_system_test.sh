#!/usr/bin/env bash
# The main program MvlScope on a booted board, on an X server of its own, with the
# front-panel stand-in. Started before the board, it shows the splash library's
# picture centred on the 640 x 480 screen; once the board is up its main window
# covers the screen and the splash is gone; the stand-in saw the control values 0
# then 1 and the init command after the view's first update. The registry holds the
# firmware's model, the six DirPaths values and the process registration (the
# program's pid); the five data folders are on the instrument's disk C:; the build
# version was copied for the shell to read; "MvlScopeStart" opens from another
# program; the display gamma fix went into the driver's file once. Closed with WM_CLOSE: channel 1's position is as before, every LED is
# off, "MvlScopeExit" was there to see, the registration is gone and no power-off
# reached the journal. Started without DirectDraw, it says so and writes no chip register.
# Usage: mainapp_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR BUILD_REGISTRY MVLSCOPE FRONTPANEL WINTOOL
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 registry=$5 scope=$6 panel=$7 wintool=$8
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
systemTestWork mainapp
pcSystemSetup "$registry"
unset MVL_COM_TCP
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
hive=$MVL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.txt

# A unit with the optical converter: a model outside the small series.
script=$work/startup.cmd
{ echo "OpticalConverterOverride = 1"; cat "$startup/startup.cmd"; } >"$script"
boot() { echo --firmware "$firmware" --startup-dir "$startup" --script "$script" --data-root "$work/data"; }

# shownText ID: the string value isdbGetParam prints for ID (the line after its head).
shownText() {
  ask "isdbGetParam $1, -1, -1, 0"
  sed -n "/^ParamID = $1,/{n;s/^ *//;s/ *\$//;p}" <<<"$answer" | head -n 1
}
# shownElement ID INDEX: element INDEX of the array ID as dbmsShowParam prints it.
shownElement() {
  ask "dbmsShowParam $1"
  awk -v at="[$2]" '$1 == at { found = 1; next } found && $1 == "value" { print $2; exit }' <<<"$answer"
}
# hiveValue KEY NAME: the value's text in the hive file ("sz:..." or "dword:...").
hiveValue() {
  awk -v key="[$1]" -v name="\"$2\"" '
    /^\[/ { inside = ($0 == key) ; next }
    inside && index($0, name " = ") == 1 { print substr($0, length(name) + 4); exit }' "$hive"
}
# scopeWindow CLASS: the test socket's line of the visible top-level window of CLASS.
scopeWindows() { pcAsk scope windows; }

# An installed instrument: its disks were formatted by an earlier start.
"$rtboard" $(boot) --no-shell >"$work/first-boot.out" 2>&1 || fail "the first start failed: $(tail -n 20 "$work/first-boot.out")"

pcXvfb
pcFrontPanel "$panel"
# The view's own paint, its key colour included: no overlay over it.
pcScope scope "$scope" MVL_DDRAW=0

# The splash (240 x 120, the picture of SplashDLL) centred: (200, 180) to (440, 300).
start=$SECONDS
until scopeWindows | grep -q ' 200 180 440 300 1 '; do
  ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended before its splash"; }
  [ $((SECONDS - start)) -lt 120 ] || { scopeWindows; fail "no splash window"; }
  pause 0.1
done
pcAsk scope "idle 20000" >/dev/null
pcCapture "$work/splash.ppm"
# The splash picture as its file holds it, every pixel (the file read with PIL).
/usr/bin/python3 - "$work/splash.ppm" "$(dirname "$0")/../shim/outside/splash/pictures/splash.png" <<'PY' ||
import sys
from PIL import Image
screen, want = Image.open(sys.argv[1]).convert("RGB"), Image.open(sys.argv[2]).convert("RGB")
assert want.size == (240, 120), want.size
bad = [(x, y) for y in range(120) for x in range(240) if screen.getpixel((200 + x, 180 + y)) != want.getpixel((x, y))]
if bad:
    x, y = bad[0]
    print("%d pixels differ, the first at %d,%d: %s, not %s"
          % (len(bad), x, y, screen.getpixel((200 + x, 180 + y)), want.getpixel((x, y))))
    sys.exit(1)
PY
  fail "the splash picture is not on the screen"
pcProbes "$work/splash.ppm" "199,179=0,0,0" "440,300=0,0,0" || fail "the screen around the splash is not empty"

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"
waitFor "tmgrPowerupComplete" "^value = 1 " "the power-up transaction did not complete"

# The main window covers the screen; the splash is gone.
start=$SECONDS
until scopeWindows | grep -F "$frameClass" | grep -q ' 0 0 640 480 1 '; do
  ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended before its main window"; }
  [ $((SECONDS - start)) -lt 200 ] || { scopeWindows; cat "$work/scope.out"; fail "no main window"; }
  pause 0.2
done
# The splash closes once the frame's first update is done, which shows the frame first.
waitUntil "the splash is still shown" eval '! scopeWindows | grep -q " 200 180 440 300 1 "'
pcAdopt $(pcServerPids Ostrivel)   # the services server COM started for it
pcAsk scope "idle 20000" >/dev/null
pcCapture "$work/main.ppm"
# The graticule area's key colour where the splash was.
pcProbes "$work/main.ppm" "200,180=16,16,16" "320,240=16,16,16" "439,299=16,16,16" || fail "the splash left its picture"
# Without DirectDraw the program says so on its output and runs on without overlay
# (the key colour above is the view's own): no register of the graphics chip is written.
pcSaid scope "Could not open DirectDraw - check it is installed" || fail "no word of the missing DirectDraw"
! grep -q "^$pcPid_scope \(ExtEscape\|_outp\) " "$MVL_WIN32_RUNTIME/journal.log" 2>/dev/null ||
  fail "chip registers written without an overlay"

# The front panel: control values 0 then 1, the init command after the view's update.
waitUntil "the stand-in never saw the init command" pcPanelLogged Offde
[ "$(grep '^control ' "$panelLog" | tr '\n' ' ')" = "control 0 control 1 " ] ||
  fail "the control values: $(grep '^control ' "$panelLog" | tr '\n' ' ')"
[ "$(grep -n -m1 -x 'control 1' "$panelLog" | cut -d: -f1)" -lt "$(grep -n -m1 -x Offde "$panelLog" | cut -d: -f1)" ] ||
  fail "the init command came before the device started"

# The registry and the disk.
model=$(shownText 0x1078068)
[ -n "$model" ] && [ "${model#Qrs5}" = "$model" ] || fail "the firmware's model: \"$model\""
[ "$(hiveValue 'SOFTWARE\Morvantel\MvlScope' Model)" = "sz:\"$model\\0\"" ] ||
  fail "Model in the registry: $(hiveValue 'SOFTWARE\Morvantel\MvlScope' Model), the firmware's $model"
for v in ImagePath WaveformDataPath MeasurementPath SetupPath RefPath UserMaskPath; do
  [ -n "$(hiveValue 'SOFTWARE\Morvantel\MvlScope\DirPaths' "$v")" ] || fail "no DirPaths value $v"
done
for d in Data Images Masks Setups Waveforms; do
  [ -d "$MVL_DATA_ROOT/c/MvlScope/$d" ] || { find "$MVL_DATA_ROOT" -maxdepth 3; fail "no folder $d on the instrument's disk C:"; }
done
# The display gamma fix of a listed model, once: the driver's file and the mark.
gamma=$(find "$MVL_DATA_ROOT/c" -maxdepth 3 -ipath "*/windows/system32/chipsdsp.dat" | head -n 1)
[ -n "$gamma" ] || fail "no CHIPSDSP.DAT in the system folder"
/usr/bin/python3 - "$gamma" <<'PY' || fail "CHIPSDSP.DAT: $(cat "$gamma")"
import configparser, sys
c = configparser.ConfigParser()
c.optionxform = str
c.read(sys.argv[1])
sys.exit(0 if c["GammaCorrection"]["AdjustType"] == "32771" and c["GammaCorrection"]["Gamma"] == "80" else 1)
PY
[ "$(hiveValue 'SOFTWARE\Morvantel\MvlScope\Internal' AdjustedGamma)" = "dword:00000001" ] ||
  fail "AdjustedGamma: $(hiveValue 'SOFTWARE\Morvantel\MvlScope\Internal' AdjustedGamma)"
build=$(shownText 0x1f28068)
[ -n "$build" ] && [ "$(shownText 0x1674068)" = "$build" ] ||
  fail "hwAccount_Scope_version is \"$(shownText 0x1674068)\", the build version \"$build\""
[ "$("$wintool" event MvlScopeStart)" = open ] || fail "MvlScopeStart does not open from another program"
[ "$(hiveValue 'SOFTWARE\Morvantel\Imposter\MvlScope' dwPid)" = "dword:$(printf '%08x' "$pcPid_scope")" ] ||
  fail "the registration's dwPid: $(hiveValue 'SOFTWARE\Morvantel\Imposter\MvlScope' dwPid), the pid $pcPid_scope"

# Closing: the exit event appears for a watcher, the position comes back unchanged,
# the LEDs go off.
position=$(shownElement 0x0055805C 0)
[ -n "$position" ] || fail "no position of channel 1"
"$wintool" waitevent MvlScopeExit 120 >"$work/exitevent.out" 2>&1 &
watcher=$!
ownPid $watcher
pcAdopt $watcher
[ "$("$wintool" close "$frameClass" 120)" = closed ] || fail "the main window did not close"
waitUntil "MvlScope did not end" eval '! ownAlive $pcPid_scope'
wait "$watcher"
[ "$(cat "$work/exitevent.out")" = open ] || fail "no MvlScopeExit: $(cat "$work/exitevent.out")"
[ "$(grep '^leds' "$panelLog" | tail -n 1)" = "leds none" ] || fail "the LEDs at the end: $(grep '^leds' "$panelLog" | tail -n 1)"
[ "$(shownElement 0x0055805C 0)" = "$position" ] || fail "channel 1's position is $(shownElement 0x0055805C 0), was $position"
! grep -q 'Imposter' "$hive" || fail "the registration is still in the registry"
! grep -q 'ExitWindowsEx' "$MVL_WIN32_RUNTIME/journal.log" 2>/dev/null || fail "a restart or power-off reached the journal"
endBoard
echo "PASS"
