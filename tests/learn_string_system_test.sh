#!/usr/bin/env bash
# The learn string on a booted board, asked by a controller on the GPIB port's
# socket (PyVISA) over the command groups loaded at boot: one answer line with
# headers even with headers off, the header and verbose settings in it and the
# status enables out of it, short keywords with verbose off, and each answer
# read back as a program message without a command error.
# Usage: learn_string_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork learn_string
client="/usr/bin/python3 $(dirname "$0")/gpib_control_client.py"
gpibPort

out=$work/board.out
startBoard
waitFor "topScriptComplete" "^value = 1 " "the start-up script did not complete"

run() {   # run NAME STEP...: the client's steps on one connection, output in $work/NAME.out
  local name=$1
  shift
  $client "$port" "$@" >"$work/$name.out" 2>&1 || { cat "$work/$name.out"; fail "client $name failed"; }
}
answerOf() { sed -n "$2p" "$work/$1.out" | sed 's/^= //'; }
units() { tr ';' '\n' <<<"$1"; }

# A learn string must read back cleanly: "*ESR?" before clears the register,
# "*ESR?" after must show no command error (bit 5).
readsBack() {   # readsBack NAME ANSWER
  run "$1" q:'*ESR?' w:"$2" q:'*ESR?'
  local esr
  esr=$(answerOf "$1" 2)
  [[ "$esr" =~ ^[0-9]+$ ]] || { cat "$work/$1.out"; fail "$1: no *ESR? answer"; }
  ((esr & 32)) && { cat "$work/$1.out"; fail "$1: the learn string read back with a command error (ESR $esr)"; }
  return 0
}

run long w:':DESE 255;:VERBOSE ON' q:':HEADER OFF;*LRN?'
long=$(answerOf long 1)
[ "$(grep -c '^= ' "$work/long.out")" = 1 ] || { cat "$work/long.out"; fail "*LRN? did not answer one line"; }
[[ "$long" == :* ]] || fail "the learn string does not start with ':': $long"
units "$long" | grep -qxF ":HEADER 0" || fail "no ':HEADER 0' unit: $long"
units "$long" | grep -qxF ":VERBOSE 1" || fail "no ':VERBOSE 1' unit: $long"
for kept in '*ESE' '*SRE' 'DESE'; do
  units "$long" | grep -qF -- "$kept" && fail "$kept is in the learn string: $long"
done
# The units' headers: absolute ones start with ":", relative ones with a letter.
units "$long" | grep -vqE '^:?[A-Z][A-Z0-9]*(:[A-Z][A-Z0-9]*)* ' && fail "a unit without a header: $long"
readsBack longBack "$long"

run short w:':VERBOSE OFF' q:'*LRN?'
short=$(answerOf short 1)
units "$short" | grep -qxF ":HEAD 0" || fail "no ':HEAD 0' unit: $short"
units "$short" | grep -qxF ":VERB 0" || fail "no ':VERB 0' unit: $short"
[ "${#short}" -lt "${#long}" ] || fail "short keywords did not shorten the learn string"
readsBack shortBack "$short"

# Read back, the short answer left the settings as they were.
run after q:':VERBOSE?' q:':HEADER?'
[ "$(answerOf after 1)" = 0 ] || { cat "$work/after.out"; fail "verbose not off after the read-back"; }
[ "$(answerOf after 2)" = 0 ] || { cat "$work/after.out"; fail "headers not off after the read-back"; }

endBoard
echo "learn string system test passed"
