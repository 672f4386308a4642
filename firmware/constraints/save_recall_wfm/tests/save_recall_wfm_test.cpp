// Waveform save, recall, curve transfer and reference activation on the
// instrument's generated definition, through real transactions; reference files
// on an instrument disk "C:".
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "definition_store_fixture.h"
#include "paramdb/dbms_set_cmd_type.h"
#include "ramDrv.h"
#include "remote/commands/tests/curve_command_input.h"
#include "remote/commands/gpib_ship.h"
#include "vxfs.h"
#include "waveform/ref_wfm_file.h"
#include "waveform/ref_wfm_header.h"
#include "waveform/sr_wfm_slots.h"
#include "waveform/wfm_curve_transfer.h"
#include "waveform/wfm_facade.h"

namespace {

// Parameters.
constexpr uint32_t kMode = 0x00E68070, kReadIO = 0x014C4070, kDeletion = 0x014E4070, kWriteIO = 0x00EB4070;
constexpr uint32_t kWrapper = 0x01828070, kSource = 0x00E6C0F0, kIODevice = 0x00EB0070, kFileName = 0x00E64068;
constexpr uint32_t kSaveDest = 0x00FF0070, kSaveSource = 0x00FF40F0, kDestination = 0x00E60070;
constexpr uint32_t kDataSources = 0x01E70070, kDataPtr = 0x00F38054, kReadDone = 0x00F3C070;
constexpr uint32_t kInProgress = 0x02384070, kSendCurve = 0x02388070;
constexpr uint32_t kDefined = 0x00B80070, kRecordLength = 0x00B14054, kVertScale = 0x00B24160;
constexpr uint32_t kExpDimCnt = 0x00B84054, kActivation = 0x00C14050, kWfmState = 0x003C8070;
constexpr uint32_t kMathExpr = 0x01658068, kDsyFormat = 0x00124070, kExpectedHdr = 0x014E8054;
constexpr uint32_t kSendWriteDone = 0x01514070;
// Input preamble of a curve set.
constexpr uint32_t kNrPt = 0x00D20054, kDataStart = 0x00C58054, kByteNr = 0x0156C074, kBinFmt = 0x01564070;
constexpr uint32_t kByteOrder = 0x01570070, kEncdg = 0x01574070, kPtFmt = 0x01578070, kXIncr = 0x01594060;
constexpr uint32_t kYMult = 0x01584060, kYOff = 0x01588060, kYZero = 0x01590060;
// Enumerators.
constexpr uint32_t kOff = 0x00264004, kOn = 0x00268004, kDone = 0x000B8004;
constexpr uint32_t kTrue = 0x008B4004, kFalse = 0x008B0004;
constexpr uint32_t kIsDefined = 0x00670004, kUndefined = 0x00774004;
constexpr uint32_t kSave = 0x00924004, kRecall = 0x00920004, kCurveSet = 0x00948004, kCurveQuery = 0x00944004;
constexpr uint32_t kActivate = 0x00AD4004, kFile = 0x0091C004, kGpib = 0x0092C004, kXyz = 0x0058C004;
constexpr uint32_t kCh1 = 0x00448004, kCh2 = 0x0044C004, kMath1 = 0x00484004;
constexpr uint32_t kRef1 = 0x004A0004, kRef2 = 0x004A4004, kRef3 = 0x004A8004;
constexpr uint32_t kWriteNone = 0x00B94004, kWriteDone = 0x00B90004, kWriteCancel = 0x00B8C004;
constexpr uint32_t kRi = 0x00958004, kFp = 0x00954004, kMsb = 0x009FC004, kBinary = 0x009F4004, kPtFmtY = 0x00A04004;

class SaveRecallWfm : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openDefinition());
        BLK_DEV* disk = ramDevCreate(nullptr, 512, 32, 8192, 0);
        ASSERT_TRUE(dosFsDevInit("C:", disk, nullptr) != nullptr || dosFsMkfs("C:", disk) != nullptr);
        vxfsMkdir("C:\\MvlScope");
        vxfsMkdir("C:\\MvlScope\\Waveforms");
        reporter->registerAsInternalReceiver(kAccess, &recordError, &errors);
        lastWfm_source = 0;
    }
    void TearDown() override { closeDefinition(); }

    static void recordError(void* argument, uint32_t errorId, int32_t, int32_t, int32_t)
    {
        static_cast<std::vector<uint32_t>*>(argument)->push_back(errorId);
    }

    struct Set {
        uint32_t paramId;
        int32_t elem;
        std::vector<uint8_t> bytes;
    };
    template <typename T>
    static Set set(uint32_t paramId, T value, int32_t elem = -1)
    {
        Set s{paramId, elem, std::vector<uint8_t>(sizeof(T))};
        std::memcpy(s.bytes.data(), &value, sizeof(T));
        return s;
    }
    static Set name(uint32_t paramId, const char* text, int32_t elem = -1)
    {
        dbmsNString s = {};
        s.fillWith(text);
        return set(paramId, s, elem);
    }
    // One transaction as "tmgr" runs it; its result, -1 when the task stopped. The
    // errors it reported are in errors.
    int32_t transaction(std::vector<Set> sets)
    {
        changes.clearList();
        errors.clear();
        int32_t transId = 0;
        EXPECT_EQ(store->dbmsBegin(kAccess, &transId), 0);
        std::vector<ParamIdAndDataType> entries;
        for (Set& s : sets)
            entries.push_back({s.paramId, s.elem, static_cast<uint32_t>(s.bytes.size()), s.bytes.data(), directSet});
        int32_t result = -1;
        if (storetest::runInTask([&] {
                result = mgr->evaluateConstraints(0, 0, 255, static_cast<int32_t>(entries.size()), entries.data());
            }) != 0)
            return -1;
        if (result == 1)
            EXPECT_EQ(store->dbmsRollback(kAccess, transId), 0);
        else
            EXPECT_EQ(store->dbmsCommit(kAccess, transId, 0), 0);
        reporter->distributeErrors(kAccess);
        return result;
    }
    template <typename T>
    int32_t transaction(uint32_t paramId, T value, int32_t elem = -1)
    {
        return transaction({set(paramId, value, elem)});
    }
    template <typename T>
    T value(uint32_t paramId, int32_t elem = -1)
    {
        T v{};
        EXPECT_EQ(store->dbmsGetCurrentValue(36, paramId, &v, elem), 0) << std::hex << paramId;
        return v;
    }
    std::string text(uint32_t paramId, int32_t elem = -1)
    {
        const auto s = value<dbmsNString>(paramId, elem);
        return std::string(s.chars, static_cast<size_t>(s.numChars));
    }

    static std::string refPath(int ref)
    {
        char path[64];
        srWfmRefFilePath(ref, path, sizeof path);
        return path;
    }
    // A valid reference file of n points (0, 1, ...) at a path on "C:".
    static void writeFile(const std::string& path, int32_t n, int16_t first = 0)
    {
        RefWfmHeader header = srWfmPlaceholderHeader();
        header.recordLength = n;
        std::vector<int16_t> points(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            points[static_cast<size_t>(i)] = static_cast<int16_t>(first + i);
        RefWfmFileInfo info;
        info.points = n;
        ASSERT_EQ(srWfmWriteReferenceFile(path.c_str(), info, header, points.data(), n), 0);
    }
    static std::vector<int16_t> pointsOf(const std::string& path)
    {
        std::vector<int16_t> points;
        EXPECT_EQ(srWfmReadReferenceFile(path.c_str(), nullptr, nullptr, &points), 0) << path;
        return points;
    }
    // Reference ref (1-4) holds a file of n points and is defined.
    void defineRef(int ref, int32_t n)
    {
        writeFile(refPath(ref), n);
        ASSERT_EQ(transaction(kDefined, kIsDefined, ref - 1), 0);
    }
    // Math 1 is on with that expression.
    void mathOn(const char* expression)
    {
        ASSERT_EQ(transaction({name(kMathExpr, expression, 0)}), 0);
        ASSERT_EQ(transaction(kWfmState, kOn, 4), 0);
        ASSERT_EQ(value<int16_t>(kActivation, 4), 1);
    }

    std::vector<uint32_t> errors;
};

