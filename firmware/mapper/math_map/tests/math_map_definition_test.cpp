// The math area against the definition source: the identifiers it reads by
// number, the element counts its subscriptions assume, and the enumerator lists
// of the settings it translates, which must hold exactly the translated values
// (a value outside a table would stop "tmgr").
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "math_map_fixture.h"

using namespace mathtest;

namespace {

// Linear search by identifier that gives the first match, or null when the definition has no such
// parameter. The pointer refers into the definition's own list, so a caller must not free it. The
// enumerator test below asserts on null before it reads the result.
const dbfgen::Parameter* parameter(uint32_t id)
{
    for (const dbfgen::Parameter& p : definition().parameters)
        if (p.id == id)
            return &p;
    return nullptr;
}

// Looks a parameter up by its spelled name and gives back a reference whatever happens. A miss is
// recorded as a test failure instead of being signalled through the return value, so callers can
// read a field straight away.
const dbfgen::Parameter& parameterNamed(const std::string& name)
{
    for (const dbfgen::Parameter& p : definition().parameters)
        if (p.name == name)
            return p;
    // Static because the function returns a reference: a local object would be gone by the time
    // the caller reads its id.
    static const dbfgen::Parameter none;
    // ADD_FAILURE is non-fatal and lets the function carry on to its return. One run therefore
    // reports every missing name, not just the first.
    ADD_FAILURE() << "no parameter " << name;
    return none;
}

}  // namespace

