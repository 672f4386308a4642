// Set-up slots: save, recall, the empty slot's factory set-up, delete, secure
// erase, damaged slot files, and saves that do not fit the NVRAM disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "diagnostics/event_logger.h"
#include "paramdb/dbms_db_object.h"
#include "setup_test_support.h"
#include "mvl_test_paths.h"

using namespace setuptest;
using storetest::Bytes;

namespace {

// The array index is the slot number, so kNvramSlots[6] is Qrs6.DBS. Slots 0 to 8 live on the
// NVRAM disk; slots 9 and 10, listed next, live on the boot disk.
const char* const kNvramSlots[] = {"/nvram/Qrs0.DBS", "/nvram/Qrs1.DBS", "/nvram/Qrs2.DBS", "/nvram/Qrs3.DBS",
                                   "/nvram/Qrs4.DBS", "/nvram/Qrs5.DBS", "/nvram/Qrs6.DBS", "/nvram/Qrs7.DBS",
                                   "/nvram/Qrs8.DBS"};
const char* const kBootSlots[] = {"C:\\vxBoot\\Qrs9.DBS", "C:\\vxBoot\\Qrs10.DBS"};

// Gives false for an absent file too, so a true result also proves that the file exists. The check
// takes the address of the handle, and the handle is closed here afterwards.
bool validWithStamp(dbmsDbObject& db, const char* path)
{
    FILE* f = vxfsFopen(path, "rb");
    if (f == nullptr)
        return false;
    bool ok = db.dbmsCheckCrc(&f, true, 0) == 0;
    std::fclose(f);
    return ok;
}

class SetupSlots : public SetupFiles {};

}  // namespace

TEST_F(SetupSlots, SlotThreeBringsBackTheSetupAndLeavesPersistentOnlyValues)
{
    userValues(1);
    std::string saved = dump(setupParams());
    ASSERT_EQ(save("Qrs3.DBS"), 0);
    EXPECT_TRUE(store->setupExists[3]);
    EXPECT_EQ(vxfsFileSize("/nvram/Qrs3.DBS"), store->internalSetupSlotSize);
    EXPECT_TRUE(validWithStamp(*store, "/nvram/Qrs3.DBS"));

    // Variant 2 overwrites both the set-up values and the persistent-only ones, so the recall has
    // something to undo in the first group and something to leave alone in the second.
    userValues(2);
    std::string ownAfterChange = dump(ownParams());
    ASSERT_NE(dump(setupParams()), saved);
    EXPECT_EQ(recall("Qrs3.DBS"), 0);
    EXPECT_EQ(dump(setupParams()), saved);
    // After the commit the checkpoint area must hold the recalled values as well, not just the
    // working area that dump reads by default.
    EXPECT_EQ(dump(setupParams(), kCheckpointWord), saved);
    EXPECT_EQ(dump(ownParams()), ownAfterChange);

    // Slots on the boot disk work alike, and slots survive a restart.
    ASSERT_EQ(save("Qrs10.DBS"), 0);
    EXPECT_TRUE(validWithStamp(*store, "C:\\vxBoot\\Qrs10.DBS"));
    // Move the working values away from the saved ones again; otherwise the recall after the
    // restart would prove nothing.
    userValues(2);
    restart();
    EXPECT_TRUE(store->setupExists[3]);
    EXPECT_TRUE(store->setupExists[10]);
    EXPECT_EQ(recall("Qrs10.DBS"), 0);
    EXPECT_EQ(dump(setupParams()), saved);
}

TEST_F(SetupSlots, AnEmptySlotRecallsTheFactorySetup)
{
    // Start from values that differ from the factory ones, so that the recall has to change every
    // set-up parameter.
    userValues(1);
    std::string own = dump(ownParams());
    EXPECT_EQ(recall("Qrs5.DBS"), 0);
    EXPECT_EQ(dump(setupParams()), dump(setupParams(), kFactoryWord));
    EXPECT_EQ(dump(ownParams()), own);
    EXPECT_FALSE(vxfsExists("/nvram/Qrs5.DBS"));
}

