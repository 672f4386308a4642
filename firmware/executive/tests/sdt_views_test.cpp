// The state machines' views of the shared records: each record's constructor takes
// its fields in order, equality sees every field (and no padding), assignment copies
// every field, the default clears every field; the curve state word's own default,
// equality and constructor; reference cells; and the two string conversions.
#include "executive/views/sdt_views.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Puts each shared record through one routine, expectRecordFamily, and then tests the curve state
// word, the reference cells and the string conversions. A record's block builds the same value
// twice, by the constructor and field by field on zeroed memory, and lists changes that equality
// must see and, where there is padding, changes it must not. Sample values differ within a record,
// so two swapped constructor arguments show up. The cell and string tests compare xLiveRecords
// before and after a call, so the point at which the first count is taken decides what is
// measured.
template <typename R>
R zeroed()
{
    R r;
    // Clears the padding as well as the fields, whatever the constructor leaves in them. The cast
    // to a void pointer marks the raw fill of a class type as intended.
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}

// Adds one and converts back to the field's own type, so it serves integers, characters and
// floating point alike. A double of 2^53 or more could stay unchanged, so sample values have to be
// smaller.
template <typename T>
void bump(T& v)
{
    v = static_cast<T>(v + 1);
}

// One alteration of a record, with the text that names it in a failure message.
template <typename R>
struct FieldChange {
    const char* field;
    std::function<void(R&)> change;
};

// Turns a member path into both its text and the function that bumps it. Because `f` is pasted
// behind `r.`, paths such as width[2] or spectral.centerFreq work too.
#define FIELD(R, f) FieldChange<R>{#f, [](R& r) { bump(r.f); }}

// built: a record from its constructor, every field a different non-zero value;
// expected: the same values stored field by field. Each change alters one field,
// which equality must see; an ignored change alters padding, which it must not.
template <typename R>
void expectRecordFamily(const R& built, const R& expected, const std::vector<FieldChange<R>>& changes,
                        const std::vector<FieldChange<R>>& ignored = {})
{
    // Everything below starts from `built`, so this first shows that it holds the intended values.
    EXPECT_TRUE(built == expected) << "the constructor takes the fields in their order";
    for (const FieldChange<R>& c : changes) {
        R other = built;
        c.change(other);
        // Compared both ways round, as equality has to be symmetric.
        EXPECT_FALSE(other == built) << c.field << " differs";
        EXPECT_FALSE(built == other) << c.field << " differs";
        // Starting from zeros, a field that the assignment skipped would stay zero and differ from
        // `other`.
        R copy = zeroed<R>();
        copy = other;
        EXPECT_TRUE(copy == other) << "assignment copies " << c.field;
        // The second assignment goes over a record that already holds other data; a skipped field
        // would keep its bumped value.
        copy = built;
        EXPECT_TRUE(copy == built) << "assignment copies " << c.field;
    }
    // The opposite expectation: the bytes differ, yet the records must count as equal.
    for (const FieldChange<R>& c : ignored) {
        R other = built;
        c.change(other);
        EXPECT_TRUE(other == built) << c.field << " is no field of the record";
    }
    R cleared = built;
    // Works on a filled record, so a field that the default leaves out keeps its sample value and
    // is noticed.
    viewDefault(cleared);
    EXPECT_TRUE(cleared == zeroed<R>()) << "the default clears every field";
    // An empty initialiser must give the same cleared value as viewDefault.
    EXPECT_TRUE(R{} == zeroed<R>());
    // Guards the checks above: a sample equal to the cleared record would make them prove nothing.
    EXPECT_FALSE(built == zeroed<R>());
}