// A recall sets the digitizer mode beside the header: a file of min/max pairs
// makes the reference an envelope.
TEST_F(SaveRecallWfm, RecallSetsTheDigitizerMode)
{
    constexpr uint32_t kAcqMode = 0x01C00070, kStorage = 0x00B90070;
    constexpr uint32_t kDigSample = 0x000AC004, kDigEnvelope = 0x000A0004, kMinMax = 0x0075C004;
    RefWfmHeader header = srWfmPlaceholderHeader();
    header.recordLength = 600;
    header.vertStorageType = kMinMax;
    std::vector<int16_t> points(600, 3);
    RefWfmFileInfo info;
    info.points = 600;
    ASSERT_EQ(srWfmWriteReferenceFile("C:\\pairs.wfm", info, header, points.data(), 600), 0);
    ASSERT_EQ(value<uint32_t>(kAcqMode, 1), kDigSample);
    ASSERT_EQ(transaction({set(kDestination, kRef2), name(kFileName, "C:\\pairs.wfm")}), 0);
    ASSERT_EQ(transaction(kMode, kRecall), 0);
    EXPECT_EQ(value<uint32_t>(kStorage, 1), kMinMax);
    EXPECT_EQ(value<uint32_t>(kAcqMode, 1), kDigEnvelope);
    EXPECT_EQ(value<uint32_t>(kAcqMode, 0), kDigSample);
}

