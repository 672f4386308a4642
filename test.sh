#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts/setup_env.sh
mvl_install_deps
mvl_build
cd "$MVL_BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" --timeout 300
