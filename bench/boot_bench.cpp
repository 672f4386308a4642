// Boot of the board to the end of the start-up script (rtboard --no-shell with the
// firmware, the real script and a fresh data root), against the same start with an
// empty script.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"

// POSIX leaves this declaration to the program; it passes the benchmark's own environment on to
// the board process.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs rtboard to its end with stdout and stderr in outFile; the exit status, or -1.
int runBoard(const std::string& script, const fs::path& dataRoot, const fs::path& outFile)
{
    // Named strings, because argv below holds their raw pointers until the spawn has returned.
    const std::string startupDir = MVL_STARTUP_DIR;
    const std::string root = dataRoot.string();
    const char* argv[] = {MVL_RTBOARD_PATH, "--firmware",  MVL_INSTFW_PATH,  "--startup-dir",
                          startupDir.c_str(), "--script", script.c_str(), "--data-root",
                          root.c_str(),       "--no-shell", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the opening of descriptor 1. Both streams then share one file offset and do not
    // overwrite each other's output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // Returns the error number directly instead of setting errno, hence the comparison with 0.
    int rc = posix_spawn(&pid, MVL_RTBOARD_PATH, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    // A board killed by a signal has no exit status and counts as -1.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The script's last line ran and no line failed.
bool bootedClean(const fs::path& outFile)
{
    std::ifstream in(outFile);
    bool sawEnd = false;
    for (std::string line; std::getline(in, line);) {
        // rfind at position 0 matches only at the start of the line. Reading goes on after the end
        // marker, so a later error still fails the boot.
        if (line.rfind("error:", 0) == 0)
            return false;
        if (line.rfind("-> tsComp", 0) == 0)
            sawEnd = true;
    }
    return sawEnd;
}

// Times the child process from spawn to exit. Clearing the data root, checking the output and
// deleting the folder happen while the timer is paused.
void bootLoop(benchmark::State& state, const std::string& script, bool checkScriptEnd)
{
    const fs::path work = mvlbench::scratchFolder() / ("boot" + std::to_string(::getpid()));
    fs::create_directories(work);
    const fs::path out = work / "board.out";
    long serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new number for each iteration, so no boot finds the data of the one before.
        const fs::path dataRoot = work / ("data" + std::to_string(++serial));
        fs::remove_all(dataRoot);
        state.ResumeTiming();
        const int status = runBoard(script, dataRoot, out);
        state.PauseTiming();
        if (status != 0) {
            state.SkipWithError(("rtboard ended with status " + std::to_string(status)).c_str());
            break;
        }
        if (checkScriptEnd && !bootedClean(out)) {
            state.SkipWithError("the start-up script did not run clean to its end");
            break;
        }
        fs::remove_all(dataRoot);
        state.ResumeTiming();
    }
    fs::remove_all(work);
}

void Boot(benchmark::State& state) { bootLoop(state, std::string(MVL_STARTUP_DIR) + "/startup.cmd", true); }
// Real time, because the work is done in a child process whose CPU time is not counted as this
// one's.
BENCHMARK(Boot)->UseRealTime()->Unit(benchmark::kMillisecond);

void BootBaseline(benchmark::State& state)
{
    const fs::path empty = mvlbench::scratchFolder() / ("empty" + std::to_string(::getpid()) + ".cmd");
    // Opening and closing the stream creates the empty file.
    std::ofstream(empty).close();
    // The end check is off: an empty script never prints the marker line that bootedClean looks
    // for.
    bootLoop(state, empty.string(), false);
    fs::remove(empty);
    state.SetLabel("rtboard with an empty script");
}
BENCHMARK(BootBaseline)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

MVL_BENCHMARK_MAIN()
