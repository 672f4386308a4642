// Expected headers from the working values of the instrument's own definition,
// set in a transaction and read before its commit, and compiled headers published
// back; settings the rules do not know are logged, never a stop of the task.
#include "mathmeas/compiler/mathmeas_db_headers.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "definition_store_fixture.h"
#include "paramdb/isdb_facade.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"
#include "waveform/wfm_set.h"

namespace headers_test {

// Parameters.
constexpr uint32_t kAcqMode = 0x00194170, kAcqType = 0x009AC070, kMainRLen = 0x009D8054, kPreCharge = 0x001A40D0,
                   kPostCharge = 0x001A00D0, kChannelUnits = 0x0066C068, kMainViewSize = 0x009CC0E0,
                   kSampleInterval = 0x00688060;
// The math and reference parameters have one element per waveform, counted from 0, so math 2 is
// element 1.
constexpr uint32_t kMathRecordLength = 0x00BF8054, kMathVertUnits = 0x00C04068, kMathHorzUnits = 0x00BF0068,
                   kMathAcqType = 0x00BDC070, kMathFfCount = 0x00D4C054;
constexpr uint32_t kRefAcqMode = 0x01C00070, kRefAcqType = 0x00AE0070, kRefRecordLength = 0x00B14054,
                   kRefFormat = 0x00B8C070, kRefPre = 0x00B10050, kRefPost = 0x00B0C050, kRefExpDimCnt = 0x00B84054;
constexpr uint32_t kMagType = 0x010A0070;
// Enumerators.
constexpr uint32_t DIGsample = 0x000AC004, DIGenvelope = 0x000A0004, DIGpkDetect = 0x000A8004,
                   DIGwfmDB = 0x010F0004;
constexpr uint32_t ACQrt = 0x006C0004, ACQet = 0x006B0004, ACQtrevanish = 0x006B4004, ACQzvh = 0x004E4004;
constexpr uint32_t WFMexplicitFP64 = 0x0074C004;
constexpr uint32_t BASEspectralMag = 0x00AF4004, BASEtime = 0x00AF0004;
constexpr uint32_t SPECTRALdb = 0x009C8004, SPECTRALlinear = 0x009E0004;
constexpr uint32_t DBMStrue = 0x008B4004, DBMSfalse = 0x008B0004;

// Slots count through the kinds in one sequence, so an element is the slot minus the kind's first:
// math 2 is 6 - 5 = 1 and channel 3 is 3 - 1 = 2. Measurement slot 14 is published at index 1, not
// 0.
constexpr WfmSlotIdType kCh1 = 1, kMath1 = 5, kMath2 = 6, kRef1 = 9, kRef2 = 10, kMeas1 = 14, kHisto = 22;

struct Offsets {
    uint32_t data, postStart, postStop;
};
// Reads the three byte offsets that bound the pre-charge, the record and the post-charge of the
// first curve.
Offsets offsetsOf(const WfmFacade& h)
{
    return {h.getCurveDataOffsetInBytes(0, 0), h.getPostChargeStartOffsetInBytes(0, 0),
            h.getPostChargeStopOffsetInBytes(0, 0)};
}
// The zeroed buffer has one byte more than the longest units, so the text is terminated even at
// full length.
std::string implicitUnits(const WfmFacade& h, unsigned short d)
{
    char out[MAX_UNITS_LENGTH + 1] = {};
    h.getImplicitDimensionUnits(out, d, 0);
    return out;
}
std::string explicitUnits(const WfmFacade& h)
{
    char out[MAX_UNITS_LENGTH + 1] = {};
    h.getExplicitDimensionUnits(out, 0, 0);
    return out;
}
// The length comes from numChars, so the result does not depend on a terminator in chars.
std::string str(const dbmsNString& s) { return std::string(s.chars, static_cast<size_t>(s.numChars)); }

// The working view with some values replaced, as a client's setting or a stored
// record could leave them where the definition's ranges do not reach.
class OverridingView : public IsdbFacade {
public:
    // Opened with dirty access like the working view it replaces, so a parameter without an
    // override still shows the transaction's sets.
    explicit OverridingView(dbmsDbObject* db) : IsdbFacade(db, ISDB_DIRTY_ACCESS_WORD) {}
    // The element is ignored when an override exists: one entry answers for every element of the
    // parameter, so a record length of 0 set here holds for all maths at once.
    int32_t getLongAt(uint32_t id, uint32_t elem, dbErrorBehavior b, int32_t dflt) override
    {
        auto it = longs.find(id);
        return it != longs.end() ? it->second : IsdbFacade::getLongAt(id, elem, b, dflt);
    }
    int32_t getLong(uint32_t id, dbErrorBehavior b, int32_t dflt) override
    {
        auto it = longs.find(id);
        return it != longs.end() ? it->second : IsdbFacade::getLong(id, b, dflt);
    }
    // Short parameters share the map of the longs and are narrowed to 16 bits, so an override must
    // fit that range.
    int16_t getShort(uint32_t id, dbErrorBehavior b, int16_t dflt) override
    {
        auto it = longs.find(id);
        return it != longs.end() ? static_cast<int16_t>(it->second) : IsdbFacade::getShort(id, b, dflt);
    }
    uint32_t getEnum(uint32_t id, dbErrorBehavior b, uint32_t dflt) override
    {
        auto it = enums.find(id);
        return it != enums.end() ? it->second : IsdbFacade::getEnum(id, b, dflt);
    }
    double getDouble(uint32_t id, dbErrorBehavior b, double dflt) override
    {
        auto it = doubles.find(id);
        return it != doubles.end() ? it->second : IsdbFacade::getDouble(id, b, dflt);
    }
    std::map<uint32_t, int32_t> longs;
    std::map<uint32_t, double> doubles;
    std::map<uint32_t, uint32_t> enums;
};

class HeadersOnTheDefinition : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override { openDefinition(); }
    void TearDown() override
    {
        // A test may have left dbDirty on a view that lived on its own stack and is gone by now.
        // The fixture's view has to be back before the definition is closed.
        dbDirty = dirty.get();
        closeDefinition();
    }