TEST(SdtViewsTest, DisplayRecords)
{
    {
        CursorGeneralData e = zeroed<CursorGeneralData>();
        // The whole numbers run on from 1 to 7 around the two gate limits, so an argument taken
        // out of turn lands in a field that expects another value.
        e.state = 1, e.function = 2, e.source1 = 3, e.source2 = 4, e.gating = 5;
        e.gateStart = 0.25, e.gateEnd = 0.75, e.tickType = 6, e.screenTickType = 7;
        using R = CursorGeneralData;
        expectRecordFamily<R>(R(1, 2, 3, 4, 5, 0.25, 0.75, 6, 7), e,
                              {FIELD(R, state), FIELD(R, function), FIELD(R, source1), FIELD(R, source2),
                               FIELD(R, gating), FIELD(R, gateStart), FIELD(R, gateEnd), FIELD(R, tickType),
                               FIELD(R, screenTickType)});
    }
    {
        CursorPosData e = zeroed<CursorPosData>();
        // Mixed signs show that negative positions pass through the constructor unchanged.
        e.hBar1 = 1.5, e.hBar2 = -2.5, e.vBar1 = 3.5, e.vBar2 = -4.5;
        using R = CursorPosData;
        expectRecordFamily<R>(R(1.5, -2.5, 3.5, -4.5), e,
                              {FIELD(R, hBar1), FIELD(R, hBar2), FIELD(R, vBar1), FIELD(R, vBar2)});
    }
    {
        CursorTickValues e = zeroed<CursorTickValues>();
        e.value[0] = 0.5, e.value[1] = 1.5, e.value[2] = 2.5, e.value[3] = 3.5;
        using R = CursorTickValues;
        expectRecordFamily<R>(R(0.5, 1.5, 2.5, 3.5), e,
                              {FIELD(R, value[0]), FIELD(R, value[1]), FIELD(R, value[2]), FIELD(R, value[3])});
    }
    {
        SpectralGateData e = zeroed<SpectralGateData>();
        e.state = 1, e.source = -2, e.whichMath = 3;
        // Positions become 10 to 13 and widths 20 to 23, two ranges that do not overlap, so
        // exchanged arrays would be noticed.
        for (int k = 0; k < SPECTRAL_GATES; ++k) {
            e.position[k] = 10 + k;
            e.width[k] = 20 + k;
        }
        // Bit 40 lies outside 32 bits, so the value survives only if the field and the constructor
        // argument are both wider than that.
        e.gateOn = 1, e.reserved = 1LL << 40;
        using R = SpectralGateData;
        // One math waveform's gate width alone makes two records differ.
        expectRecordFamily<R>(R(1, -2, 3, {10, 11, 12, 13}, {20, 21, 22, 23}, 1, 1LL << 40), e,
                              {FIELD(R, state), FIELD(R, source), FIELD(R, whichMath), FIELD(R, position[0]),
                               FIELD(R, position[1]), FIELD(R, position[2]), FIELD(R, position[3]),
                               FIELD(R, width[0]), FIELD(R, width[1]), FIELD(R, width[2]), FIELD(R, width[3]),
                               FIELD(R, gateOn), FIELD(R, reserved)},
                              {FIELD(R, pad)});
    }
    {
        WorkListAdditionFlags e = zeroed<WorkListAdditionFlags>();
        // One bit for each flag, giving 1, 2, 4, 8, 16 and 32, the arguments of the constructor
        // call below.
        for (int k = 0; k < DSY_WORK_LIST_FLAGS; ++k) e.flag[k] = 1u << k;
        using R = WorkListAdditionFlags;
        expectRecordFamily<R>(R(1, 2, 4, 8, 16, 32), e,
                              {FIELD(R, flag[0]), FIELD(R, flag[1]), FIELD(R, flag[2]), FIELD(R, flag[3]),
                               FIELD(R, flag[4]), FIELD(R, flag[5])});
    }
}

