#!/usr/bin/env bash
# Every value an enumerated setting can hold is answered by its query with the
# command set's keyword, or, for a value no keyword names, with event 220 and no
# answer; values the settings cannot hold are refused (keyword_answers.py). The
# board's look-up failures are shown on a failure.
# Usage: keyword_answers_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/../system_test_lib.sh"
systemTestWork keyword-answers
/usr/bin/python3 "$(dirname "$0")/keyword_answers.py" \
  --rtboard "$rtboard" --firmware "$firmware" --startup-dir "$startup" --work "$work/run" ||
  { grep -E "HASH LOOKUP FAILED|does not exist in param list" "$work/run/board.out" | sort | uniq -c; fail "a query did not answer as its keywords say"; }
echo "PASS"
