// The mask constraints on the instrument's definition, through real transactions:
// selection, test and count settings, the editor and the user-mask file on an
// instrument disk "C:".
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "constraints/masks/mask_constraints.h"
#include "constraints/masks/mask_ids.h"
#include "hostlink/gpib/gpib_io_control.h"
#include "masks/mask_segments.h"
#include "ramDrv.h"
#include "vertical/vclut.h"
#include "timebase_fixture.h"
#include "vxfs.h"

using namespace msk;

namespace {

constexpr uint32_t MASKOC1 = 0x007FC084u, MASKGBOPT = 0x00CCC104u, MASKinf2_5G = 0x01108084u;
constexpr uint32_t MASKXAUI_Near = 0x01584004u;
constexpr uint32_t kActivation = 0x00C14050u, kSerialBitRate = 0x01C2C160u;
constexpr uint32_t mask_recallActive = 0x01D38070u;
constexpr uint32_t kNumberOfWfms = 0x01870054u;
constexpr uint32_t maskUser_horzPosition = 0x018F015Cu;

class MaskConstraints : public tbtest::TimeBase {
protected:
    void SetUp() override
    {
        tbtest::TimeBase::SetUp();
        if (HasFatalFailure())
            return;
        BLK_DEV* disk = ramDevCreate(nullptr, 512, 32, 8192, 0);
        ASSERT_TRUE(dosFsDevInit("C:", disk, nullptr) != nullptr || dosFsMkfs("C:", disk) != nullptr);
        maskEnumId = maskEnumIdForAutoset = maskEnumIdForAutosetBackup = 0;
        maskSelectionFromGPIB = 0;
    }

    std::vector<uint8_t> blockBytes(uint32_t id, int32_t elem)
    {
        dbmsBlock b = {0, nullptr};
        EXPECT_EQ(store->dbmsGetCurrentValue(36, id, &b, elem), 0);
        std::vector<uint8_t> out(b.data, b.data + (b.length > 0 ? b.length : 0));
        std::free(b.data);
        return out;
    }
    int32_t segmentCount(uint32_t id, int32_t elem)
    {
        std::vector<uint8_t> bytes = blockBytes(id, elem);
        dbmsBlock b = {static_cast<int32_t>(bytes.size()), bytes.data()};
        return maskSegmentCount(b);
    }
    std::vector<float> vertices(uint32_t id, int32_t elem)
    {
        std::vector<uint8_t> bytes = blockBytes(id, elem);
        dbmsBlock b = {static_cast<int32_t>(bytes.size()), bytes.data()};
        std::vector<float> out;
        for (int32_t v = 1; v <= maskSegmentCount(b); ++v) {
            float x, y;
            maskSegmentVertex(b, v, &x, &y);
            out.push_back(x);
            out.push_back(y);
        }
        return out;
    }
    // A user segment of the given vertices, written as a client writes it.
    int32_t putUserSegment(int32_t elem, const std::vector<float>& xy)
    {
        auto* data = static_cast<uint8_t*>(std::calloc(1, kMaskSegmentBytes));
        dbmsBlock b = {0, data};
        setMaskSegmentCount(b, static_cast<int32_t>(xy.size() / 2));
        for (size_t v = 0; v < xy.size() / 2; ++v)
            setMaskSegmentVertex(b, static_cast<int32_t>(v + 1), xy[2 * v], xy[2 * v + 1]);
        Set s = set(maskUser_boundaryPoints, b, elem);
        s.owned = data;
        const int32_t result = transaction({s});
        if (result != 0)
            ADD_FAILURE() << "refused by " << CmgrLastFailedConstraint;
        return result;
    }
    bool hasError(uint32_t id) { return std::find(errors.begin(), errors.end(), id) != errors.end(); }
};


}  // namespace

