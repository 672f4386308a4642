# Shared start of the system tests that run the PC programs against a booted
# board, sourced after tests/system_test_lib.sh (and systemTestWork): one fresh
# data root for the board and the PC, fresh runtime and registry folders for the
# PC platform, the PC's drive C: on the instrument's disk "C:", and the host
# link's ports. PC processes are ended by pid when the test ends.
#
# pcSystemSetup BUILD_REGISTRY: the folders and settings. BUILD_REGISTRY is the
# build's registry (build/registry, where the build registered its servers); a
# copy of it is the PC's registry, with HKLM "Software\Morvantel\SSL" "EmbeddedIP"
# = "127.0.0.1" so that the services server links over TCP to the board's ports.
pcSystemSetup() {
  local buildRegistry=$1
  [ -f "$buildRegistry/HKEY_LOCAL_MACHINE.txt" ] || fail "no build registry in $buildRegistry"
  export MVL_DATA_ROOT=$work/data MVL_WIN32_RUNTIME=$work/runtime MVL_REGISTRY_DIR=$work/registry
  mkdir -p "$MVL_DATA_ROOT/c" "$MVL_WIN32_RUNTIME" "$MVL_REGISTRY_DIR"
  cp -r "$buildRegistry"/. "$MVL_REGISTRY_DIR"/
  rm -f "$MVL_REGISTRY_DIR"/*.lock "$MVL_REGISTRY_DIR"/registered.stamp
  printf '\n[SOFTWARE\\Morvantel]\n\n[SOFTWARE\\Morvantel\\SSL]\n"EmbeddedIP" = sz:"127.0.0.1\\0"\n' \
    >>"$MVL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.txt"
  # The instrument keeps its disk "C:" in the data root's folder c; the PC's C: is that disk.
  export MVL_DRIVES="C=$MVL_DATA_ROOT/c"
  # No video feed and no DirectDraw unless the test asks for them (pcVideoSource):
  # a board feeding one composes its whole screen at every vertical interval, and
  # a video port without one shows its moving pattern, redrawing the screen.
  unset MVL_VIDEO_SOURCE
  export MVL_DDRAW=0
  hostlinkPorts
  pcPids=""
  # pcGone ends the test from a subshell so.
  trap 'exit 1' TERM
  trap 'pcEndAll; ownKill KILL $pid; rm -rf "$work"; [ -n "${MVL_VIDEO_SOURCE:-}" ] && rm -f "/dev/shm/$MVL_VIDEO_SOURCE"' EXIT
}

# pcVideoSource: the board started next feeds the PC's video port through a
# shared frame of this test's own (MVL_VIDEO_SOURCE, removed when the test ends),
# and the PC programs started next have DirectDraw.
pcVideoSource() {
  export MVL_VIDEO_SOURCE="mvl-video-$$-$RANDOM"
  unset MVL_DDRAW
}

# pcStart NAME COMMAND...: starts a PC program as a process of its own, its output
# in $work/NAME.out and its input on the pipe $work/NAME.in (written with
# pcSend); its pid in pcPid and in the list pcEndAll ends.
pcStart() {
  local name=$1
  shift
  rm -f "$work/$name.in"
  mkfifo "$work/$name.in"
  "$@" <"$work/$name.in" >"$work/$name.out" 2>&1 &
  pcPid=$!
  pcAdopt $pcPid
  eval "pcPid_$name=$pcPid"
  eval "exec {pcIn_$name}>\"\$work/\$name.in\""
}

# pcSend NAME LINE: one line on the program's input.
pcSend() {
  local fd="pcIn_$1"
  printf '%s\n' "$2" >&"${!fd}"
}

# pcSaid NAME LINE: the program printed LINE (a whole line).
pcSaid() { grep -qxF -- "$2" "$work/$1.out" 2>/dev/null; }

# pcWait NAME LINE: waits until the program printed LINE; fails when it ended
# first or after two minutes.
pcWait() {
  local start=$SECONDS pidVar="pcPid_$1"
  until pcSaid "$1" "$2"; do
    ownAlive "${!pidVar}" || pcSaid "$1" "$2" || { cat "$work/$1.out"; fail "$1 ended before \"$2\""; }
    [ $((SECONDS - start)) -lt 120 ] || { cat "$work/$1.out"; fail "$1 never said \"$2\""; }
    pause 0.1
  done
}

# pcLine NAME PREFIX: the first line the program printed that starts with PREFIX.
pcLine() { grep -m 1 -F -- "$2" "$work/$1.out" | grep -m 1 "^$2" || :; }

# pcServerPids PROGRAM: the pids of the processes of PROGRAM (a file name) that
# run with this test's runtime folder, e.g. a local server COM started for a client.
pcServerPids() {
  local p
  for p in /proc/[0-9]*; do
    [ -r "$p/cmdline" ] || continue
    tr '\0' '\n' <"$p/cmdline" 2>/dev/null | head -n 1 | grep -q "/$1\$" || continue
    tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qxF "MVL_WIN32_RUNTIME=$MVL_WIN32_RUNTIME" || continue
    echo "${p#/proc/}"
  done
}

# pcAdopt PID...: processes that pcEndAll ends too (noted as they are now).
pcAdopt() {
  ownPid "$@"
  pcPids="$pcPids $*"
}

# pcEndAll: ends every PC process of the test that still runs.
pcEndAll() {
  local p
  ownKill KILL $pcPids
  for p in $pcPids; do wait "$p" 2>/dev/null; done
  pcPids=""
}

# --- The main program (MvlScope) on a screen of its own ---

# pcXvfb [WxH]: a private X server (640x480 unless given, 24 bits, no TCP) as
# DISPLAY, ended with the test.
pcXvfb() {
  local size=${1:-640x480}
  local fifo=$work/xvfb.display
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 9 -screen 0 "${size}x24" -nolisten tcp 9>"$fifo" >"$work/xvfb.out" 2>&1 &
  pcAdopt $!
  local number=""
  read -r -t 60 number <"$fifo" || fail "Xvfb did not start: $(cat "$work/xvfb.out")"
  export DISPLAY=":$number"
}

# pcFrontPanel PROGRAM: the front-panel stand-in on the runtime folder's
# frontpanel.in (lines sent as packets with pcPanelSend) and frontpanel.log.
pcFrontPanel() {
  panelIn=$MVL_WIN32_RUNTIME/frontpanel.in panelLog=$MVL_WIN32_RUNTIME/frontpanel.log
  rm -f "$panelIn" "$panelLog"
  mkfifo "$panelIn"
  "$1" "$panelIn" "$panelLog" >"$work/frontpanel.out" 2>&1 &
  pcPid_frontpanel=$!
  pcAdopt $!
  local start=$SECONDS
  until grep -qx ready "$panelLog" 2>/dev/null; do
    ownAlive "$pcPid_frontpanel" || fail "the front-panel stand-in ended: $(cat "$work/frontpanel.out")"
    [ $((SECONDS - start)) -lt 60 ] || fail "the front-panel stand-in never became ready"
    pause 0.1
  done
  exec {panelFd}<>"$panelIn"
}
pcPanelSend() { printf '%s\n' "$1" >&"$panelFd"; }
# pcPanelLogged LINE: the stand-in logged LINE (a whole line).
pcPanelLogged() { grep -qxF -- "$1" "$panelLog" 2>/dev/null; }

# pcScope NAME PROGRAM [ENV=VALUE...]: starts MvlScope as pcStart does, with its
# test socket $work/NAME.sock.
pcScope() {
  local name=$1 program=$2
  shift 2
  pcStart "$name" env MVL_TEST_SOCKET="$work/$name.sock" "$@" "$program"
}

# The main program's windows, a line each, from its test socket ("scope").
pcScopeWindows() { pcAsk scope windows; }
# pcMenuBarModeAtNextStart: the main program's next start shows the menu bar
# (its stored mode, "BUTTON_BAR_BUTTON" = 1, written into the test's hive file
# while the program is not running).
pcMenuBarModeAtNextStart() {
  /usr/bin/python3 - "$MVL_REGISTRY_DIR/HKEY_LOCAL_MACHINE.txt" <<'PY' || fail "the hive could not be edited"
import sys
path = sys.argv[1]
lines = open(path, encoding="latin-1").read().split("\n")
section = "[SOFTWARE\\Morvantel\\MvlScope\\Internal]"
value = '"BUTTON_BAR_BUTTON" = dword:00000001'
at = [i for i, l in enumerate(lines) if l.strip().lower() == section.lower()]
if at:
    i = at[0] + 1
    while i < len(lines) and not lines[i].startswith("["):
        if lines[i].lower().startswith('"button_bar_button"'):
            del lines[i]
            continue
        i += 1
    lines.insert(at[0] + 1, value)
else:
    lines += ["", section, value]
open(path, "w", encoding="latin-1").write("\n".join(lines))
PY
}

# pcStartScopeMain PROGRAM: starts the main program, waits (200 s) for its main
# window shown and enabled at 0 0 640 480 (the caller's $frameClass), adopts the
# services server it started, and returns once the front-panel stand-in has had
# the init command and the program is idle.
pcStartScopeMain() {
  pcScope scope "$1"
  local start=$SECONDS
  until pcScopeWindows | grep -F "$frameClass" | grep -q ' 0 0 640 480 1 '; do
    ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended before its main window"; }
    [ $((SECONDS - start)) -lt 200 ] || { pcScopeWindows; cat "$work/scope.out"; fail "no main window"; }
    pause 0.2
  done
  pcAdopt $(pcServerPids Ostrivel)
  waitUntil "the stand-in never saw the init command" pcPanelLogged Offde
  pcSettle
}
# pcChildRect ID: "L T R B" (screen) of the main program's first window of that id.
pcChildRect() { pcScopeWindows | awk -v id="$1" 'NF >= 8 && $(NF-6) == id { print $(NF-5), $(NF-4), $(NF-3), $(NF-2); exit }'; }
# pcWindowLine ID: the whole line of that window.
pcWindowLine() { pcScopeWindows | awk -v id="$1" 'NF >= 8 && $(NF-6) == id { print; exit }'; }
# pcSettle: the main program has handled what was posted to it.
pcSettle() { pcAsk scope "idle 20000" >/dev/null; }
# pcWaitWindow ID: waits up to 90 s for the main program's window of that id.
pcWaitWindow() {
  local start=$SECONDS
  until [ -n "$(pcChildRect "$1")" ]; do
    ownAlive "$pcPid_scope" || { cat "$work/scope.out"; fail "MvlScope ended waiting for window $1"; }
    [ $((SECONDS - start)) -lt 90 ] || { pcScopeWindows; fail "window $1 never came"; }
    pause 0.1
  done
}

# pcAsk NAME COMMAND: the answer of the program's test socket (multi-line answers
# up to "end"), waiting for the socket up to two minutes. When the program (pcPid_NAME)
# has ended, the test fails at once with the end of its output, from a command
# substitution too (after pcMayEnd NAME: status 3).
pcAsk() {
  local pidVar="pcPid_$1" rc=0
  /usr/bin/python3 - "$work/$1.sock" "$2" "${!pidVar:-}" <<'PY' || rc=$?
import os, socket, sys, time
path, cmd = sys.argv[1], sys.argv[2]
pid = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[3] else 0
def ended():
    # A child not reaped yet is a zombie: ended as well.
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except OSError:
        return True
def check():
    if pid and ended():
        sys.exit(3)
end = time.time() + 120
while not os.path.exists(path):
    check()
    if time.time() > end:
        sys.exit("no test socket " + path)
    time.sleep(0.05)
# A socket address holds 108 bytes: a deeper path goes through its folder's descriptor.
folder = os.open(os.path.dirname(path), os.O_PATH | os.O_DIRECTORY)
address = path if len(os.fsencode(path)) < 108 else "/proc/self/fd/%d/%s" % (folder, os.path.basename(path))
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
while True:
    try:
        s.connect(address)
        break
    except OSError:
        check()
        if time.time() > end:
            raise
        time.sleep(0.05)
s.settimeout(0.5)
s.sendall((cmd + "\n").encode())
buf = b""
multi = cmd.split()[0] in ("windows", "menu", "texts", "templates")
end = time.time() + 60
while True:
    try:
        chunk = s.recv(65536)
    except socket.timeout:
        check()
        if time.time() > end:
            raise
        continue
    if not chunk:
        check()
        break
    buf += chunk
    text = buf.decode(errors="replace")
    if (not multi and text.endswith("\n")) or (multi and (text == "end\n" or text.endswith("\nend\n"))):
        break
sys.stdout.write(buf.decode(errors="replace"))
PY
  if [ "$rc" = 3 ]; then
    local endingVar="pcEnding_$1"
    [ -n "${!endingVar:-}" ] || pcGone "$1"
  fi
  return "$rc"
}

# pcMayEnd NAME: what the test does next may end the program (its last input): a
# question it can no longer answer then returns status 3 instead of failing.
pcMayEnd() { eval "pcEnding_$1=1"; }

# pcGone NAME: the program has ended under the test: fails with the end of its
# output (an ASan report, say) and ends the test, also from a subshell.
pcGone() {
  local pidVar="pcPid_$1"
  {
    echo "FAIL${failWhere:+ ($failWhere)}: $1 (pid ${!pidVar:-?}) ended while the test was asking it; the end of $work/$1.out:"
    tail -n 80 "$work/$1.out" 2>/dev/null
  } >&2
  [ "$BASHPID" = "$$" ] || kill -TERM "$$"
  exit 1
}

# pcFocusWindow [NAME]: gives the keyboard to the newest visible X window whose name
# matches the pattern NAME (any), as a click alone may not under load; 1 when none.
pcFocusWindow() {
  local xwin
  xwin=$(xdotool search --onlyvisible --name "${1:-.}" 2>/dev/null | tail -n 1)
  [ -n "$xwin" ] || return 1
  xdotool windowfocus --sync "$xwin" 2>/dev/null || :
}

# pcCapture FILE: the whole X screen as a PPM file, in one GetImage of the root
# (python3-pil). Not xwd: the program's windows have a visual other than the
# root's, so xwd reads each such window on its own, and a popup that closes
# between its listing and its read fails the capture (BadMatch, BadDrawable).
pcCapture() {
  /usr/bin/python3 - "$1" 2>"$work/capture.err" <<'PY' || { cat "$work/capture.err" >&2; fail "no screen capture"; }
import os, sys
from PIL import ImageGrab
ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).convert("RGB").save(sys.argv[1], "PPM")
PY
}

# pcProbes FILE X,Y=R,G,B...: every probe pixel of the capture has its colour
# (python3-pil); the mismatches are printed and the status is 1.
pcProbes() {
  /usr/bin/python3 - "$@" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
bad = []
for probe in sys.argv[2:]:
    at, want = probe.split("=")
    x, y = (int(v) for v in at.split(","))
    want = tuple(int(v) for v in want.split(","))
    got = img.getpixel((x, y))
    if got != want:
        bad.append("%d,%d is %s, not %s" % (x, y, got, want))
print("\n".join(bad))
sys.exit(1 if bad else 0)
PY
}

# pcMenuTitles: the x of every title of the menu bar, left to right, found in a
# capture as the runs of text between gaps of the bar's ground.
pcMenuTitles() {
  pcCapture "$work/menubar.ppm"
  /usr/bin/python3 - "$work/menubar.ppm" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
w, h = img.size
ground = img.getpixel((1, 1))
# A column holds text when any of the bar's rows 2..16 differs from the ground.
cols = [any(img.getpixel((x, y)) != ground for y in range(2, 17)) for x in range(w)]
runs, start, gap = [], None, 0
for x, ink in enumerate(cols + [False] * 8):
    if ink:
        if start is None:
            start = x
        gap = 0
        end = x
    elif start is not None:
        gap += 1
        if gap >= 6:
            runs.append((start, end))
            start = None
print(" ".join(str((a + b) // 2) for a, b in runs))
PY
}

# pcMenuTitle N: "X Y" of the menu bar's title N (0 the first).
pcMenuTitle() {
  local titles
  read -r -a titles <<<"$(pcMenuTitles)"
  echo "${titles[$1]} 9"
}

# pcInkRow X0 X1 Y0 Y1 ITEM: the y of the text row of that number (0 the first, -1
# the last) between rows Y0 and Y1 of a capture, the rows found as the runs (5
# pixels or more) of rows with dark pixels in columns X0 to X1 (separators hold none).
pcInkRow() {
  pcCapture "$work/popup.ppm"
  /usr/bin/python3 - "$work/popup.ppm" "$@" <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
w, h = img.size
x0, x1, y0, y1, item = (int(v) for v in sys.argv[2:7])
def ink(y):
    return any(max(img.getpixel((x, y))) < 90 for x in range(max(0, x0), min(w, x1)))
runs, start = [], None
for y in range(max(0, y0), min(h, y1)):
    if ink(y):
        if start is None:
            start = y
    elif start is not None:
        if y - start >= 5:
            runs.append((start, y - 1))
        start = None
a, b = runs[item]
print((a + b) // 2)
PY
}

# pcMenuRow X ITEM: the y of the open popup's item of that number (0 the
# first) under the title at x.
pcMenuRow() { pcInkRow $(($1 - 10)) $(($1 + 60)) 22 100000 "$2"; }

# pcBoxShown NAME TITLE TEXT: the program shows a message box of that title whose
# text is TEXT (line ends compared without their carriage returns; the listing
# gives a window's first 255 characters).
pcBoxShown() {
  pcAsk "$1" windows | /usr/bin/python3 -c '
import sys
listing = sys.stdin.read()
title, text = sys.argv[1], sys.argv[2]
shown = " Static \"%s\" " % text[:255]
sys.exit(0 if "#32770 \"%s\"" % title in listing and shown.replace("\r", "") in listing.replace("\r", "") else 1)' "$2" "$3"
}

# pcEnded NAME SECONDS: the program ends within SECONDS (status 1 when not).
pcEnded() {
  local start=$SECONDS pidVar="pcPid_$1"
  while ownAlive "${!pidVar}"; do
    [ $((SECONDS - start)) -lt "$2" ] || return 1
    pause 0.1
  done
}

# pcRegisterTestPanel REGSVR PANEL: registers the test panel (a control with the
# control windows' frame interface, under the main program's table of ProgIDs)
# into this test's registry only; the build's registry never holds it.
pcRegisterTestPanel() {
  "$1" --registry "$MVL_REGISTRY_DIR" "$2" || fail "the test panel was not registered"
}

# pcClick X Y: a left click at that screen point, as the mouse gives it (xdotool).
pcClick() { xdotool mousemove "$1" "$2" click 1 || fail "xdotool could not click at $1,$2"; }
