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
  hostlinkPorts
  pcPids=""
  trap 'pcEndAll; [ -n "$pid" ] && kill -9 $pid 2>/dev/null; rm -rf "$work"' EXIT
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
  pcPids="$pcPids $pcPid"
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
    kill -0 "${!pidVar}" 2>/dev/null || pcSaid "$1" "$2" || { cat "$work/$1.out"; fail "$1 ended before \"$2\""; }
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

# pcAdopt PID...: processes that pcEndAll ends too.
pcAdopt() { pcPids="$pcPids $*"; }

# pcEndAll: ends every PC process of the test by its pid.
pcEndAll() {
  local p
  for p in $pcPids; do kill -9 "$p" 2>/dev/null; done
  for p in $pcPids; do wait "$p" 2>/dev/null; done
  pcPids=""
}
