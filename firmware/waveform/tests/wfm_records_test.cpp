// The waveform records: deep copies that never share a part or a curve buffer,
// assignment with its reuse rules, the parts' defaults, 64-bit counters and the
// 32-bit counts of a segmented record.
#include "waveform/wfm_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>

namespace {

// A vector record of n curves built by the creation sequence of a segmented
// acquisition, every part given values of its own.
std::unique_ptr<VList> filledVList(uint32_t curves, char* buffer)
{
    // The buffer belongs to the caller and must hold 100 bytes for each curve. The counts are set
    // first because they create the parts that the lines below fill in through the getters.
    auto v = std::make_unique<VList>(WFMDATA_VECTOR);
    v->setNumberOfFrames(curves);
    v->setNumberOfImplicitDimensions(1);
    v->expDimCntSet(1);
    v->setNumberOfUpdateSpecs(curves);
    v->setCurveRefCnt(curves);
    // Needs at least one curve, since 0 - 1 would wrap to the largest unsigned value.
    v->numAcquiredTrevanishs = curves - 1;
    v->bitRate = 2.5e9;
    v->tdrError = -3;
    v->spare[6] = 0xBEEF;
    v->expansion[3] = 7.25;
    // The value needs more than 32 bits, so a copy that lost the high word would show.
    v->setGenPurposeCounter(0x123456789ull);
    v->wfmBase->spacing = 4;
    v->wfmBase->sweep = SWEEP_ET;
    ImplicitDimension* time = v->implicitDimGet(0);
    time->unitsSet("s");
    time->hRef = 10.0;
    time->scaleSet(4e-9);
    time->userViewGet()->dsyFocusPoint = 33.0;
    ExplicitDimension* volts = v->expDimPtrGet(0);
    volts->unitsSet("V");
    volts->nValue = 0x8000;
    for (uint32_t k = 0; k < curves; ++k) {
        Curve* c = v->curvePtrGet(k);
        // The curves get adjacent slices: curve 2 runs from buffer + 200 up to buffer + 300, the
        // end being one past the last byte.
        c->begOfStorage = buffer + 100 * k;
        c->endOfStorage = buffer + 100 * k + 100;
        // Values that depend on k let a test notice curves that were copied in the wrong order or
        // all from the first one.
        c->dataStart = 10 + k;
        c->postChargeStart = 80 + k;
        c->endOfCurveBuffer = 100;
        c->checkSumValue = static_cast<int16_t>(k + 1);
        // The last flag takes the values 0, 1 and 2 in turn.
        c->stateFlags = WfmCurveStateFlags(WFM_CURVEFLAG_NO, WFM_CURVEFLAG_YES, WFM_CURVEFLAG_MAYBE, k % 3);
        c->curveStateSet = 1;
        v->specPtrGet(k)->offset = 1000 * k;
        v->specPtrGet(k)->triggerTimeStamp.gmtSec = static_cast<int32_t>(k + 5);
    }
    // The array is handed to the record, and the tests do not free it themselves.
    v->etBins.numBins = 3;
    v->etBins.binsFilled = new uint8_t[3]{1, 0, 1};
    return v;
}

// Compares addresses while both records exist, then destroys the source and reads each value from
// the clone. A shared part would be caught by the first half or, under a memory checker, by the
// second.
TEST(WfmRecords, VListCloneHasItsOwnPartsAndCurveDescriptionsWithoutBuffers)
{
    char buffer[300];
    std::unique_ptr<VList> source = filledVList(3, buffer);
    // The clone comes back as a pointer to the base class and is owned by copy. The cast checks
    // that the full record type was kept; the cast pointer must not outlive copy.
    std::unique_ptr<ScopeData> copy(source->clone());
    auto* clone = dynamic_cast<VList*>(copy.get());
    ASSERT_NE(clone, nullptr);

    // No part is shared with the source.
    EXPECT_NE(clone->wfmBase, source->wfmBase);
    EXPECT_NE(clone->implicitDimGet(0), source->implicitDimGet(0));
    EXPECT_NE(clone->implicitDimGet(0)->userViewGet(), source->implicitDimGet(0)->userViewGet());
    EXPECT_NE(clone->expDimPtrGet(0), source->expDimPtrGet(0));
    EXPECT_NE(clone->etBins.binsFilled, source->etBins.binsFilled);
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_NE(clone->curvePtrGet(k), source->curvePtrGet(k));
        EXPECT_NE(clone->specPtrGet(k), source->specPtrGet(k));
    }
    source.reset();   // the clone must stand alone (ASan sees any shared part)

