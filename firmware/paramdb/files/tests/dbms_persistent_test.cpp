// Persistent values across restarts: saves rewrite the old current-value file, then
// the new one, so a save that stops between or inside them leaves one valid file; a
// save on a full or failing disk keeps the last valid file and the store goes on.
// Also the power-up recall (values and serial number) and the factory recall.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "paramdb/dbms_db_object.h"
#include "platform/nvram_config.h"
#include "value_test_support.h"
#include "vxfs.h"

using namespace storetest;

namespace {

// A power cycle: a new store on the same disks, with the power-up recall.
class StorePersistence : public ValueStore {
protected:
    void powerCycle()
    {
        restart();
        store->dbmsRecallCurrValNewDB();
    }
};

bool logged(LogCapture& log, const std::string& text)
{
    for (const std::string& line : log.lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// What the NVRAM disk's folder holds: file name and bytes (not the format marker).
using Disk = std::map<std::string, Bytes>;

Disk captureDisk(const std::string& folder)
{
    Disk disk;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string()[0] != '.')
            disk[entry.path().filename().string()] = readFile(entry.path().string());
    return disk;
}

void restoreDisk(const std::string& folder, const Disk& disk)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string()[0] != '.')
            std::filesystem::remove(entry.path());
    for (const auto& [name, bytes] : disk)
        writeFile(folder + "/" + name, bytes);
}

// What a kill at any instant of fn leaves on the disk in folder: its contents before
// each change fn makes there, and at the end.
std::vector<Disk> killPoints(const std::string& folder, const std::function<void()>& fn)
{
    static std::vector<Disk>* points = nullptr;
    static const std::string* watched = nullptr;
    std::vector<Disk> result;
    points = &result;
    watched = &folder;
    vxfsSetChangeHook([](const char* host) {
        if (std::string(host).rfind(*watched + "/", 0) == 0)
            points->push_back(captureDisk(*watched));
    });
    fn();
    vxfsSetChangeHook(nullptr);
    result.push_back(captureDisk(folder));
    return result;
}

// The values a save writes: persistent-only, set-up and a string.
struct Values {
    int32_t level;
    int64_t count;
    const char* name;
};

}  // namespace

TEST_F(StorePersistence, SavedValuesComeBackAtPowerUp)
{
    commitWith(1, [&] {
        setLong(kLevel, 7);
        setLLong(kCount, 42);
        setString(kName, "hello");
        setLong(kArray, 11, 3);
        setLong(kLevel + 0x100, 7);   // bits 7-13 are not part of the key
    });
    EXPECT_TRUE(valid(cvn()));
    EXPECT_EQ(cvo(), cvn());

    powerCycle();
    EXPECT_EQ(getLong(dbmsWorkingArea, kLevel), 7);
    EXPECT_EQ(getLLong(dbmsWorkingArea, kCount), 42);
    EXPECT_EQ(getString(dbmsWorkingArea, kName), "hello");
    EXPECT_EQ(getLong(dbmsWorkingArea, kArray, 3), 11);
    // The power-up transaction commits them; until then readers see the factory values.
    EXPECT_EQ(getLong(dbmsCheckpointArea, kLevel), 3);
    EXPECT_EQ(getLLong(dbmsCheckpointArea, kCount), 7);
}

