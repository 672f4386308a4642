#!/usr/bin/env bash
# Every argument-less query of the served command tables, fresh and after *RST,
# answers within 2 s or leaves a defined error in the event queue
# (query_answers.py); the board's output is shown on a failure.
# Usage: query_answers_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/../system_test_lib.sh"
systemTestWork query-answers
/usr/bin/python3 "$(dirname "$0")/query_answers.py" \
  --rtboard "$rtboard" --firmware "$firmware" --startup-dir "$startup" --work "$work/run" ||
  { grep "HASH LOOKUP FAILED" "$work/run/board.out" | sort | uniq -c; fail "a query answered nothing"; }
echo "PASS"
