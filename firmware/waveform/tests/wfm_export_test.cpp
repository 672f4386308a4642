// Spreadsheet and MathCad exports: what the support object reads of a waveform,
// the header file's name, and the errors that leave no file behind. The files'
// contents are read back by wfm_export_check.py.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "diagnostics/error_reporter.h"
#include "hw_db_fixture.h"
#include "paramdb/isdb_facade.h"
#include "ramDrv.h"
#include "run_in_task.h"
#include "vxfs.h"
#include "waveform/wfm_export.h"
#include "wfm_export_test_support.h"

namespace {

using exporttest::SettingsView;
using exporttest::Wave;

constexpr uint32_t kClient = 91;

// Global because the receiver is registered once for the whole suite with a null context and so
// has no test object to write to.
std::vector<uint32_t> reported;
void takeError(void*, uint32_t id, int32_t, int32_t, int32_t) { reported.push_back(id); }

int16_t ramp16(uint32_t i, uint32_t f) { return static_cast<int16_t>(10 * i + 100 * f); }

class WfmExport : public ::testing::Test {
protected:
    // Runs once for the suite, so the disk, its folders and the error registration are shared:
    // files and folders made by one test are still there in the next.
    static void SetUpTestSuite()
    {
        hwtest::startDatabase(4 << 20);
        ASSERT_NE(ErrorReporterPtr, nullptr);
        ASSERT_EQ(ErrorReporterPtr->registerAsExternalReceiver(kClient, takeError, nullptr), 0);
        ASSERT_NE(dosFsMkfs("C:", ramDevCreate(nullptr, 512, 32, 2048, 0)), nullptr);
        ASSERT_EQ(vxfsMkdir("C:\\MvlScope"), 0);
        ASSERT_EQ(vxfsMkdir("C:\\MvlScope\\Waveforms"), 0);
    }
    void SetUp() override
    {
        saved = dbDirty;
        dbDirty = &settings;
        // Delivers whatever is still pending before the list is cleared; otherwise an error from
        // earlier work would arrive during this test and be counted as its own.
        ErrorReporterPtr->distributeErrors(kClient);
        reported.clear();
    }
    void TearDown() override
    {
        // Done here as well as in the test, so that a test which stops early cannot leave the
        // shared disk full for the next one.
        vxfsSetFull("C:", false);
        dbDirty = saved;
    }
    // The ids reported since the last call, as the receiver got them.
    static std::vector<uint32_t> errors()
    {
        // Reports reach the list only when they are distributed. The swap then empties it, so each
        // call returns just the ids since the one before.
        ErrorReporterPtr->distributeErrors(kClient);
        std::vector<uint32_t> out;
        out.swap(reported);
        return out;
    }
    // Passes the header and info held in w, so w.build() must have run after the last change to
    // the set.
    static int32_t save(uint32_t format, const Wave& w, const char* path, int32_t first, int32_t last)
    {
        return srWfmSaveWaveformInSpecialFormat(format, &w.header, &w.info, w.set.get(), path, first, last);
    }