TEST_F(StorePersistence, ASaveThatStopsBetweenOrInsideTheFilesLeavesOneValidFile)
{
    const Values first = {5, 50, "first"}, second = {6, 60, "second"};
    auto save = [&](const Values& v) {
        commitWith(1, [&] {
            setLong(kLevel, v.level);
            setLLong(kCount, v.count);
            setString(kName, v.name);
        });
    };
    save(first);
    Bytes firstFile = cvn();
    save(second);
    Bytes secondFile = cvn();
    ASSERT_TRUE(valid(firstFile));
    ASSERT_TRUE(valid(secondFile));
    ASSERT_EQ(cvo(), secondFile);
    dropStore(store);

    // Where the second save stopped, what the files held then, and what comes back.
    auto half = [](Bytes b) { b.resize(b.size() / 2); return b; };
    struct Case {
        const char* stop;
        Bytes oldFile, newFile;
        const Values& recalled;
    } cases[] = {
        {"inside the old file", half(secondFile), firstFile, first},
        {"between the files", secondFile, firstFile, first},
        {"inside the new file", secondFile, half(secondFile), second},
        {"at the start of the new file", secondFile, Bytes(), second},
    };
    for (const Case& c : cases) {
        writeFile(root.host("/nvram/Qrs5100.CVO"), c.oldFile);
        writeFile(root.host("/nvram/Qrs5100.CVN"), c.newFile);
        powerCycle();
        EXPECT_EQ(getLong(dbmsWorkingArea, kLevel), c.recalled.level) << c.stop;
        EXPECT_EQ(getLLong(dbmsWorkingArea, kCount), c.recalled.count) << c.stop;
        EXPECT_EQ(getString(dbmsWorkingArea, kName), c.recalled.name) << c.stop;
        EXPECT_TRUE(valid(cvn())) << c.stop;
        EXPECT_TRUE(valid(cvo())) << c.stop;
        dropStore(store);
    }
}

// A power loss is no orderly stop: what a save wrote counts only once the disk has
// it. Each file is made durable before the other is touched, so at every instant one
// of the two is whole on the disk, and both are when the save returns.
TEST_F(StorePersistence, EachFileOfASaveIsDurableBeforeTheNextIsWritten)
{
    static std::vector<std::string>* events = nullptr;
    std::vector<std::string> seen;
    events = &seen;
    auto name = [](const char* host) { return std::filesystem::path(host).filename().string(); };
    static std::string (*nameOf)(const char*) = +name;
    vxfsSetChangeHook([](const char* host) { events->push_back("change " + nameOf(host)); });
    vxfsSetSyncHook([](const char* host) { events->push_back("sync " + nameOf(host)); });
    commitWith(1, [&] { setLong(kLevel, 9); });
    vxfsSetChangeHook(nullptr);
    vxfsSetSyncHook(nullptr);

    // The changes of each file in one run, then its sync; the old file first.
    std::vector<std::string> runs;
    for (const std::string& e : seen)
        if (runs.empty() || runs.back() != e)
            runs.push_back(e);
    EXPECT_EQ(runs, (std::vector<std::string>{"change Qrs5100.CVO", "sync Qrs5100.CVO", "change Qrs5100.CVN",
                                              "sync Qrs5100.CVN"}));
    EXPECT_TRUE(valid(cvn()));
    EXPECT_EQ(cvo(), cvn());
}

TEST_F(StorePersistence, AFullDiskKeepsTheLastSavedFileAndTheStoreGoesOn)
{
    commitWith(1, [&] { setLong(kLevel, 5); });
    Bytes saved = cvn();

    vxfsSetFull("/nvram", true);
    LogCapture log;
    int32_t result = -1;
    // In a task of its own: a failed save must not stop the task.
    EXPECT_EQ(runInTask([&] {
                  int32_t id = 0;
                  store->dbmsBegin(0x14000, &id);
                  setLong(kLevel, 6);
                  result = store->dbmsCommit(0x14000, id, 0);
              }),
              0);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(logged(log, "dbmsSavePersistentValues: cannot write /nvram/Qrs5100.CVO, "
                            "the last saved values stay in /nvram/Qrs5100.CVN"));
    EXPECT_EQ(cvn(), saved);
    EXPECT_FALSE(valid(cvo()));
    EXPECT_EQ(getLong(dbmsCheckpointArea, kLevel), 6);
    EXPECT_EQ(store->pendingNvChanges, 1);

    // Still full: the damaged old file is tried again, the new one stays untouched.
    commitWith(0, [] {});
    EXPECT_EQ(cvn(), saved);
    Bytes afterFailure = cvn();
    vxfsSetFull("/nvram", false);

    // Once the disk takes writes again, the next commit saves what is pending.
    commitWith(0, [] {});
    EXPECT_EQ(store->pendingNvChanges, 0);
    EXPECT_TRUE(valid(cvn()));
    EXPECT_EQ(cvo(), cvn());
    powerCycle();
    EXPECT_EQ(getLong(dbmsWorkingArea, kLevel), 6);

    // A power cycle right after the failed save recalls the last saved value.
    dropStore(store);
    writeFile(root.host("/nvram/Qrs5100.CVN"), afterFailure);
    writeFile(root.host("/nvram/Qrs5100.CVO"), Bytes());
    powerCycle();
    EXPECT_EQ(getLong(dbmsWorkingArea, kLevel), 5);
}

