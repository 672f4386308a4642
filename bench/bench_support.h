// Shared by the benchmark programs: the main that runs the benchmarks and reports
// each against its baseline, and a fresh data root for firmware run in-process.
//
// Pairing: a benchmark "Name" (with any arguments) is compared with "NameBaseline"
// registered with the same arguments. The baseline sets its label to say what it
// measures. Times are medians over the repetitions when there are several.
#pragma once
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace mvlbench {

// Runs the benchmarks given on the command line, then prints one table row per
// benchmark with its baseline and ratio (appended as tab-separated rows to the
// file $MVL_BENCH_TABLE when set). Non-zero when a benchmark reported an error.
int runAndReport(int argc, char** argv);

// Folder for scratch files: $MVL_BENCH_TMP, else the build's bench-tmp folder.
std::filesystem::path scratchFolder();

// A fresh data root with "/nvram" (254 blocks) and the boot disk "C:\vxBoot"
// mounted, and a host folder holding the instrument's generated definition as the
// start-up directory. One per process: the kernel's disks are process-wide.
class FirmwareDataRoot {
public:
    explicit FirmwareDataRoot(const std::string& name);
    std::string startupDir() const { return "/startup"; }

private:
    std::filesystem::path root_;
};

// Stops the program with a message: set-up that fails leaves nothing to measure.
[[noreturn]] void fatal(const std::string& what);

}  // namespace mvlbench

#define MVL_BENCHMARK_MAIN()                                                                   \
    int main(int argc, char** argv) { return mvlbench::runAndReport(argc, argv); }
