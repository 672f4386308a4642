# Shared by run.sh and test.sh: package installation and the build.
MVL_BUILD_DIR="${MVL_BUILD_DIR:-$PWD/build}"
MVL_PACKAGES="cmake ninja-build g++ mold ccache python3 libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev libcairo2-dev libfontconfig-dev libfreetype-dev libpng-dev python3-pil fonts-dejavu-core fonts-dejavu-extra fonts-liberation xvfb xdotool x11-apps netpbm libffi-dev python3-pyvisa python3-pyvisa-py libjpeg62-turbo-dev poppler-utils ffmpeg xclip libfftw3-dev libkissfft-dev python3-numpy"

mvl_install_deps() {
  local missing=()
  for p in $MVL_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
  fi
}

# mvl_build [FOLDER [CMAKE-OPTION...]]: configures and builds FOLDER
# (default $MVL_BUILD_DIR).
mvl_build() {
  local dir="${1:-$MVL_BUILD_DIR}"
  shift $(($# > 0 ? 1 : 0))
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

# mvl_children_cpu: sets mvl_cpu_ms to the processor time (user and system, in ms)
# of every process this shell has started and waited for so far.
mvl_children_cpu() {
  local file="${TMPDIR:-/tmp}/mvl_times.$$" user sys t
  times >"$file"
  { read -r _ _; read -r user sys; } <"$file"
  rm -f "$file"
  mvl_cpu_ms=0
  for t in "$user" "$sys"; do
    local m=${t%%m*} sec=${t#*m}
    sec=${sec%s}
    mvl_cpu_ms=$((mvl_cpu_ms + m * 60000 + 10#${sec/./}))
  done
}

# mvl_phase NAME COMMAND...: runs COMMAND as one timed phase of a run, prints its wall
# time and the processor time it took, and appends
# "NAME<tab>seconds<tab>status<tab>cpu-seconds" to $MVL_PHASE_LOG when that is set
# (.ci/run sums the phases there).
mvl_phase() {
  local name=$1 start=$SECONDS status=0 cpu_before
  shift
  mvl_children_cpu
  cpu_before=$mvl_cpu_ms
  "$@" || status=$?
  local secs=$((SECONDS - start))
  mvl_children_cpu
  local cpu=$(((mvl_cpu_ms - cpu_before) / 1000))
  printf '== phase %s: %dm%02ds, processor time %dm%02ds%s\n' "$name" $((secs / 60)) $((secs % 60)) \
    $((cpu / 60)) $((cpu % 60)) "$([ $status -eq 0 ] || echo " (failed, status $status)")"
  if [ -n "${MVL_PHASE_LOG:-}" ]; then
    printf '%s\t%d\t%d\t%d\n' "$name" "$secs" "$status" "$cpu" >>"$MVL_PHASE_LOG"
  fi
  return $status
}

# mvl_suite FOLDER TIMEOUT [CTEST-OPTION...]: runs every test of the build folder
# FOLDER (or those the options select). The times of this run land in
# FOLDER/test-times.xml (JUnit), where .ci/run finds the slowest tests.
mvl_suite() {
  local dir=$1 timeout=$2
  shift 2
  local status=0
  (cd "$dir" && ctest --output-on-failure -j "${MVL_TEST_JOBS:-$(nproc)}" --timeout "$timeout" \
    --output-junit test-times.xml "$@") || status=$?
  # Only the end of a CI log may be kept: one line per failed test says why.
  [ $status -eq 0 ] || /usr/bin/python3 scripts/failed_tests_why.py "$dir/test-times.xml" || :
  return $status
}