TEST(MathMapDefinition, IdentifiersAreTheDefinitionsOwn)
{
// The argument is used twice, as text for the lookup and as the constant in mathmap, so a name
// cannot be checked against another name's number by a typing slip. The semicolon is part of the
// macro, which is why the uses below have none.
#define CHECK_PARAM(name) EXPECT_EQ(parameterNamed(#name).id, mathmap::name) << #name;
// Enumerators are not in the parameter list, so their numbers come from enumIdOf.
#define CHECK_ENUM(name) EXPECT_EQ(enumIdOf(#name), mathmap::name) << #name;
    CHECK_PARAM(mathWfmMgr_parsedExprMathPtr)
    CHECK_PARAM(measMgr_parsedExprMeasPtr)
    CHECK_PARAM(histogram_parsedExprHistoPtr)
    CHECK_PARAM(wfmMgr_activationState)
    CHECK_PARAM(measMgr_doImmedMeas)
    CHECK_PARAM(measMgr_snapshot)
    CHECK_PARAM(mathmeasWfmMgr_KillRequests)
    CHECK_PARAM(measMgr_displayState)
    CHECK_PARAM(mathWfmMgr_numAvgs)
    CHECK_PARAM(mathMgr_filterRisetime)
    CHECK_PARAM(mathMgr_filterMode)
    CHECK_PARAM(mathMgr_calculateVertScaleOffset)
    CHECK_PARAM(mathMgr_vertScale)
    CHECK_PARAM(mathMgr_vertPosition)
    CHECK_PARAM(spectral_centerFreq)
    CHECK_PARAM(spectral_refLevelOffset)
    CHECK_PARAM(spectral_freqSpan)
    CHECK_PARAM(spectral_gatePosition)
    CHECK_PARAM(spectral_gateWidth)
    CHECK_PARAM(spectral_magType)
    CHECK_PARAM(spectral_phaseSuppress)
    CHECK_PARAM(spectral_phaseType)
    CHECK_PARAM(spectral_phaseUnwrap)
    CHECK_PARAM(spectral_refLevel)
    CHECK_PARAM(spectral_resBW)
    CHECK_PARAM(spectral_windowType)
    CHECK_PARAM(spectral_fftLength)
    CHECK_PARAM(spectral_interpolationRatio)
    CHECK_PARAM(mathMgr_baseType)
    CHECK_PARAM(horzCmdr_mainTDiv)
    CHECK_PARAM(measMgr_highRefAbsolute)
    CHECK_PARAM(measMgr_highRefPercent)
    CHECK_PARAM(measMgr_lowRefAbsolute)
    CHECK_PARAM(measMgr_lowRefPercent)
    CHECK_PARAM(measMgr_midRefAbsolute)
    CHECK_PARAM(measMgr_midRefPercent)
    CHECK_PARAM(measMgr_mid2RefAbsolute)
    CHECK_PARAM(measMgr_mid2RefPercent)
    CHECK_PARAM(measMgr_startGate)
    CHECK_PARAM(measMgr_endGate)
    CHECK_PARAM(measMgr_delayEdge1)
    CHECK_PARAM(measMgr_delayEdge2)
    CHECK_PARAM(measMgr_delayDirection)
    CHECK_PARAM(zizIR_signalType)
    CHECK_PARAM(zizIR_signalTypeSource2)
    CHECK_PARAM(measMgr_gating)
    CHECK_PARAM(measMgr_noiseLocation)
    CHECK_PARAM(measMgr_highLowMethod)
    CHECK_PARAM(measMgr_refLevelMethod)
    CHECK_PARAM(measMgr_measTracking)
    CHECK_PARAM(measMgr_measUserHigh)
    CHECK_PARAM(measMgr_measUserLow)
    CHECK_PARAM(measMgr_startGateSource2)
    CHECK_PARAM(measMgr_endGateSource2)
    CHECK_PARAM(measMgr_highLowMethodSource2)
    CHECK_PARAM(measMgr_refLevelMethodSource2)
    CHECK_PARAM(measMgr_measTrackingSource2)
    CHECK_PARAM(measMgr_measUserHighSource2)
    CHECK_PARAM(measMgr_measUserLowSource2)
    CHECK_PARAM(measMgr_timeBetweenMeas)
    CHECK_PARAM(measMgr_clearStatistic)
    CHECK_PARAM(measMgr_statisticMode)
    CHECK_PARAM(measMgr_statisticWeighting)
    CHECK_PARAM(trevanish_selFrameLiveR)
    CHECK_PARAM(trevanish_selFrameRefR)
    CHECK_PARAM(measMgr_measIdxToAnnotate)
    CHECK_PARAM(acqMgr_rollAllowsMathMeasToRun)
    CHECK_PARAM(mask_proxyCountReset)
    CHECK_PARAM(acqMgr_runAgg)
    CHECK_PARAM(wfmMgr_newTransactionCountToRTL)
    CHECK_PARAM(acqMgr_stopAfter)
    CHECK_PARAM(acqMgr_runStop)
    CHECK_PARAM(acqMgr_lockAcquisitions)
    CHECK_PARAM(histogram_boxX1Pcnt)
    CHECK_PARAM(histogram_boxX2Pcnt)
    CHECK_PARAM(histogram_boxY1Pcnt)
    CHECK_PARAM(histogram_boxY2Pcnt)
    CHECK_PARAM(histogram_countReset)
    CHECK_PARAM(mathMgr_userConst)
    CHECK_ENUM(OFF)
    CHECK_ENUM(ON)
    CHECK_ENUM(DONE)
    CHECK_ENUM(START)
    CHECK_ENUM(DBMSfalse)
    CHECK_ENUM(DBMStrue)
    CHECK_ENUM(BASEtime)
    CHECK_ENUM(BASEspectralMag)
    CHECK_ENUM(BASEspectralPhase)
    CHECK_ENUM(MEASgatingOff)
    CHECK_ENUM(MEASgatingCursor)
    CHECK_ENUM(MEASgatingZoom)
    CHECK_ENUM(ZOOM1)
    CHECK_ENUM(ZOOM2)
    CHECK_ENUM(ZOOM3)
    CHECK_ENUM(ZOOM4)
    CHECK_ENUM(MEASnoiseHigh)
    CHECK_ENUM(MEASnoiseLow)
    CHECK_ENUM(MEASrefPercent)
    CHECK_ENUM(MEASrefAbsolute)
    CHECK_ENUM(MEASrefHighDelta)
    CHECK_ENUM(MEASrefLowDelta)
    CHECK_ENUM(MEASTrackingAuto)
    CHECK_ENUM(MEAShistogram)
    CHECK_ENUM(MEASTrackingMean)
    CHECK_ENUM(MEASminMax)
    CHECK_ENUM(MEASforwards)
    CHECK_ENUM(MEAStrackBoth)
    CHECK_ENUM(MEASbackwards)
    CHECK_ENUM(MEASrise)
    CHECK_ENUM(MEASfall)
    CHECK_ENUM(MEASeither)
    CHECK_ENUM(ZIZirEye)
    CHECK_ENUM(ZIZirPulse)
    CHECK_ENUM(ACQsingleSeq)
    CHECK_ENUM(ACQrun)
    CHECK_ENUM(ACQbuttonStop)
#undef CHECK_PARAM
#undef CHECK_ENUM
}