    EXPECT_EQ(clone->typeGet(), WFMDATA_VECTOR);
    EXPECT_EQ(clone->getCurveRefCnt(), 3u);
    EXPECT_EQ(clone->getNumberOfFrames(), 3u);
    // Three curves were asked for, and the helper stores one less.
    EXPECT_EQ(clone->numAcquiredTrevanishs, 2u);
    EXPECT_EQ(clone->getNumberOfUpdateSpecs(), 3u);
    EXPECT_EQ(clone->getGenPurposeCounter(), 0x123456789ull);
    EXPECT_EQ(clone->bitRate, 2.5e9);
    EXPECT_EQ(clone->tdrError, -3);
    EXPECT_EQ(clone->spare[6], 0xBEEF);
    EXPECT_EQ(clone->expansion[3], 7.25);
    EXPECT_EQ(clone->wfmBase->spacing, 4u);
    EXPECT_EQ(clone->wfmBase->sweep, SWEEP_ET);
    // The units are written into an array of the caller, reused for both dimensions below.
    char units[MAX_UNITS_LENGTH];
    clone->implicitDimGet(0)->unitsGet(units);
    EXPECT_STREQ(units, "s");
    EXPECT_EQ(clone->implicitDimGet(0)->hRef, 10.0);
    EXPECT_EQ(clone->implicitDimGet(0)->scaleGet(), 4e-9);
    EXPECT_EQ(clone->implicitDimGet(0)->userViewGet()->dsyFocusPoint, 33.0);
    // One implicit dimension was set, so the next slot must read as null.
    EXPECT_EQ(clone->implicitDimGet(1), nullptr);
    clone->expDimPtrGet(0)->unitsGet(units);
    EXPECT_STREQ(units, "V");
    EXPECT_EQ(clone->expDimPtrGet(0)->nValue, 0x8000u);
    ASSERT_EQ(clone->etBins.numBins, 3u);
    EXPECT_EQ(clone->etBins.binsFilled[0], 1);
    EXPECT_EQ(clone->etBins.binsFilled[1], 0);
    EXPECT_EQ(clone->etBins.binsFilled[2], 1);
    for (uint32_t k = 0; k < 3; ++k) {
        const Curve* c = clone->curvePtrGet(k);
        // The description is copied but not the storage pointers, so the clone cannot reach
        // samples that belong to someone else. It needs a buffer of its own before its samples can
        // be read.
        EXPECT_EQ(c->begOfStorage, nullptr);
        EXPECT_EQ(c->endOfStorage, nullptr);
        EXPECT_EQ(c->dataStart, 10 + k);
        EXPECT_EQ(c->postChargeStart, 80 + k);
        EXPECT_EQ(c->endOfCurveBuffer, 100u);
        EXPECT_EQ(c->checkSumValue, static_cast<int16_t>(k + 1));
        EXPECT_EQ(c->curveStateSet, 1);
        // The whole word is compared, so bits outside the four flags count too.
        EXPECT_EQ(c->stateFlags.word,
                  WfmCurveStateFlags(WFM_CURVEFLAG_NO, WFM_CURVEFLAG_YES, WFM_CURVEFLAG_MAYBE, k % 3).word);
        EXPECT_EQ(clone->specPtrGet(k)->offset, 1000 * k);
        EXPECT_EQ(clone->specPtrGet(k)->triggerTimeStamp.gmtSec, static_cast<int32_t>(k + 5));
        // The helper leaves the fraction at its default NaN, which has to be tested with isnan
        // because it compares unequal even to itself.
        EXPECT_TRUE(std::isnan(clone->specPtrGet(k)->triggerTimeStamp.fracSec));
    }
}