TEST(SdtViewsTest, MaskTestMode)
{
    // The empty braces zero the array, so the bytes between the copied path and the last one are
    // known.
    MaskDirChars dir{};
    std::strcpy(dir.data(), "C:/masks/fail");
    dir[127] = 'z';   // a byte behind the terminator still belongs to the value

    MaskTestMode e = zeroed<MaskTestMode>();
    // Each number is 100 plus the argument's place in the constructor, counted from 0: testState
    // is 100 and bellOnFailure, in place 4, is 104. The delay, the stamp and the directory take
    // places 3, 22 and 23 with values of their own.
    e.testState = 100, e.bellOnFailure = 104, e.auxOnFailure = 105, e.srqOnFailure = 106;
    e.logDateTimeOnFailure = 107, e.saveWfmOnFailure = 108, e.stopAcqOnFailure = 109;
    e.stopAcqOnViolation = 110, e.hardcopyOnFailure = 111, e.repeatOnCompletion = 112, e.bellOnCompletion = 113;
    e.reserved1 = 114, e.srqOnCompletion = 115, e.auxOnCompletion = 116, e.auxPolarity = 117;
    e.polarityOption = 118, e.invertAllowed = 119, e.acqRunStop = 120, e.hitCountMode = 121;
    e.numWfmsInTest = 101, e.failureThreshold = 102, e.preTestDelay = 1.5f;
    // The 64-bit stamp is kept as two 32-bit words with the high one first, so 0x12345678 and
    // 0x9abcdef0 together make 0x123456789abcdef0.
    e.resetStamp[0] = 0x12345678, e.resetStamp[1] = 0x9abcdef0;
    // Copies the whole array, not just the string, because a string copy would stop at the
    // terminator and lose byte 127.
    std::memcpy(e.saveWfmDir, dir.data(), dir.size());
    e.numSamplesInTest = 124, e.reserved2 = 125, e.sampleFailureThreshold = 126, e.reservedTail = 127;

    using R = MaskTestMode;
    const R built(100, 101, 102, 1.5f, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118,
                  119, 120, 121, 0x123456789abcdef0ull, dir, 124, 125, 126, 127);
    // Reads the stamp back through its accessor, which must join the two words in the order the
    // constructor split them.
    EXPECT_EQ(maskTestResetStamp(built), 0x123456789abcdef0ull);
    expectRecordFamily<R>(
        built, e,
        {FIELD(R, testState), FIELD(R, numWfmsInTest), FIELD(R, failureThreshold), FIELD(R, preTestDelay),
         FIELD(R, bellOnFailure), FIELD(R, auxOnFailure), FIELD(R, srqOnFailure), FIELD(R, logDateTimeOnFailure),
         FIELD(R, saveWfmOnFailure), FIELD(R, stopAcqOnFailure), FIELD(R, stopAcqOnViolation),
         FIELD(R, hardcopyOnFailure), FIELD(R, repeatOnCompletion), FIELD(R, bellOnCompletion), FIELD(R, reserved1),
         FIELD(R, srqOnCompletion), FIELD(R, auxOnCompletion), FIELD(R, auxPolarity), FIELD(R, polarityOption),
         FIELD(R, invertAllowed), FIELD(R, acqRunStop), FIELD(R, hitCountMode), FIELD(R, resetStamp[0]),
         FIELD(R, resetStamp[1]), FIELD(R, saveWfmDir[0]), FIELD(R, saveWfmDir[127]), FIELD(R, numSamplesInTest),
         FIELD(R, reserved2), FIELD(R, sampleFailureThreshold), FIELD(R, reservedTail)});
}

TEST(SdtViewsTest, AcquisitionRecords)
{
    {
        HorizAcquireState e = zeroed<HorizAcquireState>();
        e.acqMode = 1;
        // The channels get 2 to 5 and the numbering goes on with 6 in numChannels; the constructor
        // takes the four as one braced argument.
        for (int c = 0; c < HORIZ_CHANNELS; ++c) e.chanState[c] = 2 + c;
        e.numChannels = 6, e.ilvRatio = 7, e.etRatio = 8, e.siIndex = 9, e.tdivRow = 10;
        // The sampling interval is tiny next to the step of bump, which takes it to about 1, so
        // the changed record is clearly different.
        e.sampleInterval = 2.5e-9, e.recordLength = 500000, e.preCharge = 11, e.postCharge = 12;
        e.rlRestricted = 1, e.maxFrameCount = 13, e.queueBurden = 14, e.interpRatio = 0.5f;
        e.uiStyle = 15, e.interpFilter = 16, e.noSubsampleDeskew = 17, e.maxInterleave = 18;
        using R = HorizAcquireState;
        expectRecordFamily<R>(R(1, {2, 3, 4, 5}, 6, 7, 8, 9, 10, 2.5e-9, 500000, 11, 12, 1, 13, 14, 0.5f, 15, 16, 17, 18),
                              e,
                              {FIELD(R, acqMode), FIELD(R, chanState[0]), FIELD(R, chanState[3]),
                               FIELD(R, numChannels), FIELD(R, ilvRatio), FIELD(R, etRatio), FIELD(R, siIndex),
                               FIELD(R, tdivRow), FIELD(R, sampleInterval), FIELD(R, recordLength),
                               FIELD(R, preCharge), FIELD(R, postCharge), FIELD(R, rlRestricted),
                               FIELD(R, maxFrameCount), FIELD(R, queueBurden), FIELD(R, interpRatio),
                               FIELD(R, uiStyle), FIELD(R, interpFilter), FIELD(R, noSubsampleDeskew),
                               FIELD(R, maxInterleave)});
    }
    {
        HorizAcquireType e = zeroed<HorizAcquireType>();
        e.acqType = 3;
        using R = HorizAcquireType;
        expectRecordFamily<R>(R(3), e, {FIELD(R, acqType)});
    }
    {
        AcqWfmHeaderTemplate e = zeroed<AcqWfmHeaderTemplate>();
        // A named change code is used in both the field and the constructor call, so the
        // comparison does not depend on its number.
        e.headerChange = ACQ_HEADER_USER_VIEW_WRITTEN, e.headerTemplate = 77;
        using R = AcqWfmHeaderTemplate;
        expectRecordFamily<R>(R(ACQ_HEADER_USER_VIEW_WRITTEN, 77), e,
                              {FIELD(R, headerChange), FIELD(R, headerTemplate)});
    }
    {
        ETBinsFilledArray e = zeroed<ETBinsFilledArray>();
        e.word[0] = 5, e.word[1] = 6;
        using R = ETBinsFilledArray;
        expectRecordFamily<R>(R(5, 6), e, {FIELD(R, word[0]), FIELD(R, word[1])});
    }
}

