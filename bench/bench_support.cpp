/*
 * Runs the registered benchmarks through a reporter that prints the usual console output and also
 * stores one result per function name and argument string. When the runs are over, the stored
 * results are sorted, matched with the entry whose function name carries the baseline suffix, and
 * written as tab-separated rows. The other half prepares a process for firmware code: a scratch
 * folder on the host, RAM disks formatted on top of it, and removal of the folder at exit. Set-up
 * failures detected here end the process through one function that prints to stderr and exits with
 * 1.
 */
#include "bench_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>
#include <vector>

#include "boardsim.h"
#include "ramDrv.h"
#include "semLib.h"
#include "vxfs.h"
#include "platform/sys_log.h"

namespace mvlbench {

namespace {

constexpr const char* kBaselineSuffix = "Baseline";

// A non-empty error marks the benchmark as failed; seconds is then not meaningful and the table
// prints the error in its place.
struct Result {
    double seconds = 0;   // real time per iteration
    std::string label;
    std::string counters;
    std::string error;
};

// Takes the first unit that is not larger than the value: 2.5e-5 s fails 1 and 1e-3, passes 1e-6
// and prints "25 us". The last unit is accepted whatever the value, so 5e-10 s prints "0.5 ns".
std::string formatTime(double seconds)
{
    static const struct {
        double scale;
        const char* unit;
    } units[] = {{1, "s"}, {1e-3, "ms"}, {1e-6, "us"}, {1e-9, "ns"}};
    char text[32];
    for (const auto& u : units)
        if (seconds >= u.scale || u.scale == 1e-9) {
            std::snprintf(text, sizeof text, "%.3g %s", seconds / u.scale, u.unit);
            return text;
        }
    return "?";
}

// Three significant digits with a decimal suffix: 2500000 gives "2.5M", 10000 gives "10k", 999
// stays "999".
std::string formatCount(double v)
{
    char text[32];
    if (v >= 1e6)
        std::snprintf(text, sizeof text, "%.3gM", v / 1e6);
    else if (v >= 1e3)
        std::snprintf(text, sizeof text, "%.3gk", v / 1e3);
    else
        std::snprintf(text, sizeof text, "%.3g", v);
    return text;
}

// Keeps the median of every benchmark (or its only run) while the console shows it.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            collect(run);
        ConsoleReporter::ReportRuns(runs);
    }

    // Keyed by function name, a slash and the arguments. The slash stays when there are no
    // arguments, as in "Boot/", and lookups must build the key the same way.
    std::map<std::string, Result> results;
    // One entry per key in the order first reported, which the sorted map would lose.
    std::vector<std::pair<std::string, std::string>> order;   // function name, arguments

private:
    void collect(const Run& run)
    {
        // With repetitions the library also reports aggregates such as mean and standard
        // deviation; of these just the median is used.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type == Run::RT_Aggregate && !median)
            return;
        const std::string key = run.run_name.function_name + "/" + run.run_name.args;
        // An existing entry is kept, so an error stored by an earlier repetition is still there
        // when the median arrives.
        auto [it, fresh] = results.try_emplace(key);
        if (fresh)
            order.emplace_back(run.run_name.function_name, run.run_name.args);
        Result& r = it->second;
        // Tested before the repetition filter below, so a failure in a single repetition is
        // recorded although its time would be ignored.
        if (run.error_occurred) {
            r.error = run.error_message;
            return;
        }
        if (!r.error.empty() || (!median && run.repetitions > 1))
            return;   // repetitions count through their median only
        // The adjusted time is in the run's own unit and the multiplier is units per second: 250
        // ms / 1000 = 0.25 s.
        r.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        r.label = run.report_label;
        r.counters.clear();
        for (const auto& [name, counter] : run.counters) {
            if (!r.counters.empty())
                r.counters += ", ";
            r.counters += formatCount(counter.value) + " " + name;
        }
    }
};

