#!/usr/bin/env bash
# The waveform records' debug switch on the booted instrument: the shell finds
# WFM_HDR_DEBUG, off after boot, and switches it on and off again.
# Usage: wfm_records_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork wfm-records-system

out=$work/board.out
startBoard
ask "WFM_HDR_DEBUG"
grep -qE "value = 0 " <<<"$answer" || fail "the switch is not off after boot: $answer"
ask "WFM_HDR_DEBUG = 1"
ask "WFM_HDR_DEBUG"
grep -qE "value = 1 " <<<"$answer" || fail "the switch did not take 1: $answer"
ask "WFM_HDR_DEBUG = 0"
ask "WFM_HDR_DEBUG"
grep -qE "value = 0 " <<<"$answer" || fail "the switch did not go off again: $answer"
endBoard
