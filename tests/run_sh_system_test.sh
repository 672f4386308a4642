#!/usr/bin/env bash
# ./run.sh's start of a built tree (scripts/run_instrument.sh) as a new user (ports
# of the test's own, as other boards may run on this machine): with a
# private X server as DISPLAY and the shell's lines from a pipe, MvlScope's main
# window shows; "exit" leaves no MvlScope, Ostrivel or front-panel stand-in in the
# runtime folder's process list. With --no-pc no PC program starts.
# Usage: run_sh_system_test.sh TMP_DIR WINTOOL
set -u
tmp=$1 wintool=$2
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/pc_system_lib.sh"
# A short name: the runtime folder's socket paths must fit the system's limit.
systemTestWork runsh
repo=$(cd "$(dirname "$0")/.." && pwd)
frameClass="{BEA99CC0-E5E3-11d3-AA7E-009027B36348}"
trap 'pcEndAll; ownKill KILL $runner; rm -rf "$work"' EXIT
runner=""
pcPids=""
# Where the run stands, so that a run cut short by ctest's limit says which step it was in.
step() { echo "[$SECONDS s] $*"; }

# A new user: a home and runtime of their own, none of our settings.
for v in $(env | sed -n 's/^\(MVL_[A-Z0-9_]*\)=.*/\1/p'); do
  [ "$v" = MVL_BUILD_DIR ] || unset "$v"
done
# Ports of its own: other boards on this machine may hold the defaults.
hostlinkPorts
gpibPort
export HOME=$work/home XDG_RUNTIME_DIR=$work/x
unset XDG_STATE_HOME XDG_CONFIG_HOME
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
runtime=$XDG_RUNTIME_DIR/mvlscope-win32
export MVL_WIN32_RUNTIME=$runtime   # for wintool only; the script finds the same default
step "X server"
pcXvfb

# The runtime folder's process list (its snapshot), without wintool itself.
listed() { timeout 30 "$wintool" procs | grep -v '/wintool\.exe$'; }
alive() {   # alive NAME: a live process of that program runs with this runtime folder
  local p
  for p in /proc/[0-9]*; do
    [ "$(basename "$(readlink "$p/exe" 2>/dev/null)")" = "$1" ] || continue
    tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qxF "MVL_WIN32_RUNTIME=$runtime" && return 0
  done
  return 1
}

mkfifo "$work/shell.in"
(unset MVL_WIN32_RUNTIME; exec "$repo/scripts/run_instrument.sh" <"$work/shell.in" >"$work/run.out" 2>&1) &
runner=$!
ownPid $runner
exec 3>"$work/shell.in"
step "run.sh started, waiting for MvlScope's main window"
start=$SECONDS
until timeout 30 "$wintool" state "$frameClass" 2>/dev/null | grep -q "^iconic 0 visible 1"; do
  ownAlive $runner || { cat "$work/run.out"; fail "run.sh ended before MvlScope's main window"; }
  [ $((SECONDS - start)) -lt 240 ] || { cat "$work/run.out"; fail "no main window"; }
  pause 0.5
done
for p in MvlScope Ostrivel frontpanel; do alive "$p" || fail "no $p running"; done
step "main window shown; exit"
echo "exit" >&3
exec 3>&-
start=$SECONDS
while ownAlive $runner; do
  [ $((SECONDS - start)) -lt 120 ] || fail "run.sh did not end after exit"
  pause 0.2
done
wait $runner || fail "run.sh ended with status $?: $(tail -n 20 "$work/run.out")"
runner=""
for p in MvlScope Ostrivel frontpanel; do
  ! alive "$p" || fail "$p still runs after exit"
  ! listed | grep -q "/$p\.exe$" || fail "$p is still in the runtime's process list: $(listed)"
done

# --no-pc: the board alone.
mkfifo "$work/shell2.in"
(unset MVL_WIN32_RUNTIME; exec "$repo/scripts/run_instrument.sh" --no-pc <"$work/shell2.in" >"$work/run2.out" 2>&1) &
runner=$!
ownPid $runner
exec 3>"$work/shell2.in"
step "run.sh --no-pc started"
printf 'i\n' >&3
start=$SECONDS
until grep -q "tShell\|->" "$work/run2.out"; do
  [ $((SECONDS - start)) -lt 120 ] || fail "the board without the PC did not answer"
  pause 0.2
done
for p in MvlScope Ostrivel frontpanel; do ! alive "$p" || fail "$p runs with --no-pc"; done
step "board answered; exit"
echo "exit" >&3
exec 3>&-
start=$SECONDS
while ownAlive $runner; do
  [ $((SECONDS - start)) -lt 60 ] || fail "run.sh --no-pc did not end after exit"
  pause 0.2
done
wait $runner || fail "run.sh --no-pc ended with status $?"
runner=""
echo "PASS"
