// The save and recall group on the harness: set-up slots and their errors, the
// slot names, the paths of set-up and waveform files (default folders, the
// extension of the file format, names refused before anything is written), the
// order of a waveform save's transactions and the deletion of references.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "command_group_test.h"
#include "ramDrv.h"
#include "remote/commands/saveRecall_ids.h"
#include "remote/commands/save_recall_actions.h"

using namespace saveRecallIds;

namespace {

// The instrument's "C:" disk, where the default folders lie.
class SaveRecallCmds : public cmdtest::CommandGroupTest {
protected:
    void SetUp() override
    {
        CommandGroupTest::SetUp();
        BLK_DEV* dev = ramDevCreate(nullptr, 512, 16384, 16384, 0);
        ASSERT_NE(dev, nullptr);
        ASSERT_NE(dosFsMkfs("C:", dev), nullptr);
    }

    // Sends a waveform save or recall and plays the executor: once the mode shows
    // the operation running, it is ended (the mode back at OFF), which the
    // command waits for.
    std::string ended(const std::string& message, uint32_t running)
    {
        h.start(0, message);
        waitForMode(running);
        h.put(saveRecallWfm_mode, kModeOff);
        return h.finish(0);
    }
    void waitForMode(uint32_t mode)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (static_cast<uint32_t>(h.number(saveRecallWfm_mode)) != mode && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(static_cast<uint32_t>(h.number(saveRecallWfm_mode)), mode);
    }