TEST_F(StorePersistence, AfterTheNewFileFailedTheNextSaveRewritesItFirst)
{
    commitWith(1, [&] { setLong(kLevel, 5); });
    // The new file's place cannot be written: a folder stands there.
    std::string newHost = root.host("/nvram/Qrs5100.CVN");
    std::filesystem::remove(newHost);
    std::filesystem::create_directory(newHost);
    LogCapture log;
    commitWith(0, [&] { setLong(kLevel, 6); });
    EXPECT_TRUE(logged(log, "cannot write /nvram/Qrs5100.CVN, the last saved values stay in "
                            "/nvram/Qrs5100.CVO"));
    Bytes onlyValid = cvo();
    ASSERT_TRUE(valid(onlyValid));
    EXPECT_EQ(store->currValFileState, dbmsDbObject::dbmsCurrValNewDamaged);

    // A full disk now: rewriting the old file first would destroy the only valid copy.
    std::filesystem::remove(newHost);
    vxfsSetFull("/nvram", true);
    commitWith(0, [&] { setLong(kLevel, 7); });
    vxfsSetFull("/nvram", false);
    EXPECT_EQ(cvo(), onlyValid);

    dropStore(store);
    powerCycle();
    EXPECT_EQ(getLong(dbmsWorkingArea, kLevel), 6);
}

