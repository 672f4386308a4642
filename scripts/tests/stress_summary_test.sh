#!/usr/bin/env bash
# The stress summary counts what ctest counts as failed: from the JUnit files of two
# real ctest rounds over a small project (a test that passes, one that fails in the
# first round only, one whose program is missing, one that skips itself, a disabled
# one), the lines name the failing and the missing test with their counts, the
# skipped and the disabled test are no failures, and the status is 1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
summary=$here/../stress_summary.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$work/src" "$work/logs"
cat >"$work/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(summary NONE)
enable_testing()
add_test(NAME passes COMMAND true)
# Fails while the mark file is there: the first round only.
add_test(NAME fails_once COMMAND sh -c "! test -e ${CMAKE_BINARY_DIR}/first")
add_test(NAME missing COMMAND ${CMAKE_BINARY_DIR}/no_such_program)
add_test(NAME skips COMMAND sh -c "exit 77")
set_tests_properties(skips PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME disabled COMMAND false)
set_tests_properties(disabled PROPERTIES DISABLED TRUE)
CMAKE
cmake -S "$work/src" -B "$work/build" >/dev/null
touch "$work/build/first"
for round in 1 2; do
  (cd "$work/build" && ctest --output-junit "$work/logs/round$round.xml" >"$work/logs/round$round.out" 2>&1) || :
  rm -f "$work/build/first"
done
# ctest's own list of the first round's failures is the reference.
ctestFailed=$(sed -n '/The following tests FAILED:/,/^Errors/s/^[[:space:]]*[0-9]* - \([a-z_]*\) .*/\1/p' \
  "$work/logs/round1.out" | sort | tr '\n' ' ')
[ "$ctestFailed" = "fails_once missing " ] || fail "ctest's first round failed: $ctestFailed"

status=0
out=$(/usr/bin/python3 "$summary" "$work/logs" 2) || status=$?
[ "$status" = 1 ] || fail "the status is $status, not 1: $out"
want=$'missing 2/2\nfails_once 1/2'
[ "$(head -n 2 <<<"$out")" = "$want" ] || fail "the lines: $out"
tail -n 1 <<<"$out" | grep -q "^2 of 5 tests failed at least once in 2 rounds (logs: " || fail "the count line: $out"
[ -f "$work/logs/missing.round1.log" ] && [ -f "$work/logs/fails_once.round1.log" ] ||
  fail "the failed runs' logs: $(ls "$work/logs")"
[ ! -e "$work/logs/fails_once.round2.log" ] && [ ! -e "$work/logs/skips.round1.log" ] ||
  fail "a log of a run that did not fail: $(ls "$work/logs")"
echo "stress summary test passed"
