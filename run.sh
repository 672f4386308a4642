#!/usr/bin/env bash
# Installs what is missing, builds, and starts the instrument: rtboard with the
# firmware and its start-up script, then the kernel shell on this terminal.
# Settings: MVL_DATA_ROOT (default ~/.local/state/mvlscope) holds the RAM disks.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts/setup_env.sh
mvl_install_deps
mvl_build
data_root="${MVL_DATA_ROOT:-${XDG_STATE_HOME:-$HOME/.local/state}/mvlscope}"
mkdir -p "$data_root"
exec "$MVL_BUILD_DIR/shim/rtboard/rtboard" \
  --firmware "$MVL_BUILD_DIR/firmware/libinstfw.so" \
  --startup-dir "$MVL_BUILD_DIR/startup" \
  --script "$MVL_BUILD_DIR/startup/startup.cmd" \
  --data-root "$data_root" "$@"