TEST_F(SetupSlots, DeleteEmptiesTheSlotButKeepsItsFile)
{
    userValues(1);
    std::string saved = dump(setupParams());
    ASSERT_EQ(save("Qrs4.DBS"), 0);
    int32_t status = -1;
    store->dbmsDeleteSetupFile("Qrs4.DBS", &status);
    EXPECT_EQ(status, 0);
    // The delete clears the flag in memory and leaves a file that still passes its CRC check. A
    // recall goes by the flag and brings the factory set-up.
    EXPECT_FALSE(store->setupExists[4]);
    EXPECT_TRUE(validWithStamp(*store, "/nvram/Qrs4.DBS"));
    EXPECT_EQ(recall("Qrs4.DBS"), 0);
    EXPECT_EQ(dump(setupParams()), dump(setupParams(), kFactoryWord));

    // A start sets the flags again from the files it finds, so the deleted slot 4 comes back with
    // its old contents.
    restart();
    EXPECT_TRUE(store->setupExists[4]);
    EXPECT_EQ(recall("Qrs4.DBS"), 0);
    EXPECT_EQ(dump(setupParams()), saved);

    // Only the bare slot names name slots.
    for (const char* other : {"Qrs11.DBS", "qrs4.dbs", "/nvram/Qrs4.DBS", "Qrs4.DBS ", "Qrs04.DBS", "", "a.set"}) {
        // Preset to a value other than the expected one, so that a call that leaves status
        // unwritten is noticed. The refused names cover a number past 10, lower case, a full path,
        // a trailing blank and a leading zero.
        status = -1;
        store->dbmsDeleteSetupFile(other, &status);
        EXPECT_EQ(status, 161) << '"' << other << '"';
    }
    EXPECT_TRUE(store->setupExists[4]);

    // With slot 4 in use on the NVRAM disk and slot 9 on the boot disk, deleting all slots has to
    // reach both disks.
    ASSERT_EQ(save("Qrs9.DBS"), 0);
    status = -1;
    store->dbmsDeleteAllSetupFiles(&status);
    EXPECT_EQ(status, 0);
    for (bool exists : store->setupExists)
        EXPECT_FALSE(exists);
    EXPECT_TRUE(vxfsExists("C:\\vxBoot\\Qrs9.DBS"));
}

TEST_F(SetupSlots, SecureEraseLeavesElevenZeroFilledFiles)
{
    userValues(1);
    // One slot is in use on each disk and the other nine have no file yet, so the erase must
    // create files as well as overwrite them.
    ASSERT_EQ(save("Qrs0.DBS"), 0);
    ASSERT_EQ(save("Qrs9.DBS"), 0);
    userValues(2);
    std::string own = dump(ownParams());

    int32_t status = -1;
    transaction([&] {
        store->dbmsMvlsecureFiles(&status);
        // Compared inside the transaction, so it is the erase itself that brings the two areas in
        // line, not the commit that follows.
        EXPECT_EQ(std::memcmp(store->checkpointArea, store->workingArea, store->sizeOfRamDB), 0);
    });
    EXPECT_EQ(status, 0);
    std::vector<const char*> slots(std::begin(kNvramSlots), std::end(kNvramSlots));
    slots.insert(slots.end(), std::begin(kBootSlots), std::end(kBootSlots));
    ASSERT_EQ(slots.size(), 11u);
    for (const char* slot : slots) {
        Bytes file = fileBytes(slot);
        // Comparing with a zero-filled buffer of slot size checks the length and the contents
        // together.
        EXPECT_EQ(file, Bytes(static_cast<size_t>(store->internalSetupSlotSize), 0)) << slot;
    }
    for (bool exists : store->setupExists)
        EXPECT_FALSE(exists);
    EXPECT_EQ(dump(setupParams()), dump(setupParams(), kFactoryWord));
    EXPECT_EQ(dump(ownParams()), own);

    // The zeroed files fail the CRC check: the next start removes them.
    restart();
    for (const char* slot : slots)
        EXPECT_FALSE(vxfsExists(slot)) << slot;
}

