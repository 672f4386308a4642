// Reference save and recall on the instrument's database: the gates of a save,
// histogram and null files, file copies with their failures, the reference
// settings a recalled file may give, the activation reload of the reference
// slots, and the bounded move of a set into a reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "definition_store_fixture.h"
#include "diagnostics/event_logger.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/tests/up_queues.h"
#include "mapper/up_data/up_data_sender.h"
#include "mapper/util_map/util_map.h"
#include "ramDrv.h"
#include "vxfs.h"
#include "waveform/ref_wfm_format.h"
#include "waveform/ref_wfm_header.h"
#include "waveform/sr_file_io.h"
#include "waveform/sr_wfm_exec.h"
#include "waveform/sr_wfm_flags.h"
#include "waveform/sr_wfm_save_recall.h"
#include "waveform/sr_wfm_slots.h"
#include "waveform/wfm_facade.h"

namespace {

// Exercises saving, recalling and activating reference waveforms against a real definition store
// and a RAM disk. Sets are built with curve storage that the test owns, followed by guard bytes,
// then saved, damaged or resized, and recalled; the results are read from return codes, slot
// memory, the host's copy of the file and the collected errors. The request and grant lists, the
// zoom hook and the recall flag are globals, so the fixtures reset them around each test. The last
// group captures the values sent up through the mapper queue, and changes utility records in place
// before it tells the exec code to process them.
constexpr uint32_t kErrMediaFull = 44, kErrFileNotFound = 49, kErrNotARefFile = 77;
constexpr uint32_t kCursor1 = 0x00F7C0E0, kCursor2 = 0x00F8C0E0;
constexpr uint32_t WFMgatingCursor = 0x00ED0004, WFMgatingOff = 0x00ED4004, ZOOM1 = 0x01704004;
constexpr uint32_t WFMactivation = 0x00AD4004, WFMwriteDone = 0x00B90004, WFMwriteCancel = 0x00B8C004;
constexpr uint32_t WFMch1 = 0x00448004, WFMexplicitInt16 = 0x00754004, ACQrt = 0x006C0004;

// A waveform set with its own curve storage (and guard bytes after it).
struct OwnedSet {
    std::unique_ptr<WfmFacade> set;
    // One block per curve. The set keeps raw pointers into these blocks; they stay valid when an
    // OwnedSet is moved or the outer vector grows, because moving a vector keeps its heap buffer.
    std::vector<std::vector<uint8_t>> storage;
};

// Bytes of 0xA5 kept after each curve, so an overrun that starts at the curve's end changes a
// known value.
constexpr size_t kGuard = 64;

// Builds a one-curve set laid out as pre-charge, points and post-charge. With the defaults, 500
// points of 16 bits take (16 + 500 + 16) * 2 = 1064 bytes.
OwnedSet vectorSet(ExpFormatType format, uint32_t points, uint32_t pre = 16, uint32_t post = 16)
{
    OwnedSet s{std::make_unique<WfmFacade>(WFMDATA_VECTOR, 1), {}};
    // Must come before the allocation, which takes its size from the end offset computed here.
    s.set->setWaveformSizeAndOffsets(format, pre, points, post, 0, 0, 0, 0);
    s.set->setAccumulatedWfmCnt(1, 0);
    s.set->setWfmSetSlotID(1);
    // 6400 counts make one division, so the scale per count is 1/6400.
    s.set->setExplicitDimensionScale(1.0 / 6400.0, 0, 0);   // 1 unit per division
    // The fill covers the curve as well as the guard, so a test can also tell that a curve was not
    // written at all.
    auto& block = s.storage.emplace_back(s.set->getEndOfCurveBufferOffsetInBytes(0, 0) + kGuard, 0xA5);
    s.set->setBegOfCurveStorage(block.data(), 0, 0);
    // The end is exclusive: it is the address of the first guard byte.
    s.set->setEndOfCurveStorage(block.data() + block.size() - kGuard, 0, 0);
    return s;
}

// Builds a segmented set with a separate block for each frame, so the guard bytes can catch an
// overrun in one frame without the next frame hiding it.
OwnedSet trevanishSet(uint32_t frames)
{
    OwnedSet s{std::make_unique<WfmFacade>(frames), {}};
    for (uint32_t f = 0; f < frames; ++f)
        s.set->setWaveformSizeAndOffsets(EXPLICIT_INT16, 16, 500, 16, 0, 0, f, 0);
    s.set->setNumberOfAcquiredTrevanishs(frames, 0);
    s.set->setAccumulatedWfmCnt(1, 0);
    s.set->setWfmSetSlotID(1);
    for (uint32_t f = 0; f < frames; ++f) {
        auto& block = s.storage.emplace_back(s.set->getEndOfCurveBufferOffsetInBytes(f, 0) + kGuard, 0xA5);
        s.set->setBegOfCurveStorage(block.data(), f, 0);
        s.set->setEndOfCurveStorage(block.data() + block.size() - kGuard, f, 0);
    }
    return s;
}

// Gives an empty vector for a file that cannot be opened, so callers check the size, or compare
// the whole content, before using it.
std::vector<uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SrWfmSaveRecall : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper only returns from that helper; the wrapper makes SetUp
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(openDefinition());
        ASSERT_NE(dosFsMkfs("C:", ramDevCreate(nullptr, 512, 32, 8192, 0)), nullptr);
        // The parent folder is made first, since each call makes one level.
        vxfsMkdir("C:\\MvlScope");
        vxfsMkdir("C:\\MvlScope\\Waveforms");
        collectErrors();
        // Drops whatever was reported while the store was opening, so the counts belong to the
        // test body.
        errors.clear();
        // A global that one activation test sets to 1, so each test starts from 0.
        srWfmInRecallSetup = 0;
    }
    void TearDown() override
    {
        vxfsSetFull("C:", false);
        // The hook is a global function pointer set by the gate test; clearing it keeps later
        // tests off that test's zoom window.
        srWfmZoomWindow = nullptr;
        closeDefinition();
    }
    // Maps a bare file name to the host's copy of the file that the code under test reaches as
    // C:\MvlScope\Waveforms plus the name.
    std::string host(const char* name)
    {
        return root.host((std::string(srWfmDefaultWfmDir) + name).c_str());
    }
    // Reported errors wait in the reporter until they are distributed, so this must run before
    // errors is counted.
    void deliverErrors() { reporter->distributeErrors(kAccess); }
};