// Both kinds are held through PixMap pointers, so the clone must take its type from the real
// object: the database record may not come back as a plain pixel map.
TEST(WfmRecords, PixelMapClonesKeepTheirDataTypeAndOwnEveryPart)
{
    struct Case {
        const char* what;
        std::unique_ptr<PixMap> record;
        WfmDataType type;
    };
    Case cases[] = {{"pixel map", std::make_unique<PixMap>(DSY_FORMAT_XY, 2), WFMDATA_PIXMAP},
                    {"waveform database", std::make_unique<ZizIrPixMap>(), WFMDATA_ZIZIR}};
    // The loop below uses an update record, two implicit dimensions and an explicit one in both
    // records, so the database record is given them here.
    cases[1].record->setNumberOfUpdateSpecs(1);
    cases[1].record->setNumberOfImplicitDimensions(2);
    cases[1].record->createExplicitDimension();
    char pixels[64];
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        PixMap& source = *c.record;
        // The value has 33 bits set, so both halves of the counter have to be copied.
        source.setMaxValue(0x1FFFFFFFFull);
        source.basePtrGet(1)->type = BASE_SPECTRAL_MAG;
        source.curvePtrGet(0)->begOfStorage = pixels;
        source.curvePtrGet(0)->dataStart = 16;
        source.expDimPtrGet(0)->format = EXPLICIT_UINT32;
        std::unique_ptr<ScopeData> copy(source.clone());
        // This destroys the source. The reference source dangles from here on, and the checks
        // below may read the clone alone.
        c.record.reset();

        auto* clone = dynamic_cast<PixMap*>(copy.get());
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->typeGet(), c.type);
        EXPECT_EQ(clone->getMaxValue(), 0x1FFFFFFFFull);
        EXPECT_EQ(clone->getNumberOfImplicitDimensions(), 2);
        ASSERT_NE(clone->implicitDimGet(1), nullptr);
        // Base 1 was changed and base 0 was not, so the two checks also show that the bases keep
        // their places.
        EXPECT_EQ(clone->basePtrGet(1)->type, BASE_SPECTRAL_MAG);
        EXPECT_EQ(clone->basePtrGet(0)->type, BASE_TIME);
        EXPECT_EQ(clone->expDimPtrGet(0)->format, EXPLICIT_UINT32);
        EXPECT_EQ(clone->curvePtrGet(0)->begOfStorage, nullptr);
        EXPECT_EQ(clone->curvePtrGet(0)->dataStart, 16u);
        EXPECT_EQ(clone->getNumberOfUpdateSpecs(), 1u);
        EXPECT_NE(clone->specPtrGet(0), nullptr);
    }
}

