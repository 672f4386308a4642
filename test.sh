#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Each phase prints
# its wall time.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts/setup_env.sh
mvl_phase install mvl_install_deps

# MVL_PLAIN=unsanitized builds and runs only the tests that cannot run under the
# sanitizers (label "unsanitized"); every other test then runs in the ASan build.
# MVL_PLAIN=system (CI) builds everything and runs those and the system tests
# (label "system"); the ASan run then leaves the system tests out.
asan_suite_options=()
case "${MVL_PLAIN:-all}" in
  all)
    mvl_phase build mvl_build
    mvl_phase suite mvl_suite "$MVL_BUILD_DIR" 300 ;;
  unsanitized)
    mvl_phase "plain build" mvl_build "$MVL_BUILD_DIR" -DMVL_ONLY_UNSANITIZED=ON
    mvl_phase "plain suite" mvl_suite "$MVL_BUILD_DIR" 600 -L unsanitized ;;
  system)
    mvl_phase "plain build" mvl_build "$MVL_BUILD_DIR" -DMVL_ONLY_UNSANITIZED=OFF
    # The system tests spend much of their time waiting on the board (each boot's
    # power-up tests, some 13 s of settling waits) and the PC programs: four times
    # as many at once as there are processors.
    MVL_TEST_JOBS=${MVL_TEST_JOBS:-$(($(nproc) * 4))} \
      mvl_phase "plain suite" mvl_suite "$MVL_BUILD_DIR" 600 -L '^(system|unsanitized)$'
    asan_suite_options=(-LE '^system$') ;;
  *) echo "MVL_PLAIN: unknown choice '$MVL_PLAIN' (all, unsanitized or system)" >&2; exit 2 ;;
esac

# Once more with the sanitizers, each in its own build folder: "asan" runs the
# whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, "tsan" the
# kernel stand-in, the platform and the parameter store under ThreadSanitizer.
# Both by default, as CI runs them: CI then finds every object of a run on this
# machine in the compiler cache.
for build in ${MVL_SANITIZERS-asan tsan}; do
  case "$build" in
    asan) sanitize=address,undefined ;;
    tsan) sanitize=thread ;;
    0) continue ;;
    *) echo "MVL_SANITIZERS: unknown build '$build'" >&2; exit 2 ;;
  esac
  dir="$MVL_BUILD_DIR-$build"
  mvl_phase "$build build" mvl_build "$dir" -DMVL_SANITIZE="$sanitize"
  if [ "$build" = asan ] && [ ${#asan_suite_options[@]} -gt 0 ]; then
    # Without the system tests, the unit tests: many wait on threads or windows of
    # their own, so twice as many run at once as there are processors.
    MVL_TEST_JOBS=${MVL_TEST_JOBS:-$(($(nproc) * 2))} \
      mvl_phase "$build suite" mvl_suite "$dir" 600 "${asan_suite_options[@]}"
  else
    mvl_phase "$build suite" mvl_suite "$dir" 600
  fi
done