// ---- Gates ----

struct GateCase {
    // The mode passed in; density is points per display point, and start and end are the expected
    // gate in percent of the record.
    uint32_t mode;
    double cursor1, cursor2;
    uint32_t points, density;
    double start, end;
};

TEST_F(SrWfmSaveRecall, GateFollowsCursorsOrZoomCompensatedToTheRecordsDivisions)
{
    // Static because a lambda that converts to a plain function pointer cannot capture locals.
    static float zoomCentre = 25.0f;
    static double zoomMag = 5.0;
    srWfmZoomWindow = [](int32_t zoom, int32_t, float* c, double* m) {
        if (zoom == 1) {
            *c = zoomCentre;
            *m = zoomMag;
        }
    };
    // Positions are percentages around the centre, 50, of ten divisions. 500 points are 10
    // divisions, so cursors at 30 and 70 stand; 1000 points are 20, so the distance of 20 halves
    // and the gate is 40 to 60. Zoom at magnification 5 shows 100 / 5 = 20 percent around 25,
    // giving 15 to 35.
    const GateCase cases[] = {
        {WFMgatingCursor, 70.0, 30.0, 500, 1, 30.0, 70.0},    // 10 divisions, swapped
        {WFMgatingCursor, 70.0, 30.0, 1000, 1, 40.0, 60.0},   // 20 divisions
        {ZOOM1, 50.0, 50.0, 500, 1, 15.0, 35.0},
        {WFMgatingOff, 50.0, 50.0, 500, 1, 0.0, 100.0},
        {WFMgatingCursor, 70.0, 30.0, 500, 0, 30.0, 70.0},    // no density: 10 divisions
    };
    for (const GateCase& c : cases) {
        ASSERT_EQ(transaction({set(kCursor1, c.cursor1), set(kCursor2, c.cursor2)}), 0);
        OwnedSet s = vectorSet(EXPLICIT_INT16, c.points, 0, 0);
        s.set->setImpDimUserViewPointDensity(c.density, 0, 0);
        // A copy, since the call sets the mode to WFMgatingOff once the gate has been turned into
        // start and end.
        uint32_t mode = c.mode;
        // Outside the valid range, so a bound left unwritten shows.
        double start = -1.0, end = -1.0;
        srWfmSaveGate(s.set.get(), 0, &mode, &start, &end);
        EXPECT_NEAR(start, c.start, 1e-9) << c.mode << " over " << c.points;
        EXPECT_NEAR(end, c.end, 1e-9) << c.mode << " over " << c.points;
        EXPECT_EQ(mode, WFMgatingOff);
    }
}

// ---- Files ----

