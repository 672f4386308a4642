#!/usr/bin/env bash
# The instrument as ./run.sh starts it from a built tree: rtboard with the firmware and
# its start-up script, the kernel shell on this terminal, and (unless --no-pc or
# --no-shell) the PC side: the build's servers registered into the user's registry,
# the front-panel stand-in and MvlScope, on $DISPLAY or headless. When the shell ends
# MvlScope is closed, then the services server and the stand-in are ended by pid.
# Settings: MVL_BUILD_DIR, MVL_DATA_ROOT, MVL_REGISTRY_DIR, MVL_WIN32_RUNTIME,
# MVL_HOSTLINK_PORT, MVL_DRIVES (see the README).
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/own_processes.sh
build=${MVL_BUILD_DIR:-$PWD/build}
build=$(cd "$build" && pwd)
data_root="${MVL_DATA_ROOT:-${XDG_STATE_HOME:-$HOME/.local/state}/mvlscope}"
mkdir -p "$data_root"
export MVL_DATA_ROOT=$data_root

pc=1
args=()
for a in "$@"; do
  case $a in
    --no-pc) pc=0 ;;
    --no-shell) pc=0; args+=("$a") ;;
    *) args+=("$a") ;;
  esac
done

frame_class="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
pc_pids=()
runtime=""
own_frame=""

# The processes of PROGRAM (a host path) that run with this runtime folder.
runtime_pids() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe" 2>/dev/null)" = "$1" ] || continue
    tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qxF "MVL_WIN32_RUNTIME=$runtime" || continue
    echo "${p#/proc/}"
  done
}

pc_stop() {
  [ -n "$runtime" ] || return 0
  "$build/tools/wintool/wintool" close "$frame_class" 60 >/dev/null 2>&1 ||
    echo "run.sh: MvlScope did not close; ending it" >&2
  local p
  for p in $(runtime_pids "$build/pc/ScopeServices/app/Ostrivel"); do kill -TERM "$p" 2>/dev/null; done
  ownKill TERM "${pc_pids[@]}"
  for p in "${pc_pids[@]}"; do wait "$p" 2>/dev/null; done
  [ -z "$own_frame" ] || rm -f "$own_frame"
  runtime=""
}

if [ "$pc" = 1 ]; then
  export MVL_REGISTRY_DIR="${MVL_REGISTRY_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/mvlscope/registry}"
  runtime="${MVL_WIN32_RUNTIME:-${XDG_RUNTIME_DIR:+$XDG_RUNTIME_DIR/mvlscope-win32}}"
  runtime="${runtime:-/tmp/mvlscope-win32-$(id -u)}"
  export MVL_WIN32_RUNTIME=$runtime
  mkdir -p "$MVL_REGISTRY_DIR" "$MVL_WIN32_RUNTIME" "$data_root/c"
  # Ports below 1024 are root's: an ordinary user's board listens higher.
  if [ -z "${MVL_HOSTLINK_PORT:-}" ] && [ "$(id -u)" -ne 0 ]; then
    export MVL_HOSTLINK_PORT=20100
    echo "run.sh: host link on port $MVL_HOSTLINK_PORT (MVL_HOSTLINK_PORT)"
  fi
  # The PC's drive C: is the instrument's disk "C:".
  export MVL_DRIVES="${MVL_DRIVES:-C=$data_root/c}"
  # The board's display feeds the PC's video port through this shared frame: one
  # of this run's own, removed at the end, so that the PC never shows a frame left
  # by an earlier run or written by a board still running from one.
  if [ -z "${MVL_VIDEO_SOURCE:-}" ]; then
    export MVL_VIDEO_SOURCE="mvlscope-video-$(id -u)-$$"
    own_frame=/dev/shm/$MVL_VIDEO_SOURCE
  fi
  mapfile -t servers <"$build/registry_servers.args"
  "$build/tools/regsvr/regsvr" --registry "$MVL_REGISTRY_DIR" "${servers[@]}" ||
    echo "run.sh: some servers could not be registered" >&2
  "$build/tools/wintool/wintool" regdefault 'Software\Morvantel\SSL' EmbeddedIP 127.0.0.1 >/dev/null ||
    echo "run.sh: EmbeddedIP could not be written" >&2
fi

trap pc_stop EXIT
"$build/shim/rtboard/rtboard" \
  --firmware "$build/firmware/libinstfw.so" \
  --startup-dir "$build/startup" \
  --script "$build/startup/startup.cmd" \
  --data-root "$data_root" "${args[@]}" <&0 &
board=$!
# Ctrl-C is the board's (it stops as on "exit"); this script goes on to the clean-up.
trap '' INT

if [ "$pc" = 1 ]; then
  panel_in=$runtime/frontpanel.in
  rm -f "$panel_in"
  mkfifo "$panel_in"
  "$build/shim/win32/files/frontpanel" "$panel_in" "$runtime/frontpanel.log" </dev/null >/dev/null 2>&1 &
  pc_pids+=($!)
  ownPid $!
  "$build/pc/MainApp/MvlScope" </dev/null >>"$runtime/MvlScope.out" 2>&1 &
  pc_pids+=($!)
  ownPid $!
fi

wait "$board"
status=$?
pc_stop
exit $status