TEST_F(SetupSlots, ADamagedOrForeignSlotFileIsNotRecalled)
{
    userValues(1);
    ASSERT_EQ(save("Qrs2.DBS"), 0);
    // The slot now holds variant 1 and the working area variant 2, so even a partial recall would
    // show up against the dump taken next.
    userValues(2);
    std::string before = dump(setupParams());
    Bytes good = fileBytes("/nvram/Qrs2.DBS");

    Bytes damaged = good;
    // One flipped bit in the last byte keeps the length right, so the refusal has to come from the
    // contents.
    damaged[damaged.size() - 1] ^= 0x40;
    storetest::writeFile(host("/nvram/Qrs2.DBS"), damaged);
    EXPECT_EQ(recall("Qrs2.DBS"), -123);
    EXPECT_EQ(dump(setupParams()), before);

    // Files with a right CRC and stamp that are not slot files: the current-value
    // file (longer) and a slot file whose table of contents was moved.
    storetest::writeFile(host("/nvram/Qrs2.DBS"), fileBytes("/nvram/Qrs5100.CVN"));
    EXPECT_EQ(recall("Qrs2.DBS"), -123);
    Bytes moved = good;
    // The big-endian word at offset 68 grows by 0x10000. The restamp that follows makes the CRC
    // match again, so the moved table is the sole reason left to refuse the file.
    storetest::putBe32(moved, 64 + 4, storetest::be32(moved, 64 + 4) + 0x10000);
    storetest::restamp(moved);
    storetest::writeFile(host("/nvram/Qrs2.DBS"), moved);
    EXPECT_EQ(recall("Qrs2.DBS"), -123);
    EXPECT_EQ(dump(setupParams()), before);

    // The untouched bytes are accepted again, which shows that the earlier refusals came from the
    // files and left no lasting state behind.
    storetest::writeFile(host("/nvram/Qrs2.DBS"), good);
    EXPECT_EQ(recall("Qrs2.DBS"), 0);
    EXPECT_NE(dump(setupParams()), before);
}

TEST_F(SetupSlots, ASaveThatDoesNotFitFailsCleanly)
{
    userValues(1);
    ASSERT_EQ(save("Qrs1.DBS"), 0);
    Bytes slot1 = fileBytes("/nvram/Qrs1.DBS");

    // Leave one block less than a slot needs.
    long slotBlocks = (store->internalSetupSlotSize + 511) / 512;
    long filler = vxfsFreeBytes("/nvram") - (slotBlocks - 1) * 512;
    // A filler size below zero would turn into a huge size_t in the cast below.
    ASSERT_GT(filler, 0);
    storetest::writeFile(host("/nvram") + "/FILLER.BIN", Bytes(static_cast<size_t>(filler), 0x55));

    userValues(2);
    // A failed save returns 256, while the cause, here -131, comes through the status that save()
    // keeps in lastStatus.
    EXPECT_EQ(save("Qrs6.DBS"), 256);
    EXPECT_EQ(lastStatus, -131);
    EXPECT_FALSE(vxfsExists("/nvram/Qrs6.DBS"));
    EXPECT_FALSE(store->setupExists[6]);
    // The persistent values were saved before the slot; the other slot is intact.
    EXPECT_TRUE(validWithStamp(*store, "/nvram/Qrs5100.CVN"));
    EXPECT_TRUE(validWithStamp(*store, "/nvram/Qrs5100.CVO"));
    EXPECT_EQ(fileBytes("/nvram/Qrs1.DBS"), slot1);
    // An existing slot frees its own room first.
    EXPECT_EQ(save("Qrs1.DBS"), 0);

    // A disk that takes no write at all: the persistent save fails first.
    vxfsSetFull("/nvram", true);
    EXPECT_EQ(save("Qrs7.DBS"), 256);
    EXPECT_EQ(lastStatus, -131);
    vxfsSetFull("/nvram", false);
    EXPECT_FALSE(vxfsExists("/nvram/Qrs7.DBS"));
    EXPECT_FALSE(store->setupExists[7]);
}