TEST_F(MaskConstraints, SelectingAStandardLoadsItsSegmentsAndNoneEmptiesThem)
{
    ASSERT_EQ(transaction(mask_selection, MASKOC1), 0);
    EXPECT_EQ(maskEnumId, 1);
    EXPECT_EQ(value<uint32_t>(mask_displayMask), ON);
    EXPECT_EQ(value<uint32_t>(trigMgr_mainTriggerType), TRIGcomm);
    EXPECT_EQ(value<uint32_t>(mask_stdType), MASKtypeSonet);
    EXPECT_EQ(segmentCount(maskPre_boundaryPoints, 0), 4);
    EXPECT_EQ(segmentCount(maskPre_boundaryPoints, 1), 6);
    EXPECT_EQ(segmentCount(maskPre_boundaryPoints, 2), 4);
    EXPECT_EQ(segmentCount(maskPre_boundaryPoints, 3), 0);
    EXPECT_EQ(value<int16_t>(mask_numOfPtsInSegment, 1), 6);
    EXPECT_GE(value<double>(tbtest::kTDiv), getStanMaskTimePerDiv(1) / 1.2);

    // Re-selecting the committed mask changes nothing.
    ASSERT_EQ(transaction(trigMgr_mainTriggerType, TRIGedge), 0);
    ASSERT_EQ(transaction(mask_selection, MASKOC1), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_mainTriggerType), TRIGedge);

    ASSERT_EQ(transaction(mask_selection, MASKnone), 0);
    EXPECT_EQ(maskEnumId, 0);
    for (int32_t s = 0; s < kMaskSegments; ++s) {
        EXPECT_EQ(segmentCount(maskPre_boundaryPoints, s), 0) << s;
        EXPECT_EQ(blockBytes(maskPre_boundaryPoints, s).size(), 4u) << s;
    }
    EXPECT_EQ(value<uint32_t>(mask_refReceiverAllowed), DBMSfalse);
}

TEST_F(MaskConstraints, SerialTriggerAndClockRecoveryFollowTheBitRate)
{
    hwAccount.Trig_hasClockRecovery = 1;
    struct Case {
        const char* name;
        uint32_t mainType;
        uint32_t standard;
        uint32_t expectType;
        uint32_t expectClock;   // 0: not checked
    } cases[] = {
        {"serial at 1.25e9 stays serial", TRIGserial, MASKGBOPT, TRIGserial, 0},
        {"serial above 1.25e9 becomes comm", TRIGserial, MASKinf2_5G, TRIGcomm, 0},
        {"NRZ eye at 2.5e9 recovers the clock", TRIGedge, MASKinf2_5G, TRIGcomm, TRIGrecovered},
        {"NRZ eye above 2.5e9 takes the data", TRIGedge, MASKXAUI_Near, TRIGcomm, TRIGdata},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(transaction(mask_selection, MASKnone), 0);
        ASSERT_EQ(transaction(trigMgr_mainTriggerType, c.mainType), 0);
        ASSERT_EQ(value<uint32_t>(trigMgr_mainTriggerType), c.mainType);
        ASSERT_EQ(transaction(mask_selection, c.standard), 0);
        EXPECT_EQ(value<uint32_t>(trigMgr_mainTriggerType), c.expectType);
        if (c.expectClock != 0) {
            EXPECT_EQ(value<uint32_t>(trigMgr_commSourceType), c.expectClock);
        }
    }
}

TEST_F(MaskConstraints, ARefusedSelectionRestoresTheGlobals)
{
    ASSERT_EQ(transaction(mask_selection, MASKOC1), 0);
    ASSERT_EQ(maskEnumId, 1);
    // The save of the same transaction refuses a name of 100 characters.
    const std::string longName = "C:\\" + std::string(97, 'a');
    EXPECT_EQ(transaction({set(mask_selection, MASKinf2_5G), text(mask_fileName, longName.c_str()),
                           set(mask_save, START)}),
              1);
    EXPECT_TRUE(hasError(48));
    EXPECT_EQ(maskEnumId, 1);
    EXPECT_EQ(maskEnumIdForAutoset, 1);
    EXPECT_EQ(maskSelectionFromGPIB, 0);
    EXPECT_EQ(value<uint32_t>(mask_selection), MASKOC1);
}