// Each gate and each result gets a value of its own, so a clone that mixed up gates or indexes, or
// copied the first gate twice, would differ somewhere.
TEST(WfmRecords, MeasurementCloneCarriesBothGatesWithEveryResult)
{
    Measurement source(1.5, 7);
    source.unitsSet("dB");
    source.setMeasCount(12);
    source.setMeasMin(-1.0);
    source.setMeasMax(2.0);
    source.setMeasStdDev(0.25);
    source.setMeasMean(0.5);
    source.setStatisticsMode(2);
    source.setStatisticsWeight(32);
    for (unsigned g = 0; g < Measurement::kGates; ++g) {
        // Gate 0 starts at 0.1 and gate 1 at 0.2. The check repeats the same calculation, so exact
        // comparison of the doubles holds.
        source.gate[g] = Gate(0.1 * (g + 1), 0.9);
        source.gate[g].skew = 0.5f + static_cast<float>(g);
        source.gate[g].measEnv.tracking = static_cast<int32_t>(100 + g);
        for (int k = 0; k < MEAS_INDEX_COUNT; ++k) {
            source.gate[g].measEnv.measValue[k] = 1000.0 * g + k;
            // Gate 0 gets -1 to -178 and gate 1 gets -501 to -678: the ranges do not meet and
            // avoid the default 0. The cast keeps the arithmetic signed, as g is unsigned.
            source.gate[g].measEnv.measQual[k] = static_cast<Qual>(-(k + 1) - 500 * static_cast<int>(g));
        }
    }
    std::unique_ptr<ScopeData> copy(source.clone());
    auto* clone = dynamic_cast<Measurement*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->typeGet(), WFMDATA_SCALAR_MEAS);
    char units[MAX_UNITS_LENGTH];
    clone->unitsGet(units);
    EXPECT_STREQ(units, "dB");
    EXPECT_EQ(clone->getMeasurementValue(), 1.5);
    EXPECT_EQ(clone->getValidityValue(), 7);
    EXPECT_EQ(clone->getMeasCount(), 12u);
    EXPECT_EQ(clone->getMeasMin(), -1.0);
    EXPECT_EQ(clone->getMeasMax(), 2.0);
    EXPECT_EQ(clone->getMeasStdDev(), 0.25);
    EXPECT_EQ(clone->getMeasMean(), 0.5);
    EXPECT_EQ(clone->getStatisticsMode(), 2u);
    EXPECT_EQ(clone->getStatisticsWeight(), 32u);
    for (unsigned g = 0; g < Measurement::kGates; ++g) {
        const Gate& gate = clone->gate[g];
        EXPECT_EQ(gate.start, 0.1 * (g + 1));
        EXPECT_EQ(gate.stop, 0.9);
        EXPECT_EQ(gate.skew, 0.5f + static_cast<float>(g));
        EXPECT_EQ(gate.measEnv.tracking, static_cast<int32_t>(100 + g));
        // Mismatches are summed, so a broken copy gives one failure with a count for the gate
        // instead of one for each index.
        int wrong = 0;
        for (int k = 0; k < MEAS_INDEX_COUNT; ++k)
            wrong += gate.measEnv.measValue[k] != 1000.0 * g + k ||
                     gate.measEnv.measQual[k] != static_cast<Qual>(-(k + 1) - 500 * static_cast<int>(g));
        EXPECT_EQ(wrong, 0) << "gate " << g;
    }

    // The constant is the other scalar record, and its clone must keep its own type, value and
    // units.
    ManifestConstant constant(3.25);
    constant.unitsSet("A");
    std::unique_ptr<ScopeData> constantCopy(constant.clone());
    auto* c = dynamic_cast<ManifestConstant*>(constantCopy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->typeGet(), WFMDATA_SCALAR_CONST);
    EXPECT_EQ(c->getManifestConstValue(), 3.25);
    c->unitsGet(units);
    EXPECT_STREQ(units, "A");
}