    // Runs fn on the working values of a transaction of sets, before its commit,
    // in a task of its own: false when that task did not end (it stopped).
    bool during(std::vector<Set> sets, const std::function<void()>& fn)
    {
        // Stays -1 if the hook is never reached, so a transaction that fails before its commit
        // also makes during() answer false.
        int ended = -1;
        beforeCommit = [&] { ended = storetest::runInTask(fn); };
        EXPECT_NE(run(0, std::move(sets)), -1);
        // The hook refers to fn and to a local of this function; it must not survive into a later
        // transaction.
        beforeCommit = nullptr;
        return ended == 0;
    }
    // The caller owns the header that is created. It can be null for a slot without a record, so
    // tests of such slots call createHeaderFromDB directly.
    std::unique_ptr<WfmFacade> header(WfmSlotIdType slot) { return std::unique_ptr<WfmFacade>(createHeaderFromDB(slot)); }
};

TEST_F(HeadersOnTheDefinition, AChannelsStorageAndSweepFollowItsAcquisition)
{
    // Sample mode stores one value per point, envelope and peak detect store pairs of minimum and
    // maximum, and the waveform database is a ZIZIR stored by columns. A vector sweeps as SWEEP_ET
    // here although the acquisition type set is ACQrt.
    const struct {
        const char* name;
        uint32_t acqMode;
        WfmDataType type;
        ExpStorageType storage;
        SweepMode sweep;
    } cases[] = {
        {"sample", DIGsample, WFMDATA_VECTOR, EXPLICIT_SAMPLE, SWEEP_ET},
        {"envelope", DIGenvelope, WFMDATA_VECTOR, EXPLICIT_MIN_MAX, SWEEP_ET},
        {"peak detect", DIGpkDetect, WFMDATA_VECTOR, EXPLICIT_MIN_MAX, SWEEP_ET},
        {"waveform database", DIGwfmDB, WFMDATA_ZIZIR, EXPLICIT_COLUMN_ORDER, SWEEP_SAMPLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t mode = 0, type = 0;
        WfmDataType dataType = WFMDATA_INVALID;
        ExpStorageType storage = EXPLICIT_SAMPLE;
        // No case expects SWEEP_ROLL, so a sweep that was not read from the header fails.
        SweepMode sweep0 = SWEEP_ROLL, sweep1 = SWEEP_ROLL;
        ASSERT_TRUE(during({set(kAcqMode, c.acqMode), set(kAcqType, ACQrt)}, [&] {
            mode = dbDirty->getEnum(kAcqMode, dbErrorAssert, 0);
            type = dbDirty->getEnum(kAcqType, dbErrorAssert, 0);
            auto h = header(kCh1);
            dataType = h->getWaveformDataType(0);
            storage = h->getExplicitDimensionStorageType(0, 0);
            sweep0 = h->getSweepMode(0, 0);
            // The second sweep is asked of the database's header alone; a vector repeats its first
            // one so that both kinds can share the expectations below.
            sweep1 = dataType == WFMDATA_ZIZIR ? h->getSweepMode(0, 1) : sweep0;
            EXPECT_EQ(h->getWfmSetSlotID(), kCh1);
            EXPECT_FALSE(h->isWfmSetStatic());
        }));
        // Shows that the transaction kept both settings. Otherwise a setting changed by a
        // constraint would look like a wrong header.
        ASSERT_EQ(mode, c.acqMode);
        ASSERT_EQ(type, ACQrt);
        EXPECT_EQ(dataType, c.type);
        EXPECT_EQ(storage, c.storage);
        EXPECT_EQ(sweep0, c.sweep);
        EXPECT_EQ(sweep1, c.sweep);
    }
}

TEST_F(HeadersOnTheDefinition, ChargesAndRecordLengthPlaceTheCurvesByTheSampleSize)
{
    Offsets channel{}, math{};
    uint32_t channelSize = 0, mathSize = 0;
    ExpFormatType channelFormat = EXPLICIT_INVALID_FORMAT, mathFormat = EXPLICIT_INVALID_FORMAT;
    std::string mathVert, mathHorz;
    // The time base snaps its record length to the lengths it offers, and the
    // charges are the acquisition's: the view answers them as set.
    OverridingView view(store.get());
    // The math's record length is not overridden, so it is still read from the transaction; the
    // channel's length and both charges come from here.
    view.longs = {{kMainRLen, 1000}, {kPreCharge, 16}, {kPostCharge, 16}};
    ASSERT_TRUE(during({set(kMathRecordLength, int32_t{1000}, 0), text(kMathVertUnits, "VV", 0),
                        text(kMathHorzUnits, "ms", 0), set(kMathAcqType, ACQet, 0)},
                       [&] {
                           // The view goes in after the sets have been applied, so it serves the
                           // building of the headers, and the working view is put back before the
                           // commit.
                           dbDirty = &view;
                           ASSERT_EQ(dbDirty->getLongAt(kMathRecordLength, 0, dbErrorAssert, 0), 1000);
                           auto ch = header(kCh1);
                           channel = offsetsOf(*ch);
                           channelSize = ch->getImplicitDimensionSize(0, 0);
                           channelFormat = ch->getExplicitDimensionFormat(0, 0);
                           auto m = header(kMath1);
                           ASSERT_NE(m, nullptr);
                           math = offsetsOf(*m);
                           mathSize = m->getImplicitDimensionSize(0, 0);
                           mathFormat = m->getExplicitDimensionFormat(0, 0);
                           mathVert = explicitUnits(*m);
                           mathHorz = implicitUnits(*m, 0);
                           dbDirty = dirty.get();
                       }));
    // Offsets are in bytes. With 16 points before and after 1000, a channel of 2-byte samples
    // begins at 16 * 2 = 32, its post-charge at 1016 * 2 = 2032 and its end at 1032 * 2 = 2064.
    EXPECT_EQ(channel.data, 32u);
    EXPECT_EQ(channel.postStart, 2032u);
    EXPECT_EQ(channel.postStop, 2064u);
    EXPECT_EQ(channelSize, 1032u);
    EXPECT_EQ(channelFormat, EXPLICIT_INT16);
    // The same 16 + 1000 + 16 points at 4 bytes each double the offsets: 64, 4064 and 4128. The
    // size, counted in points, stays 1032.
    EXPECT_EQ(math.data, 64u);
    EXPECT_EQ(math.postStart, 4064u);
    EXPECT_EQ(math.postStop, 4128u);
    EXPECT_EQ(mathSize, 1032u);
    EXPECT_EQ(mathFormat, EXPLICIT_FP32);
    EXPECT_EQ(mathVert, "VV");
    EXPECT_EQ(mathHorz, "ms");
}

TEST_F(HeadersOnTheDefinition, ASegmentedMathHasItsOwnFrameCount)
{
    WfmSetType setType = WFMSET_INVALID;
    uint32_t frames = 0;
    // The two maths get different counts, so reading element 0 for math 2 would give 3 instead of
    // 7.
    ASSERT_TRUE(during({set(kMathAcqType, ACQtrevanish, 1), set(kMathFfCount, int32_t{7}, 1),
                        set(kMathFfCount, int32_t{3}, 0)},
                       [&] {
                           auto m = header(kMath2);
                           setType = m->getWaveformSetType();
                           frames = m->getNumberOfTrevanishs(0);
                       }));
    EXPECT_EQ(setType, WFMSET_TREVANISH);
    EXPECT_EQ(frames, 7u) << "the element of math 2, not math 1's";
}

TEST_F(HeadersOnTheDefinition, ReferencesAsPixmapsAndAsStoredRecords)
{
    WfmDataType zvhType = WFMDATA_INVALID, fp64Type = WFMDATA_INVALID;
    uint32_t columns = 0, rows = 0, fp64Stop = 0, zvhStatic = 0, fp64Static = 0;
    ExpFormatType fp64Format = EXPLICIT_INVALID_FORMAT;
    // Reference 2 becomes a pixmap through its acquisition type alone; the format, length and
    // charges are set for reference 1. The literals carry explicit widths because the charges are
    // 16-bit parameters and the lengths 32-bit ones.
    ASSERT_TRUE(during({set(kRefAcqType, ACQzvh, 1), set(kRefAcqType, ACQrt, 0), set(kRefFormat, WFMexplicitFP64, 0),
                        set(kRefRecordLength, int32_t{500}, 0), set(kRefPre, int16_t{0}, 0),
                        set(kRefPost, int16_t{0}, 0), set(kRefExpDimCnt, int32_t{1}, 0)},
                       [&] {
                           auto zvh = header(kRef2);
                           zvhType = zvh->getWaveformDataType(0);
                           columns = zvh->getImplicitDimensionSize(0, 0);
                           rows = zvh->getImplicitDimensionSize(1, 0);
                           zvhStatic = zvh->isWfmSetStatic();
                           auto fp64 = header(kRef1);
                           fp64Type = fp64->getWaveformDataType(0);
                           fp64Format = fp64->getExplicitDimensionFormat(0, 0);
                           fp64Stop = fp64->getPostChargeStopOffsetInBytes(0, 0);
                           fp64Static = fp64->isWfmSetStatic();
                       }));
    EXPECT_EQ(zvhType, WFMDATA_PIXMAP);
    EXPECT_EQ(columns, 500u);
    EXPECT_EQ(rows, 200u);
    // isWfmSetStatic() answers an integer, so any value but 0 counts as static.
    EXPECT_NE(zvhStatic, 0u);
    EXPECT_EQ(fp64Type, WFMDATA_VECTOR);
    EXPECT_EQ(fp64Format, EXPLICIT_FP64);
    // Without charges the curve ends after 500 points of 8 bytes, at 4000.
    EXPECT_EQ(fp64Stop, 4000u);
    EXPECT_NE(fp64Static, 0u);
}

TEST_F(HeadersOnTheDefinition, AHistogramTakesItsSourcesUnitsByItsDirection)
{
    std::string units;
    ExpStorageType storage = EXPLICIT_SAMPLE;
    // Channel 1 is given "A" so that the two directions can be told apart: a horizontal histogram
    // must answer the time unit "s", not the channel's units.
    ASSERT_TRUE(during({text(kChannelUnits, "A", 0)}, [&] {
        auto h = header(kHisto);   // the definition's histogram: horizontal, of channel 1
        units = implicitUnits(*h, 0);
        storage = h->getExplicitDimensionStorageType(0, 0);
    }));
    EXPECT_EQ(units, "s");
    EXPECT_EQ(storage, EXPLICIT_HOR_HIST);
}

// A compiled math target of slot, its explicit units and the slot of its source.
std::unique_ptr<WfmFacade> target(WfmSlotIdType slot, BaseType base, const char* units, WfmSlotIdType source)
{
    auto h = std::make_unique<WfmFacade>(WFMDATA_VECTOR, 1);
    h->setWfmSetSlotID(slot);
    h->setWaveformSourceSlot(source);
    // The base type decides whether the published vertical units are derived from the magnitude
    // type; the target is otherwise alike in the tests that use it.
    h->setBaseType(base, 0, 0);
    h->setExplicitDimensionUnits(units, 0, 0);
    // The same implicit units serve a time target too, so finding "Hz" there shows that they are
    // copied from the header and not derived from the base type.
    h->setImplicitDimensionUnits("Hz", 0, 0);
    h->setSweepMode(SWEEP_ET, 0, 0);
    // Without charges, the size of 2000 is what comes back as the published record length.
    h->setWaveformSizeAndOffsets(EXPLICIT_FP32, 0, 2000, 0, 0, 0, 0, 0);
    return h;
}

// The outputs of a math definition.
struct MathOutputs {
    // No header publishes a length of -1, so an element that still holds it was not written.
    int32_t recordLength[4] = {-1, -1, -1, -1};
    WfmSlotIdType sourceSlot[4] = {};
    uint32_t baseType[4] = {}, acqKind[4] = {}, isStatic[4] = {};
    dbmsNString vertUnits[4] = {}, sourceUnits[4] = {}, implicitUnits[4] = {}, explicitUnits[4] = {};
    int32_t frameCount[4] = {};
    // The result points into this object's arrays, so the object must outlive its use. Members not
    // assigned here stay null.
    MathMeasDBptrs ptrs() 
    {
        MathMeasDBptrs p{};
        // Kind 2 selects the outputs of a math; the measurement test below uses kind 4 with arrays
        // of its own.
        p.kind = 2;
        p.recordLength = recordLength;
        p.sourceSlot = sourceSlot;
        p.baseType = baseType;
        p.acqKind = acqKind;
        p.isStatic = isStatic;
        p.vertUnits = vertUnits;
        p.sourceUnits = sourceUnits;
        p.implicitUnits = implicitUnits;
        p.explicitUnits = explicitUnits;
        p.frameCount = frameCount;
        return p;
    }
};

TEST_F(HeadersOnTheDefinition, APublishedSpectrumTakesItsUnitsFromTheMagnitudeType)
{
    MathOutputs db, linear, time;
    int32_t frames = -1;
    // The magnitude type is set per math: element 1 for slot 6 is in decibels and element 2 for
    // slot 7 is linear. Slot 8, the time math, gets none.
    ASSERT_TRUE(during({set(kMagType, SPECTRALdb, 1), set(kMagType, SPECTRALlinear, 2), text(kChannelUnits, "A", 2)},
                       [&] {
                           MathMeasDBptrs p = db.ptrs();
                           // The header is a temporary that lives to the end of the statement,
                           // long enough for its values to be published into the arrays behind p.
                           frames = storeHeaderIntoDB(target(kMath2, BASE_SPECTRAL_MAG, "V", 3).get(), &p);
                           p = linear.ptrs();
                           storeHeaderIntoDB(target(7, BASE_SPECTRAL_MAG, "V", 3).get(), &p);
                           p = time.ptrs();
                           storeHeaderIntoDB(target(8, BASE_TIME, "V", 3).get(), &p);
                       }));
    // The return value is the frame count, 1 for a plain vector, and the same number is stored in
    // the math's element.
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(db.frameCount[1], 1);
    EXPECT_EQ(db.recordLength[1], 2000);
    EXPECT_EQ(db.recordLength[0], -1) << "only the math of the header's slot";
    EXPECT_EQ(db.sourceSlot[1], 3);
    EXPECT_EQ(db.baseType[1], BASEspectralMag);
    // Decibels replace the units altogether. A linear spectrum takes the source channel's "A"
    // instead, and neither keeps the "V" of the header.
    EXPECT_EQ(str(db.vertUnits[1]), "dB");
    EXPECT_EQ(str(db.sourceUnits[1]), "A") << "channel 3's units";
    EXPECT_EQ(db.acqKind[1], ACQet);
    EXPECT_EQ(db.isStatic[1], DBMSfalse);
    EXPECT_EQ(str(linear.vertUnits[2]), "A");
    EXPECT_EQ(time.baseType[3], BASEtime);
    EXPECT_EQ(str(time.vertUnits[3]), "") << "a time-domain math publishes no vertical units of its spectrum";
    EXPECT_EQ(str(time.implicitUnits[3]), "Hz");
}

TEST_F(HeadersOnTheDefinition, TextsOfNineOrMoreCharactersArePublishedAsAQuestionMark)
{
    // The cases sit on both sides of the limit: 8 characters pass unchanged, and 9 are replaced as
    // a whole rather than cut to 8.
    const struct {
        const char* units;
        const char* published;
    } cases[] = {{"12345678", "12345678"}, {"123456789", "?"}, {"1234567890123", "?"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        MathOutputs math;
        MathMeasDBptrs p = math.ptrs();
        storeHeaderIntoDB(target(kMath1, BASE_TIME, c.units, 1).get(), &p);
        EXPECT_EQ(str(math.explicitUnits[0]), c.published);

        dbmsNString units[9] = {};
        // One byte beyond the maximum leaves room for the terminator: this copy is a plain C
        // string, while measUnits holds the same text with a count.
        char member[9][MATHMEAS_DB_UNITS_MAX + 1] = {};
        uint32_t isStatic[9] = {};
        MathMeasDBptrs m{};
        m.kind = 4;
        m.measUnits = units;
        m.measUnitsMember = member;
        m.measIsStatic = isStatic;
        WfmFacade scalar(WFMDATA_SCALAR_MEAS, 1);
        scalar.setWfmSetSlotID(kMeas1);
        scalar.setScalarUnits(c.units);
        scalar.makeWfmSetStatic();
        storeHeaderIntoDB(&scalar, &m);
        EXPECT_EQ(str(units[1]), c.published);
        EXPECT_STREQ(member[1], c.published);
        // The scalar was made static above, and the flag is published as the database's
        // enumerator, not as 1.
        EXPECT_EQ(isStatic[1], DBMStrue);
    }
}

TEST_F(HeadersOnTheDefinition, KindsWithoutOutputsPublishNothing)
{
    // The array pointers are filled in just as for a math, so it is the kind alone that keeps the
    // outputs untouched. Nothing published means a return of 0, not a frame count of 1.
    for (int32_t kind : {0, 5, 13}) {
        SCOPED_TRACE(kind);
        MathOutputs math;
        MathMeasDBptrs p = math.ptrs();
        p.kind = kind;
        EXPECT_EQ(storeHeaderIntoDB(target(kMath1, BASE_TIME, "V", 1).get(), &p), 0);
        EXPECT_EQ(math.recordLength[0], -1);
        EXPECT_EQ(math.baseType[0], 0u);
    }
}

// ---- Settings the rules do not know: logged, answered, and the task goes on.

TEST_F(HeadersOnTheDefinition, UnknownTypesAreLoggedAndTakeTheValueOfTheRules)
{
    // Both start at values the rules must not answer here, so SWEEP_SAMPLE and BASE_TIME can come
    // only from the calls.
    SweepMode pixmapSweep = SWEEP_ROLL;
    BaseType base = BASE_SPECTRAL_PHASE;
    ASSERT_TRUE(during({set(kRefAcqMode, DIGwfmDB, 0), set(kRefAcqType, ACQtrevanish, 0)}, [&] {
        auto ref = header(kRef1);
        pixmapSweep = ref->getSweepMode(0, 0);
        WfmFacade h(WFMDATA_VECTOR, 1);
        // Set to a phase first: the unknown value has to overwrite the base type with BASE_TIME,
        // not leave it as it was.
        h.setBaseType(BASE_SPECTRAL_PHASE, 0, 0);
        convertBaseType(&h, 0x12345678ul);
        base = h.getBaseType(0, 0);
    })) << "the compiling task stopped";
    EXPECT_EQ(pixmapSweep, SWEEP_SAMPLE);
    EXPECT_EQ(base, BASE_TIME);
}

TEST_F(HeadersOnTheDefinition, SlotsWithoutARecordGetNoHeader)
{
    OverridingView view(store.get());
    view.longs[kMathRecordLength] = 0;   // what a math published as a pixmap leaves
    bool none[4] = {};
    ASSERT_TRUE(during({}, [&] {
        for (int k = 0; k < 3; ++k) {
            // Slot 0 lies before channel 1, 23 directly after the histogram's 22, and 99 far
            // beyond both; each must yield null without stopping the task.
            const WfmSlotIdType slot = k == 0 ? 0 : k == 1 ? 23 : 99;
            none[k] = createHeaderFromDB(slot) == nullptr;
        }
        dbDirty = &view;
        // Math 1 is a valid slot, so here it is the overridden length of 0 that leaves it without
        // a header.
        none[3] = createHeaderFromDB(kMath1) == nullptr;
        dbDirty = dirty.get();
    }));
    EXPECT_TRUE(none[0]) << "no slot: a temporary";
    EXPECT_TRUE(none[1]) << "the further kind";
    EXPECT_TRUE(none[2]) << "outside the table";
    EXPECT_TRUE(none[3]) << "a math of record length 0";
}

TEST_F(HeadersOnTheDefinition, TheMathReferencesPointDensityCountsAViewSizeOf0AsTenDivisions)
{
    // The scale is the record length over the divisions: 1000 / 10 = 100 intervals when the size
    // is 0, and 1000 / 5 = 200 for a size of 5. A negative size keeps its sign in the scale, -200,
    // but its density is 0.
    const struct {
        double viewSize;
        uint32_t density;
        double viewScaleInIntervals;
    } cases[] = {{0.0, 2, 100.0}, {5.0, 4, 200.0}, {-5.0, 0, -200.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewSize);
        OverridingView view(store.get());
        view.doubles[kMainViewSize] = c.viewSize;
        view.longs[kMainRLen] = 1000;
        uint32_t density = 99;
        double viewScale = 0, interval = 0;
        // The expected units are empty, so the string starts with a text that must be overwritten.
        std::string units = "unset";
        uint32_t isStatic = 0;
        ExpFormatType format = EXPLICIT_INVALID_FORMAT;
        ASSERT_TRUE(during({text(kChannelUnits, "V", 0)}, [&] {
            dbDirty = &view;
            std::unique_ptr<WfmFacade> h(getMathReferenceWfm(kMath1));
            dbDirty = dirty.get();
            density = h->getImplicitDimensionUserViewPointDensity(0, 0);
            viewScale = h->getImplicitDimensionUserViewScale(0, 0);
            // The expected scale is built from the header's own interval, so the check does not
            // depend on the sample interval of the definition.
            interval = h->getImplicitDimensionScale(0, 0);
            units = explicitUnits(*h);
            isStatic = h->isWfmSetStatic();
            format = h->getExplicitDimensionFormat(0, 0);
            EXPECT_EQ(h->getWfmSetSlotID(), kMath1);
        }));
        EXPECT_EQ(density, c.density);
        EXPECT_DOUBLE_EQ(viewScale, c.viewScaleInIntervals * interval);
        // Channel 1 was set to "V", yet the reference has no explicit units.
        EXPECT_EQ(units, "");
        EXPECT_NE(isStatic, 0u);
        EXPECT_EQ(format, EXPLICIT_FP32);
    }
}

TEST_F(HeadersOnTheDefinition, TheMathReferenceOfASegmentedChannelHasOneFrame)
{
    OverridingView view(store.get());
    // Segmenting is imposed through the view, so both headers below read the same acquisition type
    // and count; the 6 frames of the channel prove that it took effect before the reference's
    // single frame is judged.
    view.enums[kAcqType] = ACQtrevanish;
    view.longs[0x00B180D4] = 6;   // trevanish_count
    uint32_t channelFrames = 0, referenceFrames = 0;
    ASSERT_TRUE(during({}, [&] {
        dbDirty = &view;
        auto ch = header(kCh1);
        std::unique_ptr<WfmFacade> ref(getMathReferenceWfm(kMath1));
        dbDirty = dirty.get();
        channelFrames = ch->getNumberOfTrevanishs(0);
        referenceFrames = ref->getNumberOfTrevanishs(0);
    }));
    EXPECT_EQ(channelFrames, 6u);
    EXPECT_EQ(referenceFrames, 1u);
}

}  // namespace headers_test