// The instrument's own definition: the two current-value files, nine NVRAM slots
// and a full event log on the 254-block NVRAM disk, whose DOS layout leaves 244
// blocks for files. Whatever does not fit fails cleanly, and the secure erase does
// not stop on a full disk.
TEST(SetupDiskBudget, RealDefinitionSlotsFitOrFailCleanly)
{
    // Declared before the store and the log, so it is destroyed after them.
    storetest::DataRoot root;
    storetest::writeFile(root.startupDir() + "/MvlScope.DBF", storetest::readFile(MVL_DBF_PATH));
    std::string dir = root.startupDir();
    auto store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
    ASSERT_EQ(store->dbmsStart(0x14000), 0);

    EventLogger log("/nvram/");
    log.logOverwrite(1);
    for (int i = 0; i < EVENT_LOG_ENTRIES; ++i)
        ASSERT_EQ(log.addLogEntry(0, 0, "an event text long enough to fill its record"), 0);
    long eventLogBytes = vxfsFileSize("/nvram/EVENTLOG.DAT");
    // Seven bytes come before the 88-byte records. With 100 entries, for example, the file would
    // be 8807 bytes and take 18 blocks.
    ASSERT_EQ(eventLogBytes, 7 + 88 * EVENT_LOG_ENTRIES);

    auto blocks = [](long bytes) { return (bytes + 511) / 512; };
    long slotBlocks = blocks(store->internalSetupSlotSize);
    long needed = 2 * blocks(store->internalSetupDBSize) + 9 * slotBlocks + blocks(eventLogBytes);
    const long fileBlocks = 244;
    RecordProperty("blocksNeeded", static_cast<int>(needed));
    std::printf("current-value files 2 x %ld blocks, slots 9 x %ld, event log %ld: %ld of %ld blocks\n",
                blocks(store->internalSetupDBSize), slotBlocks, blocks(eventLogBytes), needed,
                fileBlocks);

    int saved = 0;
    for (int slot = 0; slot <= 8; ++slot) {
        // Measured before each save, since every slot that fits leaves less room for the next one.
        // The outcome expected below follows from this value.
        bool fits = vxfsFreeBytes("/nvram") >= slotBlocks * 512;
        std::string name = "Qrs" + std::to_string(slot) + ".DBS";
        // Both keep -1 if the task body does not get as far as the save.
        int32_t status = -1, result = -1;
        ASSERT_EQ(storetest::runInTask([&] {
                      int32_t tid = 0;
                      store->dbmsBegin(0x14000, &tid);
                      result = store->dbmsSaveSetupFile(name.c_str(), &status);
                      store->dbmsCommit(0x14000, tid, 0);
                  }),
                  0);
        if (fits) {
            EXPECT_EQ(result, 0) << name;
            EXPECT_TRUE(store->setupExists[slot]);
            ++saved;
        } else {
            EXPECT_EQ(result, 256) << name;
            EXPECT_EQ(status, -131);
            EXPECT_FALSE(vxfsExists(kNvramSlots[slot]));
        }
    }
    // The shortage is rounded up to whole slots. If 260 blocks were needed and a slot took 20, the
    // 16 missing blocks would cost (16 + 19) / 20 = 1 slot, leaving 8 saved.
    EXPECT_EQ(saved, needed <= fileBlocks
                         ? 9
                         : 9 - static_cast<int>((needed - fileBlocks + slotBlocks - 1) / slotBlocks));
    EXPECT_TRUE(validWithStamp(*store, "/nvram/Qrs5100.CVN"));
    EXPECT_TRUE(validWithStamp(*store, "/nvram/Qrs5100.CVO"));

    int32_t status = -1;
    ASSERT_EQ(storetest::runInTask([&] {
                  int32_t tid = 0;
                  store->dbmsBegin(0x14000, &tid);
                  store->dbmsMvlsecureFiles(&status);
                  store->dbmsCommit(0x14000, tid, 0);
              }),
              0);
    EXPECT_EQ(status, 0);
    for (int slot = 0; slot <= 8; ++slot) {
        // A slot that found no room may still have no file after the erase, but a file that exists
        // must have full slot size and not be cut short.
        if (vxfsExists(kNvramSlots[slot])) {
            EXPECT_EQ(vxfsFileSize(kNvramSlots[slot]), store->internalSetupSlotSize);
        }
    }
    EXPECT_EQ(vxfsFileSize("/nvram/EVENTLOG.DAT"), eventLogBytes);
    storetest::dropStore(store);   // the refused slots' log lines name its file names
}