TEST_F(MaskConstraints, OpticalFilterWithoutAStandardReportsAndStaysOff)
{
    ASSERT_EQ(transaction(mask_filterOptionRequested, ON), 0);
    EXPECT_TRUE(hasError(50));
    EXPECT_EQ(value<uint32_t>(mask_filterOption), OFF);
}

namespace {

std::vector<uint8_t> bigEndianWords(const std::vector<uint32_t>& words)
{
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(w >> shift));
    return out;
}

}  // namespace

// The optical receiver's mode table hands the gain table of the resulting option's
// entry (searched from the last entry down, entry 0 when none matches) to the gain
// look-up table of channel 1, whatever the request's outcome.
TEST(MaskFilterOption, TheModeEntryOfTheOptionGivesTheGainTable)
{
    // header (chain 6 then 3); mode table at 1: ON -> gain table at 6, OFF -> at 9;
    // gain tables of one entry at 6 and 9; a mode table without OFF at 12: ON -> 6.
    const std::vector<uint8_t> bytes =
        bigEndianWords({0x00000036, 2, ON, 0x00000006, OFF, 0x00000009, 1, 0x3DCCCCCD, 0x00000000, 1,
                        0x3E4CCCCD, 0x00000000, 1, ON, 0x00000006});
    VertLutBlock* block = vertLutBlockCreate(bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_NE(block, nullptr);
    struct Case {
        const char* name;
        uint32_t requested;
        uint32_t modeTableAt;   // 0: no mode table
        uint32_t gainTableAt;   // 0: the gain value is left alone
    } cases[] = {
        {"off: the OFF entry", OFF, 1, 9},
        {"refused without a standard: OFF", ON, 1, 9},
        {"no OFF entry: entry 0", OFF, 12, 6},
        {"no mode table: nothing", OFF, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maskEnumIdForAutoset = 0;
        int32_t recordLength = 0;
        uint32_t acqMode = 0, fit = 0, hits = 0, option = ON, format = 0;
        double tdiv = 0.0;
        uint32_t states[12] = {};
        const int64_t before = vertLutValue(0x00000004, 0);
        int64_t gain = before;
        uint32_t requested = c.requested, selection = 0;
        const int64_t mode = c.modeTableAt != 0 ? vertLutValue(0x00000003, vertLutBlockHandle(block, c.modeTableAt)) : 0;
        int32_t count = 0;
        void* args[] = {&count,  nullptr, &recordLength, &acqMode,   &fit,       &hits,        &tdiv,
                        states,  &gain,   &option,       &format,    &requested, &selection,   const_cast<int64_t*>(&mode)};
        EXPECT_EQ(maskFilterOption(14, args), 0);
        EXPECT_EQ(option, OFF);
        if (c.gainTableAt == 0) {
            EXPECT_EQ(gain, before);
        } else {
            EXPECT_EQ(vertLutHigh(gain), vertLutHigh(before));   // the chain's order stays
            EXPECT_EQ(vertLutLow(gain), vertLutBlockHandle(block, c.gainTableAt));
        }
    }
    vertLutBlockFree(block);
}

TEST_F(MaskConstraints, TestAndCountSettings)
{
    // The test on an inactive source stays off.
    ASSERT_EQ(transaction(maskCount_source, WFMch2), 0);
    ASSERT_EQ(transaction(mask_displayMask, ON), 0);
    ASSERT_EQ(transaction(maskCount_testState, ON), 0);
    EXPECT_EQ(value<uint32_t>(maskCount_testState), OFF);
    // On an active one it starts and the acquisition stops after the test.
    ASSERT_EQ(transaction(maskCount_source, WFMch1), 0);
    ASSERT_EQ(transaction(maskCount_testState, ON), 0);
    EXPECT_EQ(value<uint32_t>(maskCount_testState), ON);
    EXPECT_EQ(value<uint32_t>(maskCount_testStatus), START);

    // Thresholds are lowered to their limit, never raised.
    ASSERT_EQ(transaction(kNumberOfWfms, int32_t{10}), 0);
    struct Case {
        int32_t threshold, expected;
    } cases[] = {{20, 10}, {5, 5}};
    for (const Case& c : cases) {
        ASSERT_EQ(transaction(maskCount_thresholdForFailure, c.threshold), 0);
        EXPECT_EQ(value<int32_t>(maskCount_thresholdForFailure), c.expected) << c.threshold;
    }

    // The AUX output and its notifications.
    ASSERT_EQ(transaction(maskCount_AuxoutOnFailure, ON), 0);
    EXPECT_EQ(value<uint32_t>(auxOutMgr_auxSrc), AUXswPulse);
    ASSERT_EQ(transaction(auxOutMgr_auxSrc, value<uint32_t>(auxOutMgr_auxSrc) == AUXswPulse ? 0x00500004u : 0u), 0);
    EXPECT_EQ(value<uint32_t>(maskCount_AuxoutOnFailure), OFF);
    EXPECT_EQ(value<uint32_t>(maskCount_AuxoutOnCompletion), OFF);

    // Set-defaults runs once per request.
    ASSERT_EQ(transaction(mask_maskAutoFitMode, ON), 0);
    ASSERT_EQ(transaction(mask_maskAutoFitSetDefaults, START), 0);
    EXPECT_EQ(value<uint32_t>(mask_maskAutoFitSetDefaults), DONE);
    EXPECT_EQ(value<uint32_t>(mask_maskAutoFitMode), OFF);
    EXPECT_EQ(value<int16_t>(mask_maskAutoFitHorz), 10);
    ASSERT_EQ(transaction(mask_maskAutoFitMode, ON), 0);
    ASSERT_EQ(transaction(mask_maskAutoFitSetDefaults, DONE), 0);
    EXPECT_EQ(value<uint32_t>(mask_maskAutoFitMode), ON);
}

TEST_F(MaskConstraints, TheEditorAddsAndDeletesVertices)
{
    // Entering with no mask: segment 1 is made, vertex 4 selected.
    ASSERT_EQ(transaction(extAppMgr_UIctrlWin, EXTAPPmaskEditHSCW), 0);
    EXPECT_EQ(value<uint32_t>(mask_selection), MASKuser);
    EXPECT_EQ(value<int16_t>(maskEdit_selectedSegment), 1);
    EXPECT_EQ(value<int16_t>(maskEdit_selectedVertex), 4);
    EXPECT_EQ(segmentCount(maskUser_boundaryPoints, 0), 3);
    EXPECT_EQ(segmentCount(maskPre_boundaryPoints, 0), 3);
    ASSERT_EQ(transaction(extAppMgr_UIctrlWin, EXTAPPnone), 0);
    // Another control window opens the editor too instead of stopping the task.
    EXPECT_EQ(transaction(extAppMgr_UIctrlWin, EXTAPPcrisvelt), 0);
    ASSERT_EQ(transaction(extAppMgr_UIctrlWin, EXTAPPnone), 0);

    // With vertex 2 of 4 selected, adding inserts the midpoint of 2 and 3 as vertex 3.
    ASSERT_EQ(putUserSegment(1, {0, 0, 2, 0, 4, 2, 0, 2}), 0);
    ASSERT_EQ(transaction({set(maskEdit_selectedSegment, int16_t{2})}), 0);
    ASSERT_EQ(transaction(maskEdit_selectedVertex, int16_t{2}), 0);
    ASSERT_EQ(vertices(maskUser_boundaryPoints, 1).size(), 8u);
    ASSERT_EQ(value<int16_t>(maskEdit_selectedVertex), 2);
    ASSERT_EQ(transaction(maskEdit_add, START), 0);
    EXPECT_EQ(value<uint32_t>(maskEdit_add), DONE);
    EXPECT_EQ(value<int16_t>(maskEdit_selectedVertex), 3);
    EXPECT_EQ(vertices(maskUser_boundaryPoints, 1), (std::vector<float>{0, 0, 2, 0, 3, 1, 4, 2, 0, 2}));
    EXPECT_EQ(vertices(maskPre_boundaryPoints, 1), vertices(maskUser_boundaryPoints, 1));
    EXPECT_EQ(value<int16_t>(mask_numOfPtsInSegment, 1), 5);
    // With the last vertex selected, adding appends the midpoint of the last and the first.
    ASSERT_EQ(transaction(maskEdit_selectedVertex, int16_t{5}), 0);
    ASSERT_EQ(transaction(maskEdit_add, START), 0);
    EXPECT_EQ(vertices(maskUser_boundaryPoints, 1).size(), 12u);
    EXPECT_EQ(vertices(maskUser_boundaryPoints, 1)[10], 0.0f);
    EXPECT_EQ(vertices(maskUser_boundaryPoints, 1)[11], 1.0f);

    // A segment of 50 vertices takes no more, but the command completes.
    std::vector<float> fifty;
    for (int i = 0; i < 50; ++i) {
        fifty.push_back(static_cast<float>(i));
        fifty.push_back(0.0f);
    }
    ASSERT_EQ(putUserSegment(2, fifty), 0);
    ASSERT_EQ(transaction(maskEdit_selectedSegment, int16_t{3}), 0);
    ASSERT_EQ(transaction(maskEdit_add, START), 0);
    EXPECT_EQ(value<uint32_t>(maskEdit_add), DONE);
    EXPECT_EQ(segmentCount(maskUser_boundaryPoints, 2), 50);

    // A 3-vertex segment loses none.
    ASSERT_EQ(putUserSegment(3, {0, 0, 1, 0, 0, 1}), 0);
    ASSERT_EQ(transaction(maskEdit_selectedSegment, int16_t{4}), 0);
    ASSERT_EQ(transaction(maskEdit_delete, START), 0);
    EXPECT_EQ(value<uint32_t>(maskEdit_delete), DONE);
    EXPECT_EQ(segmentCount(maskUser_boundaryPoints, 3), 3);
}

TEST_F(MaskConstraints, VertexStepsFollowTheScaleAndFailForOtherKinds)
{
    ASSERT_EQ(transaction(maskUser_horzScale, 1e-9), 0);
    ASSERT_EQ(putUserSegment(0, {0, 0, 1e-9f, 0, 0, 1}), 0);
    ASSERT_EQ(transaction(maskEdit_selectedSegment, int16_t{1}), 0);
    ASSERT_EQ(transaction(maskEdit_selectedVertex, int16_t{1}), 0);
    ASSERT_EQ(run(0, {step(maskEdit_vertexX, 1, setRelative)}), 0);
    EXPECT_FLOAT_EQ(vertices(maskUser_boundaryPoints, 0)[0], 2e-10f);
    ASSERT_EQ(run(0, {step(maskEdit_vertexX, 1, setRelativeFine)}), 0);
    EXPECT_FLOAT_EQ(vertices(maskUser_boundaryPoints, 0)[0], 2.2e-10f);
    // A list-index step is no step of a coordinate: the write fails, "tmgr" goes on.
    EXPECT_NE(run(0, {step(maskEdit_vertexX, 1, setListIndex)}), -1);
    EXPECT_FLOAT_EQ(vertices(maskUser_boundaryPoints, 0)[0], 2.2e-10f);
}


class MaskFile : public MaskConstraints {
protected:
    // A recall in a bare store: no command-file task can run the file (no up-data
    // queues), so START ends at once; the task's completion (its status, then
    // DONE) is then sent as the task sends it. The file's own commands run on the
    // booted board (mask_select_system_test.sh).
    void recall(const char* path, int16_t status)
    {
        EXPECT_EQ(transaction({text(mask_fileName, path), set(mask_recall, START)}), 0);
        EXPECT_EQ(value<uint32_t>(mask_recall), DONE);
        EXPECT_EQ(transaction({set(mask_recallError, status), set(mask_recall, DONE)}), 0);
    }
};

TEST_F(MaskFile, ASavedUserMaskHoldsItsCommandsAndARecallSelectsIt)
{
    ASSERT_EQ(putUserSegment(0, {-1e-9f, 0.5f, 0, 1.25f, 1e-9f, 0.5f}), 0);
    ASSERT_EQ(putUserSegment(4, {0, 0, 2e-9f, 0, 2e-9f, -0.75f, 0, -0.75f}), 0);
    // A label that would end its command and add one of its own stays one label.
    ASSERT_EQ(transaction({text(maskUser_stdLabel, "eye\";:MASK:USER:SEG9:POINTS 1,1,2,2,3,3;\""),
                           set(maskUser_commTrigger, MASKcodeNRZ)}), 0);
    ASSERT_EQ(transaction({text(mask_fileName, "C:\\user.msk"), set(mask_save, START)}), 0);
    EXPECT_EQ(value<uint32_t>(mask_save), DONE);
    ASSERT_TRUE(vxfsExists("C:\\user.msk"));
    std::string saved;
    if (FILE* f = vxfsFopen("C:\\user.msk", "rb")) {
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            saved.append(buffer, n);
        std::fclose(f);
    }
    EXPECT_NE(saved.find(":MASK:USER:SEG1:POINTS "), std::string::npos) << saved;
    EXPECT_NE(saved.find(":MASK:USER:SEG5:POINTS "), std::string::npos) << saved;
    EXPECT_EQ(saved.find(":MASK:USER:SEG9:POINTS 1,1,2,2"), saved.find("eye\"\";:MASK:USER:SEG9") + 6) << saved;

    ASSERT_EQ(transaction(mask_selection, MASKuser), 0);
    recall("C:\\user.msk", 0);
    EXPECT_EQ(value<uint32_t>(mask_recall), DONE);
    EXPECT_EQ(value<uint32_t>(mask_recallActive), OFF);
    EXPECT_EQ(value<uint32_t>(mask_selection), MASKuser);   // written as MASKuserOther, stored as MASKuser
}

TEST_F(MaskFile, NamesTheSaveAndRecallRefuse)
{
    struct Case {
        const char* name;
        std::string file;
        int32_t result;   // of the save
        uint32_t error;
    } cases[] = {
        {"100 characters", "C:\\" + std::string(97, 'a'), 1, 48},
        {"the database definition", "C:\\MvlScope.DBF", 0x100, 45},
        {"a path off the disks", "/tmp/user.msk", 0x100, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(transaction({text(mask_fileName, c.file.c_str()), set(mask_save, START)}), c.result);
        EXPECT_TRUE(hasError(c.error));
    }
    // Without the command-file task (a bare store) a recall ends at once; a missing
    // file's status from the task is shown on the board (mask_select_system_test.sh).
    EXPECT_EQ(transaction({text(mask_fileName, "C:\\gone.msk"), set(mask_recall, START)}), 0);
    EXPECT_EQ(value<uint32_t>(mask_recall), DONE);
    // A name of 100 characters is refused before anything runs.
    const std::string longName = "C:\\" + std::string(97, 'b');
    EXPECT_EQ(transaction({text(mask_fileName, longName.c_str()), set(mask_recall, START)}), 1);
    EXPECT_TRUE(hasError(48));
}
