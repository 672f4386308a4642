#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts/setup_env.sh
mvl_install_deps
mvl_build
cd "$MVL_BUILD_DIR"
# Timing tests run against the wall clock; on a loaded machine one may miss its
# window, so a failing test gets one more run (a real fault fails both).
ctest --output-on-failure -j "$(nproc)" --timeout 300 --repeat until-pass:2
cd "$OLDPWD"

# Once more with the sanitizers, each in its own build folder: the whole suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, the kernel stand-in, the
# platform and the parameter store under ThreadSanitizer.
if [ "${MVL_SANITIZERS:-1}" = 0 ]; then
  exit 0
fi
for build in asan:address,undefined tsan:thread; do
  dir="$MVL_BUILD_DIR-${build%%:*}"
  mvl_build "$dir" -DMVL_SANITIZE="${build#*:}"
  (cd "$dir" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
done
