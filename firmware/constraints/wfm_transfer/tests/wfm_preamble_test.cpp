// The transfer preamble on the instrument's generated definition: settings made
// through transactions, preamble values read through the pseudo functions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "constraints/wfm_transfer/wfm_transfer_constraints.h"
#include "definition_store_fixture.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_set_cmd_type.h"
#include "waveform/wfm_output_encoding.h"

namespace {

// Parameters.
constexpr uint32_t kSource = 0x00E6C0F0, kByteNr = 0x010C80F4, kBitNr = 0x010C4074;
// The curve set tests use several of these names for the input preamble. kStart is the same
// parameter in both, while kNrPt, kYMult, kYOff, kPtOff, kXUnit and kBinFmt have other IDs here,
// so the constants can't be copied across.
constexpr uint32_t kStart = 0x00C58054, kStop = 0x00F040D4, kNrPt = 0x010D40D4;
constexpr uint32_t kYMult = 0x010E4060, kYOff = 0x010E8060, kPtOr = 0x015BC070, kPtOff = 0x016F4058;
constexpr uint32_t kXUnit = 0x010E0068, kEncoding = 0x00C24070, kBinFmt = 0x010C0070;
constexpr uint32_t kSources = 0x01E70070, kInitSnap = 0x0155C070;
// These hold one element per reference. The tests set index 0, the element read when the source is
// kRef1.
constexpr uint32_t kRefRL = 0x00B14054, kRefAcqType = 0x00AE0070, kRefScale = 0x0154C05C, kRefPos = 0x0154805C;
constexpr uint32_t kMathBase = 0x01398070, kCursor1 = 0x00F7C0E0, kCursor2 = 0x00F8C0E0;
// Enumerators.
constexpr uint32_t kCh1 = 0x00448004, kCh2 = 0x0044C004, kMath1 = 0x00484004, kRef1 = 0x004A0004;
constexpr uint32_t kHistogram = 0x004F0004, kNone = 0x00B80004, kZvh = 0x004E4004, kRt = 0x006C0004;
constexpr uint32_t kColOrder = 0x00744004, kLinear = 0x0047C004, kSpectralMag = 0x00AF4004;
constexpr uint32_t kSnap = 0x00BEC004, kDone = 0x000B8004;

// Opens the definition anew for each test, so a setting made in one can't reach the next. Whatever
// a test doesn't set keeps the value the definition opens with.
class WfmPreamble : public deftest::DefinitionStoreTest {
protected:
    // Needs no fatal-failure wrapper, unlike the reopening in EncodingChoicesBySource: gtest skips
    // the test body after a fatal failure in SetUp.
    void SetUp() override { openDefinition(); }
    void TearDown() override { closeDefinition(); }
};

TEST_F(WfmPreamble, PixelMapTransferOfTheFullRange)
{
    ASSERT_EQ(transaction({set(kRefAcqType, kZvh, 0), set(kRefRL, int32_t{500}, 0), set(kRefScale, 0.5f, 0),
                           set(kRefPos, 2.0f, 0), set(kStart, int32_t{1}), set(kStop, int32_t{500}),
                           set(kSource, kRef1)}),
              0);
    // The transaction never sets a byte count. The 8 has to follow from choosing a reference whose
    // acquisition type is kZvh.
    EXPECT_EQ(value<int32_t>(kByteNr), 8);
    EXPECT_EQ(value<uint32_t>(kPtOr), kColOrder);
    // At 8 bytes a point the range is counted in 500 columns, whatever the record length, and each
    // column has 200 points: (500 - 1 + 1) * 200 = 100000.
    EXPECT_EQ(value<int32_t>(kNrPt), 100000);
    EXPECT_DOUBLE_EQ(value<double>(kYMult), -0.5 / 25);
    // The pixel map offset is (100 - position * 25) - 100, so position 2 gives (100 - 50) - 100 =
    // -50.
    EXPECT_DOUBLE_EQ(value<double>(kYOff), -(2.0 * 25));
}

TEST_F(WfmPreamble, IntegerTransferRangeAndUnsignedOffset)
{
    ASSERT_EQ(transaction({set(kRefAcqType, kRt, 0), set(kRefRL, int32_t{500}, 0), set(kRefPos, 1.5f, 0),
                           set(kSource, kRef1)}),
              0);
    // Bits are a view of the byte count: the request is rounded to the parameter's value list and
    // divided by 8, so 16 is stored as 2 bytes.
    ASSERT_EQ(transaction({set(kBitNr, int32_t{16})}), 0);
    EXPECT_EQ(value<int32_t>(kByteNr), 2);
    EXPECT_EQ(value<uint32_t>(kPtOr), kLinear);
    // Beyond the record length: both ends are limited to it.
    ASSERT_EQ(transaction({set(kStart, int32_t{600}), set(kStop, int32_t{700})}), 0);
    // With a record length of 500, start 600 and stop 700 both become 500, and |500 - 500| + 1
    // leaves one point, not zero.
    EXPECT_EQ(value<int32_t>(kNrPt), 1);
    // The unsigned 2-byte encoding: offset by 32767, not 32768.
    ASSERT_EQ(transaction({set(kEncoding, wfmenc::kRp)}), 0);
    EXPECT_EQ(value<uint32_t>(kBinFmt), wfmenc::kRp);
    EXPECT_EQ(value<int32_t>(kByteNr), 2);
    // The offset getter reads the binary format from the working values, so the encoding must be
    // set first. Here it gives 9600 + 32767 = 42367.
    EXPECT_DOUBLE_EQ(value<double>(kYOff), 1.5 * 6400 + 32767);
}

TEST_F(WfmPreamble, SourceListEndsAtTheFirstNoneAndLosesDuplicates)
{
    // Covers three cases at once: kRef1 comes twice before the first kNone, kMath1 and the second
    // kCh2 stand behind it and are dropped, and the channels are given out of order.
    const uint32_t list[12] = {kRef1, kCh2, kRef1, kCh1, kNone, kMath1, kCh2, kNone, kNone, kNone, kNone, kNone};
    std::vector<Set> sets;
    for (int32_t i = 0; i < 12; ++i)
        sets.push_back(set(kSources, list[i], i));
    ASSERT_EQ(transaction(sets), 0);
    const uint32_t expected[12] = {kCh1, kCh2, kRef1, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(value<uint32_t>(kSources, i), expected[i]) << i;
    // The selected source follows the cleaned list's first entry, not the first one sent, which
    // was kRef1.
    EXPECT_EQ(value<uint32_t>(kSource), kCh1);
}

TEST_F(WfmPreamble, SpectralMathHasNoPointOffset)
{
    ASSERT_EQ(transaction({set(kMathBase, kSpectralMag, 0), set(kSource, kMath1)}), 0);
    // The getter returns 0 for a spectral magnitude math before it looks at gating, trigger
    // position or delay, so none of those need setting up here.
    EXPECT_EQ(value<int64_t>(kPtOff), 0);
}

TEST_F(WfmPreamble, SnapTakesTheCursorsOnTheSourcesRecord)
{
    ASSERT_EQ(transaction({set(kRefAcqType, kRt, 0), set(kRefRL, int32_t{500}, 0), set(kSource, kRef1),
                           set(kCursor1, 10.0), set(kCursor2, 90.0)}),
              0);
    // The snap goes in a transaction of its own, after the source, record length and cursors it
    // depends on are in place.
    ASSERT_EQ(transaction({set(kInitSnap, kSnap)}), 0);
    // Cursors at 10 and 90 percent of a 500 point record give points 50 and 450.
    EXPECT_EQ(value<int32_t>(kStart), 50);
    EXPECT_EQ(value<int32_t>(kStop), 450);
    // The request doesn't stay set: the parameter reads kDone once the snap has run.
    EXPECT_EQ(value<uint32_t>(kInitSnap), kDone);
}

TEST_F(WfmPreamble, HistogramSourceHasNoUnitAndFailsNumericReads)
{
    dbmsNString unit = {};
    EXPECT_EQ(store->dbmsGetCurrentValue(36, kXUnit, &unit, -1), 0);
    EXPECT_STREQ(unit.chars, "s");
    ASSERT_EQ(transaction({set(kSource, kHistogram)}), 0);
    // A non-empty value beforehand proves that the read itself clears the string, since an
    // untouched buffer would still hold text.
    unit.fillWith("x");
    EXPECT_EQ(store->dbmsGetCurrentValue(36, kXUnit, &unit, -1), 0);
    EXPECT_EQ(unit.numChars, 0);
    double mult = 0;
    // Unlike the unit getter, the Y multiplier getter returns 1 for a source that is not one of
    // the twelve waveforms, and the read reports that failure.
    EXPECT_NE(store->dbmsGetCurrentValue(36, kYMult, &mult, -1), 0);
}

// The output preamble as a client meets it: a source and an encoding or byte
// count chosen through transactions, the other preamble settings kept in step.
TEST_F(WfmPreamble, EncodingChoicesBySource)
{
    using namespace wfmenc;
    constexpr uint32_t kByteOrder = 0x010CC070, kOutEncdg = 0x010D0070;
    struct Row {
        const char* what;
        uint32_t source;
        int32_t byteNrBefore;
        uint32_t param;   // the choice: data encoding or byte count
        // Holds an enumerator or a count, depending on param. A count is cast to int32_t before it
        // is set, the type kByteNr is read and written with.
        uint32_t choice;
        uint32_t encoding, outEncoding, byteOrder, binFmt;
        int32_t byteNr;
    } rows[] = {
        {"fastest, channel 1", kCh1, 4, kEncoding, kFastest, kFastest, kBinary, kMsb, kRi, 2},
        {"fastest, math 1", kMath1, 1, kEncoding, kFastest, kFastest, kBinary, kMsb, kFp, 4},
        {"swapped positive, channel 1", kCh1, 1, kEncoding, kSrp, kSrp, kBinary, kLsb, kRp, 1},
        {"floating point, channel 1", kCh1, 2, kEncoding, kFp, kRi, kBinary, kMsb, kRi, 2},
        {"4 bytes, channel 1", kCh1, 1, kByteNr, 4, kRi, kBinary, kMsb, kRi, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // SetUp has already opened a definition, so it must be closed before each reopening.
        // TearDown closes the last one.
        closeDefinition();
        ASSERT_NO_FATAL_FAILURE(openDefinition());
        // Start from a binary, most-significant-first integer preamble.
        ASSERT_EQ(transaction({set(kSource, row.source)}), 0);
        ASSERT_EQ(transaction({set(kEncoding, kRi)}), 0);
        // Set after the encoding, so that the encoding choice can't replace it. On channel 1 a
        // count of 4 is itself limited to 2, as the last row shows.
        ASSERT_EQ(transaction({set(kByteNr, row.byteNrBefore)}), 0);
        if (row.param == kByteNr)
            ASSERT_EQ(transaction({set(kByteNr, static_cast<int32_t>(row.choice))}), 0);
        else
            ASSERT_EQ(transaction({set(kEncoding, row.choice)}), 0);
        EXPECT_EQ(value<uint32_t>(kEncoding), row.encoding);
        EXPECT_EQ(value<uint32_t>(kOutEncdg), row.outEncoding);
        EXPECT_EQ(value<uint32_t>(kByteOrder), row.byteOrder);
        EXPECT_EQ(value<uint32_t>(kBinFmt), row.binFmt);
        EXPECT_EQ(value<int32_t>(kByteNr), row.byteNr);
    }
}

// The consistency rules, by the encoding a client picks, for each curve class.
TEST(WfmOutputEncoding, DataEncodingRules)
{
    using namespace wfmenc;
    struct Row {
        uint32_t encoding;
        int32_t curveClass;
        int32_t byteNrIn;
        uint32_t encodingOut, binFmtOut, byteOrderOut, outEncodingOut;
        int32_t byteNrOut;
    } rows[] = {
        {kAscii, wfmCurveInt, 1, kAscii, kRi, kLsb, kAscii, 1},
        {kAscii, wfmCurveFloat, 1, kAscii, kRi, kLsb, kAscii, 4},
        {kFastest, wfmCurveInt, 4, kFastest, kRi, kMsb, kBinary, 2},
        {kFastest, wfmCurvePixmap, 1, kFastest, kRi, kMsb, kBinary, 8},
        {kSfp, wfmCurveFloat, 1, kSfp, kFp, kLsb, kBinary, 4},
        {kFp, wfmCurveInt, 2, kRi, kRi, kLsb, kAscii, 2},   // integer form of the current format
        {kSrp, wfmCurveInt, 4, kSrp, kRp, kLsb, kBinary, 2},
        {kRi, wfmCurveFloat, 4, kFp, kRi, kMsb, kBinary, 4},
    };
    for (const Row& r : rows) {
        // The starting kLsb and kAscii differ from the kMsb and kBinary expected by the kFastest
        // rows, so those results can only come from the call.
        uint32_t encoding = r.encoding, binFmt = kRi, byteOrder = kLsb, outEncoding = kAscii;
        int32_t byteNr = r.byteNrIn;
        // This row expects kRi, the unswapped integer form, so it starts from kMsb. The swapped
        // encodings go with kLsb.
        if (r.encoding == kFp && r.curveClass == wfmCurveInt)
            byteOrder = kMsb;
        setSaveRecallWfmDataEncoding_cFunc(&encoding, &binFmt, &byteNr, &byteOrder, &outEncoding, r.curveClass);
        EXPECT_EQ(encoding, r.encodingOut) << std::hex << r.encoding << " class " << r.curveClass;
        EXPECT_EQ(binFmt, r.binFmtOut) << std::hex << r.encoding;
        EXPECT_EQ(outEncoding, r.outEncodingOut) << std::hex << r.encoding;
        EXPECT_EQ(byteNr, r.byteNrOut) << std::hex << r.encoding;
        // The row that starts from kMsb is left out, because its table entry holds the common
        // starting order.
        if (!(r.encoding == kFp && r.curveClass == wfmCurveInt)) {
            EXPECT_EQ(byteOrder, r.byteOrderOut) << std::hex << r.encoding;
        }
    }
}

// One encoding variable runs through all the calls, each starting from the previous result: kRi,
// kSrp, kFp, kAscii, kAscii, kSrp, kRi. Inserting or moving a step changes the input of those
// after it.
TEST(WfmOutputEncoding, FormatOrderAndCountRules)
{
    using namespace wfmenc;
    uint32_t encoding = kRi;
    saveRecallWfmSetWfmOutPreBytOr_cFunc(&encoding, kLsb, kRp);
    EXPECT_EQ(encoding, kSrp);
    // A floating point curve has no integer encoding, so asking for kRi still yields kFp.
    saveRecallWfmSetWfmOutPreBnFmt_cFunc(&encoding, kRi, kMsb, wfmCurveFloat);
    EXPECT_EQ(encoding, kFp);
    saveRecallWfmSetWfmOutPreEncdg_cFunc(&encoding, kAscii, kMsb, kRi);
    EXPECT_EQ(encoding, kAscii);
    saveRecallWfmSetWfmOutPreBnFmt_cFunc(&encoding, kRp, kMsb, wfmCurveInt);
    EXPECT_EQ(encoding, kAscii);   // ASCII stays whatever the format
    int32_t byteNr = 1;
    // The encoding enters as kAscii. With binary output it is rebuilt from the order and format,
    // kLsb and kRp giving kSrp, and 1 byte is kept for an integer curve.
    saveRecallWfmSetWfmOutPreByteNr_cFunc(&encoding, &byteNr, kLsb, kBinary, kRp, wfmCurveInt);
    EXPECT_EQ(byteNr, 1);
    EXPECT_EQ(encoding, kSrp);
    byteNr = 4;
    // The pixel map class overrides both inputs: the count goes from 4 to 8 and the encoding
    // becomes kRi although the format passed is kFp.
    saveRecallWfmSetWfmOutPreSource_cFunc(&encoding, &byteNr, wfmCurvePixmap, kFp, kMsb);
    EXPECT_EQ(byteNr, 8);
    EXPECT_EQ(encoding, kRi);
}

}  // namespace