// Assigning a record to itself must not release parts before reading them. Unchanged addresses
// show that the parts were kept, not rebuilt with equal values.
TEST(WfmRecords, SelfAssignmentChangesNothing)
{
    char buffer[200];
    std::unique_ptr<VList> v = filledVList(2, buffer);
    Curve* curve0 = v->curvePtrGet(0);
    ImplicitDimension* dim0 = v->implicitDimGet(0);
    // The reference names the same record, so both sides of the assignment are one object.
    VList& vRef = *v;
    vRef = *v;
    EXPECT_EQ(v->curvePtrGet(0), curve0);
    EXPECT_EQ(v->implicitDimGet(0), dim0);
    EXPECT_EQ(curve0->begOfStorage, buffer);   // a curve assigned to itself keeps its buffer
    EXPECT_EQ(v->getCurveRefCnt(), 2u);
    EXPECT_EQ(v->specPtrGet(1)->offset, 1000u);
    EXPECT_EQ(v->etBins.numBins, 3u);
    EXPECT_EQ(v->etBins.binsFilled[2], 1);

    PixMap p(DSY_FORMAT_YT, 2);
    p.curvePtrGet(0)->begOfStorage = buffer;
    p.setMaxValue(9);
    PixMap& pRef = p;
    // A curve loses its storage pointers when it is taken over from another record, so the kept
    // buffer shows that self-assignment does not go that way.
    p = pRef;
    EXPECT_EQ(p.curvePtrGet(0)->begOfStorage, buffer);
    EXPECT_EQ(p.getMaxValue(), 9u);
    EXPECT_NE(p.basePtrGet(1), nullptr);

    Measurement m(2.0, 1);
    // The value is put in the second gate, near the end of the nested parts, and must survive the
    // assignment as well.
    m.gate[1].measEnv.measValue[5] = 4.0;
    Measurement& mRef = m;
    m = mRef;
    EXPECT_EQ(m.gate[1].measEnv.measValue[5], 4.0);
    EXPECT_EQ(m.getMeasurementValue(), 2.0);

    Curve c;
    c.begOfStorage = buffer;
    Curve& cRef = c;
    c = cRef;
    EXPECT_EQ(c.begOfStorage, buffer);

    ImplicitDimension d;
    UserView* view = d.userViewGet();
    d.unitsSet("s");
    // The base reference is cast back to the real type, which gives the same dimension on both
    // sides. Its view must keep its address and its units their text.
    Dimension& dRef = d;
    d = static_cast<ImplicitDimension&>(dRef);
    EXPECT_EQ(d.userViewGet(), view);
    char units[MAX_UNITS_LENGTH];
    d.unitsGet(units);
    EXPECT_STREQ(units, "s");
}

// The target starts with other counts than the source: one curve and one update record against
// three, and two explicit dimensions against one. The assignment therefore has to grow some lists
// and shrink another.
TEST(WfmRecords, AssignmentReusesFilledSlotsAndRebuildsCurves)
{
    char buffer[300];
    std::unique_ptr<VList> source = filledVList(3, buffer);
    VList target(WFMDATA_VECTOR);
    target.setNumberOfUpdateSpecs(1);
    target.setNumberOfImplicitDimensions(1);
    target.expDimCntSet(2);
    target.setCurveRefCnt(1);
    // These addresses are compared after the assignment, which shows whether a filled slot was
    // reused or replaced.
    ImplicitDimension* keptDim = target.implicitDimGet(0);
    Base* keptBase = target.wfmBase;
    target = *source;

    EXPECT_EQ(target.implicitDimGet(0), keptDim);   // both filled: values taken over
    EXPECT_EQ(keptDim->hRef, 10.0);
    EXPECT_EQ(target.wfmBase, keptBase);
    EXPECT_EQ(keptBase->sweep, SWEEP_ET);
    EXPECT_EQ(target.expDimCntGet(), 1);
    EXPECT_EQ(target.expDimList[1], nullptr);   // only the target had one: released
    // The loop indexes three curves, so a wrong count ends the test here.
    ASSERT_EQ(target.getCurveRefCnt(), 3u);
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(target.curvePtrGet(k)->dataStart, 10 + k);
        EXPECT_EQ(target.curvePtrGet(k)->begOfStorage, nullptr);
        EXPECT_EQ(target.specPtrGet(k)->offset, 1000 * k);
    }
    EXPECT_EQ(target.etBins.binsFilled[0], 1);
    EXPECT_NE(target.etBins.binsFilled, source->etBins.binsFilled);
    // With the source gone, the target must still hold its values; the last update record was
    // given 2 + 5 = 7.
    source.reset();
    EXPECT_EQ(target.specPtrGet(2)->triggerTimeStamp.gmtSec, 7);

    // The pixel map keeps its update record entries when the counts agree.
    PixMap from(DSY_FORMAT_YT, 1);
    from.specPtrGet(0)->ttOffset = 0.75;
    // The target has three bases and the source has one, so the surplus bases and dimensions must
    // go, while the one update record on each side lets the entry stay.
    PixMap to(DSY_FORMAT_XY, 3);
    WfmUpdateSpec* keptSpec = to.specPtrGet(0);
    to = from;
    EXPECT_EQ(to.specPtrGet(0), keptSpec);
    EXPECT_EQ(keptSpec->ttOffset, 0.75);
    EXPECT_EQ(to.getNumberOfImplicitDimensions(), 1);
    EXPECT_EQ(to.baseList[1], nullptr);
    EXPECT_EQ(to.implicitDimGet(2), nullptr);
    EXPECT_EQ(to.getDisplayFormat(), DSY_FORMAT_YT);

    // Dimensions: a view only on the target is released; only on the source, copied.
    ImplicitDimension withView;
    ImplicitDimension without;
    without.userViewSet(nullptr);
    // Copying a dimension without a view must give one without a view, not one with the default
    // view a new dimension gets.
    ImplicitDimension copied(without);
    EXPECT_EQ(copied.userViewGet(), nullptr);
    withView = without;
    EXPECT_EQ(withView.userViewGet(), nullptr);
    ImplicitDimension viewed;
    viewed.userViewGet()->userScale = 2.0;
    without = viewed;
    ASSERT_NE(without.userViewGet(), nullptr);
    // The view is created anew on the target with the same values; sharing it would leave two
    // dimensions holding one view.
    EXPECT_NE(without.userViewGet(), viewed.userViewGet());
    EXPECT_EQ(without.userViewGet()->userScale, 2.0);
}

