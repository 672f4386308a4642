#!/usr/bin/env bash
# Runs the whole suite again and again at a high parallelism to find the tests that
# fail now and then.
# Usage: scripts/stress_tests.sh [--sanitizers] [ROUNDS] [JOBS] [-- CTEST-OPTION...]
#   ROUNDS  how many times the suite runs (10)
#   JOBS    tests at once (twice the number of CPUs)
#   --sanitizers  the ASan/UBSan build instead of the plain one
#   after --, options for ctest, e.g. -R Watchdog to stress a few tests only
# The output of every failed test run is kept in one folder; the last lines name
# each test that failed at least once with its failures/rounds, and the count.
# system_paramdb_kill_after_commit runs in its long form: MVL_KILL_ROUNDS kills in
# each of MVL_KILL_CHAINS chains a round (10 and 2, new seeds each round: 200 kills
# in the default ten rounds), and system_paramdb_kill kills MVL_KILL_BOOT_ROUNDS
# boots (30). The settings soak system_settings_soak runs for
# MVL_SOAK_SECONDS (600) a round, on a new seed each round.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/setup_env.sh

usage() { sed -n '4,16p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
sanitizers=0
numbers=()
while [ $# -gt 0 ]; do
  case $1 in
    --sanitizers) sanitizers=1 ;;
    --) shift; break ;;
    -h|--help) usage ;;
    *) [[ $1 =~ ^[1-9][0-9]*$ ]] || usage; numbers+=("$1") ;;
  esac
  shift
done
[ ${#numbers[@]} -le 2 ] || usage
rounds=${numbers[0]:-10}
jobs=${numbers[1]:-$((2 * $(nproc)))}

mvl_install_deps
if [ $sanitizers = 1 ]; then
  dir="$MVL_BUILD_DIR-asan"
  mvl_build "$dir" -DMVL_SANITIZE=address,undefined
else
  dir=$MVL_BUILD_DIR
  mvl_build "$dir"
fi

export MVL_KILL_ROUNDS=${MVL_KILL_ROUNDS:-10} MVL_KILL_CHAINS=${MVL_KILL_CHAINS:-2}
export MVL_KILL_BOOT_ROUNDS=${MVL_KILL_BOOT_ROUNDS:-30}
export MVL_SOAK_SECONDS=${MVL_SOAK_SECONDS:-600}

logs="$dir/stress-logs/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$logs"
logs=$(cd "$logs" && pwd)
start=$SECONDS
for round in $(seq 1 "$rounds"); do
  # A failing test must not end the loop: its round is counted from the JUnit file.
  (cd "$dir" && ctest -j "$jobs" --timeout 900 --output-junit "$logs/round$round.xml" "$@" \
    >"$logs/round$round.out" 2>&1) || true
  echo "round $round of $rounds: $(grep -E 'tests passed|No tests were found' "$logs/round$round.out" | tail -n 1)"
done
status=0
/usr/bin/python3 scripts/stress_summary.py "$logs" "$rounds" || status=$?
echo "$rounds rounds at $jobs jobs in $(((SECONDS - start) / 60))m$(((SECONDS - start) % 60))s"
exit $status
