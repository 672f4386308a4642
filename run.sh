#!/usr/bin/env bash
# Installs what is missing, builds, and starts the instrument: rtboard with the
# firmware and its start-up script, the kernel shell on this terminal, and the PC
# side (scripts/run_instrument.sh). Settings: MVL_DATA_ROOT (default
# ~/.local/state/mvlscope) holds the RAM disks; --no-pc starts no PC program.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts/setup_env.sh
mvl_install_deps
mvl_build
exec ./scripts/run_instrument.sh "$@"