    static std::string textOf(const char* path)
    {
        // Binary mode keeps the line ends as written. A file that cannot be opened gives an empty
        // string.
        std::ifstream in(vxfsHostPath(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A new view for each test: no frame setting carries over, and a setting not made here answers
    // with the caller's default.
    SettingsView settings;
    IsdbFacade* saved = nullptr;
};

// ---- What the support object reads.

TEST_F(WfmExport, SamplesOfEveryReadFormatAreScaledAndOthersReadZero)
{
    struct Case {
        ExpFormatType format;
        double expected;   // sample 2 of 0, 7, -3, 1.5 as x * 0.5 + 0.25
    };
    // Sample 2 holds -3 in the formats that are read: -3 * 0.5 + 0.25 = -1.25. The unsigned waves
    // hold 7, which would scale to 3.75; the expected 0.0 also shows that the 0.25 offset is not
    // added.
    const Case cases[] = {
        {EXPLICIT_INT16, -1.25}, {EXPLICIT_INT32, -1.25}, {EXPLICIT_FP32, -1.25},
        {EXPLICIT_FP64, -1.25},  {EXPLICIT_UINT32, 0.0},  {EXPLICIT_UINT64, 0.0},
    };
    for (const Case& c : cases) {
        Wave w;
        // The stored type is a template argument, so each format needs its own call.
        switch (c.format) {
        // The return type is spelled out because -3 and 7 are int, and the lambda must convert to
        // a function pointer returning int16_t.
        case EXPLICIT_INT16: w = exporttest::vectorWave<int16_t>(c.format, 4, 0, 0, [](uint32_t i, uint32_t) -> int16_t { return i == 2 ? -3 : 7; }); break;
        case EXPLICIT_INT32: w = exporttest::vectorWave<int32_t>(c.format, 4, 0, 0, [](uint32_t i, uint32_t) { return i == 2 ? -3 : 7; }); break;
        case EXPLICIT_FP32: w = exporttest::vectorWave<float>(c.format, 4, 0, 0, [](uint32_t i, uint32_t) { return i == 2 ? -3.0f : 7.0f; }); break;
        case EXPLICIT_FP64: w = exporttest::vectorWave<double>(c.format, 4, 0, 0, [](uint32_t i, uint32_t) { return i == 2 ? -3.0 : 7.0; }); break;
        case EXPLICIT_UINT32: w = exporttest::vectorWave<uint32_t>(c.format, 4, 0, 0, [](uint32_t, uint32_t) { return 7u; }); break;
        default: w = exporttest::vectorWave<uint64_t>(c.format, 4, 0, 0, [](uint32_t, uint32_t) { return uint64_t{7}; }); break;
        }
        w.build("");
        const FormatSupportWfm support(*w.set, w.header, w.info);
        // The 16 pre-charge and 16 post-charge points around the samples are not counted.
        EXPECT_EQ(support.GetHSize(), 4u) << "format " << c.format;
        EXPECT_DOUBLE_EQ(support.GetVSampleValue(2, 0), c.expected) << "format " << c.format;
    }
}

TEST_F(WfmExport, TriggerPointTruncatesTowardZeroAndTimesCountFromIt)
{
    Wave w = exporttest::vectorWave<int16_t>(EXPLICIT_INT16, 10, 0, 3, ramp16);
    // Replaces the offset made from trigger 3. The zero time now lies 3.7 intervals after the
    // first sample and truncates to 3, so sample 5 is at (5 - 3) * 1 ms = 2 ms.
    w.set->setImplicitDimensionOffset(-3.7e-3, 0, 0);
    w.build("");
    FormatSupportWfm support(*w.set, w.header, w.info);
    EXPECT_EQ(support.GetTriggerPoint(), 3);
    EXPECT_DOUBLE_EQ(support.GetHIndexValue(5), 2e-3);
    EXPECT_DOUBLE_EQ(support.GetTriggerTime(), 0.25e-3) << "trigger-to-sample offset x interval";

    // With the trigger before the record the quotient is -3.7. Truncation gives -3, where rounding
    // down would give -4.
    w.set->setImplicitDimensionOffset(3.7e-3, 0, 0);
    w.build("");
    EXPECT_EQ(FormatSupportWfm(*w.set, w.header, w.info).GetTriggerPoint(), -3);

    w.set->setImplicitDimensionScale(0.0, 0, 0);
    w.build("");
    EXPECT_EQ(FormatSupportWfm(*w.set, w.header, w.info).GetTriggerPoint(), 0) << "no interval, no division";
}

TEST_F(WfmExport, CountMatrixIsReadInEitherStorageOrder)
{
    for (ExpStorageType order : {EXPLICIT_ROW_ORDER, EXPLICIT_COLUMN_ORDER}) {
        Wave w = exporttest::zvhWave(5, 3, order);
        w.build("");
        const FormatSupportWfm support(*w.set, w.header, w.info);
        ASSERT_TRUE(support.IsZvhWfm());
        EXPECT_EQ(support.GetHSize(), 5u);
        EXPECT_EQ(support.GetVSize(), 3u);
        // Entry (4, 2) is the last one, index 14 in both layouts, so it cannot tell the orders
        // apart. Entry (1, 0) does: it is index 1 in row order but 3 in column order, and reading
        // index 1 of the column layout would give 1 instead of 1000.
        EXPECT_EQ(support.GetZvhValue(4, 2), 4002u) << "order " << order;
        EXPECT_EQ(support.GetZvhValue(1, 0), 1000u) << "order " << order;
        double values[8];
        // A count matrix has no vector samples, so nothing is delivered into the buffer.
        EXPECT_EQ(support.GetVSamples(values), 0);
        // Index 3 is one past the last of the three rows; the value is plain scale and offset,
        // -0.625.
        EXPECT_DOUBLE_EQ(support.GetVIndexValue(3), 3 * 0.125 - 1.0);
    }
}

TEST_F(WfmExport, FrameRangeIsBoundedByTheAcquiredFramesAndNeverBeforeTheFirst)
{
    Wave w = exporttest::vectorWave<int16_t>(EXPLICIT_INT16, 4, 5, 0, ramp16);
    // Room for five frames but only three acquired, so the last valid index is 2, not 4.
    w.set->setNumberOfAcquiredTrevanishs(3, 0);
    w.build("");
    const FormatSupportWfm support(*w.set, w.header, w.info);
    struct Case {
        int32_t setting;
        int32_t index;
    };
    // Settings count from 1 and indices from 0. 9 is cut to the last acquired frame, and 0 stays
    // at index 0 instead of becoming -1.
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{9, 2}, Case{0, 0}}) {
        settings.longs[exporttest::kFrameStart] = c.setting;
        settings.longs[exporttest::kFrameStop] = c.setting;
        EXPECT_EQ(support.GetFrameStartIndex(), c.index) << "setting " << c.setting;
        EXPECT_EQ(support.GetFrameStopIndex(), c.index) << "setting " << c.setting;
    }

    Wave single = exporttest::vectorWave<int16_t>(EXPLICIT_INT16, 4, 0, 0, ramp16);
    single.build("");
    // A waveform without frames ignores the setting and stays at index 0.
    settings.longs[exporttest::kFrameStart] = 3;
    EXPECT_EQ(FormatSupportWfm(*single.set, single.header, single.info).GetFrameStartIndex(), 0);
}

TEST_F(WfmExport, FrameSettingOfZeroExportsTheFirstFrame)
{
    // The frame settings' default is 0: the export reads frame 0, not a frame before it.
    Wave w = exporttest::vectorWave<int16_t>(EXPLICIT_INT16, 3, 2, 0, ramp16);
    w.build("");
    // A frame before the first would stop the task on the facade's assertion.
    int32_t result = 0;
    // Run in a task of its own so that a stopped task shows as a nonzero state. The state is
    // checked first, since result means something only if the save came back.
    ASSERT_EQ(fwtest::runInTaskState([&] { result = save(FILEmathcad, w, "C:\\MvlScope\\Waveforms\\first.dat", 1, 3); }),
              0);
    ASSERT_EQ(result, 1);
    // Samples 0, 10 and 20 of frame 0, scaled and right-aligned to 12 characters. Frame 1 would
    // start with 50.25.
    EXPECT_EQ(textOf("C:\\MvlScope\\Waveforms\\first.dat"), "        0.25\n        5.25\n       10.25\n");
    EXPECT_EQ(textOf("C:\\MvlScope\\Waveforms\\first_hdr.dat"), "3\n0.001\n0\n") << "rows 0 to 2, one frame";
}

// ---- The MathCad header file's name.

TEST(WfmExportHeaderName, ExtensionOfTheFileNameOnlyIsReplaced)
{
    struct Case {
        const char* path;
        const char* header;
    };
    // Both slashes and the drive colon appear before names here. Only the last extension goes, as
    // in wave.v1.txt, and an empty name still gets the suffix.
    const Case cases[] = {
        {"wave.dat", "wave_hdr.dat"},
        {"C:\\MvlScope\\Waveforms\\wave.dat", "C:\\MvlScope\\Waveforms\\wave_hdr.dat"},
        {"C:\\a.b\\wave", "C:\\a.b\\wave_hdr.dat"},
        {"C:/a.b/wave", "C:/a.b/wave_hdr.dat"},
        {"wave", "wave_hdr.dat"},
        {"C:wave.v1.txt", "C:wave.v1_hdr.dat"},
        {"C:\\dir\\", "C:\\dir\\_hdr.dat"},
    };
    for (const Case& c : cases) {
        char out[64];
        ASSERT_TRUE(srWfmMathCadHeaderPath(c.path, out, sizeof out)) << c.path;
        EXPECT_STREQ(out, c.header) << c.path;
    }
    // "wave_hdr.dat" is 12 characters, so 13 bytes just hold it with its terminator; one byte less
    // must be refused, not cut short.
    char exact[13];
    EXPECT_TRUE(srWfmMathCadHeaderPath("wave.dat", exact, sizeof exact)) << "12 characters and the end";
    EXPECT_FALSE(srWfmMathCadHeaderPath("wave.dat", exact, sizeof exact - 1));
}

TEST_F(WfmExport, HeaderOfANameWithADottedFolderLiesBesideIt)
{
    ASSERT_EQ(vxfsMkdir("C:\\a.b"), 0);
    Wave w = exporttest::vectorWave<int16_t>(EXPLICIT_INT16, 3, 0, 0, ramp16);
    w.build("");
    ASSERT_EQ(save(FILEmatlab, w, "C:\\a.b\\wave", 1, 3), 1);
    EXPECT_TRUE(vxfsExists("C:\\a.b\\wave"));
    EXPECT_TRUE(vxfsExists("C:\\a.b\\wave_hdr.dat"));
    EXPECT_FALSE(vxfsExists("C:\\a_hdr.dat")) << "the folder's dot is not the extension";
    EXPECT_TRUE(errors().empty());
}

// ---- Errors.

TEST_F(WfmExport, NoPathOrAnUncreatableFileIsError49AndNoFile)
{
    Wave w = exporttest::vectorWave<int16_t>(EXPLICIT_INT16, 3, 0, 0, ramp16);
    w.build("");
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile. The paths cover no name, an unknown drive, a missing folder and a climb above the
    // root.
    for (const char* path : {static_cast<const char*>(nullptr), "", "Q:\\nodisk.csv", "C:\\missing\\x.csv",
                             "C:\\..\\..\\escape.csv"}) {
        for (uint32_t format : {FILEspreadCSV, FILEmathcad}) {
            EXPECT_EQ(save(format, w, path, 1, 3), 0) << (path ? path : "null");
            // errors() empties the list, so every pass must report exactly one 49 of its own.
            EXPECT_EQ(errors(), std::vector<uint32_t>{49}) << (path ? path : "null");
        }
    }
}

TEST_F(WfmExport, UncreatableHeaderFileIsError49AndTheValuesFileIsRemovedWithout44)
{
    // A folder where the header file would go.
    ASSERT_EQ(vxfsMkdir("C:\\MvlScope\\Waveforms\\held_hdr.dat"), 0);
    Wave w = exporttest::vectorWave<int16_t>(EXPLICIT_INT16, 3, 0, 0, ramp16);
    w.build("");
    EXPECT_EQ(save(FILEmathcad, w, "C:\\MvlScope\\Waveforms\\held.dat", 1, 3), 0);
    // Comparing the whole list also rules out a 44 reported next to the 49.
    EXPECT_EQ(errors(), std::vector<uint32_t>{49});
    EXPECT_FALSE(vxfsExists("C:\\MvlScope\\Waveforms\\held.dat"));

    // The count matrix must clean up in the same way.
    Wave z = exporttest::zvhWave(4, 2, EXPLICIT_COLUMN_ORDER);
    z.build("");
    EXPECT_EQ(save(FILEmathcad, z, "C:\\MvlScope\\Waveforms\\held.dat", 1, 4), 0);
    EXPECT_EQ(errors(), std::vector<uint32_t>{49});
    EXPECT_FALSE(vxfsExists("C:\\MvlScope\\Waveforms\\held.dat"));
}

TEST_F(WfmExport, FullDiskIsError44AndLeavesNoFileOfAnyFormat)
{
    Wave vector = exporttest::vectorWave<int16_t>(EXPLICIT_INT16, 200, 0, 0, ramp16);
    vector.build("full");
    Wave zvh = exporttest::zvhWave(50, 20, EXPLICIT_ROW_ORDER);
    zvh.build("");
    // Pointers, because a Wave owns its set through a unique_ptr and cannot be copied into the
    // list.
    for (const Wave* w : {&vector, &zvh}) {
        for (uint32_t format : {FILEspreadCSV, FILEspreadTXT, FILEmathcad, FILEmatlab}) {
            vxfsSetFull("C:", true);
            EXPECT_EQ(save(format, *w, "C:\\MvlScope\\Waveforms\\full.dat", 1, 200), 0) << format;
            // Room is restored before the checks, so the files must be gone because the save
            // removed them, not because the disk refuses work.
            vxfsSetFull("C:", false);
            EXPECT_EQ(errors(), std::vector<uint32_t>{44}) << format;
            EXPECT_FALSE(vxfsExists("C:\\MvlScope\\Waveforms\\full.dat")) << format;
            EXPECT_FALSE(vxfsExists("C:\\MvlScope\\Waveforms\\full_hdr.dat")) << format;
        }
    }
    // The same exports on a disk with room are written and report nothing.
    for (uint32_t format : {FILEspreadCSV, FILEmathcad}) {
        EXPECT_EQ(save(format, vector, "C:\\MvlScope\\Waveforms\\room.dat", 1, 200), 1);
        EXPECT_TRUE(errors().empty());
        EXPECT_GT(vxfsFileSize("C:\\MvlScope\\Waveforms\\room.dat"), 0);
    }
}

}   // namespace
