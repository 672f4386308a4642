// The trace and vertical-limit layers on the instrument's definition: the roll
// switch over the math traces, the changed-trace and acquisition-mode bits, the
// element in use of intensity and palette, the one-shot persistence reset, the
// user palette and the channel limits.
#include <gtest/gtest.h>

#include <functional>

#include "dsy_layer_fixture.h"

using namespace dsytest;
using namespace dsytrace;

namespace {

const uint32_t DSYytFormat = enumId("DSYytFormat");
const uint32_t ACQrt = enumId("ACQrt");
const uint32_t DIGsample = enumId("DIGsample");

class DsyTraceMap : public DsyLayerFixture {
protected:
    DsyTraceRecord& traces() { return *DsyTraceDataRTLPtr; }
    DsyGlobalModesRecord& modes() { return *DsyGlobalModesRTLPtr; }
};

}  // namespace

TEST_F(DsyTraceMap, HookupCreatesTheItemsAndTransformersAndThePowerUpRunFillsThem)
{
    EXPECT_EQ(transformersAdded[0], 97);   // 43 settings and 54 palette entries
    EXPECT_EQ(transformersAdded[1], 8);
    for (int32_t item : {DSY_TRACE_ITEM, DSY_GLOBAL_MODES_ITEM, DSY_TRACE_VLIMIT_ITEM, DSY_USER_PALETTE_ITEM})
        ASSERT_NE(list->retriveRtlDataElement(item), nullptr) << std::hex << item;
    EXPECT_EQ(list->retriveRtlDataElement(DSY_TRACE_ITEM)->getDataPtr(), DsyTraceDataRTLPtr);
    EXPECT_EQ(list->retriveRtlDataElement(DSY_GLOBAL_MODES_ITEM)->getDataPtr(), DsyGlobalModesRTLPtr);
    EXPECT_EQ(list->retriveRtlDataElement(DSY_TRACE_VLIMIT_ITEM)->getDataPtr(), DsyTraceVLimitDataRtlPtr);

    // Factory values: maths forbidden in roll by default, only channel 1's trace on.
    for (int e = 0; e < DSY_TRACE_WAVEFORMS; ++e)
        EXPECT_EQ(traces().traceState[e], e == 0 ? ON : OFF) << e;
    EXPECT_EQ(traces().changedTraces, 0x0FFF);
    EXPECT_EQ(modes().intensity[0], 80.0f);
    EXPECT_EQ(modes().intensityInUse, 80.0f);
    EXPECT_EQ(modes().persistenceResetCount, 1u);
    EXPECT_EQ(modes().reserved1, 0u);
    EXPECT_EQ(modes().reserved2, 0u);
    EXPECT_EQ(modes().trigTState, 0u);   // the trigger layer's field
}