TEST(SdtViewsTest, UtilityRecords)
{
    {
        SaveWfmData e = zeroed<SaveWfmData>();
        e.mode = 1;
        // Three arrays filled from separate ranges: sources 2 to 5, destinations 6 to 9 and
        // expected headers -10 to -13. The negative values also show that the headers keep their
        // sign.
        for (int k = 0; k < 4; ++k) {
            e.sources[k] = 2 + k;
            e.destinations[k] = 6 + k;
            e.expectedHdr[k] = -(10 + k);
        }
        e.tsQuerySrc = 14, e.tsQueryStart = 15, e.tsQueryStop = 16, e.tsQueryType = 17;
        e.selFrame = 18, e.refFrame = 19, e.refWfm = 20;
        using R = SaveWfmData;
        expectRecordFamily<R>(R(1, {2, 3, 4, 5}, {6, 7, 8, 9}, {-10, -11, -12, -13}, 14, 15, 16, 17, 18, 19, 20), e,
                              {FIELD(R, mode), FIELD(R, sources[0]), FIELD(R, sources[3]),
                               FIELD(R, destinations[0]), FIELD(R, destinations[3]), FIELD(R, expectedHdr[0]),
                               FIELD(R, expectedHdr[3]), FIELD(R, tsQuerySrc), FIELD(R, tsQueryStart),
                               FIELD(R, tsQueryStop), FIELD(R, tsQueryType), FIELD(R, selFrame),
                               FIELD(R, refFrame), FIELD(R, refWfm)});
    }
    {
        srReadDoneData e = zeroed<srReadDoneData>();
        e.mode = 4;
        using R = srReadDoneData;
        expectRecordFamily<R>(R(4), e, {FIELD(R, mode)});
    }
    {
        srWriteDoneData e = zeroed<srWriteDoneData>();
        e.mode = 1;
        // The mode takes 1, so the four flags start at 2 and no two fields share a value.
        for (int k = 0; k < 4; ++k) e.writeDone[k] = 2 + k;
        using R = srWriteDoneData;
        expectRecordFamily<R>(R(1, {2, 3, 4, 5}), e,
                              {FIELD(R, mode), FIELD(R, writeDone[0]), FIELD(R, writeDone[1]),
                               FIELD(R, writeDone[2]), FIELD(R, writeDone[3])});
    }
    {
        srDeleteRef e = zeroed<srDeleteRef>();
        // The record is nothing but this array, which is why the constructor call wraps one braced
        // list.
        for (int k = 0; k < 4; ++k) e.ref[k] = 9 + k;
        using R = srDeleteRef;
        expectRecordFamily<R>(R({9, 10, 11, 12}), e,
                              {FIELD(R, ref[0]), FIELD(R, ref[1]), FIELD(R, ref[2]), FIELD(R, ref[3])});
    }
    {
        refUpdateData e = zeroed<refUpdateData>();
        // The mask has a single bit set, 1u << 2, which is 4. The member `unused` is listed as
        // ignored below, so equality must pass over it.
        e.vertPosition = 1.25, e.vertScale = 0.5, e.horzPosition = 50, e.updateMask = 1u << 2;
        using R = refUpdateData;
        expectRecordFamily<R>(R(1.25, 0.5, 50, 1u << 2), e,
                              {FIELD(R, vertPosition), FIELD(R, vertScale), FIELD(R, horzPosition),
                               FIELD(R, updateMask)},
                              {FIELD(R, unused)});
    }
}

