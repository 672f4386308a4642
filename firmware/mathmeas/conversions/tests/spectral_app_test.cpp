// The spectral application object: preparation over a scratch buffer, the
// settings cache against an environment, the settings pass into the analyzer,
// scalers and window, the clean-up, the cache's partition allocation and the
// assertions of impossible function, magnitude and phase types.
#include "mathmeas/conversions/spectral_app.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "run_in_task.h"

namespace {

constexpr uint32_t ON = spectralstate::ON, OFF = spectralstate::OFF;

// An environment with spectral settings of a 1000-point gate at 1 ns.
struct Bench {
    // The 1000 ns gate is centred at 500 ns, so at 1 ns a sample it begins on sample 0 and covers
    // 1000 samples. Centre 250 MHz and span 500 MHz give the range 0 to 500 MHz, which is 500 bins
    // of 1 MHz. Tests change single settings from this starting point.
    Bench()
    {
        context.pCurrentEnvironment = &env;
        env.setSpecFftLength(1000);
        env.setSpecGateWidth(1000e-9);
        env.setSpecGatePosition(500e-9);
        env.setSpecCenterFreq(250e6);
        env.setSpecFreqSpan(500e6);
        env.setSpecMagType(SPECTRALdb);
        env.setSpecPhaseType(SPECTRALdegree);
        env.setSpecPhaseUnwrap(OFF);
        env.setSpecPhaseSuppress(-35.0);
        env.setSpecRefLevelOffset(0.2236);
        env.setSpecWindowType(SPECTRALrectangular);
        env.setSpecInterpolationRatio(1.0);
        env.getPersistentContext()->horzOffset = 0.0;
        // Five arrays of one FFT length each: the smallest scratch that preparation accepts.
        scratch.assign(5 * 1000, 0.0f);
    }
    // Returns null when preparation refuses. The application is also kept in the bench, so a test
    // need not free it; the settings must be in the environment before this call, as preparation
    // derives autoscale and the states from them.
    SpectralApp* prepare(int32_t type)
    {
        math_prepForSpectralFunc(&app, context, type, scratch.data(), static_cast<uint32_t>(scratch.size()), nullptr,
                                 nullptr, 1e-9);
        return app;
    }
    // Runs before the members are destroyed, so the application goes while its environment and
    // scratch still exist. The place may already be empty, after a refused preparation or an
    // explicit clean-up.
    ~Bench() { math_cleanupSpectral(&app); }
    MathMeas_Environment env;
    SnipletContext context{nullptr, nullptr, nullptr};
    std::vector<float> scratch;
    SpectralApp* app = nullptr;
};

TEST(SpectralApp, PreparationCutsTheScratchIntoFiveArraysAndSetsStatesAndAutoscaleByType)
{
    struct Case {
        int32_t type;
        uint32_t magType, phaseType, unwrap;
        uint16_t autoscale;
        uint32_t magState, phaseState;
    };
    // Autoscale is 0 in just two of these rows: a dB magnitude, and a phase in degrees without
    // unwrapping. Changing the unit or turning unwrapping on gives 1, and so do the real and
    // imaginary functions even though their magnitude type is dB.
    const Case cases[] = {
        {SPECTRAL_FUNC_MAG, SPECTRALdb, SPECTRALdegree, OFF, 0, ON, OFF},
        {SPECTRAL_FUNC_MAG, SPECTRALlinear, SPECTRALdegree, OFF, 1, ON, OFF},
        {SPECTRAL_FUNC_MAG, SPECTRALdbm, SPECTRALdegree, OFF, 1, ON, OFF},
        {SPECTRAL_FUNC_REAL, SPECTRALdb, SPECTRALdegree, OFF, 1, ON, OFF},
        {SPECTRAL_FUNC_IMAG, SPECTRALdb, SPECTRALdegree, OFF, 1, ON, OFF},
        {SPECTRAL_FUNC_PHASE, SPECTRALdb, SPECTRALdegree, OFF, 0, OFF, ON},
        {SPECTRAL_FUNC_PHASE, SPECTRALdb, SPECTRALdegree, ON, 1, OFF, ON},
        {SPECTRAL_FUNC_PHASE, SPECTRALdb, SPECTRALradian, OFF, 1, OFF, ON},
        {SPECTRAL_FUNC_PHASE, SPECTRALdb, SPECTRALgroupDelay, OFF, 1, OFF, ON},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " mag " << std::hex << c.magType << " phase "
                                        << c.phaseType << " unwrap " << c.unwrap);
        Bench s;
        s.env.setSpecMagType(c.magType);
        s.env.setSpecPhaseType(c.phaseType);
        s.env.setSpecPhaseUnwrap(c.unwrap);
        SpectralApp* app = s.prepare(c.type);
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(s.env.getSpecAutoscale(), c.autoscale);
        EXPECT_EQ(app->getMagnitudeScaler().getMagState(), c.magState);
        EXPECT_EQ(app->getPhaseScaler().getPhaseState(), c.phaseState);
        EXPECT_EQ(app->getFuncType(), c.type);
        EXPECT_STREQ(app->getVersion(), "1.0");
        FftZeroFillMixedRadix& a = app->getSpectralAnalyzer();
        // The offsets count floats. The arrays lie end to end, 1000 apart, so the last one runs
        // from 4000 to the end of the scratch at 5000; the application works inside the caller's
        // buffer, which must outlive it.
        float* base = s.scratch.data();
        EXPECT_EQ(a.getRealX(), base);
        EXPECT_EQ(a.getImagX(), base + 1000);
        EXPECT_EQ(app->getWindowSelector().getData(), base + 2000);
        EXPECT_EQ(a.getBasisReal(), base + 3000);
        EXPECT_EQ(a.getBasisImag(), base + 4000);
        EXPECT_EQ(a.getMaximumFftLength(), 2000000);
        EXPECT_EQ(app->getWindowSelector().getLength(), 1000);
        EXPECT_EQ(app->getWindowSelector().getType(), 0u) << "the first settings pass computes the window";
        EXPECT_EQ(app->getParamDB().getFirstAcq(), 1);
        EXPECT_EQ(app->getParamDB().getChangeFlag(), 1);
    }
}