TEST(MathMapDefinition, ElementCountsCoverEverySubscription)
{
    using namespace mathmap;
    // One element per math waveform, indices 0 to 3.
    EXPECT_EQ(parameter(mathWfmMgr_parsedExprMathPtr)->elementCount(), 4);
    // One element per measurement slot, 0 to 8, matching catalogue items 200 to 208.
    EXPECT_EQ(parameter(measMgr_parsedExprMeasPtr)->elementCount(), 9);
    // Shared by several kinds of target: the hand-over tests use element 4 for math 1, 14 for
    // measurement slot 3 and 20 for the histogram.
    EXPECT_EQ(parameter(wfmMgr_activationState)->elementCount(), 26);
    EXPECT_EQ(parameter(measMgr_displayState)->elementCount(), 9);
    EXPECT_EQ(parameter(mathMgr_userConst)->elementCount(), 8);
    // A lower bound is enough here: indices 0 to 3 must exist, and further elements do no harm.
    for (uint32_t id : paramsPerMath)
        EXPECT_GE(parameter(id)->elementCount(), 4) << std::hex << id;
    // The same bound for the per-measurement settings, which need indices 0 to 8.
    for (const MathMeasParamFcn& p : measParamIds)
        EXPECT_GE(parameter(p.paramId)->elementCount(), 9) << std::hex << p.paramId;
    // The kill list's factory value is a whole empty list.
    const dbfgen::Parameter* kills = parameter(mathmeasWfmMgr_KillRequests);
    // Fatal on purpose, since the next line indexes the first block.
    ASSERT_EQ(kills->blocks.size(), 1u);
    // 80 bytes hold a 4-byte head, with the count in its first two bytes, and 19 slots of 4 bytes:
    // 4 + 19 * 4 = 80. All zero means a count of 0.
    EXPECT_EQ(kills->blocks[0], std::vector<uint8_t>(80, 0));
}

TEST(MathMapDefinition, EnumeratorListsHoldExactlyTheTranslatedValues)
{
    for (int32_t t = 0; t < mathMeasTranslationCount; ++t) {
        const MathMeasTranslation& tr = mathMeasTranslations[t];
        const dbfgen::Parameter* p = parameter(tr.paramId);
        // Stops the whole test, because the name and the enumerator list are read through this
        // pointer next.
        ASSERT_NE(p, nullptr) << std::hex << tr.paramId;
        SCOPED_TRACE(p->name);
        std::set<uint32_t> listed, translated;
        // The definition lists enumerators by name while the table rows hold numbers, so the names
        // are resolved first.
        for (const std::string& name : p->enumList)
            listed.insert(enumIdOf(name));
        for (int32_t r = 0; r < tr.count; ++r)
            translated.insert(tr.rows[r].enumerator);
        // Equality checks both directions: a listed value without a row fails, and so does a row
        // for a value the definition does not list. As sets, the two sides may differ in order.
        EXPECT_EQ(listed, translated);
    }
}