TEST(WfmRecords, NewPartsStartAtTheirDefaults)
{
    Curve curve;
    // A new flag word is 0xA4000000: only its top byte has bits set.
    EXPECT_EQ(curve.stateFlags.word >> 24, 0xA4u);
    EXPECT_EQ(curve.stateFlags.word & 0x00FFFFFFu, 0u);
    EXPECT_EQ(curve.stateFlags.flagOver(), WFM_CURVEFLAG_MAYBE);
    EXPECT_EQ(curve.stateFlags.flagUnder(), WFM_CURVEFLAG_MAYBE);
    EXPECT_EQ(curve.stateFlags.flagValid(), WFM_CURVEFLAG_NO);
    EXPECT_EQ(curve.stateFlags.flagNulls(), WFM_CURVEFLAG_YES);
    EXPECT_EQ(curve.begOfStorage, nullptr);
    EXPECT_EQ(curve.curveStateSet, 0);

    ImplicitDimension implicitDim;
    EXPECT_EQ(implicitDim.hRef, 50.0);
    EXPECT_EQ(implicitDim.typeGet(), DIMENSION_IMPLICIT);
    ASSERT_NE(implicitDim.userViewGet(), nullptr);
    EXPECT_EQ(implicitDim.userViewGet()->dsyFocusPoint, 50.0);
    ExplicitDimension explicitDim;
    EXPECT_EQ(explicitDim.typeGet(), DIMENSION_EXPLICIT);
    EXPECT_EQ(explicitDim.format, EXPLICIT_INT16);
    EXPECT_EQ(explicitDim.storageType, EXPLICIT_SAMPLE);

    WfmUpdateSpec update;
    EXPECT_EQ(update.triggerTimeStamp.gmtSec, 0);
    // The seconds start at 0 but the fraction at NaN, so equality tests on the fraction fail until
    // it is set.
    EXPECT_TRUE(std::isnan(update.triggerTimeStamp.fracSec));

    Gate gate;
    EXPECT_EQ(gate.start, 0.0);
    EXPECT_EQ(gate.stop, 1.0);
    EXPECT_EQ(gate.skew, 0.0f);
    const MeasEnvironment& env = gate.measEnv;
    EXPECT_EQ(env.tracking, 0x69C004);
    EXPECT_EQ(env.highAbsolute, 6.0f);
    EXPECT_EQ(env.lowAbsolute, 7.0f);
    // The suffix matters: 0.1f and the double 0.1 are different numbers, so a comparison with 0.1
    // would fail.
    EXPECT_EQ(env.hysteresis, 0.1f);
    EXPECT_EQ(env.mAbs, 16.0f);
    EXPECT_EQ(env.hAbs, 15.0f);
    EXPECT_EQ(env.lAbs, 17.0f);
    EXPECT_EQ(env.searchDirection, 1);
    EXPECT_EQ(env.searchPolarity, 43);
    int notNan = 0, notZero = 0;
    for (int k = 0; k < MEAS_INDEX_COUNT; ++k) {
        notNan += !std::isnan(env.measValue[k]);
        notZero += env.measQual[k] != 0;
    }
    EXPECT_EQ(notNan, 0);
    EXPECT_EQ(notZero, 0);
    EXPECT_STREQ(measIndexName(0), "MEAS_NONE");
    EXPECT_STREQ(measIndexName(109), "MEAS_MASKTOTALS");
    // Mask count n has index 109 + n, from 110 for the first to 125 for the sixteenth.
    EXPECT_STREQ(measIndexName(110), "MEAS_MASKCOUNT1");
    EXPECT_STREQ(measIndexName(125), "MEAS_MASKCOUNT16");
    EXPECT_STREQ(measIndexName(131), "MEAS_ENDGATE");
    // Indexes after 131 have no name and give null, so a caller must check before using the result
    // as text.
    EXPECT_EQ(measIndexName(132), nullptr);

    VList v(WFMDATA_VECTOR);
    EXPECT_EQ(v.wfmBase->sweep, SWEEP_SAMPLE);
    EXPECT_EQ(v.wfmBase->type, BASE_TIME);
    EXPECT_EQ(v.getCurveRefCnt(), 0u);
    PixMap p;
    EXPECT_EQ(p.typeGet(), WFMDATA_PIXMAP);
    EXPECT_EQ(p.getDisplayFormat(), DSY_FORMAT_INVALID);
    ZizIrPixMap z;
    EXPECT_EQ(z.typeGet(), WFMDATA_ZIZIR);
    Measurement m;
    EXPECT_EQ(m.gate[1].stop, 1.0);
    // Reads the last result of the second gate, which shows that the defaults reach the end of the
    // arrays in both.
    EXPECT_TRUE(std::isnan(m.gate[1].measEnv.measValue[MEAS_INDEX_COUNT - 1]));
}

