#!/usr/bin/env bash
# Builds an optimised tree of its own and runs every benchmark; ends with a table
# of each benchmark against its baseline measured in the same run.
#   ./bench.sh                 median of 5 repetitions each
#   ./bench.sh --quick         one short run each: checks that they work, no figure
#   ./bench.sh ARGS...         further arguments go to every benchmark program
#                              (e.g. --benchmark_filter=TmgrBatch)
# MVL_BENCH_QUICK_DIR=FOLDER ./bench.sh --quick builds them in that existing build
# folder instead of the optimised tree (CI's check that they build and run).
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts/setup_env.sh
mvl_install_deps
MVL_BENCH_BUILD_DIR="${MVL_BENCH_BUILD_DIR:-$PWD/build-bench}"

run_args=(--benchmark_repetitions=5 --benchmark_display_aggregates_only=true
          --benchmark_enable_random_interleaving=true)
# A failed firmware assertion stops its task rather than the program: a limit turns
# such a hang into a failure.
limit=3600
quick=""
if [ "${1:-}" = "--quick" ]; then
  shift
  quick=1
  run_args=(--benchmark_repetitions=1 --benchmark_min_time=0.001)
  limit=600
  # bench_fft then plans FFTW with FFTW_ESTIMATE: measured plans of every length
  # would make the short run long.
  export MVL_BENCH_QUICK=1
fi

if [ -n "${MVL_BENCH_QUICK_DIR:-}" ]; then
  # A check that the benchmarks build and run, in a tree that is already built (CI's
  # plain tree) rather than a whole optimised tree of their own; its figures mean
  # nothing.
  [ -n "$quick" ] || { echo "MVL_BENCH_QUICK_DIR goes with --quick only" >&2; exit 2; }
  MVL_BENCH_BUILD_DIR=$MVL_BENCH_QUICK_DIR
  cmake -S . -B "$MVL_BENCH_BUILD_DIR" -G Ninja -DMVL_BENCH=ON >/dev/null
else
  cmake -S . -B "$MVL_BENCH_BUILD_DIR" -G Ninja -DMVL_BENCH=ON -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE=-O2 -DCMAKE_CXX_FLAGS_RELEASE=-O2 >/dev/null
fi
cmake --build "$MVL_BENCH_BUILD_DIR" --target benchmarks -j "$(nproc)"

table=$(mktemp)
trap 'rm -f "$table"' EXIT
status=0
for program in bench_paramdb bench_tmgr bench_boot bench_remote bench_board bench_fft bench_masks bench_meas; do
  echo "== $program"
  MVL_BENCH_TABLE=$table timeout "$limit" "$MVL_BENCH_BUILD_DIR/bench/$program" "${run_args[@]}" "$@" ||
    { echo "$program failed (status $?)"; status=1; }
done

echo
echo "Ratio = time per operation / baseline's time per operation, both measured in this run"
echo "($(nproc) CPUs; ${run_args[*]})."
{
  printf 'benchmark\ttime/op\tbaseline\tbaseline time/op\tratio\tthroughput\n'
  cat "$table"
} | awk -F'\t' '
  { for (i = 1; i <= NF; i++) { cell[NR, i] = $i; if (length($i) > w[i]) w[i] = length($i) } n = NR; if (NF > nf) nf = NF }
  END {
    for (r = 1; r <= n; r++) {
      line = ""
      for (i = 1; i <= nf; i++) line = line sprintf("%-" w[i] "s  ", cell[r, i])
      sub(/ +$/, "", line); print line
      if (r == 1) {
        rule = ""
        for (i = 1; i <= nf; i++) { for (k = 0; k < w[i]; k++) rule = rule "-"; rule = rule "  " }
        sub(/ +$/, "", rule); print rule
      }
    }
  }'
exit $status