// Gives the spectral parameters in constructor order. MathRecords stores the same sixteen values
// by field name in `s`, so a change here has to be made there as well.
MathMeas_RTL_SpectralParams spectralSample()
{
    return MathMeas_RTL_SpectralParams(1e6, -3, 2e6, 0.5, 0.25, 7, 90, 8, 9, 10, 1e3, 11, 4096, 1.5, 1, 2);
}

TEST(SdtViewsTest, MathRecords)
{
    {
        MathMeas_RTL_Data_Pointer e = zeroed<MathMeas_RTL_Data_Pointer>();
        // The two fields are narrow enough to leave room for `pad`, which is bumped as an ignored
        // change.
        e.activationFlag = 1, e.program = 0x1234;
        using R = MathMeas_RTL_Data_Pointer;
        expectRecordFamily<R>(R(1, 0x1234), e, {FIELD(R, activationFlag), FIELD(R, program)}, {FIELD(R, pad)});
    }
    {
        MathMeas_RTL_KillRequests e = zeroed<MathMeas_RTL_KillRequests>();
        e.count = 2;
        std::array<uint32_t, MATHMEAS_MAX_KILLS> slots{};
        // One loop fills the constructor argument and the expected record alike, so the two cannot
        // drift apart. Slot 18 ends up as 23, far behind the count of 2.
        for (int k = 0; k < MATHMEAS_MAX_KILLS; ++k) slots[k] = e.slot[k] = 5 + k;
        using R = MathMeas_RTL_KillRequests;
        // Cells beyond the count are part of the value too.
        expectRecordFamily<R>(R(2, slots), e, {FIELD(R, count), FIELD(R, slot[0]), FIELD(R, slot[18])},
                              {FIELD(R, pad)});
    }
    {
        MathMeas_RTL_CodeGenInfo e = zeroed<MathMeas_RTL_CodeGenInfo>();
        e.usExecutionMode = 2, e.usDepth = 3;
        CodeGenIdArray ids{};
        // The ids run from 100, so cell 79, the last one changed below, holds 179. The count of
        // code generators is not tied to usDepth, which is only 3.
        for (int k = 0; k < MATHMEAS_MAX_CODE_GENERATORS; ++k) ids[k] = e.usCodeGeneratorIds[k] = 100 + k;
        using R = MathMeas_RTL_CodeGenInfo;
        expectRecordFamily<R>(R(2, 3, ids), e,
                              {FIELD(R, usExecutionMode), FIELD(R, usDepth), FIELD(R, usCodeGeneratorIds[0]),
                               FIELD(R, usCodeGeneratorIds[79])});
    }
    {
        MathMeas_RTL_MaskBoundaries e = zeroed<MathMeas_RTL_MaskBoundaries>();
        e.ulNumberOfElements = 4;
        MaskBoundaryArray values{};
        // Begins at -50, so the boundaries cover negative numbers, zero at k = 50 and positive
        // ones up to 51 in cell 101.
        for (int k = 0; k < MATHMEAS_MAX_MASK_BOUNDARIES; ++k) values[k] = e.boundaries[k] = -50 + k;
        using R = MathMeas_RTL_MaskBoundaries;
        expectRecordFamily<R>(R(4, values), e,
                              {FIELD(R, ulNumberOfElements), FIELD(R, boundaries[0]), FIELD(R, boundaries[101])});
    }
    {
        MathMeas_RTL_MaskSpecificEnvironment e = zeroed<MathMeas_RTL_MaskSpecificEnvironment>();
        e.word[0] = 8, e.word[1] = 9;
        using R = MathMeas_RTL_MaskSpecificEnvironment;
        expectRecordFamily<R>(R(8, 9), e, {FIELD(R, word[0]), FIELD(R, word[1])});
    }
    {
        MathMeas_RTL_Environment e = zeroed<MathMeas_RTL_Environment>();
        // The tag has only bit 35 set; a constructor or comparison that worked with 32 bits would
        // see 0 and miss it.
        e.mathMayRun = 1, e.clearTag = 1ull << 35, e.notWritten = 3;
        using R = MathMeas_RTL_Environment;
        expectRecordFamily<R>(R(1, 1ull << 35, 3), e, {FIELD(R, mathMayRun), FIELD(R, clearTag), FIELD(R, notWritten)},
                              {FIELD(R, pad0), FIELD(R, pad1)});
    }
    {
        MathMeas_RTL_MathEnvironment e = zeroed<MathMeas_RTL_MathEnvironment>();
        e.notWritten = 5;
        UserConstArray constants{};
        // Steps of one from 0.5, so userConst[7] is 7.5 and no constant is zero.
        for (int k = 0; k < MATHMEAS_USER_CONSTANTS; ++k) constants[k] = e.userConst[k] = 0.5 + k;
        using R = MathMeas_RTL_MathEnvironment;
        expectRecordFamily<R>(R(5, constants), e,
                              {FIELD(R, notWritten), FIELD(R, userConst[0]), FIELD(R, userConst[7])},
                              {FIELD(R, pad[0]), FIELD(R, pad[2])});
    }
    {
        MathMeas_RTL_HistogramEnvironment e = zeroed<MathMeas_RTL_HistogramEnvironment>();
        // Top, bottom, left and right all differ, so a pair of exchanged edges fails the first
        // comparison.
        e.boxTop = 0.1, e.boxBottom = 0.9, e.boxLeft = 0.2, e.boxRight = 0.8, e.clearTag = 41;
        using R = MathMeas_RTL_HistogramEnvironment;
        expectRecordFamily<R>(R(0.1, 0.9, 0.2, 0.8, 41), e,
                              {FIELD(R, boxTop), FIELD(R, boxBottom), FIELD(R, boxLeft), FIELD(R, boxRight),
                               FIELD(R, clearTag)});
    }
    // Declared outside the blocks because two of them need it: the spectral record itself and the
    // record that contains one.
    MathMeas_RTL_SpectralParams s = zeroed<MathMeas_RTL_SpectralParams>();
    s.centerFreq = 1e6, s.refLevelOffset = -3, s.freqSpan = 2e6, s.gatePosition = 0.5, s.gateWidth = 0.25;
    s.magType = 7, s.phaseSuppress = 90, s.phaseType = 8, s.phaseUnwrap = 9, s.refLevel = 10, s.resBW = 1e3;
    s.windowType = 11, s.fftLength = 4096, s.interpolationRatio = 1.5, s.spectralSkip = 1, s.spectralAutoscale = 2;
    {
        using R = MathMeas_RTL_SpectralParams;
        expectRecordFamily<R>(spectralSample(), s,
                              {FIELD(R, centerFreq), FIELD(R, refLevelOffset), FIELD(R, freqSpan),
                               FIELD(R, gatePosition), FIELD(R, gateWidth), FIELD(R, magType),
                               FIELD(R, phaseSuppress), FIELD(R, phaseType), FIELD(R, phaseUnwrap),
                               FIELD(R, refLevel), FIELD(R, resBW), FIELD(R, windowType), FIELD(R, fftLength),
                               FIELD(R, interpolationRatio), FIELD(R, spectralSkip), FIELD(R, spectralAutoscale)},
                              {FIELD(R, pad0), FIELD(R, pad1)});
    }
    {
        MathMeas_RTL_MathSpecificEnvironment e = zeroed<MathMeas_RTL_MathSpecificEnvironment>();
        e.numAvgs = 16, e.filterRisetime = 1e-9, e.filterMode = 2, e.calculateVertScaleOffset = 1;
        // The nested record is assigned as a whole, so this expected value also relies on the
        // assignment tested just before.
        e.vertPosition = -1.5, e.vertScale = 0.2, e.horizScale = 1e-6, e.spectral = s, e.clearTag = 99;
        using R = MathMeas_RTL_MathSpecificEnvironment;
        // The first and last spectral fields stand for the nested record: changing either must
        // make the outer records differ, while its padding, like the outer padding, must not.
        expectRecordFamily<R>(R(16, 1e-9, 2, 1, -1.5, 0.2, 1e-6, spectralSample(), 99), e,
                              {FIELD(R, numAvgs), FIELD(R, filterRisetime), FIELD(R, filterMode),
                               FIELD(R, calculateVertScaleOffset), FIELD(R, vertPosition), FIELD(R, vertScale),
                               FIELD(R, horizScale), FIELD(R, spectral.centerFreq), FIELD(R, spectral.spectralAutoscale),
                               FIELD(R, clearTag)},
                              {FIELD(R, pad0), FIELD(R, spectral.pad1)});
    }
}