TEST(SpectralApp, AScratchShorterThanFiveFftLengthsIsRefusedAndCleanUpClearsThePlace)
{
    Bench s;
    // 4999 floats: with arrays of 1000, the fifth would end one float past the buffer.
    s.scratch.resize(5 * 1000 - 1);
    EXPECT_EQ(s.prepare(SPECTRAL_FUNC_MAG), nullptr);
    s.scratch.resize(5 * 1000);
    SpectralApp* app = s.prepare(SPECTRAL_FUNC_MAG);
    ASSERT_NE(app, nullptr);
    math_cleanupSpectral(&s.app);
    EXPECT_EQ(s.app, nullptr);
    math_cleanupSpectral(&s.app);   // an empty place stays empty
    EXPECT_EQ(s.app, nullptr);
}

TEST(SpectralApp, TheCacheFollowsTheEnvironmentAndDerivesTheGateInSamples)
{
    Bench s;
    SpectralApp* app = s.prepare(SPECTRAL_FUNC_MAG);
    ASSERT_NE(app, nullptr);
    SpectralDB& db = app->getParamDB();
    // Gate position 0, offset 0, width 1000 intervals: the gate starts before
    // the record.
    s.env.setSpecGatePosition(0.0);
    db.updateDB(nullptr, nullptr, 1e-9, 500.0, &s.env);
    // 1000 ns over 1 ns. A gate centred on sample 0 reaches half of that back, so its start is
    // negative; the cache's value for it is -499.
    EXPECT_EQ(db.getGateWidthInSamples(), 1000);
    EXPECT_EQ(db.getGatePositionInSamples(), -499);
    EXPECT_EQ(db.getNumberOfDisplayColumns(), 500.0);
    EXPECT_EQ(db.getOutputLength(), 500u);
    EXPECT_EQ(db.getFftLength(), 1000);
    EXPECT_EQ(db.getMagType(), SPECTRALdb);

    // Centred in a 2000-sample record from its first sample at -1 us.
    s.env.setSpecGatePosition(0.0);
    // With the first sample at -1 us, time 0 lies 1000 samples into the record, and half a gate
    // ahead of that is 1000 - 500 = 500.
    s.env.getPersistentContext()->horzOffset = -1e-6;
    // Cleared by hand, so that a 1 read after the update can come from that update alone.
    db.setChangeFlag(0);
    db.updateDB(nullptr, nullptr, 1e-9, 500.0, &s.env);
    EXPECT_EQ(db.getChangeFlag(), 1);
    EXPECT_EQ(db.getGatePositionInSamples(), 500);

    // Nothing changed: no flag.
    db.setChangeFlag(0);
    db.updateDB(nullptr, nullptr, 1e-9, 500.0, &s.env);
    EXPECT_EQ(db.getChangeFlag(), 0);
    // An output length within a few ulps is the same one.
    db.updateDB(nullptr, nullptr, 1e-9, std::nextafter(500.0, 600.0), &s.env);
    // One step above 500 in double is about 5.7e-14; an exact comparison would have raised the
    // flag for it.
    EXPECT_EQ(db.getChangeFlag(), 0);

    // A new sample interval: resolution, sample rate and the flag.
    db.updateDB(nullptr, nullptr, 2e-9, 500.0, &s.env);
    EXPECT_EQ(db.getChangeFlag(), 1);
    EXPECT_EQ(db.getResolution(), 2e-9);
    EXPECT_EQ(db.getSampleRate(), 1.0 / 2e-9);
    // The gate keeps its width in time, not in samples: 1000 ns over 2 ns is 500.
    EXPECT_EQ(db.getGateWidthInSamples(), 500);

    // A source offset not known yet (NaN) is one setting, not a change every time.
    s.env.getPersistentContext()->horzOffset = std::nan("");
    db.updateDB(nullptr, nullptr, 2e-9, 500.0, &s.env);
    EXPECT_LT(db.getGatePositionInSamples(), 0) << "no gate in the record";
    // NaN compares unequal even to itself, so a plain comparison of the old offset with the new
    // would raise the flag on every update. The first update has stored the NaN; the second must
    // find it unchanged.
    db.setChangeFlag(0);
    db.updateDB(nullptr, nullptr, 2e-9, 500.0, &s.env);
    EXPECT_EQ(db.getChangeFlag(), 0);
}

