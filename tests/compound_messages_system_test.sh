#!/usr/bin/env bash
# Compound program messages on the booted instrument's GPIB port (a plain socket):
# a table of messages, each followed by the settings it must leave, read back one
# query at a time, with batching on and off (compound_messages_client.py); every
# message acts as its parts sent one by one, in order. The channel branch query
# without a channel number answers every channel, and the learn string read after
# *RST and sent back gives the same learn string.
# Usage: compound_messages_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
. "$(dirname "$0")/gpib_session_lib.sh"
systemTestWork compound-messages

sessionBoot
/usr/bin/python3 "$(dirname "$0")/compound_messages_client.py" "$MVL_GPIB_PORT" >"$work/table.out" 2>&1 ||
  { cat "$work/table.out"; fail "a compound message did not act as its parts in order"; }
cat "$work/table.out"
sessionWhole "after the compound messages"
sessionEnd
echo "compound messages system test passed"