TEST_F(DsyTraceMap, RollForbidsMathTracesWithoutChangingTheirSettings)
{
    EXPECT_EQ(dbCheckPoint->getEnum(acqMgr_rollAllowsMathMeasToRun, dbErrorAssert, 0), DBMStrue) << "factory";
    // Rolling.
    set(acqMgr_rollAllowsMathMeasToRun, -1, DBMSfalse);
    fetch();
    traces().changedTraces = 0;
    DsyAcqModeRTLPtr->changeMask = 0;

    const struct {
        int32_t e;
        uint32_t mapped;
    } cases[] = {{5, OFF}, {0, ON}, {9, ON}, {4, OFF}};
    uint16_t bits = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.e);
        set(wfmMgr_state, c.e, ON);
        bits |= static_cast<uint16_t>(1u << c.e);
        EXPECT_EQ(traces().traceState[c.e], c.mapped);
        EXPECT_EQ(traces().changedTraces, bits);
        EXPECT_EQ(DsyAcqModeRTLPtr->changeMask, DSY_ACQ_CHG_TRACE_STATE);
        EXPECT_EQ(fetch(), (std::set<int32_t>{DSY_TRACE_ITEM, DSY_ACQ_MODE_ITEM}));
    }

    // Allowing the maths restores 4-7 from their settings; the acquisition mask is left alone.
    DsyAcqModeRTLPtr->changeMask = 0;
    traces().changedTraces = 0;
    set(acqMgr_rollAllowsMathMeasToRun, -1, DBMStrue);
    EXPECT_EQ(traces().traceState[4], ON);
    EXPECT_EQ(traces().traceState[5], ON);
    EXPECT_EQ(traces().traceState[6], OFF);
    EXPECT_EQ(traces().changedTraces, 0x00F0);
    EXPECT_EQ(DsyAcqModeRTLPtr->changeMask, 0u);
    EXPECT_EQ(fetch(), (std::set<int32_t>{DSY_TRACE_ITEM}));

    // Forbidding them again shows them off.
    set(acqMgr_rollAllowsMathMeasToRun, -1, DBMSfalse);
    for (int e = 4; e <= 7; ++e)
        EXPECT_EQ(traces().traceState[e], OFF) << e;
    EXPECT_EQ(traces().traceState[0], ON);
    EXPECT_EQ(dbCheckPoint->getEnumAt(wfmMgr_state, 5, dbErrorAssert, 0), ON);
}

TEST_F(DsyTraceMap, ActivationElementsLandInTheirEntriesAndTheHistogramInTheLast)
{
    const struct {
        int32_t elem;
        int entry;
    } cases[] = {{0, 0}, {11, 11}, {20, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elem);
        int16_t before[DSY_TRACE_ACTIVATION_ENTRIES];
        std::memcpy(before, traces().activation, sizeof before);
        const int16_t value = static_cast<int16_t>(1 - before[c.entry]);
        set(wfmMgr_activationState, c.elem, value);
        before[c.entry] = value;
        EXPECT_EQ(std::memcmp(before, traces().activation, sizeof before), 0);
        EXPECT_EQ(traces().changedTraces, 0x0FFF);   // no mask bit
    }
}

TEST_F(DsyTraceMap, IntensityAndPaletteInUseFollowTheAcquisitionKind)
{
    put(refMgr_impDimCnt, 2, int32_t{2});
    struct Case {
        uint32_t acqType, acqMode;
        int32_t elem;
        float value;
        float inUse;   // intensity in use afterwards
    };
    const Case cases[] = {
        {ACQzvh, DIGsample, 0, 30.0f, 80.0f},    // fast raster draws with element 1
        {ACQzvh, DIGsample, 1, 40.0f, 40.0f},
        {ACQrt, DIGwfmDB, 0, 20.0f, 40.0f},      // so does the waveform database
        {ACQrt, DIGwfmDB, 1, 45.0f, 45.0f},
        {ACQrt, DIGsample, 0, 10.0f, 10.0f},
        {ACQrt, DIGsample, 1, 50.0f, 10.0f},
    };
    float elems[2] = {80.0f, 80.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.acqType << " " << c.acqMode << " " << c.elem);
        put(acqMgr_acqType, -1, c.acqType);
        put(horzCmdr_acqMode, -1, c.acqMode);
        set(dsyMgr_traceIntensity, c.elem, c.value);
        elems[c.elem] = c.value;
        EXPECT_EQ(modes().intensityInUse, c.inUse);
        EXPECT_EQ(modes().intensity[0], elems[0]);
        EXPECT_EQ(modes().intensity[1], elems[1]);
    }

    // The palette: element 1 in use with the waveform database, element 0 otherwise.
    const uint32_t gray = enumId("DSYpalGray"), user = enumId("DSYpalUser");
    put(acqMgr_acqType, -1, ACQrt);
    put(horzCmdr_acqMode, -1, DIGwfmDB);
    set(dsyMgr_palette, 0, gray);
    EXPECT_NE(modes().paletteInUse, gray);
    EXPECT_EQ(modes().palette[0], gray);
    EXPECT_EQ(modes().refImpDimCnt[2], 2);
    set(dsyMgr_palette, 1, user);
    EXPECT_EQ(modes().paletteInUse, user);
    EXPECT_EQ(modes().palette[1], user);
}