TEST(SpectralApp, TheSettingsPassFollowsAChangedMagnitudeTypeAndKeepsAnUnchangedWindow)
{
    Bench s;
    s.env.setSpecWindowType(SPECTRALhanning);
    SpectralApp* app = s.prepare(SPECTRAL_FUNC_MAG);
    ASSERT_NE(app, nullptr);
    SpectralDB& db = app->getParamDB();
    // The order matters: updateDB brings the environment's settings into the cache, and
    // math_initSpectralApp hands the cache's settings to the analyzer, scalers and window. A
    // changed environment has no effect on them until both have run.
    db.updateDB(nullptr, nullptr, 1e-9, 500.0, &s.env);
    math_initSpectralApp(app);
    db.setChangeFlag(0);
    EXPECT_STREQ(app->getMagnitudeScaler().getValueUnits(), "DB");
    EXPECT_EQ(app->getSpectralAnalyzer().getFrequencyInterval(), 0.0) << "set by the transform, not here";
    // Sample rate over FFT length: 1e9 / 1000 gives 1 MHz a bin.
    EXPECT_DOUBLE_EQ(app->getPhaseScaler().getFrequencyInterval(), 1e9 / 1000.0);
    EXPECT_EQ(app->getSpectralAnalyzer().getFftLength(), 1000);
    EXPECT_EQ(app->getSpectralAnalyzer().getGatePositionInSamples(), 0);
    EXPECT_EQ(app->getSpectralAnalyzer().getOutputLength(), 500);
    float* window = app->getWindowSelector().getData();
    // The plain Hanning window peaks at 1 in the middle and averages one half; scaling the mean to
    // 1 doubles the peak to 2.
    EXPECT_NEAR(window[500], 2.0f, 0.01f) << "the Hanning window, scaled to a mean of 1";

    // Only the magnitude type changes.
    window[500] = 7.0f;
    s.env.setSpecMagType(SPECTRALlinear);
    db.updateDB(nullptr, nullptr, 1e-9, 500.0, &s.env);
    EXPECT_EQ(db.getChangeFlag(), 1);
    math_initSpectralApp(app);
    EXPECT_STREQ(app->getMagnitudeScaler().getValueUnits(), "LINEAR");
    // The 7 was planted in the window's own storage, where a recomputed Hanning window would hold
    // about 2. Its survival shows that the pass skipped the window although the change flag was
    // up.
    EXPECT_EQ(window[500], 7.0f) << "same window length and type: not computed again";

    // Another window type is computed again.
    s.env.setSpecWindowType(SPECTRALrectangular);
    db.updateDB(nullptr, nullptr, 1e-9, 500.0, &s.env);
    math_initSpectralApp(app);
    EXPECT_EQ(app->getWindowSelector().getType(), SPECTRALrectangular);
    // Going to another type and back makes the Hanning window due again, which overwrites the
    // planted 7.
    s.env.setSpecWindowType(SPECTRALhanning);
    db.updateDB(nullptr, nullptr, 1e-9, 500.0, &s.env);
    math_initSpectralApp(app);
    EXPECT_NEAR(window[500], 2.0f, 0.01f);
}