TEST(SdtViewsTest, ArraysOfRecordsUseTheRecordsEquality)
{
    RefUpdateArray a{};
    // Only element 3 is filled, so the comparison has to reach past the leading default elements.
    a[3] = refUpdateData(1.0, 2.0, 3.0, 8);
    RefUpdateArray b = a;
    // Now the bytes of the two arrays differ, but only in a member that the element's own equality
    // leaves out. A bytewise comparison of the arrays would fail the next check.
    b[3].unused = 5;
    EXPECT_TRUE(a == b) << "padding is no part of an element";
    // The same element again, this time in a real field: 8 in one array and 4 in the other.
    b[3].updateMask = 4;
    EXPECT_FALSE(a == b);
    // The default must reach each element of the array, element 3 being the one that still holds
    // data.
    viewDefault(b);
    EXPECT_TRUE(b == RefUpdateArray{});
}

// ---- Curve state word ----

TEST(SdtViewsTest, CurveStateConstructorPlacesTheFourFieldsFromTheTop)
{
    // Four field values and the word that they must produce.
    struct Case {
        uint32_t f0, f1, f2, f3;
        uint32_t word;
    };
    // The fields are two bits wide and fill the top byte from bit 31 down. For 1, 2, 3, 0 that
    // byte is 01 10 11 00 in binary, or 0x6C. In the last row 5, 6 and 7 are cut to 1, 2 and 3 and
    // the final value to 3, giving 01 10 11 11, or 0x6F.
    const Case cases[] = {
        {1, 2, 3, 0, 0x6C000000u},
        {0, 0, 0, 1, 0x01000000u},
        {3, 0, 0, 0, 0xC0000000u},
        {5, 6, 7, 0xFFFFFFFFu, 0x6F000000u},   // only each field's low two bits
    };
    for (const Case& c : cases) {
        const WfmCurveStateFlags flags(c.f0, c.f1, c.f2, c.f3);
        EXPECT_EQ(flags.word, c.word) << std::hex << c.word;
        // Reading back goes through the accessor: field 0 is the pair at bits 31 and 30, field 3
        // the pair at bits 25 and 24.
        EXPECT_EQ(flags.field(0), c.f0 & 3u);
        EXPECT_EQ(flags.field(3), c.f3 & 3u);
    }
}