bool endsWith(const std::string& s, const std::string& suffix)
{
    // The size test comes first because the unsigned subtraction would wrap for a string shorter
    // than the suffix.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

int runAndReport(int argc, char** argv)
{
    // Initialize removes the flags it knows from argv, so whatever is left after the program name
    // is an error, told apart by status 2 from a failed benchmark's 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Rows in name order, batch sizes by number.
    auto rows = reporter.order;
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        // Numeric order puts 8000 before 10000, which a string comparison would not. atof stops at
        // the slash of "0/1", so rows that share a first argument tie and keep their reported
        // order.
        return std::atof(a.second.c_str()) < std::atof(b.second.c_str());
    });
    const char* tablePath = std::getenv("MVL_BENCH_TABLE");
    // Append mode lets several benchmark programs add to one table; the heading is therefore
    // written to stdout only.
    FILE* table = tablePath ? std::fopen(tablePath, "a") : stdout;
    if (table == nullptr)
        fatal(std::string("cannot open ") + tablePath);
    if (!tablePath)
        std::fprintf(table, "\nbenchmark\ttime/op\tbaseline\tbaseline time/op\tratio\tthroughput\n");
    int status = 0;
    for (const auto& [function, args] : rows) {
        const Result& r = reporter.results[function + "/" + args];
        // Stands before the baseline is skipped, so a failed baseline also makes the exit status
        // non-zero.
        if (!r.error.empty())
            status = 1;
        if (endsWith(function, kBaselineSuffix))
            continue;
        const std::string name = args.empty() ? function : function + "/" + args;
        // For "MaskPixmapSum" without arguments this looks up "MaskPixmapSumBaseline/".
        auto base = reporter.results.find(function + kBaselineSuffix + "/" + args);
        std::string time = r.error.empty() ? formatTime(r.seconds) : "FAILED: " + r.error;
        std::string baseLabel = "(none)", baseTime = "-", ratio = "-";
        if (base != reporter.results.end()) {
            baseLabel = base->second.label.empty() ? function + kBaselineSuffix : base->second.label;
            if (!base->second.error.empty()) {
                baseTime = "FAILED: " + base->second.error;
            } else {
                baseTime = formatTime(base->second.seconds);
                // Above 1 means slower than the baseline: 3 ms against 2 ms prints "1.50". A
                // failed side or a zero baseline time leaves "-".
                if (r.error.empty() && base->second.seconds > 0) {
                    char text[32];
                    std::snprintf(text, sizeof text, "%.2f", r.seconds / base->second.seconds);
                    ratio = text;
                }
            }
        }
        std::fprintf(table, "%s\t%s\t%s\t%s\t%s\t%s\n", name.c_str(), time.c_str(), baseLabel.c_str(),
                     baseTime.c_str(), ratio.c_str(), r.counters.c_str());
    }
    if (tablePath)
        std::fclose(table);
    return status;
}

std::filesystem::path scratchFolder()
{
    const char* env = std::getenv("MVL_BENCH_TMP");
    return env ? std::filesystem::path(env) : std::filesystem::path(MVL_BENCH_TMP_DEFAULT);
}

FirmwareDataRoot::FirmwareDataRoot(const std::string& name)
{
    // Short: the store keeps paths of at most 127 characters.
    root_ = scratchFolder() / (name + std::to_string(::getpid()));
    // Process ids are reused, so a folder left by an earlier process may have this very name.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    vxfsResetDevices();
    vxfsSetDataRoot(root_.string());
    boardsimSetNvramFile("");
    // The store opens files on kernel disks only: the definition goes onto a volume.
    for (auto [disk, blocks] : {std::pair{"/nvram", 254}, std::pair{"C:\\vxBoot", 20000},
                                std::pair{"/startup", 20000}}) {
        // Blocks of 512 bytes: 254 make 130,048 bytes and 20,000 make 10,240,000.
        BLK_DEV* dev = ramDevCreate(nullptr, 512, blocks, blocks, 0);
        if (dev == nullptr || dosFsMkfs(disk, dev) == nullptr)
            fatal(std::string("cannot make the disk ") + disk);
    }
    // copy_file throws when the source is missing or the target exists, so this failure does not
    // go through fatal.
    std::filesystem::copy_file(MVL_DBF_PATH, vxfsHostPath("/startup/MvlScope.DBF"));
    semInitForQueueCheckLogMsg();
    // Gone at the end of the program; a crashed run leaves it in the build folder.
    static std::vector<std::filesystem::path> roots;
    // Registered with the first root only. The vector is constructed before the handler is
    // registered, so the handler runs before the vector is destroyed.
    if (roots.empty())
        std::atexit([] {
            for (const auto& r : roots) {
                // The overload with an error code does not throw; an exception leaving an exit
                // handler would terminate the program.
                std::error_code ignored;
                std::filesystem::remove_all(r, ignored);
            }
        });
    roots.push_back(root_);
}

void fatal(const std::string& what)
{
    std::fprintf(stderr, "benchmark set-up: %s\n", what.c_str());
    // exit runs the registered handlers, so roots already on the list are still removed.
    std::exit(1);
}

}  // namespace mvlbench