TEST(WfmRecords, ListOperationsFollowTheirCounts)
{
    VList v(WFMDATA_VECTOR);
    // A count of zero must leave no list at all rather than an empty one.
    v.setCurveRefCnt(0);
    EXPECT_EQ(v.getCurveRefCnt(), 0u);
    EXPECT_EQ(v.curveList, nullptr);
    EXPECT_EQ(v.getImplicitDimensionCnt(), 1);
    // A vector has one base and returns it for each index tried here, including 200, so the index
    // is not a way to find out how many bases there are.
    for (unsigned short k : {0, 1, 3, 200})
        EXPECT_EQ(v.basePtrGet(k), v.wfmBase);
    v.setNumberOfImplicitDimensions(1);
    EXPECT_NE(v.implicitDimGet(0), nullptr);
    EXPECT_EQ(v.implicitDimGet(3), nullptr);
    v.expDimCntSet(1);
    // This pointer must not be used after the count is set again, because the list and its entries
    // are replaced; the format then reads as the default again.
    ExplicitDimension* first = v.expDimPtrGet(0);
    first->format = EXPLICIT_FP32;
    v.expDimCntSet(2);   // replaces the list
    EXPECT_EQ(v.expDimCntGet(), 2);
    EXPECT_EQ(v.expDimPtrGet(0)->format, EXPLICIT_INT16);
    EXPECT_NE(v.expDimPtrGet(1), nullptr);
    v.setCurveRefCnt(2);
    v.curveListDelete();   // an emptied list: no curves, the count kept
    EXPECT_EQ(v.getCurveRefCnt(), 2u);
    EXPECT_EQ(v.curvePtrGet(1), nullptr);
    // The source has a count of 2 but no list. The clone must check the list itself, as a walk led
    // by the count alone would go through a null pointer.
    std::unique_ptr<ScopeData> copy(v.clone());
    EXPECT_EQ(static_cast<VList*>(copy.get())->curveList, nullptr);

    PixMap p(DSY_FORMAT_YT, 2);
    EXPECT_EQ(p.expDimCntGet(), 1);
    Measurement m;
    EXPECT_EQ(m.expDimCntGet(), 0);
    EXPECT_EQ(m.getImplicitDimensionCnt(), 0);
    ManifestConstant c;
    EXPECT_EQ(c.expDimCntGet(), 0);
}

