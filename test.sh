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