TEST(SdtViewsTest, CurveStateDefaultAndEqualityLeaveTheHoldersBits)
{
    // The top byte 0xDB is 11 01 10 11 in binary, so the fields hold 3, 1, 2 and 3 and none is
    // zero before the default clears it.
    WfmCurveStateFlags held = WfmCurveStateFlags::fromWord(0xDB123456u);
    viewDefault(held);
    EXPECT_EQ(held.word, 0x00123456u) << "the default clears the four fields only";

    // The low 24 bits, 0x000001 here and 0xFFFFFE in the comparison, differ in each position, so
    // equality must ignore all of them.
    const WfmCurveStateFlags base = WfmCurveStateFlags::fromWord(0x6C000001u);
    EXPECT_TRUE(base == WfmCurveStateFlags::fromWord(0x6CFFFFFEu)) << "bits outside the fields do not count";
    for (int k = 0; k < WfmCurveStateFlags::kFields; ++k) {
        // Flips the low bit of one field per round. The shift counts from the bottom: k = 0 flips
        // bit 24, which field(3) reads, and k = 3 flips bit 30, which belongs to field(0).
        const WfmCurveStateFlags other = WfmCurveStateFlags::fromWord(base.word ^ (1u << (24 + 2 * k)));
        EXPECT_FALSE(base == other) << "field " << k;
    }

    WfmCurveStateFlags copy;
    // Unlike equality, assignment takes the low 24 bits along, so 0x123456 has to arrive too.
    copy = WfmCurveStateFlags::fromWord(0x6C123456u);
    EXPECT_EQ(copy.word, 0x6C123456u) << "assignment copies the whole word";
}

// ---- References ----

template <typename T>
void expectCellHolds(const T& value)
{
    // Counted before the cell is made, so exactly one more record afterwards is the cell itself.
    const size_t live = xLiveRecords();
    T* cell = sdtNewRef(value);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(*cell == value);
    EXPECT_EQ(xLiveRecords(), live + 1) << "a cell of state-machine memory";
    // xFree takes the address of a void pointer, so the typed pointer is copied into one first.
    // The tests release what they allocate in this way throughout.
    void* p = cell;
    xFree(&p);
}