    static constexpr uint32_t kModeOff = 0x00264004;
};

const std::string kWaveforms = "C:\\MvlScope\\Waveforms\\";

TEST_F(SaveRecallCmds, SlotNumbersOutsideTheirRangeAreRefusedWithTheirText)
{
    const std::string slot = "Setup Slot selection must be between 1 and 10";
    const std::string recall = "Setup Slot selection must be between 0 (Factory) and 10";
    struct Case {
        const char* message;
        const std::string& text;
    } cases[] = {
        {"*SAV 0", slot},          {"*SAV 11", slot},          {":SAVe:SETUp -1", slot}, {"*SDS 0", slot},
        {":DELEte:SETUp 11", slot}, {":SETUp:NAMe 0,\"x\"", slot}, {"*RCL 11", recall},     {":RECAll:SETUp -1", recall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const int before = h.transactions(0);
        h.send(0, c.message);
        EXPECT_EQ(h.events(0), (std::vector<cmdtest::Event>{{222, c.text}}));
        EXPECT_EQ(h.transactions(0), before);
    }
    EXPECT_EQ(h.send(0, ":SETUp:NAMe? 11"), "");
    EXPECT_EQ(h.events(0), (std::vector<cmdtest::Event>{{222, slot}}));
}

TEST_F(SaveRecallCmds, ASavedSlotBringsItsSettingsBackAndNamesStayWithTheirSlot)
{
    h.send(0, ":ACQuire:NUMAVg 16;*SAV 3");
    h.send(0, ":ACQuire:NUMAVg 64");
    ASSERT_EQ(ask(":ACQuire:NUMAVg?"), "64");
    h.send(0, "*RCL 3");
    EXPECT_EQ(ask(":ACQuire:NUMAVg?"), "16");
    h.send(0, ":SETUp:NAMe 3,\"bench\"");
    EXPECT_EQ(h.text(setupMgr_setupLabels, 2), "bench");
    EXPECT_EQ(ask(":SETUp:NAMe? 3"), "\"bench\"");
    // The factory set-up by number and by keyword.
    for (const char* message : {"*RCL 0", ":RECAll:SETUp FACtory"}) {
        SCOPED_TRACE(message);
        h.send(0, ":ACQuire:NUMAVg 64");
        h.send(0, message);
        EXPECT_NE(ask(":ACQuire:NUMAVg?"), "64");
    }
    EXPECT_TRUE(h.eventCodes(0).empty());
}

TEST_F(SaveRecallCmds, ASetUpFileNameGoesFirstThenTheRecallAlone)
{
    const int before = h.transactions(0);
    h.send(0, ":RECAll:SETUp \"x\"");
    EXPECT_EQ(h.transactions(0) - before, 2);
    EXPECT_EQ(h.text(setupMgr_filename), "C:\\MvlScope\\Setups\\x");
}

TEST_F(SaveRecallCmds, FilePathsTakeTheirFolderAndTheExtensionOfTheFormat)
{
    struct Case {
        const char* name;
        bool addExtension;
        uint32_t format;
        const char* path;   // null: refused
    } cases[] = {
        {"trace", true, FILEmatlab, "C:\\MvlScope\\Waveforms\\trace.dat"},
        {"trace", true, FILEmathcad, "C:\\MvlScope\\Waveforms\\trace.dat"},
        {"trace", true, FILEspreadCSV, "C:\\MvlScope\\Waveforms\\trace.csv"},
        {"trace", true, FILEspreadTXT, "C:\\MvlScope\\Waveforms\\trace.txt"},
        {"trace", true, FILEinternal, "C:\\MvlScope\\Waveforms\\trace.wfm"},
        {"a.b", true, FILEmatlab, "C:\\MvlScope\\Waveforms\\a.b"},
        {"", true, FILEspreadCSV, "C:\\MvlScope\\Waveforms\\untitled.csv"},
        {"trace", false, FILEmatlab, "C:\\MvlScope\\Waveforms\\trace"},
        {"C:\\data\\t", true, FILEmatlab, "C:\\data\\t.dat"},
        {"Q:\\elsewhere", true, FILEmatlab, nullptr},
        {"C:\\..\\..\\etc\\passwd", false, FILEmatlab, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char out[128] = "junk";
        const bool ok = saveRecallPath(c.name, std::strlen(c.name), kWaveformDirectory, c.addExtension, c.format,
                                       out, sizeof out);
        EXPECT_EQ(ok, c.path != nullptr);
        EXPECT_STREQ(out, c.path != nullptr ? c.path : "");
    }
    // 127 characters fit; one more, or an extension that would pass them, does not.
    const std::string folder = "C:\\MvlScope\\Waveforms\\";
    const std::string fits(127 - folder.size(), 'n');
    char out[128];
    EXPECT_TRUE(saveRecallPath(fits.data(), fits.size(), kWaveformDirectory, false, 0, out, sizeof out));
    EXPECT_EQ(std::strlen(out), 127u);
    EXPECT_FALSE(saveRecallPath(fits.data(), fits.size(), kWaveformDirectory, true, FILEmatlab, out, sizeof out));
    const std::string longer = fits + "n";
    EXPECT_FALSE(saveRecallPath(longer.data(), longer.size(), kWaveformDirectory, false, 0, out, sizeof out));
    // A NUL inside the received name would name another file.
    EXPECT_FALSE(saveRecallPath("a\0b", 3, kWaveformDirectory, false, 0, out, sizeof out));
}

TEST_F(SaveRecallCmds, NamesThatWouldNameAnotherFileAreRefusedBeforeAnythingIsWritten)
{
    const std::string tooLong(140, 'n');
    h.send(0, ":SAVe:WAVEform:FILEFormat INTERNal");
    h.send(0, ":SAVe:SETUp \"first\"");
    h.eventCodes(0);
    const std::string setupFile = h.text(setupMgr_filename);
    for (const std::string& message : std::vector<std::string>{
             ":SAVe:SETUp \"" + tooLong + "\"", ":RECAll:SETUp \"" + tooLong + "\"", ":SAVe:SETUp \"Q:\\x\"",
          ":SAVe:WAVEform CH1,\"" + tooLong + "\"", ":RECAll:WAVEform \"" + tooLong + "\",REF2",
          ":SAVe:WAVEform CH1,\"Q:\\x\""}) {
        SCOPED_TRACE(message);
        const int before = h.transactions(0);
        h.send(0, message);
        EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{257});
        EXPECT_EQ(h.transactions(0), before);
    }
    EXPECT_EQ(h.text(setupMgr_filename), setupFile);
}

TEST_F(SaveRecallCmds, AWaveformSaveWritesItsOperandsThenTheSaveAlone)
{
    ASSERT_NE(h.number(wfmMgr_activationState, 0), 0);
    // The device alone, the operands together, then the mode alone.
    int before = h.transactions(0);
    ended(":SAVe:WAVEform CH1,REF3", WFMsave);
    EXPECT_EQ(h.transactions(0) - before, 3);
    EXPECT_EQ(h.number(saveRecallWfm_saveSource), WFMch1);
    EXPECT_EQ(h.number(saveRecallWfm_saveDestination), WFMref3);
    EXPECT_EQ(h.text(saveRecallWfm_filename), kWaveforms + "CVX_REF3.WFM");
    EXPECT_EQ(h.number(saveRecallWfm_IOdevice), WFMdisk);

    h.send(0, ":SAVe:WAVEform:FILEFormat MATLab");
    before = h.transactions(0);
    ended(":SAVe:WAVEform CH1,\"trace\"", WFMsave);
    EXPECT_EQ(h.transactions(0) - before, 3);
    EXPECT_EQ(h.text(saveRecallWfm_filename), kWaveforms + "trace.dat");
    EXPECT_EQ(h.number(saveRecallWfm_saveDestination), WFMfile);
    EXPECT_EQ(h.number(saveRecallWfm_exportFromUI), DBMSfalse);
    h.eventCodes(0);

    // A source that is not active: 2241 and nothing written.
    ASSERT_EQ(h.number(wfmMgr_activationState, 5), 0);
    before = h.transactions(0);
    h.send(0, ":SAVe:WAVEform MATH2,REF3");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{2241});
    EXPECT_EQ(h.transactions(0), before);
    EXPECT_EQ(h.number(saveRecallWfm_saveSource), WFMch1);

    // Once the math is defined and shown it is active, and saved like a channel.
    h.send(0, ":MATH2:DEFine \"CH1*2\";:SELect:MATH2 ON");
    h.eventCodes(0);
    ASSERT_NE(h.number(wfmMgr_activationState, 5), 0);
    before = h.transactions(0);
    ended(":SAVe:WAVEform MATH2,REF3", WFMsave);
    EXPECT_EQ(h.transactions(0) - before, 3);
    EXPECT_EQ(h.number(saveRecallWfm_saveSource), WFMmath2);
    EXPECT_EQ(h.number(saveRecallWfm_saveDestination), WFMref3);
    EXPECT_EQ(h.text(saveRecallWfm_filename), kWaveforms + "CVX_REF3.WFM");
}

// A recall right behind a save leaves the save's operands alone until the save
// has ended: the write reads them only when the executor signals it.
TEST_F(SaveRecallCmds, TheNextCommandWaitsUntilTheSaveHasEnded)
{
    h.start(0, ":SAVe:WAVEform CH1,REF3;:RECAll:WAVEform \"old.wfm\",REF2");
    waitForMode(WFMsave);
    const int during = h.transactions(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(h.transactions(0), during);
    EXPECT_EQ(h.number(saveRecallWfm_saveSource), WFMch1);
    EXPECT_EQ(h.number(saveRecallWfm_saveDestination), WFMref3);

    h.put(saveRecallWfm_mode, kModeOff);
    h.finish(0);
    EXPECT_EQ(h.number(saveRecallWfm_saveSource), WFMfile);
    EXPECT_EQ(h.number(saveRecallWfm_saveDestination), WFMref2);
    EXPECT_EQ(h.text(saveRecallWfm_filename), kWaveforms + "old.wfm");
}

// An operation the settings started (showing a reference activates it) ends by
// setting the mode to OFF: a save or recall started meanwhile would be ended by
// it, its read of the source never given back. Each waits for the one running.
TEST_F(SaveRecallCmds, ASaveOrRecallWaitsForTheOperationRunningBeforeIt)
{
    constexpr uint32_t kActivation = 0x00AD4004;   // WFMactivation
    struct Case {
        const char* message;
        uint32_t mode;
        uint32_t destination;
    } cases[] = {{":SAVe:WAVEform CH1,REF3", WFMsave, WFMref3},
                 {":RECAll:WAVEform \"old.wfm\",REF2", WFMrecall, WFMref2}};
    for (const Case& c : cases) {
        h.put(saveRecallWfm_mode, kActivation);
        const int before = h.transactions(0);
        h.start(0, c.message);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(h.transactions(0), before) << c.message;
        EXPECT_EQ(static_cast<uint32_t>(h.number(saveRecallWfm_mode)), kActivation) << c.message;
        h.put(saveRecallWfm_mode, kModeOff);
        if (c.mode == WFMsave) {   // the test database ends no save by itself
            waitForMode(c.mode);
            h.put(saveRecallWfm_mode, kModeOff);
        }
        h.finish(0);
        EXPECT_EQ(h.number(saveRecallWfm_saveDestination), c.destination) << c.message;
    }
}

TEST_F(SaveRecallCmds, ARecallNamesItsFileAndDeletionsGoOneReferenceAtATime)
{
    int before = h.transactions(0);
    h.send(0, ":RECAll:WAVEform \"old.wfm\",REF2");
    EXPECT_EQ(h.transactions(0) - before, 2);
    EXPECT_EQ(h.text(saveRecallWfm_filename), kWaveforms + "old.wfm");
    EXPECT_EQ(h.number(saveRecallWfm_saveSource), WFMfile);
    EXPECT_EQ(h.number(saveRecallWfm_saveDestination), WFMref2);
    h.eventCodes(0);
    before = h.transactions(0);
    h.send(0, ":DELEte:WAVEform ALL");
    EXPECT_EQ(h.transactions(0) - before, 4);
    before = h.transactions(0);
    h.send(0, ":DELEte:WAVEform REF4");
    EXPECT_EQ(h.transactions(0) - before, 1);
}

}  // namespace

namespace {

using Journal = std::vector<std::vector<cmdtest::Change>>;

// What each transaction of a command changed, as the change spy sees it after the
// commit: the operands together and the operation alone after them, one
// reference's deletion at a time in reference order, the set-up file's name before
// its recall.
TEST_F(SaveRecallCmds, EachTransactionChangesItsOwnSettingsInOrder)
{
    constexpr uint32_t kDeletionList = 0x014E4070;   // saveRecallWfm_deletionList, one per reference
    constexpr uint32_t kGpib = 0x0092C004;           // WFMgpib
    for (uint32_t p : {saveRecallWfm_IOdevice, saveRecallWfm_saveSource, saveRecallWfm_saveDestination,
                       saveRecallWfm_filename, saveRecallWfm_mode, setupMgr_filename})
        h.watch(p);
    for (int r = 0; r < 4; ++r)
        h.watch(kDeletionList, r);
    h.send(0, ":MATH2:DEFine \"CH1*2\";:SELect:MATH2 ON");
    ASSERT_NE(h.number(wfmMgr_activationState, 5), 0);
    EXPECT_TRUE(h.eventCodes(0).empty());
    // Another device before: the save's own device transaction changes it.
    h.put(saveRecallWfm_IOdevice, kGpib);
    h.journal();

    ended(":SAVe:WAVEform MATH2,REF3", WFMsave);
    EXPECT_EQ(h.journal(), (Journal{{{saveRecallWfm_IOdevice, -1, WFMdisk}},
                                    {{saveRecallWfm_filename, -1, 0},
                                     {saveRecallWfm_saveDestination, -1, WFMref3},
                                     {saveRecallWfm_saveSource, -1, WFMmath2}},
                                    {{saveRecallWfm_mode, -1, WFMsave}},
                                    {{saveRecallWfm_mode, -1, kModeOff}}}));
    EXPECT_EQ(h.text(saveRecallWfm_filename), kWaveforms + "CVX_REF3.WFM");

    h.send(0, ":DELEte:WAVEform ALL");
    // No reference is defined here: the deletion constraint takes each entry back
    // within its transaction.
    Journal deletions;
    for (int32_t r = 0; r < 4; ++r)
        deletions.push_back({{kDeletionList, r, DBMSfalse}});
    EXPECT_EQ(h.journal(), deletions);

    const int before = h.transactions(0);
    h.send(0, ":RECAll:SETUp \"x\"");
    // The recall itself returns to DONE within its transaction: only the name
    // changes, in the first of the two.
    EXPECT_EQ(h.transactions(0) - before, 2);
    EXPECT_EQ(h.journal(), (Journal{{{setupMgr_filename, -1, 0}}}));
    EXPECT_TRUE(h.eventCodes(0).empty());
}

}  // namespace