// Every refused save names its reason; the mode stays OFF and nothing is written.
TEST_F(SaveRecallWfm, SaveChecksItsSourceAndDestination)
{
    ASSERT_NO_FATAL_FAILURE(defineRef(1, 600));
    ASSERT_NO_FATAL_FAILURE(mathOn("REF1+CH1"));
    ASSERT_EQ(transaction(kMode, kOff), 0);   // as the executor does after the activation
    struct Case {
        const char* what;
        uint32_t source, destination;
        const char* file;
        int32_t result;
        uint32_t error;
    };
    const std::string tooLong = "C:\\" + std::string(97, 'a');
    const Case cases[] = {
        {"math into a reference its expression reads", kMath1, kRef1, "", 1, 78},
        {"math into a reference it does not read", kMath1, kRef2, "", 0, 0},
        {"an inactive source", kCh2, kRef2, "", 1, 102},
        {"a file of the client's", kCh1, kFile, "C:\\saved.wfm", 0, 0},
        {"a reference file as the client's file", kCh1, kFile, "C:\\MvlScope\\Waveforms\\cvx_ref2.wfm", 1, 45},
        {"the database definition", kCh1, kFile, "C:\\MvlScope.DBF", 1, 45},
        {"a set-up slot file", kCh1, kFile, "C:\\Qrs3.DBS", 1, 45},
        {"a name of 100 characters", kCh1, kFile, tooLong.c_str(), 1, 48},
        {"a name on no disk", kCh1, kFile, "Q:\\x.wfm", 1, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(transaction({set(kSaveSource, c.source), set(kSaveDest, c.destination), name(kFileName, c.file)}),
                  0);
        EXPECT_EQ(transaction(kMode, kSave), c.result);
        EXPECT_EQ(errors, c.error ? std::vector<uint32_t>{c.error} : std::vector<uint32_t>{});
        EXPECT_EQ(value<uint32_t>(kMode), c.result ? kOff : kSave);
        EXPECT_EQ(value<uint32_t>(kInProgress), c.result ? kOff : kOn);
        ASSERT_EQ(transaction(kMode, kOff), 0);
        EXPECT_EQ(value<uint32_t>(kInProgress), kOff);
    }
    EXPECT_EQ(pointsOf(refPath(1)).size(), 600u);
}

// A recall copies the file onto the reference's own, takes its header, shows the
// reference and leaves the mode in activation; what it refuses changes no file.
TEST_F(SaveRecallWfm, RecallCopiesIntoTheReferenceAndActivatesIt)
{
    writeFile("C:\\kept.wfm", 700, 5);
    ASSERT_EQ(transaction({set(kDestination, kRef2), name(kFileName, "C:\\kept.wfm")}), 0);
    ASSERT_EQ(transaction(kMode, kRecall), 0);
    EXPECT_EQ(pointsOf(refPath(2)), pointsOf("C:\\kept.wfm"));
    EXPECT_EQ(value<uint32_t>(kDefined, 1), kIsDefined);
    EXPECT_EQ(value<int32_t>(kRecordLength, 1), 700);
    EXPECT_EQ(value<uint32_t>(kWfmState, 9), kOn);
    EXPECT_EQ(value<int16_t>(kActivation, 9), 1);
    EXPECT_EQ(value<uint32_t>(kMode), kActivate);
    EXPECT_NE(value<int32_t>(kExpectedHdr, 1), 0);
    ASSERT_EQ(transaction(kMode, kOff), 0);
    EXPECT_EQ(value<int32_t>(kExpectedHdr, 1), 0);

    // Another reference's file is a legitimate source; the destination's own is not.
    ASSERT_EQ(transaction({set(kDestination, kRef1), name(kFileName, refPath(2).c_str())}), 0);
    ASSERT_EQ(transaction(kMode, kRecall), 0);
    EXPECT_EQ(pointsOf(refPath(1)).size(), 700u);
    ASSERT_EQ(transaction(kMode, kOff), 0);
    struct Case {
        const char* what;
        const char* file;
        uint32_t error;
    };
    const std::string own = refPath(2);
    const Case cases[] = {
        {"the destination's own file", own.c_str(), 45},
        {"a missing file", "C:\\gone.wfm", 49},
        {"the database definition", "C:\\mvlscope.dbf", 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(transaction({set(kDestination, kRef2), name(kFileName, c.file)}), 0);
        EXPECT_EQ(transaction(kMode, kRecall), 1);
        EXPECT_EQ(errors, std::vector<uint32_t>{c.error});
        EXPECT_EQ(pointsOf(refPath(2)).size(), 700u);
    }
    // In the XYZ format no reference can be activated.
    ASSERT_EQ(transaction(kDsyFormat, kXyz), 0);
    ASSERT_EQ(value<uint32_t>(kDsyFormat), kXyz);
    ASSERT_EQ(transaction({set(kDestination, kRef3), name(kFileName, "C:\\kept.wfm")}), 0);
    EXPECT_EQ(transaction(kMode, kRecall), 1);
    EXPECT_EQ(errors, std::vector<uint32_t>{74});
    EXPECT_FALSE(vxfsExists(refPath(3).c_str()));
    EXPECT_EQ(value<uint32_t>(kMode), kOff);
}

TEST_F(SaveRecallWfm, DeletionByTheReferencesUse)
{
    ASSERT_NO_FATAL_FAILURE(defineRef(2, 600));
    ASSERT_NO_FATAL_FAILURE(defineRef(3, 600));
    ASSERT_NO_FATAL_FAILURE(defineRef(4, 600));
    ASSERT_NO_FATAL_FAILURE(mathOn("REF3*2"));   // Ref 3 active for Math 1 only
    ASSERT_EQ(value<int16_t>(kActivation, 10), 1);
    ASSERT_EQ(transaction(kWfmState, kOn, 11), 0);   // Ref 4 shown
    ASSERT_EQ(value<int16_t>(kActivation, 11), 1);

    // In use by a math: refused, the file stays.
    EXPECT_EQ(transaction(kDeletion, kTrue, 2), 1);
    EXPECT_EQ(errors, std::vector<uint32_t>{75});
    EXPECT_EQ(value<uint32_t>(kDefined, 2), kIsDefined);
    EXPECT_TRUE(vxfsExists(refPath(3).c_str()));
    // Only shown: taken off the display and deleted.
    EXPECT_EQ(transaction(kDeletion, kTrue, 3), 0);
    EXPECT_EQ(value<uint32_t>(kWfmState, 11), kOff);
    EXPECT_EQ(value<uint32_t>(kDefined, 3), kUndefined);
    EXPECT_FALSE(vxfsExists(refPath(4).c_str()));
    // Inactive and defined: deleted.
    EXPECT_EQ(transaction(kDeletion, kTrue, 1), 0);
    EXPECT_EQ(value<uint32_t>(kDefined, 1), kUndefined);
    EXPECT_FALSE(vxfsExists(refPath(2).c_str()));
    // Inactive and undefined: only its flag goes back.
    EXPECT_EQ(transaction(kDeletion, kTrue, 0), 0);
    EXPECT_EQ(value<uint32_t>(kDeletion, 0), kFalse);
    EXPECT_EQ(value<uint32_t>(kDefined, 0), kUndefined);
}

// A refused transaction takes back the reference files it changed: here a recall
// copies onto Ref 1, then a deletion in the same transaction is refused.
TEST_F(SaveRecallWfm, RefusalKeepsTheReferenceFiles)
{
    ASSERT_NO_FATAL_FAILURE(defineRef(1, 600));
    ASSERT_NO_FATAL_FAILURE(defineRef(3, 600));
    ASSERT_NO_FATAL_FAILURE(mathOn("REF3-CH1"));
    const std::vector<int16_t> before = pointsOf(refPath(1));
    const int32_t length = value<int32_t>(kRecordLength, 0);
    writeFile("C:\\other.wfm", 900, 100);
    ASSERT_EQ(transaction({set(kDestination, kRef1), name(kFileName, "C:\\other.wfm")}), 0);
    EXPECT_EQ(transaction({set(kMode, kRecall), set(kDeletion, kTrue, 2)}), 1);
    EXPECT_EQ(errors, std::vector<uint32_t>{75});
    EXPECT_EQ(pointsOf(refPath(1)), before);
    EXPECT_EQ(value<int32_t>(kRecordLength, 0), length);
    EXPECT_TRUE(vxfsExists(refPath(3).c_str()));
    EXPECT_EQ(vxfsListDir("C:\\MvlScope\\Waveforms").size(), 2u);   // no copy left aside
    // The same recall on its own goes through.
    EXPECT_EQ(transaction(kMode, kRecall), 0);
    EXPECT_EQ(pointsOf(refPath(1)).size(), 900u);
    EXPECT_EQ(vxfsListDir("C:\\MvlScope\\Waveforms").size(), 2u);
}

// Outside a recall a reference without its file cannot be shown.
TEST_F(SaveRecallWfm, ActivationNeedsTheFile)
{
    EXPECT_EQ(transaction(kWfmState, kOn, 8), 1);
    EXPECT_EQ(errors, std::vector<uint32_t>{74});
    EXPECT_EQ(value<int16_t>(kActivation, 8), 0);
    ASSERT_NO_FATAL_FAILURE(defineRef(1, 600));
    vxfsRemove(refPath(1).c_str());
    EXPECT_EQ(transaction(kWfmState, kOn, 8), 1);
    EXPECT_EQ(errors, std::vector<uint32_t>{74});
}

// The re-evaluation pass of a recall: a shown reference whose file is gone becomes
// a defined 500-point placeholder, a hidden one becomes undefined, and one whose
// file is there takes its header from it.
TEST_F(SaveRecallWfm, RecallPassFollowsTheFiles)
{
    ASSERT_NO_FATAL_FAILURE(defineRef(1, 600));
    ASSERT_EQ(transaction(kWfmState, kOn, 8), 0);
    ASSERT_EQ(transaction(kMode, kOff), 0);
    ASSERT_NO_FATAL_FAILURE(defineRef(2, 600));
    ASSERT_NO_FATAL_FAILURE(defineRef(3, 600));
    writeFile(refPath(3), 800);
    vxfsRemove(refPath(1).c_str());
    vxfsRemove(refPath(2).c_str());

    changes.clearList();
    int32_t transId = 0;
    ASSERT_EQ(store->dbmsBegin(kAccess, &transId), 0);
    int32_t result = -1;
    ASSERT_EQ(storetest::runInTask([&] { result = mgr->evaluateConstraints(1, 0, 255, 0, nullptr); }), 0);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(store->dbmsCommit(kAccess, transId, 0), 0);

    EXPECT_EQ(value<int16_t>(kActivation, 8), 1);
    EXPECT_EQ(value<uint32_t>(kDefined, 0), kIsDefined);
    EXPECT_EQ(value<int32_t>(kRecordLength, 0), 500);
    EXPECT_DOUBLE_EQ(value<double>(kVertScale, 0), 0.1);
    EXPECT_EQ(text(0x00B08068, 0), "s");
    EXPECT_EQ(value<uint32_t>(kMode), kActivate);
    EXPECT_EQ(pointsOf(refPath(1)).size(), 500u);
    EXPECT_EQ(value<uint32_t>(kDefined, 1), kUndefined);
    EXPECT_EQ(value<uint32_t>(kDefined, 2), kIsDefined);
    EXPECT_EQ(value<int32_t>(kRecordLength, 2), 800);
}

// An activated reference's slot is made from the expected header: laid out as the
// file's record it gets storage for the curve, and the record the executor hands
// up for the slot takes the file's points.
TEST_F(SaveRecallWfm, ActivationLaysTheSlotOutAsTheFileAndFillsItsRecord)
{
    writeFile("C:\\kept.wfm", 700, 5);
    ASSERT_EQ(transaction({set(kDestination, kRef2), name(kFileName, "C:\\kept.wfm")}), 0);
    ASSERT_EQ(transaction(kMode, kRecall), 0);
    const WfmFacade* expected = wfmHandleLookup(value<int32_t>(kExpectedHdr, 1));
    ASSERT_NE(expected, nullptr);
    ASSERT_EQ(expected->getNumberOfWaveformsInSet(), 1u);
    EXPECT_EQ(expected->getRecordLength(0, 0), 700u);
    EXPECT_EQ(expected->getEndOfCurveBufferOffsetInBytes(0, 0) - expected->getCurveDataOffsetInBytes(0, 0),
              (700u + expected->getNumPostChargePoints(0, 0)) * 2u);
    EXPECT_EQ(expected->getSrSource(), kRef2);

    // The slot's record as the slot manager makes it from that header.
    auto* granted = new WfmFacade(*expected);
    std::vector<int16_t> storage(expected->getEndOfCurveBufferOffsetInBytes(0, 0) / 2, 0);
    granted->setCurveStorage(storage.data(), static_cast<unsigned>(storage.size() * 2));
    const int32_t handle = wfmHandleRegister(granted);
    ASSERT_EQ(transaction({set(kDataPtr, handle, 9), set(kReadIO, kTrue)}), 0);
    const auto* points = static_cast<const int16_t*>(granted->getBegOfCurveStorage(0, 0)) +
                         granted->getCurveDataOffsetInBytes(0, 0) / 2;
    for (int k : {0, 1, 350, 699})
        EXPECT_EQ(points[k], 5 + k) << k;
    wfmHdrDelete(handle);
}

// The record of an activated reference's slot as the slot manager makes it from
// the expected header; its storage still holds what the memory held before.
struct GrantedRecord {
    explicit GrantedRecord(const WfmFacade& expected)
        : storage(expected.getEndOfCurveBufferOffsetInBytes(0, 0), 0x5A)
    {
        auto* record = new WfmFacade(expected);
        record->setCurveStorage(storage.data(), static_cast<unsigned>(storage.size()));
        set = record;
        handle = wfmHandleRegister(record);
    }
    ~GrantedRecord() { wfmHdrDelete(handle); }
    template <typename T>
    T point(uint32_t k) const
    {
        T v;
        std::memcpy(&v, storage.data() + set->getCurveDataOffsetInBytes(0, 0) + k * sizeof(T), sizeof v);
        return v;
    }
    std::vector<uint8_t> storage;
    WfmFacade* set = nullptr;
    int32_t handle = 0;
};

// The executor's records of the activated references take their files' curves,
// each checked: its write ends done, or cancelled when the file fails the check,
// and the transaction goes through either way (refused, the grants would stay).
TEST_F(SaveRecallWfm, ActivationEndsEachWriteByItsFilesCheck)
{
    struct Case {
        const char* what;
        void (*damage)(const std::string& path);
        uint32_t writeDone;
    };
    const Case cases[] = {
        {"a whole file", [](const std::string&) {}, kWriteDone},
        {"one checksum bit changed",
         [](const std::string& path) {
             FILE* f = vxfsFopen(path.c_str(), "r+b");
             ASSERT_NE(f, nullptr);
             std::fseek(f, -1, SEEK_END);
             const int last = std::fgetc(f);
             std::fseek(f, -1, SEEK_END);
             std::fputc(last ^ 0x04, f);
             std::fclose(f);
         },
         kWriteCancel},
        {"the file gone", [](const std::string& path) { vxfsRemove(path.c_str()); }, kWriteCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("C:\\kept.wfm", 700, 5);
        ASSERT_EQ(transaction({set(kDestination, kRef2), name(kFileName, "C:\\kept.wfm")}), 0);
        ASSERT_EQ(transaction(kMode, kRecall), 0);
        const WfmFacade* expected = wfmHandleLookup(value<int32_t>(kExpectedHdr, 1));
        ASSERT_NE(expected, nullptr);
        GrantedRecord granted(*expected);
        c.damage(refPath(2));
        ASSERT_EQ(transaction({set(kDataPtr, granted.handle, 9), set(kReadIO, kTrue)}), 0);
        EXPECT_EQ(value<uint32_t>(kSendWriteDone, 1), c.writeDone);
        EXPECT_EQ(value<uint32_t>(kSendWriteDone, 0), kWriteNone);
        EXPECT_EQ(value<uint32_t>(kReadIO), kFalse);
        if (c.writeDone == kWriteDone) {
            for (uint32_t k : {0u, 1u, 350u, 699u})
                EXPECT_EQ(granted.point<int16_t>(k), static_cast<int16_t>(5 + k)) << k;
        }
        ASSERT_EQ(transaction(kMode, kOff), 0);
        EXPECT_EQ(value<uint32_t>(kSendWriteDone, 1), kWriteNone);
    }
}

// A curve query as the executor serves it: the wrapper asks (the map layer sees
// the mode), each source goes out only once the executor has handed its read set
// up (the GPIB write flag toggled), the sent flag releases the read, and the
// executor's return of the wrapper to OFF moves on to the next source.
TEST_F(SaveRecallWfm, CurveQueryWalksTheSourceList)
{
    constexpr uint32_t kWriteGpib = 0x01E6C070;
    ASSERT_EQ(transaction(kDataSources, kCh2, 1), 0);
    ASSERT_EQ(transaction(kDataSources, kRef2, 2), 0);
    ASSERT_EQ(value<uint32_t>(kSource), kCh1);
    lastWfm_source = 0;
    ASSERT_EQ(transaction(kWrapper, kCurveQuery), 0);
    uint32_t toggle = kTrue;
    for (uint32_t source : {kCh1, kCh2, kRef2}) {
        SCOPED_TRACE(source);
        EXPECT_TRUE(changed(kMode)) << "the executor is not asked to read the source";
        EXPECT_EQ(value<uint32_t>(kSource), source);
        EXPECT_EQ(value<uint32_t>(kWrapper), kCurveQuery);
        EXPECT_EQ(lastWfm_source, 0u) << "shipped before the read";
        // The executor's read set: shipped (no query waits here, so nothing is
        // written), and the sent flag is passed on for the read to be released.
        auto* read = new WfmFacade();
        read->setSrSource(source);
        const int32_t handle = wfmHandleRegister(read);
        ASSERT_EQ(transaction({set(kWriteGpib, toggle), set(kDataPtr, handle, 0)}), 0);
        toggle = toggle == kTrue ? kFalse : kTrue;
        EXPECT_EQ(lastWfm_source, source);
        EXPECT_TRUE(changed(kReadDone));
        wfmHdrDelete(handle);
        // The executor's end of the read.
        lastWfm_source = 0;
        ASSERT_EQ(transaction(kWrapper, kOff), 0);
    }
    EXPECT_FALSE(changed(kMode));
    EXPECT_EQ(value<uint32_t>(kSource), kCh1);
    EXPECT_EQ(value<uint32_t>(kWrapper), kDone);
    EXPECT_EQ(value<uint32_t>(kSendCurve), kOff);
    EXPECT_EQ(value<int16_t>(0x01E74050), 0);
    // The curve query is the wrapper's: as a mode it is refused, not fatal.
    EXPECT_EQ(transaction(kMode, kCurveQuery), 1);
}

TEST_F(SaveRecallWfm, PixelMapReferenceKeepsItsPlacement)
{
    ASSERT_NO_FATAL_FAILURE(defineRef(1, 600));
    ASSERT_EQ(transaction(kExpDimCnt, int32_t{2}, 0), 0);
    const double scale = value<double>(kVertScale, 0);
    ASSERT_NE(scale, 2.0);
    EXPECT_EQ(transaction(kVertScale, 2.0, 0), 1);
    EXPECT_EQ(errors, std::vector<uint32_t>{76});
    EXPECT_DOUBLE_EQ(value<double>(kVertScale, 0), scale);
    // One explicit dimension, or a reference not defined: free to move.
    ASSERT_EQ(transaction(kExpDimCnt, int32_t{1}, 0), 0);
    EXPECT_EQ(transaction(kVertScale, 3.0, 0), 0);
    ASSERT_EQ(transaction(kExpDimCnt, int32_t{2}, 1), 0);
    EXPECT_EQ(transaction(kVertScale, 3.0, 1), 0);
}

// A curve from a client, as the remote commands leave it: the input preamble in the
// settings and a curve block on the remote input. An undefined destination gets
// its reference file at once; a defined one takes the curve into the set the
// executor holds the write grant of, and its file follows.
class CurveSetFlow : public SaveRecallWfm {
protected:
    // Input preamble: n points from start, 2 bytes signed MSB first, 1 ns a point,
    // 0.01 a level.
    int32_t preamble(int32_t n, int32_t start, double xIncr = 1e-9)
    {
        return transaction({set(kNrPt, n), set(kDataStart, start), set(kByteNr, int32_t{2}), set(kBinFmt, kRi),
                            set(kByteOrder, kMsb), set(kEncdg, kBinary), set(kPtFmt, kPtFmtY), set(kXIncr, xIncr),
                            set(kYMult, 0.01), set(kYOff, 0.0), set(kYZero, 0.0)});
    }
    // The set of reference ref (1-4) the executor would hand up: the expected
    // layout with storage of its own, behind a handle.
    int32_t grantedSet(uint32_t destination)
    {
        WfmFacade* expected = nullptr;
        EXPECT_EQ(srWfmBuildExpectedCrvSetHdr(&expected, destination), 0u);
        if (expected == nullptr)
            return 0;
        storage.assign(expected->getEndOfCurveBufferOffsetInBytes(0, 0), 0);
        expected->setBegOfCurveStorage(storage.data(), 0, 0);
        expected->setEndOfCurveStorage(storage.data() + storage.size(), 0, 0);
        expected->initializeWaveformBufferToNull(0, 0);
        return wfmHandleRegister(expected);
    }
    std::vector<uint8_t> storage;
};

TEST_F(CurveSetFlow, NewReferenceGetsItsFileFromTheCurve)
{
    ASSERT_EQ(transaction(kDestination, kRef2), 0);
    ASSERT_EQ(preamble(5, 3), 0);
    // More than announced, the data longer than one step of the reader.
    cmdtest::CurveCommandInput in(cmdtest::curveBlock(1000, 1000, -1, 2), ";:NEXT");
    ASSERT_EQ(transaction(kMode, kCurveSet), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(value<uint32_t>(kDefined, 1), kIsDefined);
    EXPECT_EQ(value<uint32_t>(kMode), kOff);
    EXPECT_EQ(in.rest(), ";:NEXT");   // the excess dropped; the units after the block still run
    EXPECT_EQ(in.eventCodes(), std::vector<int32_t>{2253});
    const int32_t length = value<int32_t>(kRecordLength, 1);
    const std::vector<int16_t> points = pointsOf(refPath(2));
    ASSERT_EQ(static_cast<int32_t>(points.size()), length);
    std::vector<int16_t> expected(static_cast<size_t>(length), -32768);
    for (int k = 0; k < 5; ++k)
        expected[static_cast<size_t>(2 + k)] = static_cast<int16_t>(1000 - k);
    EXPECT_EQ(points, expected);
    EXPECT_DOUBLE_EQ(value<double>(kVertScale, 1), 0.01 * 6400);
}

// Whatever a new reference cannot take is refused with the reference error; the
// reference stays undefined, no file is left and the client's block is gone.
TEST_F(CurveSetFlow, NewReferenceRefusals)
{
    struct Case {
        const char* what;
        int32_t points, start;
        double xIncr;
        bool feed;
    };
    ASSERT_EQ(transaction(kDestination, kRef2), 0);
    const int32_t length = value<int32_t>(kRecordLength, 1);
    const Case cases[] = {
        {"no curve block", 5, 1, 1e-9, false},
        {"an X increment of 0", 5, 1, 0.0, true},
        {"no points announced", 0, 1, 1e-9, true},
        {"a start past the record", 5, length + 1, 1e-9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(preamble(c.points, c.start, c.xIncr), 0);
        std::unique_ptr<cmdtest::CurveCommandInput> in;
        if (c.feed)
            in = std::make_unique<cmdtest::CurveCommandInput>(cmdtest::curveBlock(1000, 1, 1, 2), ";:NEXT");
        EXPECT_EQ(transaction(kMode, kCurveSet), 1);
        EXPECT_EQ(errors, std::vector<uint32_t>{77});
        EXPECT_EQ(value<uint32_t>(kDefined, 1), kUndefined);
        EXPECT_FALSE(vxfsExists(refPath(2).c_str()));
        if (in) {
            EXPECT_EQ(in->rest(), ";:NEXT");   // the refused command's block does not wait
        }
    }
}

TEST_F(CurveSetFlow, DefinedReferenceTakesTheCurveIntoItsGrantedSet)
{
    ASSERT_NO_FATAL_FAILURE(defineRef(2, 600));
    ASSERT_EQ(transaction(kDestination, kRef2), 0);
    ASSERT_EQ(preamble(4, 10), 0);
    ASSERT_EQ(transaction(kMode, kCurveSet), 0);
    EXPECT_EQ(value<uint32_t>(kMode), kCurveSet);
    const int32_t handle = grantedSet(kRef2);
    ASSERT_NE(handle, 0);

    cmdtest::CurveCommandInput in(cmdtest::curveBlock(4, -7, 2, 2));
    ASSERT_EQ(transaction({set(kDataPtr, handle, 0), set(kReadIO, kTrue)}), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(value<uint32_t>(kReadIO), kFalse);
    EXPECT_EQ(value<uint32_t>(kSendWriteDone, 1), kWriteDone);
    EXPECT_EQ(value<uint32_t>(kSendWriteDone, 0), kWriteNone);
    EXPECT_DOUBLE_EQ(value<double>(kVertScale, 1), 0.01 * 6400);
    // The set has the reference's record length as its settings give it.
    std::vector<int16_t> expected(static_cast<size_t>(value<int32_t>(kRecordLength, 1)), -32768);
    for (int k = 0; k < 4; ++k)
        expected[static_cast<size_t>(9 + k)] = static_cast<int16_t>(-7 + 2 * k);
    EXPECT_EQ(pointsOf(refPath(2)), expected);
    wfmHdrDelete(handle);
}

// A read request the curve set cannot serve reports the reference error and
// leaves the reference's file as it was; a curve the set refuses hands the set
// back untouched, so the executor's write grant ends.
TEST_F(CurveSetFlow, DefinedReferenceRefusals)
{
    ASSERT_NO_FATAL_FAILURE(defineRef(2, 600));
    const std::vector<int16_t> before = pointsOf(refPath(2));
    ASSERT_EQ(transaction(kDestination, kRef2), 0);
    ASSERT_EQ(preamble(4, 10), 0);
    ASSERT_EQ(transaction(kMode, kCurveSet), 0);
    const int32_t handle = grantedSet(kRef2);
    ASSERT_NE(handle, 0);
    const std::vector<uint8_t> setBefore = storage;
    struct Case {
        const char* what;
        int32_t handle;
        bool feed;
        int32_t result;
        uint32_t writeDone;
    };
    const Case cases[] = {
        {"no set handed up", 0, true, 1, kWriteNone},
        {"a handle no longer held", handle + 1000, true, 1, kWriteNone},
        {"no curve block", handle, false, 0, kWriteDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<cmdtest::CurveCommandInput> in;
        if (c.feed)
            in = std::make_unique<cmdtest::CurveCommandInput>(cmdtest::curveBlock(4, 1, 1, 2));
        EXPECT_EQ(transaction({set(kDataPtr, c.handle, 0), set(kReadIO, kTrue)}), c.result);
        EXPECT_EQ(errors, std::vector<uint32_t>{77});
        EXPECT_EQ(value<uint32_t>(kSendWriteDone, 1), c.writeDone);
        EXPECT_EQ(value<uint32_t>(kReadIO), kFalse);
        EXPECT_EQ(pointsOf(refPath(2)), before);
        EXPECT_EQ(storage, setBefore);
    }
    wfmHdrDelete(handle);
}

// A curve of 4-byte floating-point points makes a reference of such points; once
// it is on, its slot's record holds the curve the file keeps, not what the
// record's memory held before.
TEST_F(CurveSetFlow, FloatingPointCurveIsWhatItsActivatedReferenceHolds)
{
    const std::vector<float> sent = {1.5f, -2.25f, 3.0f, 0.125f, 100.0f};
    std::string data;
    for (float v : sent) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int b = 3; b >= 0; --b)
            data.push_back(static_cast<char>(bits >> (8 * b)));
    }
    ASSERT_EQ(transaction(kDestination, kRef2), 0);
    ASSERT_EQ(preamble(5, 1), 0);
    ASSERT_EQ(transaction({set(kByteNr, int32_t{4}), set(kBinFmt, kFp), set(kYMult, 1.0)}), 0);
    {
        cmdtest::CurveCommandInput in("#220" + data);
        ASSERT_EQ(transaction(kMode, kCurveSet), 0);
    }
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(value<uint32_t>(kDefined, 1), kIsDefined);

    ASSERT_EQ(transaction(kWfmState, kOn, 9), 0);
    ASSERT_EQ(value<uint32_t>(kMode), kActivate);
    const WfmFacade* expected = wfmHandleLookup(value<int32_t>(kExpectedHdr, 1));
    ASSERT_NE(expected, nullptr);
    GrantedRecord granted(*expected);
    ASSERT_EQ(transaction({set(kDataPtr, granted.handle, 9), set(kReadIO, kTrue)}), 0);
    EXPECT_EQ(value<uint32_t>(kSendWriteDone, 1), kWriteDone);
    for (uint32_t k = 0; k < sent.size(); ++k)
        EXPECT_EQ(granted.point<float>(k), sent[k]) << k;
    const uint32_t length = expected->getRecordLength(0, 0);
    ASSERT_GT(length, sent.size());
    for (uint32_t k = static_cast<uint32_t>(sent.size()); k < length; ++k)
        ASSERT_NE(granted.point<uint32_t>(k), 0x5A5A5A5Au) << "point " << k << " is what the memory held";
}

// A curve whose file cannot be written: error 45, and the write ends cancelled in
// a transaction that goes through, so the executor's grant ends; the reference
// keeps its file and the settings the curve would have changed.
TEST_F(CurveSetFlow, CurveThatCannotBeStoredEndsTheWriteAndKeepsTheReference)
{
    static bool fillOnRefFile = false;
    struct Case {
        const char* what;
        bool fullDisk;
    };
    const Case cases[] = {
        {"a full disk: no copy of the file can be kept", true},
        {"the reference's file cannot be written", false},
    };
    ASSERT_NO_FATAL_FAILURE(defineRef(2, 600));
    const std::vector<int16_t> before = pointsOf(refPath(2));
    const double scale = value<double>(kVertScale, 1);
    const std::string horzUnits = text(0x00B08068, 1);
    ASSERT_EQ(transaction(kDestination, kRef2), 0);
    ASSERT_EQ(preamble(4, 10), 0);
    ASSERT_NE(0.01 * 6400, scale);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(transaction(kMode, kCurveSet), 0);
        const int32_t handle = grantedSet(kRef2);
        ASSERT_NE(handle, 0);
        fillOnRefFile = !c.fullDisk;
        vxfsSetFull("C:", c.fullDisk);
        vxfsSetChangeHook([](const char* host) {
            std::string lower(host);
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
            if (fillOnRefFile && lower.find("cvx_ref2.wfm") != std::string::npos)
                vxfsSetFull("C:", true);
        });
        int32_t result;
        {
            cmdtest::CurveCommandInput in(cmdtest::curveBlock(4, -7, 2, 2));
            result = transaction({set(kDataPtr, handle, 0), set(kReadIO, kTrue)});
        }
        vxfsSetChangeHook(nullptr);
        vxfsSetFull("C:", false);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(std::count(errors.begin(), errors.end(), 45u), 1) << ::testing::PrintToString(errors);
        EXPECT_EQ(value<uint32_t>(kSendWriteDone, 1), kWriteCancel);
        EXPECT_EQ(value<uint32_t>(kReadIO), kFalse);
        EXPECT_EQ(pointsOf(refPath(2)), before);
        EXPECT_DOUBLE_EQ(value<double>(kVertScale, 1), scale);
        EXPECT_EQ(text(0x00B08068, 1), horzUnits);
        EXPECT_EQ(vxfsListDir("C:\\MvlScope\\Waveforms").size(), 1u);   // no copy left aside
        wfmHdrDelete(handle);
        ASSERT_EQ(transaction(kMode, kOff), 0);
    }
}

// The executor's write signal: the set it prepared goes to the file or reference.
TEST_F(SaveRecallWfm, WriteSignalWritesThePreparedSet)
{
    auto* prepared = new WfmFacade();
    RefWfmHeader header = srWfmPlaceholderHeader();
    header.recordLength = 4;
    header.vertScale = 0.25;
    prepared->setSrHeader(header);
    prepared->setSrSource(kCh1);
    prepared->setSrPoints({10, 20, 30, 40});
    const int32_t handle = wfmHandleRegister(prepared);
    ASSERT_EQ(transaction(kDataPtr, handle, 1), 0);

    ASSERT_EQ(transaction({set(kSaveSource, kCh1), set(kSaveDest, kFile), name(kFileName, "C:\\ch1.wfm")}), 0);
    ASSERT_EQ(transaction(kWriteIO, kTrue), 0);
    EXPECT_EQ(pointsOf("C:\\ch1.wfm"), (std::vector<int16_t>{10, 20, 30, 40}));
    EXPECT_EQ(value<uint32_t>(kWriteIO), kFalse);
    EXPECT_EQ(value<uint32_t>(kReadDone), kTrue);

    // A file that cannot be written (no such folder) is reported and still ends
    // the write, so that the executor can end the save.
    ASSERT_EQ(transaction({name(kFileName, "C:\\nofolder\\ch1.wfm")}), 0);
    errors.clear();
    EXPECT_EQ(transaction(kWriteIO, kTrue), 0);
    EXPECT_EQ(errors, (std::vector<uint32_t>{49, 44})) << "the writer's not found, then the save's";
    EXPECT_EQ(value<uint32_t>(kWriteIO), kFalse);
    EXPECT_EQ(value<uint32_t>(kReadDone), kTrue);
    EXPECT_TRUE(vxfsListDir("C:\\nofolder").empty());

    ASSERT_EQ(value<uint32_t>(kDefined, 2), kUndefined);
    ASSERT_EQ(transaction(kSaveDest, kRef3), 0);
    ASSERT_EQ(transaction(kWriteIO, kTrue), 0);
    EXPECT_EQ(pointsOf(refPath(3)).size(), 4u);
    EXPECT_DOUBLE_EQ(value<double>(kVertScale, 2), 0.25);
    // The written reference is defined, so it can be switched on; the others stay as they were.
    EXPECT_EQ(value<uint32_t>(kDefined, 2), kIsDefined);
    EXPECT_EQ(value<uint32_t>(kDefined, 0), kUndefined) << "the file destination defines no reference";

    // The remote device is the curve query's; asked for here it is refused.
    ASSERT_EQ(transaction(kIODevice, kGpib), 0);
    EXPECT_EQ(transaction(kWriteIO, kTrue), 1);
    ASSERT_EQ(transaction(kIODevice, 0x00928004u), 0);
    // A handle the executor no longer holds.
    wfmHdrDelete(handle);
    EXPECT_EQ(transaction(kWriteIO, kTrue), 1);
}

}  // namespace
