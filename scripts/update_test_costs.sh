#!/usr/bin/env bash
# Refreshes tests/test_costs.txt, the measured times that let a fresh build folder start
# its longest tests first, from the timing data ctest kept in a build folder.
# Usage: scripts/update_test_costs.sh [BUILD_FOLDER]   (default ./build)
set -euo pipefail
cd "$(dirname "$0")/.."
data="${1:-build}/Testing/Temporary/CTestCostData.txt"
[ -s "$data" ] || { echo "no test timings in $data: run the suite there first" >&2; exit 1; }
{
  echo "# Seconds each test took in a suite run (ctest's timing data format: name, runs,"
  echo "# seconds), read by ./test.sh into a build folder that has no timings of its own,"
  echo "# so that the longest tests start first. Tests under a second are left out."
  echo "# Refresh with scripts/update_test_costs.sh after a suite run."
  # Names with blanks cannot be read back from this format; those tests are short.
  awk '$0 == "---" { exit } NF == 3 && $3 >= 1.0 { printf "%s 1 %.1f\n", $1, $3 }' "$data" | sort -k3,3nr
} >tests/test_costs.txt
echo "tests/test_costs.txt: $(grep -vc '^#' tests/test_costs.txt) tests"
