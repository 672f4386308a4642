// The parameter store on the instrument's definition: look-up by hash identifier
// against a hash map, and saving the persistent values against plain writes with
// fsync of the same bytes into the same folder.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "bench_support.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_client_name.h"
#include "vxfs.h"

namespace {

// The store, started once for the process, and every parameter's identifier in a
// fixed shuffled order with the native identifier it must resolve to.
struct Store {
    mvlbench::FirmwareDataRoot root{"pdb"};
    std::unique_ptr<dbmsDbObject> db;
    std::vector<dbmsDbIdType> ids;
    std::vector<dbmsDbIdType> natives;
};

Store& store()
{
    static Store* s = [] {
        auto* s = new Store;
        std::string dir = s->root.startupDir();
        s->db = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        if (s->db->dbmsStart(DBMS_CLIENT_TMGR) != 0)
            mvlbench::fatal("the store does not start on the instrument's definition");
        std::vector<dbmsHashEntryType> entries = s->db->paramHashTable;
        std::shuffle(entries.begin(), entries.end(), std::mt19937(1));
        for (const dbmsHashEntryType& e : entries) {
            s->ids.push_back(e.hashId);
            s->natives.push_back(e.nativeId);
        }
        if (s->ids.size() < 1000)
            mvlbench::fatal("the definition has fewer parameters than expected");
        return s;
    }();
    return *s;
}

void ParamLookup(benchmark::State& state)
{
    Store& s = store();
    const size_t n = s.ids.size();
    size_t i = 0;
    for (auto _ : state) {
        dbmsDbIdType native = 0;
        if (s.db->dbmsHashLookup(s.ids[i], &native) != 0 || native != s.natives[i]) {
            state.SkipWithError("a parameter did not resolve to its native identifier");
            break;
        }
        if (++i == n)
            i = 0;
    }
    state.counters["parameters"] = static_cast<double>(n);
}
BENCHMARK(ParamLookup);

void ParamLookupBaseline(benchmark::State& state)
{
    Store& s = store();
    const size_t n = s.ids.size();
    std::unordered_map<dbmsDbIdType, dbmsDbIdType> map;
    map.reserve(n);
    for (size_t k = 0; k < n; ++k)
        map.emplace(s.ids[k], s.natives[k]);
    size_t i = 0;
    for (auto _ : state) {
        auto it = map.find(s.ids[i]);
        if (it == map.end() || it->second != s.natives[i]) {
            state.SkipWithError("a parameter did not resolve to its native identifier");
            break;
        }
        if (++i == n)
            i = 0;
    }
    state.SetLabel("std::unordered_map find");
}
BENCHMARK(ParamLookupBaseline);

std::vector<char> hostFileBytes(const char* devicePath)
{
    std::ifstream in(vxfsHostPath(devicePath), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SavePersistentValues(benchmark::State& state)
{
    Store& s = store();
    for (auto _ : state) {
        if (s.db->dbmsSavePersistentValues() != 0) {
            state.SkipWithError("dbmsSavePersistentValues failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(hostFileBytes(s.db->currValNewFilename).size() +
                                                 hostFileBytes(s.db->currValOldFilename).size()));
}
BENCHMARK(SavePersistentValues)->UseRealTime();

// The same two files' bytes, each written with write and fsync to a file of its own
// in the NVRAM disk's host folder.
void SavePersistentValuesBaseline(benchmark::State& state)
{
    Store& s = store();
    if (s.db->dbmsSavePersistentValues() != 0) {
        state.SkipWithError("dbmsSavePersistentValues failed");
        return;
    }
    const std::vector<char> files[2] = {hostFileBytes(s.db->currValOldFilename),
                                        hostFileBytes(s.db->currValNewFilename)};
    const std::string folder = vxfsHostPath("/nvram");
    const std::string paths[2] = {folder + "/BENCHA.TMP", folder + "/BENCHB.TMP"};
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            int fd = ::open(paths[k].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            bool ok = fd >= 0 && ::write(fd, files[k].data(), files[k].size()) ==
                                     static_cast<ssize_t>(files[k].size()) &&
                      ::fsync(fd) == 0;
            if (fd >= 0)
                ok = ::close(fd) == 0 && ok;
            if (!ok) {
                state.SkipWithError("cannot write the copy");
                break;
            }
        }
    }
    // The files count against the disk's capacity: leave the firmware its room.
    for (const std::string& p : paths)
        ::unlink(p.c_str());
    state.SetLabel("write+fsync of the same bytes");
}
BENCHMARK(SavePersistentValuesBaseline)->UseRealTime();

}  // namespace

MVL_BENCHMARK_MAIN()