// The starts sit just below a carry: 0xFFFFFFFF must become 0x100000000, and 0x1FFFFFFFF must
// become 0x200000000. The third carries into the top bit, where a signed 64-bit counter would
// overflow.
TEST(WfmRecords, CountersCarryIntoTheHighWord)
{
    for (uint64_t start : {0xFFFFFFFFull, 0x1FFFFFFFFull, 0x7FFFFFFFFFFFFFFFull}) {
        PixMap p;
        p.setMaxValue(start);
        p.incrementMaxValue();
        EXPECT_EQ(p.getMaxValue(), start + 1);
        Measurement m;
        m.setGenPurposeCounter(start);
        m.incrementGenPurposeCounter();
        EXPECT_EQ(m.getGenPurposeCounter(), start + 1);
    }
    PixMap p;
    p.setMaxValue(0xFFFFFFFFull);
    p.incrementMaxValue();
    // The result is written out here, so the check does not rest on an addition made in the test.
    EXPECT_EQ(p.getMaxValue(), 0x100000000ull);
}

// A segmented record may hold more than 65,535 frames: every frame keeps a curve
// description and an update record of its own.
TEST(WfmRecords, SegmentedRecordsHoldACurveAndSpecPerFrameBeyondSixteenBits)
{
    // The largest 16-bit count, the first one beyond it and a larger one. Cut to 16 bits, 65536
    // would become 0 and 100000 would become 34464.
    for (uint32_t frames : {65535u, 65536u, 100000u}) {
        VList v(WFMDATA_VECTOR);
        v.setNumberOfFrames(frames);
        v.setNumberOfImplicitDimensions(1);
        v.expDimCntSet(1);
        v.setNumberOfUpdateSpecs(frames);
        v.setCurveRefCnt(frames);
        ASSERT_EQ(v.getCurveRefCnt(), frames);
        ASSERT_EQ(v.getNumberOfUpdateSpecs(), frames);
        // Collects the addresses of the curves and the update records together. If two frames
        // shared an entry, the set would end up smaller than two per frame, which is 200,000 for
        // the largest case.
        std::set<const void*> seen;
        for (uint32_t k = 0; k < frames; ++k) {
            Curve* c = v.curvePtrGet(k);
            WfmUpdateSpec* s = v.specPtrGet(k);
            // Null pointers end the test here, before the writes below go through them.
            ASSERT_NE(c, nullptr) << k;
            ASSERT_NE(s, nullptr) << k;
            c->dataStart = k;
            s->offset = k;
            seen.insert(c);
            seen.insert(s);
        }
        EXPECT_EQ(seen.size(), 2u * frames);
        std::unique_ptr<ScopeData> copy(v.clone());
        // The last frame holds its own number, so reading it back from the clone shows that the
        // copy reached the end of both lists.
        EXPECT_EQ(copy->curvePtrGet(frames - 1)->dataStart, frames - 1);
        EXPECT_EQ(copy->specPtrGet(frames - 1)->offset, frames - 1);
    }
}

}  // namespace