TEST_F(SrWfmSaveRecall, HistogramIsCommaSeparatedCountsWithoutLineEnd)
{
    // No charge points, so the three counts fill the curve exactly.
    OwnedSet s = vectorSet(EXPLICIT_UINT64, 3, 0, 0);
    const uint64_t counts[3] = {3, 0, 7};
    std::memcpy(s.set->getBegOfCurveStorage(0, 0), counts, sizeof counts);
    srWfmSaveHistogram(s.set.get(), "C:\\MvlScope\\Waveforms\\HIST.TXT");
    const std::vector<uint8_t> bytes = readAll(host("HIST.TXT"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "3,0,7");

    // A file that cannot be made and a full disk are both reported.
    srWfmSaveHistogram(s.set.get(), "C:\\NoSuchFolder\\HIST.TXT");
    deliverErrors();
    EXPECT_EQ(errors.count(kErrFileNotFound), 1u);
    errors.clear();
    vxfsSetFull("C:", true);
    srWfmSaveHistogram(s.set.get(), "C:\\MvlScope\\Waveforms\\HIST2.TXT");
    deliverErrors();
    EXPECT_EQ(errors.count(kErrMediaFull), 1u);
}

TEST_F(SrWfmSaveRecall, NullFileHoldsNullPointsAndIsRemovedWhenTheDiskIsFull)
{
    OwnedSet s = vectorSet(EXPLICIT_INT16, 500);
    ASSERT_EQ(srWfmWriteNullDataToPath(s.set.get(), "C:\\MvlScope\\Waveforms\\NULL.WFM"), 0);
    const std::vector<uint8_t> bytes = readAll(host("NULL.WFM"));
    const size_t curve = kWfmFileInfoBytes + kWfmRefHeaderBytes;
    // The charges are written too: 16 + 500 + 16 = 532 points of 2 bytes.
    ASSERT_EQ(bytes.size(), curve + 532 * 2 + kWfmChecksumBytes);
    for (size_t k = 0; k < 532; ++k) {
        // 0x8000 big-endian is -32768. The set's own curve is filled with 0xA5, so these bytes
        // cannot have come from it.
        ASSERT_EQ(bytes[curve + 2 * k], 0x80) << k;
        ASSERT_EQ(bytes[curve + 2 * k + 1], 0x00) << k;
    }
    uint64_t sum = 0;
    for (size_t k = 0; k < bytes.size() - 8; ++k)
        sum += bytes[k];
    uint64_t stored = 0;
    for (size_t k = bytes.size() - 8; k < bytes.size(); ++k)
        stored = stored << 8 | bytes[k];
    EXPECT_EQ(stored, sum);

    vxfsSetFull("C:", true);
    EXPECT_EQ(srWfmWriteNullDataToPath(s.set.get(), "C:\\MvlScope\\Waveforms\\NULL2.WFM"), -1);
    deliverErrors();
    EXPECT_EQ(errors.count(kErrMediaFull), 1u);
    // A partly written file must not stay behind, where a later recall could find it.
    EXPECT_FALSE(std::ifstream(host("NULL2.WFM")).good());
}

TEST_F(SrWfmSaveRecall, FileCopyInChunksAndItsFailures)
{
    std::vector<uint8_t> data(300);
    for (size_t k = 0; k < data.size(); ++k)
        data[k] = static_cast<uint8_t>(k * 7);
    writeAll(host("SRC.WFM"), data);
    EXPECT_EQ(binFileCopy("C:\\MvlScope\\Waveforms\\SRC.WFM", "C:\\MvlScope\\Waveforms\\DST.WFM"), 0);
    EXPECT_EQ(readAll(host("DST.WFM")), data);
    // 300 bytes go in chunks of 128, 128 and the remaining 44.
    EXPECT_EQ(srWfmLastCopyChunks[0], 128);
    EXPECT_EQ(srWfmLastCopyChunks[1], 128);
    EXPECT_EQ(srWfmLastCopyChunks[2], 44);

    EXPECT_EQ(binFileCopy("C:\\MvlScope\\Waveforms\\NONE.WFM", "C:\\MvlScope\\Waveforms\\X.WFM"), -1);
    deliverErrors();
    EXPECT_EQ(errors.count(kErrFileNotFound), 1u);

    // A full disk truncates the copy: reported, and no copy is left.
    errors.clear();
    vxfsSetFull("C:", true);
    EXPECT_EQ(binFileCopy("C:\\MvlScope\\Waveforms\\SRC.WFM", "C:\\MvlScope\\Waveforms\\CUT.WFM"), -1);
    deliverErrors();
    EXPECT_EQ(errors.count(kErrMediaFull), 1u);
    EXPECT_FALSE(std::ifstream(host("CUT.WFM")).good());
}

TEST_F(SrWfmSaveRecall, PathsAreBoundedAsAWhole)
{
    char path[SR_WFM_PATH_CHARS];
    // Exactly fills the buffer: the folder, the name and one character for the terminator.
    const std::string fits(SR_WFM_PATH_CHARS - 1 - std::strlen(srWfmDefaultWfmDir), 'A');
    EXPECT_EQ(srWfmBuildPath(path, srWfmDefaultWfmDir, fits.c_str()), 0);
    EXPECT_EQ(std::strlen(path), SR_WFM_PATH_CHARS - 1);
    const std::string tooLong = fits + "B";
    EXPECT_EQ(srWfmBuildPath(path, srWfmDefaultWfmDir, tooLong.c_str()), -1);
    // A path that does not fit is emptied, not cut short, so it cannot name some other file.
    EXPECT_STREQ(path, "");
}

// ---- Recalled settings ----

TEST_F(SrWfmSaveRecall, SavedChannelGivesItsReferenceSettings)
{
    OwnedSet s = vectorSet(EXPLICIT_INT16, 1000);
    uint32_t mode = WFMgatingOff;
    double start = 0, end = 0;
    // The result is the checksum's high word: 0 for a file this small.
    EXPECT_EQ(saveWaveformToDisk(s.set.get(), "C:\\MvlScope\\Waveforms\\CH1.WFM", WFMch1, &start, &end, &mode,
                                 0x00110004, 0, 0),
              0u);
    RefWfmHeader r;
    ASSERT_EQ(srWfmRefHeaderFromWfmFile("C:\\MvlScope\\Waveforms\\CH1.WFM", &r), 0u);
    // The record length leaves out the 16 + 16 charge points, which are given separately.
    EXPECT_EQ(r.recordLength, 1000);
    EXPECT_EQ(r.preCharge, 16);
    EXPECT_EQ(r.postCharge, 16);
    EXPECT_EQ(r.vertDataFormat, WFMexplicitInt16);
    EXPECT_EQ(r.acqType, ACQrt);
    // The stored scale is per count and the setting per division: 1/6400 * 6400 = 1.
    EXPECT_DOUBLE_EQ(r.vertScale, 1.0);
    EXPECT_EQ(srWfmRefHeaderFromWfmFile("C:\\MvlScope\\Waveforms\\NONE.WFM", &r), kErrFileNotFound);
}

TEST_F(SrWfmSaveRecall, RecalledHeaderValuesOutsideTheSettingsAreRefused)
{
    OwnedSet s = vectorSet(EXPLICIT_INT16, 1000);
    wfmStaticFileHdrInfo info;
    srWfmBuildFileInfoStruct(&info, s.set.get(), 0);
    referenceWaveformHeader good{};
    saveWfmBuildFileReferenceHdr(&good, s.set.get());
    RefWfmHeader r;
    // The unchanged header must pass first, so that each refusal below is due to its one altered
    // field.
    ASSERT_EQ(srWfmRefHeaderFromFileFields(info, good, &r), 0u);

    struct Mutation {
        const char* what;
        void (*apply)(referenceWaveformHeader&);
    };
    // Each entry breaks a single rule. In the charges case a size of 10 cannot hold the 16 + 16
    // charge points that the header still declares.
    const Mutation mutations[] = {
        {"unknown base type", [](referenceWaveformHeader& h) { h.base[0].baseType = 3; }},
        {"unknown sweep mode", [](referenceWaveformHeader& h) { h.base[0].sweepMode = 9; }},
        {"unknown format", [](referenceWaveformHeader& h) { h.exp[0].format = 6; }},
        {"unknown storage type", [](referenceWaveformHeader& h) { h.exp[0].storageType = 6; }},
        {"vertical scale 0", [](referenceWaveformHeader& h) { h.exp[0].scale = 0.0; }},
        {"record length past the limit", [](referenceWaveformHeader& h) { h.imp[0].size = 50000000; }},
        {"charges larger than the record", [](referenceWaveformHeader& h) { h.imp[0].size = 10; }},
        {"three implicit dimensions", [](referenceWaveformHeader& h) { h.implicitDimCount = 3; }},
    };
    for (const Mutation& m : mutations) {
        referenceWaveformHeader bad = good;
        m.apply(bad);
        RefWfmHeader untouched;
        // A marker: a refused header must not have written part of its values to the result.
        untouched.recordLength = 1234;
        EXPECT_EQ(srWfmRefHeaderFromFileFields(info, bad, &untouched), kErrNotARefFile) << m.what;
        EXPECT_EQ(untouched.recordLength, 1234) << m.what;
    }
}

// Beside the header a recall gives the digitizer mode and, for a pixel map, its
// second implicit dimension; that dimension's numbers are checked like the others.
TEST_F(SrWfmSaveRecall, RecallGivesDigitizerModeAndExtraDimension)
{
    constexpr uint32_t DIGsample = 0x000AC004, DIGenvelope = 0x000A0004, DIGwfmDB = 0x010F0004;
    OwnedSet s = vectorSet(EXPLICIT_INT16, 1000);
    wfmStaticFileHdrInfo info;
    srWfmBuildFileInfoStruct(&info, s.set.get(), 0);
    referenceWaveformHeader good{};
    saveWfmBuildFileReferenceHdr(&good, s.set.get());
    // A 500 x 200 map whose second dimension is 0.02 a row, offset -0.5 V, its
    // view 1 + 0.04 / 0.02 = 3.
    auto map = [](referenceWaveformHeader& h, uint32_t kind) {
        h.dataType = kind;
        h.implicitDimCount = 2;
        h.imp[0].size = 500;
        // Copying the first dimension gives valid values to the fields that are not set below.
        h.imp[1] = h.imp[0];
        h.imp[1].size = 200;
        h.imp[1].scale = 0.02;
        h.imp[1].offset = -0.5;
        h.imp[1].userViewOffset = 1.0;
        h.imp[1].referencePoint = 0.04;
        // The copied text may be longer than the new one, so the array is cleared to leave no old
        // characters after the terminator.
        std::memset(h.imp[1].units, 0, sizeof h.imp[1].units);
        std::strcpy(h.imp[1].units, "V");
    };
    struct Case {
        const char* what;
        // The map helper is passed in as an argument because a lambda stored as a function pointer
        // cannot capture it.
        void (*apply)(referenceWaveformHeader&, decltype(map)&);
        uint32_t acqMode;
        bool extra;
    };
    // The mode follows storage type and data type: storage type 1 gives DIGenvelope, WFMDATA_ZIZIR
    // gives DIGwfmDB and the other two give DIGsample. Only the two maps carry the extra
    // dimension.
    const Case cases[] = {
        {"sampled vector", [](referenceWaveformHeader&, decltype(map)&) {}, DIGsample, false},
        {"min/max vector", [](referenceWaveformHeader& h, decltype(map)&) { h.exp[0].storageType = 1; }, DIGenvelope,
         false},
        {"pixel map", [](referenceWaveformHeader& h, decltype(map)& m) { m(h, WFMDATA_PIXMAP); }, DIGsample, true},
        {"wfmDB map", [](referenceWaveformHeader& h, decltype(map)& m) { m(h, WFMDATA_ZIZIR); }, DIGwfmDB, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        referenceWaveformHeader h = good;
        c.apply(h, map);
        RefWfmHeader r;
        ASSERT_EQ(srWfmRefHeaderFromFileFields(info, h, &r), 0u);
        EXPECT_EQ(r.acqMode, c.acqMode);
        EXPECT_EQ(r.hasExtraDim, c.extra);
        if (c.extra) {
            EXPECT_DOUBLE_EQ(r.extraDimScale, 0.02);
            EXPECT_DOUBLE_EQ(r.extraDimOffset, -0.5);
            EXPECT_FLOAT_EQ(r.extraDimPosition, 3.0f);
            EXPECT_STREQ(r.extraDimUnits, "V");
        }
        // Into the settings: the mode always, the dimension only for a map.
        uint32_t acqMode[4] = {1, 1, 1, 1};
        double offset[4] = {7, 7, 7, 7}, scale[4] = {7, 7, 7, 7};
        float position[4] = {7, 7, 7, 7};
        dbmsNString units[4] = {};
        // The members are in the order offset, position, scale. Offset and scale are both arrays
        // of double, so swapping them would still compile.
        RefExtraArgs out{acqMode, offset, position, scale, units};
        out.store(2, r);
        EXPECT_EQ(acqMode[2], c.acqMode);
        // Storing to index 2 must not touch its neighbour.
        EXPECT_EQ(acqMode[1], 1u);
        EXPECT_DOUBLE_EQ(scale[2], c.extra ? 0.02 : 7.0);
        EXPECT_DOUBLE_EQ(offset[2], c.extra ? -0.5 : 7.0);
        EXPECT_FLOAT_EQ(position[2], c.extra ? 3.0f : 7.0f);
        // The text is taken by its stored length, not up to a terminator.
        EXPECT_EQ(std::string(units[2].chars, static_cast<size_t>(units[2].numChars)), c.extra ? "V" : "");
    }
    // A map's second dimension outside its settings' limits: not a reference the
    // settings can take.
    const struct {
        const char* what;
        double scale, offset;
    } bad[] = {{"scale 0", 0.0, 0.0}, {"scale past the limit", -2e12, 0.0}, {"offset past 100", 0.02, 1000.0}};
    for (const auto& b : bad) {
        referenceWaveformHeader h = good;
        map(h, WFMDATA_PIXMAP);
        h.imp[1].scale = b.scale;
        h.imp[1].offset = b.offset;
        RefWfmHeader r;
        EXPECT_EQ(srWfmRefHeaderFromFileFields(info, h, &r), kErrNotARefFile) << b.what;
    }
    // Rows running down from the top, as the instrument's own maps: the settings
    // take the row scale's size.
    referenceWaveformHeader down = good;
    map(down, WFMDATA_PIXMAP);
    down.imp[1].scale = -0.02;
    RefWfmHeader r;
    ASSERT_EQ(srWfmRefHeaderFromFileFields(info, down, &r), 0u);
    EXPECT_DOUBLE_EQ(r.extraDimScale, 0.02);
    // The view is worked out with the scale's size: 1 + 0.04 / 0.02 = 3. With the sign kept it
    // would be 1 - 2 = -1.
    EXPECT_FLOAT_EQ(r.extraDimPosition, 3.0f);
}

// ---- Activation reload ----

class SrWfmActivation : public SrWfmSaveRecall {
protected:
    // Saves one set per reference file and gives each reference a slot set of the
    // same layout, cleared.
    void prepare(ExpFormatType format)
    {
        for (int r = 0; r < 4; ++r) {
            saved[r] = vectorSet(format, 500);
            auto* p = static_cast<uint8_t*>(saved[r].set->getBegOfCurveStorage(0, 0));
            // The pattern depends on r, so a file loaded into another reference's slot does not
            // compare equal.
            for (uint32_t k = 0; k < saved[r].set->getEndOfCurveBufferOffsetInBytes(0, 0); ++k)
                p[k] = static_cast<uint8_t>(k * 3 + r);
            std::string path = std::string(srWfmDefaultWfmDir) + srWfmRefFileName(r);
            wfmStaticFileHdrInfo info;
            // This takes the waveform index, one less than the slot id: 8 + r for slot 9 + r.
            srWfmBuildFileInfoStruct(&info, saved[r].set.get(), 8 + r);
            referenceWaveformHeader hdr{};
            saveWfmBuildFileReferenceHdr(&hdr, saved[r].set.get());
            // Success is a nonzero result here, unlike the calls that return 0.
            ASSERT_NE(srWfmSaveWaveformInBinaryFormat(&info, &hdr, saved[r].set.get(), path.c_str()), 0u);
            slots[r] = vectorSet(format, 500);
            // Zeroed so that a matching curve can only have come from the file.
            std::memset(slots[r].set->getBegOfCurveStorage(0, 0), 0, slots[r].set->getEndOfCurveBufferOffsetInBytes(0, 0));
            // A raw pointer into slots[r]; whoever replaces that slot must set this entry again.
            sets[9 + r] = slots[r].set.get();
        }
    }
    // The call returns 0 even when single references are cancelled; those show only in state.
    void activate()
    {
        const uint32_t mode = WFMactivation;
        uint32_t gating = WFMgatingOff;
        double start = 0, end = 0;
        ASSERT_EQ(srWfmRecallCurveDataToSlot_cFunc(&mode, state, done, sets, &start, &end, &gating), 0);
    }
    // Compares the whole curve, charges included, in memory order, so it also proves that the byte
    // swaps of save and reload undo each other. The slot must be at least as large as the saved
    // curve.
    bool sameCurve(int r) const
    {
        const uint32_t bytes = saved[r].set->getEndOfCurveBufferOffsetInBytes(0, 0);
        return std::memcmp(saved[r].set->getBegOfCurveStorage(0, 0), slots[r].set->getBegOfCurveStorage(0, 0),
                           bytes) == 0;
    }
    OwnedSet saved[4], slots[4];
    WfmFacade* sets[24] = {};
    uint32_t state[4] = {}, done[4] = {};
};

TEST_F(SrWfmActivation, OneChangedChecksumBitCancelsOnlyThatReference)
{
    // Points of 2, 4 and 8 bytes, each with its own swap width.
    for (ExpFormatType format : {EXPLICIT_INT16, EXPLICIT_FP32, EXPLICIT_UINT64}) {
        ASSERT_NO_FATAL_FAILURE(prepare(format));
        std::vector<uint8_t> bytes = readAll(host("CVX_REF3.WFM"));
        // The last byte is the lowest of the big-endian stored sum, so the points are intact and
        // only the sum disagrees.
        bytes[bytes.size() - 1] ^= 0x04;
        writeAll(host("CVX_REF3.WFM"), bytes);
        activate();
        for (int r = 0; r < 4; ++r) {
            // A cancelled reference is finished too; done does not tell success from failure.
            EXPECT_EQ(done[r], 1u);
            EXPECT_EQ(state[r], r == 2 ? WFMwriteCancel : WFMwriteDone) << "format " << format << " ref " << r;
            if (r != 2) {
                EXPECT_TRUE(sameCurve(r)) << "format " << format << " ref " << r;
            }
        }
    }
}

// A reference whose file fails its check keeps none of the file's points once its
// write is cancelled: the reload wrote into a curve still marked null from when
// the slot got its memory, and the cancel fills it with nulls all the same.
TEST_F(SrWfmActivation, CancelledReloadLeavesOnlyNullsInTheSlot)
{
    ASSERT_NO_FATAL_FAILURE(prepare(EXPLICIT_INT16));
    WfmFacade* slot = slots[2].set.get();
    // The null value has to be set before the buffers are filled with it.
    slot->setNValueINT16(-32768, 0, 0);
    slot->initializeAllWaveformBuffersToNull();
    // The starting state matters: with the curve still marked null, a cancel that relied on the
    // mark would skip the fill.
    ASSERT_TRUE(slot->isCurveBufferNull(0));
    std::vector<uint8_t> bytes = readAll(host("CVX_REF3.WFM"));
    bytes[bytes.size() - 1] ^= 0x04;
    writeAll(host("CVX_REF3.WFM"), bytes);
    activate();
    ASSERT_EQ(state[2], WFMwriteCancel);
    // Grants go by slot id, 11, and the cancel by reference, 2. The grant hands over the set the
    // cancel has to fill, and it is cleared afterwards so the global list keeps no pointer to this
    // test's slot.
    srWfmStoreWriteGrantId(11, slot);
    srWfmProcessWriteCancel(2);
    srWfmClearWriteGrantId(11);
    const auto* points = static_cast<const int16_t*>(slot->getBegOfCurveStorage(0, 0));
    // Covers the charge points as well: 1064 / 2 = 532.
    const uint32_t count = slot->getEndOfCurveBufferOffsetInBytes(0, 0) / 2;
    for (uint32_t k = 0; k < count; ++k)
        ASSERT_EQ(points[k], -32768) << "point " << k << " is the file's";
    for (size_t k = 0; k < kGuard; ++k)
        ASSERT_EQ(slots[2].storage[0][slots[2].storage[0].size() - kGuard + k], 0xA5);
}

TEST_F(SrWfmActivation, FileWithOtherOffsetsOrMissingIsCancelledAndNeverWritesPastTheSlot)
{
    ASSERT_NO_FATAL_FAILURE(prepare(EXPLICIT_INT16));
    // Reference 1's slot is smaller than its file: the offsets differ.
    slots[0] = vectorSet(EXPLICIT_INT16, 100);
    // The assignment above destroyed the set this entry pointed to.
    sets[9] = slots[0].set.get();
    vxfsRemove("C:\\MvlScope\\Waveforms\\CVX_REF2.WFM");
    activate();
    EXPECT_EQ(state[0], WFMwriteCancel);
    // With srWfmInRecallSetup at 0 a missing file cancels the write; the next test shows the other
    // outcome.
    EXPECT_EQ(state[1], WFMwriteCancel);
    EXPECT_EQ(state[2], WFMwriteDone);
    for (size_t k = 0; k < kGuard; ++k)
        ASSERT_EQ(slots[0].storage[0][slots[0].storage[0].size() - kGuard + k], 0xA5);
}

TEST_F(SrWfmActivation, MissingFileDuringRecallSetUpIsWrittenFromTheSlot)
{
    ASSERT_NO_FATAL_FAILURE(prepare(EXPLICIT_INT16));
    vxfsRemove("C:\\MvlScope\\Waveforms\\CVX_REF4.WFM");
    // With this flag set, a missing file is no failure: the slot's present contents are saved as
    // the new file and the write counts as done.
    srWfmInRecallSetup = 1;
    activate();
    EXPECT_EQ(state[3], WFMwriteDone);
    RefWfmHeader r;
    EXPECT_EQ(srWfmRefHeaderFromWfmFile("C:\\MvlScope\\Waveforms\\CVX_REF4.WFM", &r), 0u);
    EXPECT_EQ(r.recordLength, 500);
}

TEST_F(SrWfmActivation, SegmentedFrameOffsetsFromTheFileMustBeTheSlots)
{
    OwnedSet source = trevanishSet(3);
    wfmStaticFileHdrInfo info;
    srWfmBuildFileInfoStruct(&info, source.set.get(), 8);
    referenceWaveformHeader hdr{};
    saveWfmBuildFileReferenceHdr(&hdr, source.set.get());
    ASSERT_NE(srWfmSaveWaveformInBinaryFormat(&info, &hdr, source.set.get(), "C:\\MvlScope\\Waveforms\\CVX_REF1.WFM"),
              0u);
    // A slot whose frame 2 is shorter than the file's: refused, nothing past it.
    OwnedSet slot = trevanishSet(3);
    // Only the layout shrinks; the block allocated for frame 2 keeps its 1064 bytes and its guard.
    slot.set->setWaveformSizeAndOffsets(EXPLICIT_INT16, 16, 100, 16, 0, 0, 2, 0);
    EXPECT_EQ(srWfmReloadRefFile("C:\\MvlScope\\Waveforms\\CVX_REF1.WFM", slot.set.get()), WFMwriteCancel);
    // (16 + 100 + 16) * 2 = 264: the slot's own offset stands and was not replaced by the file's
    // 1064.
    EXPECT_EQ(slot.set->getEndOfCurveBufferOffsetInBytes(2, 0), 264u);
    for (const auto& block : slot.storage)
        for (size_t k = 0; k < kGuard; ++k)
            ASSERT_EQ(block[block.size() - kGuard + k], 0xA5);
    // The same layout reads.
    OwnedSet same = trevanishSet(3);
    // Shows that the refusal came from frame 2's offsets and not from the file.
    EXPECT_EQ(srWfmReloadRefFile("C:\\MvlScope\\Waveforms\\CVX_REF1.WFM", same.set.get()), WFMwriteDone);
}

// ---- Moving a set into a reference ----

TEST_F(SrWfmSaveRecall, LongerSourceIsNotMovedIntoASmallerReference)
{
    OwnedSet source = vectorSet(EXPLICIT_INT16, 10000);
    OwnedSet ref = vectorSet(EXPLICIT_INT16, 500);
    std::memset(source.set->getBegOfCurveStorage(0, 0), 0x11, source.set->getEndOfCurveBufferOffsetInBytes(0, 0));
    // 20064 bytes against 1064: the move returns 1 before copying anything, so even the part that
    // would fit keeps its 0xA5.
    EXPECT_EQ(srWfmMoveDataToRef(source.set.get(), ref.set.get()), 1);
    for (uint8_t b : ref.storage[0])
        ASSERT_EQ(b, 0xA5);

    OwnedSet fits = vectorSet(EXPLICIT_INT16, 500);
    std::memset(fits.set->getBegOfCurveStorage(0, 0), 0x22, fits.set->getEndOfCurveBufferOffsetInBytes(0, 0));
    EXPECT_EQ(srWfmMoveDataToRef(fits.set.get(), ref.set.get()), 0);
    EXPECT_EQ(ref.storage[0][0], 0x22);
    // The first byte after the curve, which a copy one byte too long would change.
    EXPECT_EQ(ref.storage[0][ref.storage[0].size() - kGuard], 0xA5);
}

// ---- The request and grant book ----

class SrWfmBook : public ::testing::Test {
protected:
    void SetUp() override
    {
        srWfmInitReadGrantStorage();
        srWfmClearAllReadRequests();
        srWfmInitWriteGrantStorage();
    }
};

TEST_F(SrWfmBook, ReadGrantsMoveRequestsAndCount)
{
    srWfmStoreReadRequestId(9);
    EXPECT_EQ(saveRecallCurrentReadRequestList[8], 9);
    // A grant takes the place of its request, so the id moves from one list to the other.
    srWfmStoreReadGrantId(9);
    EXPECT_EQ(saveRecallCurrentReadRequestList[8], 0);
    EXPECT_EQ(saveRecallCurrentReadGrantList[8], 9);
    EXPECT_EQ(saveRecallCurrentReadGrantCnt, 1);
    srWfmClearReadGrantId(9);
    EXPECT_EQ(saveRecallCurrentReadGrantList[8], 0);
    EXPECT_EQ(saveRecallCurrentReadGrantCnt, 0);
    EXPECT_EQ(saveRecallCurrentWriteGrantCnt, 0);
    // Clearing a grant that is no longer held must not lower the count a second time.
    srWfmClearReadGrantId(9);
    EXPECT_EQ(saveRecallCurrentReadGrantCnt, 0);
}

TEST_F(SrWfmBook, WriteGrantsCountNeverBelowZero)
{
    WfmFacade granted;
    // Nothing is granted yet, so the count stays at 0 instead of going to -1.
    srWfmClearWriteGrantId(10);
    EXPECT_EQ(saveRecallCurrentWriteGrantCnt, 0);
    srWfmStoreWriteRequestId(10);
    EXPECT_EQ(saveRecallCurrentWriteRequestList[1], 10);
    // A write grant also keeps the set's pointer; clearing the grant resets it to null.
    srWfmStoreWriteGrantId(10, &granted);
    EXPECT_EQ(saveRecallCurrentWriteRequestList[1], 0);
    EXPECT_EQ(saveRecallCurrentWriteGrantList[1], 10);
    EXPECT_EQ(saveRecallCurrentWriteGrantWfmPtr[1], &granted);
    EXPECT_EQ(saveRecallCurrentWriteGrantCnt, 1);
    srWfmClearWriteGrantId(10);
    EXPECT_EQ(saveRecallCurrentWriteGrantWfmPtr[1], nullptr);
    EXPECT_EQ(saveRecallCurrentWriteGrantCnt, 0);
}

TEST_F(SrWfmBook, ReferenceBusyByAnyRequestOrGrantOfItsOwn)
{
    srWfmStoreReadRequestId(11);   // reference 3
    const int expected[4] = {0, 0, 1, 0};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(srWfmSlotHasReadOrWrite(r), expected[r]) << r;
    // Removes the read request, so the next answers depend on the write request alone.
    srWfmClearAllReadRequests();
    srWfmStoreWriteRequestId(12);
    EXPECT_EQ(srWfmSlotHasReadOrWrite(3), 1);
    EXPECT_EQ(srWfmSlotHasReadOrWrite(2), 0);
}

TEST_F(SrWfmBook, SlotsWithoutWaveformIndexNeverIndexTheLists)
{
    int32_t before[SR_WFM_INDEXES];
    std::memcpy(before, saveRecallCurrentReadRequestList, sizeof before);
    // Slot 0 less 1 would be entry -1, and 23 has no waveform index either; both must be ignored
    // by the three calls.
    for (WfmSlotIdType slot : {0, 23}) {
        srWfmStoreReadRequestId(slot);
        srWfmStoreReadGrantId(slot);
        srWfmClearReadGrantId(slot);
    }
    EXPECT_EQ(std::memcmp(before, saveRecallCurrentReadRequestList, sizeof before), 0);
    EXPECT_EQ(saveRecallCurrentReadGrantCnt, 0);
    for (int k = 0; k < SR_WFM_INDEXES; ++k)
        EXPECT_EQ(saveRecallCurrentReadGrantList[k], 0) << k;
}

// ---- Up-maps ----

std::vector<std::pair<uint32_t, int32_t>>* upSeen = nullptr;
// Globals because the queue's receiver is a lambda without captures; SetUp points both at the
// running test's vectors.
std::vector<std::pair<uint32_t, double>>* upSeenDoubles = nullptr;

// Records what is sent up through the immediate queue. Four-byte values go to seen and eight-byte
// values to doubles as well, in the order of arrival.
class SrWfmUpMaps : public SrWfmSaveRecall {
protected:
    void SetUp() override
    {
        SrWfmSaveRecall::SetUp();
        // The queues live for the whole process, so they are installed once, while the receiver is
        // registered for each test.
        static bool made = false;
        if (!made) {
            uptest::installQuietUpQueues();
            made = true;
        }
        upSeen = &seen;
        upSeenDoubles = &doubles;
        UpMapperQueues[UPQ_IMMEDIATE]->registerReceiveData(
            [](MapperUpDataReceiver*, int32_t id, int32_t elem, int32_t size, const void* data) {
                int32_t v = 0;
                if (size == 4)
                    std::memcpy(&v, data, 4);
                if (size == 8) {
                    double d = 0;
                    std::memcpy(&d, data, 8);
                    upSeenDoubles->emplace_back(static_cast<uint32_t>(id), d);
                }
                (void)elem;
                // Any size other than 4 is still recorded, with the value 0, so seen shows that an
                // id was sent.
                upSeen->emplace_back(static_cast<uint32_t>(id), v);
            });
    }
    // Searches from the newest entry back. -1 means the id was not sent since seen was last
    // cleared, which the tests use to prove that nothing went out.
    int32_t last(uint32_t id) const
    {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->first == id)
                return it->second;
        return -1;
    }
    std::vector<std::pair<uint32_t, int32_t>> seen;
    std::vector<std::pair<uint32_t, double>> doubles;
};

TEST_F(SrWfmUpMaps, TimeStampQueriesUpMapTheFramesStampOrTheirDifference)
{
    constexpr uint32_t done = 0x0145C070, gmt = 0x001BC054, frac = 0x001B8060;
    constexpr uint32_t between = 0x00B68004, frame = 0x00B70004, selected = 0x00B7C004, delta = 0x00B6C004;
    OwnedSet a = trevanishSet(4);
    for (uint32_t f = 0; f < 4; ++f) {
        a.set->setTimeStampGmtSeconds(1000 + static_cast<int32_t>(f) * 10, f, 0);
        a.set->setTimeStampFractionalSeconds(0.25 * f, f, 0);
    }
    struct Case {
        uint32_t kind;
        int32_t gmt;
        double fraction;
    };
    // Frames A = 3, B = 1, selected 2.
    const Case cases[] = {{frame, 1030, 0.75}, {selected, 1020, 0.5}, {between, 20, 0.5}};
    for (const Case& c : cases) {
        seen.clear();
        doubles.clear();
        tsQueryOneSrcQuery(a.set.get(), c.kind, 3, 1, 2, 0);
        EXPECT_EQ(last(done), 0x008B4004) << c.kind;
        EXPECT_EQ(last(gmt), c.gmt) << c.kind;
        ASSERT_FALSE(doubles.empty());
        EXPECT_EQ(doubles.back().first, frac);
        EXPECT_DOUBLE_EQ(doubles.back().second, c.fraction) << c.kind;
    }
    OwnedSet b = trevanishSet(2);
    b.set->setTimeStampGmtSeconds(990, 1, 0);
    b.set->setTimeStampFractionalSeconds(0.5, 1, 0);
    doubles.clear();
    tsQueryTwoSrcQuery(a.set.get(), b.set.get(), delta, 0, 1);   // 1000.0 - 990.5
    // The difference is 9.5 s: the whole seconds differ by 10 and the fraction by -0.5, so one
    // second is borrowed.
    EXPECT_EQ(last(gmt), 9);
    ASSERT_FALSE(doubles.empty());
    EXPECT_DOUBLE_EQ(doubles.back().second, 0.5);
}

TEST_F(SrWfmUpMaps, CurveQueryOfAHistogramAsksForIoOthersToggleGpib)
{
    constexpr uint32_t source = 0x00E6C0F0, toIo = 0x00EB4070, toGpib = 0x01E6C070, dataPtr = 0x00F38054;
    constexpr int32_t DBMStrue = 0x008B4004, DBMSfalse = 0x008B0004;
    OwnedSet s = vectorSet(EXPLICIT_INT16, 500);
    ASSERT_EQ(transaction({set(source, 0x004F0004u)}), 0);   // MEAShistogram
    srWfmUpMapCrvQuery(0, s.set.get());
    EXPECT_EQ(last(toIo), DBMStrue);
    EXPECT_EQ(last(toGpib), -1);
    // The value sent is a handle, which the table turns back into the set.
    EXPECT_EQ(wfmHandleLookup(last(dataPtr)), s.set.get());

    // Without this, last would still find the toIo value of the histogram query.
    seen.clear();
    ASSERT_EQ(transaction({set(source, WFMch1), set(toGpib, static_cast<uint32_t>(DBMStrue))}), 0);
    srWfmUpMapCrvQuery(0, s.set.get());
    EXPECT_EQ(last(toGpib), DBMSfalse);
    EXPECT_EQ(last(toIo), -1);
    // Commits the other state, so the next query has to toggle the opposite way.
    ASSERT_EQ(transaction({set(toGpib, static_cast<uint32_t>(DBMSfalse))}), 0);
    srWfmUpMapCrvQuery(0, s.set.get());
    EXPECT_EQ(last(toGpib), DBMStrue);
}

// The utility block's records, as its net manager keeps them.
void utilityBlockData()
{
    static bool made = false;
    if (!made) {
        // A logger is made only if none exists yet, and before the net manager is started.
        if (EventLoggerPtr == nullptr)
            EventLoggerPtr = new EventLogger("/nvram/");
        static void* cell = nullptr;
        utilCppNetMgrInit(&cell);
        made = true;
    }
}

TEST_F(SrWfmUpMaps, ReferenceUpdateIdCopiesOnlyItsReference)
{
    utilityBlockData();
    saveRecallWfmExecInitialize();
    auto& data = *static_cast<Struct_refUpdateData*>(TheUtilRtlDataList.openDataForRead(0x300002));
    data = Struct_refUpdateData(1.5, 0.25, 30.0, 1);
    // The exec code works on its own copies, so a value written into the record counts only once
    // its change is processed. The low digit of the id, 2, picks the reference.
    saveRecallWfmExecProcessChange(0x300002);
    EXPECT_EQ(srWfmRefUpdateRecord(2).vertPosition, 1.5);
    EXPECT_EQ(srWfmRefUpdateRecord(2).vertScale, 0.25);
    EXPECT_EQ(srWfmRefUpdateRecord(2).horzPosition, 30.0);
    EXPECT_EQ(updateRefRtlPtr, &srWfmRefUpdateRecord(2));
    for (int r : {0, 1, 3})
        EXPECT_EQ(srWfmRefUpdateRecord(r).vertScale, 0.0) << r;

    // Applied to a vector set: the explicit user view, the focus point.
    OwnedSet s = vectorSet(EXPLICIT_INT16, 500);
    s.set->setExplicitDimensionReferencePoint(0.5, 0, 0);
    processRefSlot(s.set.get(), 0x300002);
    EXPECT_DOUBLE_EQ(s.set->getExplicitDimensionUserViewScale(0, 0), 0.25);
    // The view offset is the position less the reference point in view units: 1.5 - 0.5 / 0.25 =
    // -0.5.
    EXPECT_DOUBLE_EQ(s.set->getExplicitDimensionUserViewOffset(0, 0), 1.5 - 0.5 / 0.25);
    EXPECT_DOUBLE_EQ(s.set->getImplicitDimensionUserViewDsyFocusPoint(0, 0), 30.0);
}

TEST_F(SrWfmUpMaps, RecalledSetMustFitItsDestinationsSettings)
{
    constexpr uint32_t impDimCnt = 0x00FEC054, recordLength = 0x00B14054, vertDataFormat = 0x00B8C070,
                       vertStorageType = 0x00B90070;
    constexpr uint32_t WFMref3 = 0x004A8004, WFMfile = 0x0091C004;
    constexpr uint32_t FP32 = 0x00748004, UInt64 = 0x0076C004, Int32 = 0x00758004, VertHist = 0x00770004,
                       Sample = 0x00764004;
    utilityBlockData();
    auto& mode = *static_cast<Struct_SaveWfmData*>(TheUtilRtlDataList.openDataForRead(0x200000));
    OwnedSet vector = vectorSet(EXPLICIT_INT16, 600);
    // Has no curve storage; the check needs only its data type.
    OwnedSet pixmap{std::make_unique<WfmFacade>(WFMDATA_PIXMAP, 1), {}};
    struct Case {
        const char* what;
        const WfmFacade* set;
        int32_t dims, length;
        uint32_t format, storage;
        int32_t expected;
    };
    // The settings must ask for one dimension for a vector, the set's length of 600, and a format
    // a reference can hold: 16-bit or float, or 64-bit counts only when the storage is VertHist.
    const Case cases[] = {
        {"16-bit vector of the reference's length", vector.set.get(), 1, 600, WFMexplicitInt16, Sample, 0},
        {"float vector", vector.set.get(), 1, 600, FP32, Sample, 0},
        {"other record length", vector.set.get(), 1, 700, WFMexplicitInt16, Sample, 1},
        {"64-bit counts of a histogram", vector.set.get(), 1, 600, UInt64, VertHist, 0},
        {"64-bit samples", vector.set.get(), 1, 600, UInt64, Sample, 1},
        {"32-bit integers", vector.set.get(), 1, 600, Int32, Sample, 1},
        {"pixel map for a vector reference", pixmap.set.get(), 1, 600, WFMexplicitInt16, Sample, 1},
        {"vector for a pixel-map reference", vector.set.get(), 2, 600, WFMexplicitInt16, Sample, 1},
        {"no dimensions", vector.set.get(), 0, 600, WFMexplicitInt16, Sample, 1},
    };
    for (const Case& c : cases) {
        // Index 2 holds the settings of WFMref3, the destination chosen below.
        ASSERT_EQ(transaction({set(impDimCnt, c.dims, 2), set(recordLength, c.length, 2),
                               set(vertDataFormat, c.format, 2), set(vertStorageType, c.storage, 2)}),
                  0)
            << c.what;
        // Cleared on each pass, since the previous one left the file as its destination.
        mode = Struct_SaveWfmData{};
        mode.destinations[0] = WFMref3;
        saveRecallWfmExecProcessChange(0x200000);
        EXPECT_EQ(refHdrSanityCheck(c.set), c.expected) << c.what;
        mode.destinations[0] = WFMfile;
        saveRecallWfmExecProcessChange(0x200000);
        // A file has no reference settings to match, so even the sets refused above pass.
        EXPECT_EQ(refHdrSanityCheck(c.set), 0) << c.what << " (to a file)";
    }
}

}  // namespace