TEST(SpectralApp, ThePhaseSettingsPassSetsUnitsThresholdAndUnwrapping)
{
    const struct {
        uint32_t type;
        const char* units;
    } cases[] = {{SPECTRALdegree, "Degrees"}, {SPECTRALradian, "Radians"}, {SPECTRALgroupDelay, "Group Delay"}};
    for (const auto& c : cases) {
        Bench s;
        s.env.setSpecPhaseType(c.type);
        s.env.setSpecPhaseUnwrap(ON);
        s.env.setSpecPhaseSuppress(-20.0);
        SpectralApp* app = s.prepare(SPECTRAL_FUNC_PHASE);
        ASSERT_NE(app, nullptr);
        app->getParamDB().updateDB(nullptr, nullptr, 1e-9, 500.0, &s.env);
        math_initSpectralApp(app);
        const SpectralPhaseScaler& p = app->getPhaseScaler();
        EXPECT_STREQ(p.getValueUnits(), c.units);
        EXPECT_EQ(p.getUnwrapState(), ON);
        EXPECT_EQ(p.getPhaseScale(), 1.0);
        // The threshold applies to squared values: -20 dB is a ratio of 10^-2 between squares, the
        // reference 0.2236 is squared too, and the 2 turns squared RMS into squared peak. The
        // result is about 0.0009999.
        EXPECT_NEAR(p.getPhaseSuppressThreshold(), std::pow(10.0, -2.0) * 0.2236 * 0.2236 * 2.0, 1e-12);
        EXPECT_STREQ(app->getMagnitudeScaler().getValueUnits(), "");
    }
}

TEST(SpectralApp, TheCacheIsTakenFromAPartitionWithItsIdentifierOneWordAhead)
{
    // Static storage aligned to 8, as the object's own alignment is checked below and the pool is
    // used in place.
    alignas(8) static char pool[4096];
    PART_ID partition = memPartCreate(pool, sizeof pool);
    ASSERT_NE(partition, nullptr);
    SpectralDB* db = new (partition) SpectralDB;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(db) % 8, 0u);
    // The identifier lies in the pointer-sized word just below the object, so the object's address
    // is enough to find it. The object itself still has to start on an 8-byte boundary.
    EXPECT_EQ(*reinterpret_cast<PART_ID*>(reinterpret_cast<char*>(db) - sizeof(void*)), partition);
    EXPECT_GE(reinterpret_cast<char*>(db), pool);
    EXPECT_LT(reinterpret_cast<char*>(db), pool + sizeof pool);
    EXPECT_EQ(db->getFirstAcq(), 1);
    EXPECT_EQ(db->getChangeFlag(), 1);
    EXPECT_EQ(db->getCenterFreq(), 0.0);
    delete db;
    SpectralDB* system = new SpectralDB;
    // A plain new leaves a null identifier in the same word, which tells this object from one of a
    // partition.
    EXPECT_EQ(*reinterpret_cast<PART_ID*>(reinterpret_cast<char*>(system) - sizeof(void*)), nullptr);
    delete system;
}

// Runs the body in a task of its own, because a failed assertion stops the task that meets it; in
// the test's own task it would stop the test. Returns how often the text appears in the log, which
// is captured from before the task starts.
int assertionsOf(const char* text, std::function<void()> body)
{
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState(std::move(body))) << "the task stops";
    return log.count(text);
}

TEST(SpectralApp, ImpossibleTypesStopWithTheModulesAssertions)
{
    const struct {
        const char* line;
        std::function<void(Bench&)> run;
    } cases[] = {
        {"line 345", [](Bench& s) { s.prepare(7); }},
        {"line 463", [](Bench& s) {
             // Preparation must succeed with a valid type first. The wrong unit then travels
             // through updateDB into the cache, and it is the settings pass that stops on it.
             s.prepare(SPECTRAL_FUNC_MAG);
             s.env.setSpecMagType(SPECTRALdegree);
             s.app->getParamDB().updateDB(nullptr, nullptr, 1e-9, 500.0, &s.env);
             math_initSpectralApp(s.app);
         }},
        {"line 477", [](Bench& s) {
             s.prepare(SPECTRAL_FUNC_MAG);
             // Set on the application itself, so no updateDB is needed to bring it in.
             s.app->setFuncType(9);
             math_initSpectralApp(s.app);
         }},
        {"line 507", [](Bench& s) {
             s.prepare(SPECTRAL_FUNC_PHASE);
             s.env.setSpecPhaseType(SPECTRALdb);
             s.app->getParamDB().updateDB(nullptr, nullptr, 1e-9, 500.0, &s.env);
             math_initSpectralApp(s.app);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Held here and not in the task, so the bench outlives the stopped body, which refers to
        // it by reference; its destructor then cleans up any application left behind.
        auto s = std::make_shared<Bench>();
        EXPECT_EQ(assertionsOf((std::string("mathmeas_spectral, ") + c.line).c_str(), [&] { c.run(*s); }), 1);
    }
}

}  // namespace