TEST(SdtViewsTest, ReferenceCellsHoldTheirValue)
{
    // Only the pointer value is stored and compared; nothing is read through it, so the address
    // need not belong to an object.
    WfmFacade* wfm = reinterpret_cast<WfmFacade*>(0x1000);
    int16_t sample = 0;
    // The explicit type picks the kind of cell, since a plain literal would be deduced as int.
    expectCellHolds<uint8_t>(0xA5);
    // Here the value in the cell is a pointer, and the comparison is of addresses, not of the
    // sample.
    expectCellHolds<WfmCurveDataPtr>(&sample);
    expectCellHolds<uint32_t>(0xFFFFFFF0u);
    expectCellHolds<int16_t>(-7);
    // Too large for 16 bits, so a cell of the wrong width would not give the value back.
    expectCellHolds<int32_t>(-70000);
    expectCellHolds(AcqWfmHeaderTemplate(ACQ_HEADER_CHANGED, 9));
    expectCellHolds<WfmSlotIdType>(22);
    expectCellHolds(wfm);
    expectCellHolds(SaveWfmData(1, {2, 3, 4, 5}, {6, 7, 8, 9}, {10, 11, 12, 13}, 14, 15, 16, 17, 18, 19, 20));
    expectCellHolds(srReadDoneData(3));
    expectCellHolds(srWriteDoneData(1, {1, 0, 1, 0}));
    expectCellHolds(srDeleteRef({0, 10, 0, 12}));

    // Kept as a variable, because the check needs an original that can be changed after the cell
    // has been made.
    SaveWfmData value(1, {}, {}, {}, 0, 0, 0, 0, 0, 0, 0);
    SaveWfmDataRef cell = sdtNewRef(value);
    // If the cell referred to `value` instead of copying it, its mode would now read 2.
    value.mode = 2;
    EXPECT_EQ(cell->mode, 1u) << "the cell holds a copy";
    void* p = cell;
    xFree(&p);
}

// ---- Strings ----

TEST(SdtViewsTest, ZeroTerminatedStringsBecomeTemporaries)
{
    const char* inputs[] = {nullptr, "", "a", "Error during INPUT"};
    for (const char* s : inputs) {
        // A null input is expected to behave like an empty string, and std::string may not be
        // built from a null pointer.
        const std::string text = s ? s : "";
        const size_t live = xLiveRecords();
        SdtCharString t = CStar2CString(s);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(xLiveRecords(), live + 1);
        // The first character is a tag and the text starts behind it. For "a" that gives the tag
        // at 0, the letter at 1 and the terminator at 2.
        EXPECT_EQ(t[0], SDT_STRING_TEMPORARY) << text;
        EXPECT_EQ(std::string(t + 1), text);
        EXPECT_EQ(t[text.size() + 1], '\0');
        void* p = t;
        xFree(&p);
    }
}

TEST(SdtViewsTest, TemporaryIsReleasedOnceAfterItsCopy)
{
    const char* inputs[] = {nullptr, "", "slot 14 killed"};
    for (const char* s : inputs) {
        const std::string text = s ? s : "";
        SdtCharString t = CStar2CString(s);
        // Counted after the temporary was made, so an unchanged count at the end means one record
        // gained, the copy, and one released, the temporary. Counting earlier would give one more.
        const size_t live = xLiveRecords();
        char* out = CString2CStar(t);
        EXPECT_EQ(std::string(out), text);
        EXPECT_EQ(xLiveRecords(), live) << "the copy is new, the temporary gone: " << text;
        // Only the copy is freed here; the conversion has already taken care of `t`, which must
        // not be used again.
        void* p = out;
        xFree(&p);
    }
}

TEST(SdtViewsTest, LiteralsAndVariablesAreLeftAlone)
{
    // Read-only storage: a write or a release of it would fail at once.
    const char* const kept[] = {"Lassertion text", "L", "Vvalue of a variable"};
    for (const char* s : kept) {
        const size_t live = xLiveRecords();
        // The cast is needed because the parameter is a pointer to non-const; the conversion must
        // still not write through it.
        char* out = CString2CStar(const_cast<char*>(s));
        // The tag is dropped and the rest copied: "L" on its own yields an empty string.
        EXPECT_EQ(std::string(out), std::string(s + 1));
        EXPECT_EQ(xLiveRecords(), live + 1) << "only the copy is new: " << s;
        void* p = out;
        xFree(&p);
    }

    const size_t live = xLiveRecords();
    char* empty = CString2CStar(nullptr);
    EXPECT_STREQ(empty, "") << "null is the empty string";
    // Even the empty result is a record of its own, which the caller has to free.
    EXPECT_EQ(xLiveRecords(), live + 1);
    void* p = empty;
    xFree(&p);
}

}  // namespace
