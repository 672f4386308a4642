#!/usr/bin/env bash
# The factory instrument holds the factory values, ranges and units of the tables in
# tests/data/factory_values (factory_values_system_test.py).
# Usage: factory_values_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR DBDEF TABLES_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4 dbdef=$5 tables=$6
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork factory_values
/usr/bin/python3 "$(dirname "$0")/factory_values_system_test.py" "$rtboard" "$firmware" "$startup" "$work" \
  "$dbdef" "$tables" || fail "the factory values differ"