TEST_F(StorePersistence, FactoryRecallResetsSetupValuesOnly)
{
    commitWith(1, [&] {
        setLong(kLevel, 9);
        setLLong(kCount, 42);
        setString(kLabel, "user");
        setLong(kArray, 0, 1);
    });
    int32_t id = 0;
    ASSERT_EQ(store->dbmsBegin(0x14000, &id), 0);
    setLong(kLevel, 8);   // persistent only, inside the transaction
    int32_t status = -1;
    EXPECT_EQ(store->dbmsRecallFactoryFile(&status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(store->exitStatus, 201);
    EXPECT_EQ(getLLong(dbmsWorkingArea, kCount), 7);
    EXPECT_EQ(getString(dbmsWorkingArea, kLabel), "x");
    EXPECT_EQ(getLong(dbmsWorkingArea, kArray, 1), 2);
    EXPECT_EQ(getLong(dbmsWorkingArea, kLevel), 8);
    EXPECT_EQ(getLLong(dbmsCheckpointArea, kCount), 42);
    ASSERT_EQ(store->dbmsRollback(0x14000, id), 0);
    EXPECT_EQ(getLLong(dbmsWorkingArea, kCount), 42);
}

// The start after a failed one: the factory fall-back comes right after the power-up
// recall, while the check-point area still holds the factory values. Persistent-only
// values stay the saved ones, in memory and in the files, start after start.
TEST_F(StorePersistence, FactoryFallBackAtPowerUpKeepsPersistentOnlyValues)
{
    commitWith(1, [&] {
        setLong(kLevel, 9);
        setString(kName, "kept");
        setLLong(kCount, 42);
    });
    const Bytes saved = cvn();
    for (int start = 1; start <= 2; ++start) {
        powerCycle();
        commitWith(0, [&] {
            int32_t status = -1;
            EXPECT_EQ(store->dbmsRecallFactoryFile(&status), 0);
        });
        EXPECT_EQ(getLong(dbmsCheckpointArea, kLevel), 9) << start;
        EXPECT_EQ(getString(dbmsCheckpointArea, kName), "kept") << start;
        EXPECT_EQ(getLLong(dbmsCheckpointArea, kCount), 7) << start;
        EXPECT_EQ(cvn(), saved) << start;
        EXPECT_EQ(cvo(), saved) << start;
    }

    // Once committed, a save writes what the instrument holds.
    commitWith(1, [] {});
    powerCycle();
    EXPECT_EQ(getLong(dbmsWorkingArea, kLevel), 9);
    EXPECT_EQ(getString(dbmsWorkingArea, kName), "kept");
    EXPECT_EQ(getLLong(dbmsWorkingArea, kCount), 7);
}

TEST_F(StorePersistence, SerialNumberAtPowerUp)
{
    // Stored value still the factory default: NVRAM's serial number is set.
    dbmsNString serial = {};
    serial.fillWith("SN123");
    nvramConfigCommitValue(NVRAM_SERIAL_NUMBER_ID, &serial);
    powerCycle();
    EXPECT_EQ(getString(dbmsWorkingArea, kSerial), "SN123");
    EXPECT_EQ(store->pendingNvChanges, 2);
    commitWith(0, [] {});
    EXPECT_EQ(store->pendingNvChanges, 0);

    // A stored serial number that differs from the default goes to NVRAM.
    commitWith(0, [&] { setString(kSerial, "OWN42"); });
    powerCycle();
    NvramConfigBlock block;
    nvramConfigLoadValuesFromNvram(&block);
    ASSERT_EQ(block.serialLength, 5u);
    EXPECT_EQ(std::string(block.serialNumber, 5), "OWN42");
    EXPECT_EQ(getString(dbmsWorkingArea, kSerial), "OWN42");
}

// A kill at any instant after a commit: during the saves that follow (the save
// task's, the orderly stop's), and during the next start (the repair of a damaged
// file, the factory fall-back after a failed start, its commit and save) and the
// start after that. Every start recalls and commits the committed value.
TEST_F(StorePersistence, ACommittedValueSurvivesAKillAtEveryLaterStep)
{
    const std::string nvram = root.host("/nvram");
    // A start as "tmgr" makes it: the recall, then the power-up transaction.
    auto start = [&](bool fallBack) {
        powerCycle();
        commitWith(0, [&] {
            int32_t status = -1;
            if (fallBack) {
                EXPECT_EQ(store->dbmsRecallFactoryFile(&status), 0);
            }
        });
    };
    auto committedAfterStart = [&](const Disk& disk, bool fallBack) {
        dropStore(store);
        restoreDisk(nvram, disk);
        start(fallBack);
        return getLong(dbmsCheckpointArea, kLevel);
    };

    commitWith(1, [&] { setLong(kLevel, 5); });
    // Inside the commit that changes the value, a kill leaves the old or the new one.
    std::vector<Disk> inCommit = killPoints(nvram, [&] { commitWith(0, [&] { setLong(kLevel, 6); }); });
    ASSERT_GT(inCommit.size(), 2u);
    for (size_t k = 0; k + 1 < inCommit.size(); ++k) {
        int32_t value = committedAfterStart(inCommit[k], true);
        EXPECT_TRUE(value == 5 || value == 6) << "killed at step " << k << " of the commit: " << value;
    }
    dropStore(store);
    restoreDisk(nvram, inCommit.back());
    restart();
    store->dbmsRecallCurrValNewDB();
    commitWith(0, [] {});
    ASSERT_EQ(getLong(dbmsCheckpointArea, kLevel), 6);

    std::vector<Disk> inSave = killPoints(nvram, [&] { commitWith(1, [] {}); });
    ASSERT_GT(inSave.size(), 2u);
    int starts = 0;
    for (size_t k = 0; k < inSave.size(); ++k) {
        for (bool fallBack : {false, true}) {
            EXPECT_EQ(committedAfterStart(inSave[k], fallBack), 6) << "killed at step " << k << " of a save";
            dropStore(store);
            restoreDisk(nvram, inSave[k]);
            std::vector<Disk> inStart = killPoints(nvram, [&] {
                start(fallBack);
                commitWith(1, [] {});
            });
            for (size_t n = 0; n < inStart.size(); ++n, ++starts)
                for (bool nextFallBack : {false, true})
                    EXPECT_EQ(committedAfterStart(inStart[n], nextFallBack), 6)
                        << "killed at step " << k << " of a save, then at step " << n
                        << " of the next start (factory fall-back " << fallBack << ", then "
                        << nextFallBack << ")";
        }
    }
    EXPECT_GT(starts, 4 * static_cast<int>(inSave.size()));
}