TEST_F(DsyTraceMap, EveryReportedPersistenceResetAndEveryFullRunCountsOnce)
{
    EXPECT_EQ(modes().persistenceResetCount, 1u);
    set(dsyMgr_persistenceReset, -1, enumId("START"));
    EXPECT_EQ(modes().persistenceResetCount, 2u);
    commit({{dsyMgr_persistenceReset, -1}});   // reported again, value unchanged
    EXPECT_EQ(modes().persistenceResetCount, 3u);
    set(dsyMgr_persistenceReset, -1, DONE);
    EXPECT_EQ(modes().persistenceResetCount, 4u);
    set(dsyMgr_format, -1, DSYytFormat);   // another setting leaves it
    EXPECT_EQ(modes().persistenceResetCount, 4u);
    runAll();
    EXPECT_EQ(modes().persistenceResetCount, 5u);
}

TEST_F(DsyTraceMap, SingleValuedFieldsTakeTheCommittedValue)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<bool()> mapped;
    };
    const uint32_t DSYsincFilter = enumId("DSYsincFilter"), DSYvariable = enumId("DSYvariable");
    const uint32_t DSYvectorStyle = enumId("DSYvectorStyle"), GRATgrid = enumId("GRATgrid");
    const uint32_t DSYdefault = enumId("DSYdefault"), EXTAPPhalfScreen = enumId("EXTAPPhalfScreen");
    const uint32_t HARDCOPYexportStart = enumId("HARDCOPYexportStart");
    const Case cases[] = {
        {"format", [&] { set(dsyMgr_format, -1, DSYytFormat); }, [&] { return modes().format == DSYytFormat; }},
        {"interpolation", [&] { set(dsyMgr_interpolationFilter, -1, DSYsincFilter); },
         [&] { return modes().interpolationFilter == DSYsincFilter; }},
        {"persistence", [&] { set(dsyMgr_persistence, -1, DSYvariable); },
         [&] { return modes().persistence == DSYvariable; }},
        {"persistence time", [&] { set(dsyMgr_persistenceTime, -1, 2.5f); },
         [&] { return modes().persistenceTime == 2.5f; }},
        {"style", [&] { set(dsyMgr_UIstyle, -1, DSYvectorStyle); },
         [&] { return modes().uiStyle == DSYvectorStyle; }},
        {"graticule", [&] { set(dsyMgr_gratType, -1, GRATgrid); }, [&] { return modes().gratType == GRATgrid; }},
        {"math colour", [&] { set(dsyMgr_mathColor, -1, DSYdefault); },
         [&] { return modes().mathColor == DSYdefault; }},
        {"reference colour", [&] { set(dsyMgr_refColor, -1, DSYdefault); },
         [&] { return modes().refColor == DSYdefault; }},
        {"graticule size", [&] { set(extAppMgr_grendavik, -1, EXTAPPhalfScreen); },
         [&] { return modes().gratSize == EXTAPPhalfScreen; }},
        {"auto bright on", [&] { set(dsyMgr_autoBright, -1, ON); }, [&] { return modes().autoBright == 1; }},
        {"auto bright off", [&] { set(dsyMgr_autoBright, -1, OFF); }, [&] { return modes().autoBright == 0; }},
        {"hard copy", [&] { set(hardcopyMgr_toggle, -1, HARDCOPYexportStart); },
         [&] { return modes().hardcopyToggle == HARDCOPYexportStart; }},
        {"reference update",
         [&] {
             put(refMgr_impDimCnt, 0, int32_t{2});
             set(dsyMgr_refUpdate, -1, int32_t{-7});
         },
         [&] { return modes().refUpdate == -7 && modes().refImpDimCnt[0] == 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DsyGlobalModesRecord before = modes();
        c.change();
        EXPECT_TRUE(c.mapped());
        EXPECT_EQ(fetch(), (std::set<int32_t>{DSY_GLOBAL_MODES_ITEM}));
        EXPECT_EQ(modes().persistenceResetCount, before.persistenceResetCount);
    }
}

TEST_F(DsyTraceMap, HardCopyGoingReadyFromDoneStopsTheRun)
{
    set(hardcopyMgr_toggle, -1, DONE);
    EXPECT_EQ(modes().hardcopyToggle, DONE);
    put(hardcopyMgr_toggle, -1, HARDCOPYready);
    std::memcpy(store->checkpointArea, store->workingArea, store->sizeOfRamDB);
    CNotifyParamRecordType notice{hardcopyMgr_toggle, -1};
    ASSERT_EQ(mapperControlChangeNotification(control, 1, &notice), 0);
    fwtest::LogCapture log;
    EXPECT_EQ(fwtest::runInTaskState([this] { control->executeMappingFunctions(); }, 30000), 1);
    EXPECT_EQ(log.count("DSY Mapping: hardCopyToggleFunction, going ready in done state"), 1);
    EXPECT_EQ(log.count("Assertion failed: 0, file ../src/dsyTraceMapper.cpp, line 767"), 1);
}

TEST_F(DsyTraceMap, UserPaletteEntriesGoToTheirArrayAndAnotherParameterIsAFault)
{
    const struct {
        uint32_t param;
        int32_t elem;
        int16_t value;
    } cases[] = {
        {dsyMgr_usrPaletteColorsH, 5, 300},
        {dsyMgr_usrPaletteColorsL, 17, 12},
        {dsyMgr_usrPaletteColorsS, 0, 99},
    };
    auto* palette =
        static_cast<DsyUserPaletteRecord*>(list->retriveRtlDataElement(DSY_USER_PALETTE_ITEM)->getDataPtr());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elem);
        const DsyUserPaletteRecord before = *palette;
        set(c.param, c.elem, c.value);
        DsyUserPaletteRecord expected = before;
        int16_t* arr = c.param == dsyMgr_usrPaletteColorsH   ? expected.hue
                       : c.param == dsyMgr_usrPaletteColorsL ? expected.lightness
                                                             : expected.saturation;
        arr[c.elem] = c.value;
        EXPECT_EQ(std::memcmp(&expected, palette, sizeof expected), 0);
        EXPECT_EQ(fetch(), (std::set<int32_t>{DSY_USER_PALETTE_ITEM}));
    }

    fwtest::LogCapture log;
    EXPECT_EQ(fwtest::runInTaskState(
                  [this] {
                      list->lock();
                      userPaletteFunction(*list, CNotifyParamRecordType{dsyMgr_palette, 0});
                  },
                  30000),
              1);
    EXPECT_EQ(log.count("Bad parameter id in userPaletteFunction"), 1);
    EXPECT_EQ(log.count("Assertion failed: 0, file ../src/dsyTraceMapper.cpp, line 822"), 1);
}

TEST_F(DsyTraceMap, AChangedLimitElementRewritesItsFourFloatsOnly)
{
    for (int32_t k = 0; k < 4; ++k) {
        put(signalPathMgr_minValidInput, k, -1.0f - static_cast<float>(k));
        put(signalPathMgr_maxValidInput, k, 9.0f);   // not reported
    }
    commit({{signalPathMgr_minValidInput, 3}});
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(DsyTraceVLimitDataRtlPtr->minValidInput[k], -1.0f - static_cast<float>(k)) << k;
        EXPECT_EQ(DsyTraceVLimitDataRtlPtr->maxValidInput[k], 0.0f) << k;
    }
    EXPECT_EQ(fetch(), (std::set<int32_t>{DSY_TRACE_VLIMIT_ITEM}));
    commit({{signalPathMgr_maxValidInput, 1}});
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(DsyTraceVLimitDataRtlPtr->maxValidInput[k], 9.0f) << k;
}
