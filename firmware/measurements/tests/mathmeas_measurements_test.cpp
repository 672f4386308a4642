// The measurement library frame: the results list, the choice of a library
// class by record and signal type, the class sets, the dispatch with its cache,
// refusals and gates, and the allocation from a partition.
#include "measurements/meas_library.h"
#include "measurements/mathmeas_NRZ_measurements.h"
#include "measurements/mathmeas_statcross.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "memPartLib.h"
#include "waveform/wfm_facade.h"

namespace {

// A float record of the given samples, 500 points spanning the ten screen
// divisions by default.
class FloatRecord {
public:
    // Takes the samples by value and moves them in; the size given to the header is read from the
    // member, since values is empty after the move.
    explicit FloatRecord(std::vector<float> values) : wfm(WFMDATA_VECTOR, 1), samples(std::move(values))
    {
        wfm.setWaveformSizeAndOffsets(EXPLICIT_FP32, 0, static_cast<uint32_t>(samples.size()), 0, 0, 0, 0, 0);
        wfm.setExplicitDimensionScale(1.0, 0, 0);
        wfm.setExplicitDimensionOffset(0.0, 0, 0);
        wfm.setExplicitDimensionUserViewScale(1.0, 0, 0);
        wfm.setImpDimUserViewPointDensity(1, 0, 0);
        wfm.setImplicitDimensionScale(1e-3, 0, 0);
        // A non-zero offset keeps times and sample positions apart, so a test that mixes them up
        // fails.
        wfm.setImplicitDimensionOffset(-0.25, 0, 0);
        // The address is that of the vector's buffer, so samples must keep its size from here on.
        wfm.setBegOfCurveStorage(samples.data(), 0, 0);
        wfm.setAccumulatedWfmCnt(1, 0);
        conversion.reset(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0));
    }
    // The strategy is declared last and so destroyed first, before the samples and the header it
    // was selected for.
    WfmFacade wfm;
    std::vector<float> samples;
    std::unique_ptr<Conversions_Strategy> conversion;
};

// A sawtooth of period 7 running from -2.0 to 4.0. With at least seven samples its extremes are
// exactly these two values, which the dispatch tests expect.
std::vector<float> ramp(int n)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<float>(i % 7) - 2.0f;
    return v;
}

// A header of the given data and storage type over a vector record.
class TypedHeader : public WfmFacade {
public:
    // The base is always built as a vector record; the two overrides below then report whatever
    // type and storage the test asked for, whichever curve is named.
    TypedHeader(WfmDataType t, ExpStorageType s) : WfmFacade(WFMDATA_VECTOR, 1), type(t), storage(s) {}
    WfmDataType getWaveformDataType(uint32_t) const override { return type; }
    ExpStorageType getExplicitDimensionStorageType(unsigned short, uint32_t) const override { return storage; }
    WfmDataType type;
    ExpStorageType storage;
};

// A strategy over a header only: enough for the selection, which reads the
// record's data type and storage type.
class HeaderOnlyStrategy : public Conversions_Strategy {
public:
    // There are no samples behind this strategy, so a library over it can be selected, inspected
    // and deleted, but not asked to measure.
    explicit HeaderOnlyStrategy(WfmFacade* w) : Conversions_Strategy(w, 0, 0) {}
    int32_t possibleFancyPoints() const override { return 0; }
    void setupSamplePtr(GenericSamplePtr&) const override {}
    // Overriding one getBaseAdrs hides the base's other overloads, hence the using declaration
    // below.
    void* getBaseAdrs(unsigned char, uint32_t) const override { return nullptr; }
    int32_t dominmax(int32_t, int32_t, double&, int32_t&, double&, int32_t&) override { return 0; }
    using Conversions_Strategy::getBaseAdrs;
};

// Counts the runs of the operations the dispatch tests watch.
class Counting : public Measurements {
public:
    using Measurements::Measurements;
    // Counts and then forwards, so the stored minimum is a real one.
    double meas_min(Qual* q) override
    {
        ++minRuns;
        return Measurements::meas_min(q);
    }
    // Replaces the real operation: each of the ten names from pTopMean to PBASE gets 100 plus its
    // own number, for example 176 for pTopMode (76). A result stored under the wrong name is then
    // visible by its value.
    double meas_ptopbase(Qual* q) override
    {
        ++topBaseRuns;
        for (int n = MEAS_pTopMean; n <= MEAS_PBASE; ++n)
            setMeasurement(static_cast<MathMeas_MeasName>(n), 100.0 + n, QUAL_GOOD);
        *q = QUAL_GOOD;
        return fetchMeasValues(MEAS_pTopMean);
    }
    int minRuns = 0;
    int topBaseRuns = 0;
};

TEST(MathMeasQualMeasList, StartsClearKeepsValuesOverInitAndTurnsPositionsIntoTimes)
{
    MathMeas_QualMeasList list;
    EXPECT_EQ(list.lCross1Polarity, '?');
    EXPECT_EQ(list.dHorzScale, 1.0);
    EXPECT_EQ(list.dHorzOffset, 0.0);
    // A fresh list has both marks of absence, the qualifier and a NaN value, for each name.
    for (int n = 0; n < MATHMEAS_MEAS_NAMES; ++n) {
        EXPECT_EQ(list.get(n), QUAL_NOTYETCOMPUTED) << n;
        EXPECT_TRUE(std::isnan(list.value(n))) << n;
    }
    // Two positions and two plain quantities get the same 10.0, so that only the kind of name can
    // make the answers differ.
    list.set(MEAS_MCROSS1, QUAL_GOOD, 10.0);
    list.set(MEAS_MEAN, QUAL_GOOD, 10.0);
    list.set(MEAS_HISTBINSIZE, QUAL_GOOD, 10.0);
    list.set(MEAS_baseWindowEnd, QUAL_GOOD, 10.0);
    list.dHorzScale = 0.5;
    list.dHorzOffset = -2.0;
    // 10.0 * 0.5 - 2.0 = 3.0; the stored position itself is not changed.
    EXPECT_EQ(list.getUserMeasValues(MEAS_MCROSS1), 3.0) << "a sample position as a time";
    EXPECT_EQ(list.getUserMeasValues(MEAS_baseWindowEnd), 3.0);
    EXPECT_EQ(list.getUserMeasValues(MEAS_MEAN), 10.0) << "a level as it is";
    EXPECT_EQ(list.getUserMeasValues(MEAS_HISTBINSIZE), 10.0);

    list.lCross1Polarity = '+';
    // Clears the qualifiers and the polarity but no values, so a reader has to look at the
    // qualifier before trusting a number.
    list.init();
    EXPECT_EQ(list.lCross1Polarity, '?');
    EXPECT_EQ(list.get(MEAS_HISTBINSIZE), QUAL_NOTYETCOMPUTED);
    EXPECT_EQ(list.value(MEAS_HISTBINSIZE), 10.0) << "the value stays for a later publication";
}

TEST(MathMeasSelectMeasurementLibrary, ChoosesTheClassByRecordStorageAndSignalType)
{
    // The order is used twice below: it is the order of the casts in ok, and the distance from VYT
    // or PYT is the expected signal type.
    enum Kind { VYT, VNRZ, VRZ, HIST, PYT, PNRZ, PRZ };
    // Histogram storage decides before the signal type does: its two rows use signal types 1 and 0
    // and both expect the histogram class. Scalar records go with the vectors, and WFMDATA_ZIZIR
    // with the pixel maps.
    struct Case {
        WfmDataType data;
        ExpStorageType storage;
        uint32_t signal;
        Kind kind;
    } cases[] = {
        {WFMDATA_VECTOR, EXPLICIT_SAMPLE, 0, VYT},        {WFMDATA_VECTOR, EXPLICIT_SAMPLE, 1, VNRZ},
        {WFMDATA_VECTOR, EXPLICIT_MIN_MAX, 2, VRZ},       {WFMDATA_SCALAR_MEAS, EXPLICIT_SAMPLE, 2, VRZ},
        {WFMDATA_SCALAR_CONST, EXPLICIT_MIN_MAX, 0, VYT}, {WFMDATA_VECTOR, EXPLICIT_VERT_HIST, 1, HIST},
        {WFMDATA_VECTOR, EXPLICIT_HOR_HIST, 0, HIST},     {WFMDATA_PIXMAP, EXPLICIT_SAMPLE, 0, PYT},
        {WFMDATA_PIXMAP, EXPLICIT_SAMPLE, 1, PNRZ},       {WFMDATA_ZIZIR, EXPLICIT_SAMPLE, 2, PRZ},
    };
    for (const Case& c : cases) {
        TypedHeader w(c.data, c.storage);
        HeaderOnlyStrategy s(&w);
        MathMeas_Environment_Manager manager;
        // The selection reads the signal type from this environment, so it must be set first.
        manager.fetchCurrentEnvironment()->setSignalType(c.signal);
        std::unique_ptr<Measurements> m(
            MathMeas_Select_Measurement_Library(&s, manager.fetchCurrentEnvironment(), &manager, nullptr));
        ASSERT_NE(m, nullptr) << c.data << "/" << c.storage << "/" << c.signal;
        const bool ok[] = {
            dynamic_cast<VectorYT_Measurements*>(m.get()) != nullptr,
            dynamic_cast<VectorNRZ_Measurements*>(m.get()) != nullptr,
            dynamic_cast<VectorRZ_Measurements*>(m.get()) != nullptr,
            dynamic_cast<Histogram_Measurements*>(m.get()) != nullptr,
            dynamic_cast<PixmapYT_Measurements*>(m.get()) != nullptr,
            dynamic_cast<PixmapNRZ_Measurements*>(m.get()) != nullptr,
            dynamic_cast<PixmapRZ_Measurements*>(m.get()) != nullptr,
        };
        // Each class is tested for, not just the expected one, so the check also fails if one of
        // the seven were derived from another.
        for (int k = 0; k <= PRZ; ++k)
            EXPECT_EQ(ok[k], k == c.kind) << c.data << "/" << c.storage << "/" << c.signal << " class " << k;
        if (c.kind == HIST) {
            EXPECT_EQ(static_cast<Histogram_Measurements*>(m.get())->histogramGet(), &w);
        } else {
            // For example PRZ - PYT = 6 - 4 = 2, the same number as VRZ - VYT.
            EXPECT_EQ(m->getSignalType(), static_cast<int32_t>(c.kind < HIST ? c.kind - VYT : c.kind - PYT));
        }
        // None until a measurement asks for one.
        EXPECT_EQ(m->getpmeasVectorSurrogate(0), nullptr);
    }
    // Without a strategy there is no record to choose by, and the answer is null.
    EXPECT_EQ(MathMeas_Select_Measurement_Library(nullptr, nullptr, nullptr, nullptr), nullptr);
}

// Which names each class accepts: a row per group of the acceptance table.
TEST(MathMeasSelectMeasurementLibrary, ClassSetsAcceptWhatEachSignalTypeMeasures)
{
    // Headers and strategies are kept here because the libraries in libs refer to them until the
    // deletes at the end of the test.
    std::vector<std::unique_ptr<TypedHeader>> headers;
    std::vector<std::unique_ptr<HeaderOnlyStrategy>> strategies;
    std::vector<Measurements*> libs;
    MathMeas_Environment_Manager manager;
    MathMeas_Environment& env = *manager.fetchCurrentEnvironment();
    const struct {
        WfmDataType data;
        uint32_t signal;
    } kinds[] = {{WFMDATA_VECTOR, 0}, {WFMDATA_VECTOR, 1}, {WFMDATA_VECTOR, 2},
                 {WFMDATA_PIXMAP, 0}, {WFMDATA_PIXMAP, 1}, {WFMDATA_PIXMAP, 2}};
    for (const auto& k : kinds) {
        headers.push_back(std::make_unique<TypedHeader>(k.data, EXPLICIT_SAMPLE));
        strategies.emplace_back(new (nullptr) HeaderOnlyStrategy(headers.back().get()));
        // One environment serves all six selections, so the signal type has to be changed just
        // before each of them.
        env.setSignalType(k.signal);
        libs.push_back(MathMeas_Select_Measurement_Library(strategies.back().get(), &env, &manager, nullptr));
        ASSERT_NE(libs.back(), nullptr);
    }
    struct Row {
        MathMeas_MeasName name;
        bool accepted[6];   // vector YT, NRZ, RZ; pixel map YT, NRZ, RZ
    } rows[] = {
        {MEAS_MIN, {1, 1, 1, 1, 1, 1}},          {MEAS_MAXVALID, {1, 1, 1, 1, 1, 1}},
        {MEAS_GAIN, {1, 1, 1, 1, 1, 1}},         {MEAS_MASKCOUNT16, {1, 1, 1, 1, 1, 1}},
        {MEAS_RISE, {1, 0, 0, 1, 1, 1}},         {MEAS_PHASE, {1, 0, 0, 1, 1, 1}},
        {MEAS_pBaseSigma, {1, 0, 0, 1, 1, 1}},   {MEAS_topWindowEnd, {1, 0, 0, 1, 1, 1}},
        {MEAS_OMA, {1, 0, 0, 1, 1, 1}},          {MEAS_EXTINCTIONDB, {1, 0, 0, 1, 1, 1}},
        {MEAS_QFACTOR, {0, 0, 0, 1, 1, 1}},      {MEAS_sixSigmaJitter, {0, 0, 0, 1, 1, 1}},
        {MEAS_EYE_WIDTH, {0, 0, 0, 0, 1, 1}},    {MEAS_VECP, {0, 0, 0, 0, 1, 1}},
        {MEAS_pLoBit, {0, 0, 0, 0, 1, 1}},       {MEAS_DCD_PERCENT, {0, 0, 0, 0, 1, 0}},
        {MEAS_HISTHILORATIO, {0, 0, 0, 0, 1, 0}}, {MEAS_pulseSym, {0, 0, 0, 0, 0, 1}},
        {MEAS_AOPTDBM, {1, 1, 1, 1, 0, 0}},      {MEAS_TMIN, {0, 0, 0, 0, 0, 0}},
        {MEAS_STDDEV, {0, 0, 0, 0, 0, 0}},       {MEAS_GATESUM, {0, 0, 0, 0, 0, 0}},
    };
    for (const Row& r : rows)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(libs[static_cast<size_t>(k)]->getMeasurementSet().has(r.name), r.accepted[k])
                << "name " << r.name << " class " << k;
    // The libraries go first, while their strategies and the shared environment are still alive.
    for (Measurements* m : libs)
        delete m;
}

class MeasurementsDispatch : public ::testing::Test {
protected:
    // 500 samples with minimum -2.0 and maximum 4.0.
    FloatRecord record{ramp(500)};
    MathMeas_Environment env;
};

TEST_F(MeasurementsDispatch, ARequestRunsOncePerPassAndAgainAfterInit)
{
    Counting lib(record.conversion.get(), &env, nullptr, nullptr, 1);
    // Three requests under two names lead to one run: the second finds its result in the list, and
    // the third is a name the same operation has already stored.
    lib.doMeasurement(MEAS_MINVALID, nullptr);
    lib.doMeasurement(MEAS_MINVALID, nullptr);
    lib.doMeasurement(MEAS_MIN, nullptr);
    EXPECT_EQ(lib.minRuns, 1) << "the minimum stored the names of its family";
    EXPECT_EQ(lib.fetchMeasValues(MEAS_MINVALID), -2.0);
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_MINVALID), QUAL_GOOD);
    EXPECT_EQ(lib.fetchTargetMeasLabel(), MEAS_MIN);
    // Clearing the list is what starts a new pass; the library object stays the same and must
    // measure again.
    env.qmlSrcGet(0).init();
    lib.doMeasurement(MEAS_MINVALID, nullptr);
    EXPECT_EQ(lib.minRuns, 2);

    // The top-and-base operation fills its ten results at once.
    lib.doMeasurement(MEAS_pTopMode, nullptr);
    EXPECT_EQ(lib.topBaseRuns, 1);
    EXPECT_EQ(lib.fetchMeasValues(MEAS_pTopMode), 100.0 + static_cast<int>(MEAS_pTopMode));
    // PBASE was stored along with pTopMode, so this request is answered without a second run.
    lib.doMeasurement(MEAS_PBASE, nullptr);
    EXPECT_EQ(lib.topBaseRuns, 1);
    EXPECT_EQ(lib.fetchMeasValues(MEAS_PBASE), 100.0 + static_cast<int>(MEAS_PBASE));
}

TEST_F(MeasurementsDispatch, RefusedAndUnknownNamesRunNothing)
{
    Counting lib(record.conversion.get(), &env, nullptr, nullptr, 1);
    // These are real names outside the plain library's set: NaN with QUAL_NO_WAVEFORM. The numbers
    // further down are no names at all and give QUAL_SYSTEM_ERROR.
    for (MathMeas_MeasName n : {MEAS_TMIN, MEAS_TMAX, MEAS_HITS, MEAS_EYE_HEIGHT, MEAS_GATESUM}) {
        lib.doMeasurement(n, nullptr);
        EXPECT_TRUE(std::isnan(lib.fetchMeasValues(n))) << n;
        EXPECT_EQ(lib.fetchMeasQuals(n), QUAL_NO_WAVEFORM) << n;
    }
    EXPECT_EQ(lib.minRuns, 0);
    // -1 and 178 are the nearest numbers outside 0 to 177. The fetches must cope with them as
    // well, since they are asked for the same number.
    for (int n : {-1, 178, 1000}) {
        const auto name = static_cast<MathMeas_MeasName>(n);
        lib.doMeasurement(name, nullptr);
        EXPECT_TRUE(std::isnan(lib.fetchMeasValues(name))) << n;
        EXPECT_EQ(lib.fetchMeasQuals(name), QUAL_SYSTEM_ERROR) << n;
    }
    // An operation without its algorithm yet stores every result it owns.
    lib.doMeasurement(MEAS_AOPTDBM, nullptr);
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_AOPTDBM), QUAL_NO_WAVEFORM);
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_AOPT), QUAL_NO_WAVEFORM);
}

// The record's extremes, the minimum's time and the sample kinds met.
TEST_F(MeasurementsDispatch, ExtremesOfTheGate)
{
    // One positive infinity and one NaN among finite samples: the extremes must come from 1.0,
    // -1.0 and 0.5, while the qualifiers still tell of the other two.
    FloatRecord clipped({1.0f, HUGE_VALF, -1.0f, 0.5f, NAN});
    Measurements lib(clipped.conversion.get(), &env, nullptr, nullptr, 1);
    struct Case {
        MathMeas_MeasName name;
        double value;
        Qual qual;
    } cases[] = {// A float strategy reports the valid extremes, the qualifiers the kinds met.
                 {MEAS_MAX, 1.0, QUAL_CLIP_POSITIVE},     {MEAS_MAXVALID, 1.0, QUAL_CLIP_POSITIVE},
                 {MEAS_MIN, -1.0, QUAL_UPPER_BOUND},      {MEAS_MINVALID, -1.0, QUAL_UPPER_BOUND},
                 {MEAS_PEAKTOPEAK, 2.0, subQFn(QUAL_CLIP_POSITIVE, QUAL_UPPER_BOUND)},
                 {MEAS_SAMPLECODE, 2 + 4 + 8, QUAL_GOOD}};
    // Peak to peak is 1.0 - (-1.0) = 2.0, and its qualifier is the two extremes' qualifiers
    // combined by subQFn.
    for (const Case& c : cases) {
        lib.doMeasurement(c.name, nullptr);
        EXPECT_EQ(lib.fetchMeasValues(c.name), c.value) << c.name;
        EXPECT_EQ(lib.fetchMeasQuals(c.name), c.qual) << c.name;
    }
    // The same 14 that MEAS_SAMPLECODE gave as 2 + 4 + 8.
    EXPECT_EQ(lib.possibleFancyPoints(), 14u);
    // The minimum is sample 2. Its time is read straight from the list, because this library
    // refuses MEAS_TMIN as a request although the minimum operation stores it.
    EXPECT_NEAR(env.qmlSrcGet(0).value(MEAS_TMIN), clipped.conversion->getTimeAtXIndex(2.0), 1e-15);

    FloatRecord ok({3.0f, -4.0f, 2.5f});
    // A second environment, so that the results of the clipped record are not taken for this
    // one's: 3.0 - (-4.0) = 7.0.
    MathMeas_Environment env2;
    Measurements plain(ok.conversion.get(), &env2, nullptr, nullptr, 1);
    plain.doMeasurement(MEAS_PEAKTOPEAK, nullptr);
    EXPECT_EQ(plain.fetchMeasValues(MEAS_PEAKTOPEAK), 7.0);
    EXPECT_EQ(plain.fetchMeasQuals(MEAS_PEAKTOPEAK), QUAL_GOOD);
}

TEST_F(MeasurementsDispatch, GateIndices)
{
    // The environment places fraction f of the record at position f * 500 + 1.
    struct Case {
        // Positions are swapped if reversed and held to 0 to 499. For example 0.6 and 0.2 give 301
        // and 101, used as 101 to 301; 2.0 gives 1001 and becomes 499; -0.2 and -0.1 give -99 and
        // -49, both 0.
        double start, end;
        int32_t first, last;
    } cases[] = {
        {-0.2, -0.1, 0, 0},                       // ends before the record
        {0.999, 1.0, 499, 499},                   // starts at the last sample
        {1.0, 1.0, 499, 499},
        {0.6, 0.2, 101, 301},                     // reversed
        {-0.1, 0.5, 0, 251},
        {0.2, 2.0, 101, 499},
        {(100 - 0.00005) / 500.0, 0.5, 101, 251},  // a hair below a whole index
        {(100 - 0.0002) / 500.0, 0.5, 100, 251},
    };
    // The last two rows fix the rounding. Position 100.99995 counts as 101, while 100.9998 is cut
    // to 100, so fractions are dropped except within a small tolerance below a whole index,
    // somewhere between 0.00005 and 0.0002.
    for (const Case& c : cases) {
        // Gating is switched on so that the two gate fractions take effect.
        env.setGating(mathenv::ON);
        env.setStartGate(c.start);
        env.setEndGate(c.end);
        // The gate results of the previous case must be cleared, or they could be answered for the
        // new fractions.
        env.qmlSrcGet(0).init();
        Measurements lib(record.conversion.get(), &env, nullptr, nullptr, 1);
        // No case expects -7, so an index that a call leaves unwritten fails the check.
        int32_t first = -7, last = -7;
        lib.getStartGateIndex(first);
        lib.getEndGateIndex(last);
        EXPECT_EQ(first, c.first) << c.start << ".." << c.end;
        EXPECT_EQ(last, c.last) << c.start << ".." << c.end;
        // Asking for the indices also stores the gate measurements, with a good qualifier even
        // where the gate was held to the record or reversed.
        EXPECT_EQ(lib.fetchMeasQuals(MEAS_STARTGATE), QUAL_GOOD);
        EXPECT_EQ(lib.fetchMeasQuals(MEAS_ENDGATE), QUAL_GOOD);
    }
}

TEST_F(MeasurementsDispatch, ResultsOfAnotherSourceAndPositionsAsTimes)
{
    Measurements lib(record.conversion.get(), &env, nullptr, nullptr, 1);
    const MathMeas_QualMeasList& list = env.qmlSrcGet(0);
    // Nothing has been measured yet: building the library is what puts the record's scale and
    // offset into the list.
    EXPECT_EQ(list.dHorzScale, 1e-3) << "the record's sample interval";
    EXPECT_EQ(list.dHorzOffset, record.conversion->getTimeAtXIndex(0.0));
    lib.setMeasurement(MEAS_MCROSS1, 10.0, QUAL_GOOD);
    lib.setMeasurement(MEAS_MEAN, 10.0, QUAL_GOOD);
    // Position 10 becomes 0.01 plus the time of sample 0, while the mean, a level, comes back as
    // stored.
    EXPECT_DOUBLE_EQ(lib.fetchUserMeasValues(MEAS_MCROSS1, 0), 10.0 * 1e-3 + list.dHorzOffset);
    EXPECT_EQ(lib.fetchUserMeasValues(MEAS_MEAN, 0), 10.0);
    EXPECT_EQ(lib.fetchMeasValues(MEAS_MCROSS1), 10.0) << "the library itself reads the position";
    // Source 1 has no library here; its list is filled by hand to show that the second argument of
    // the fetch picks the list.
    env.qmlSrcGet(1).set(MEAS_MEAN, QUAL_GOOD, 4.0);
    EXPECT_EQ(lib.fetchUserMeasValues(MEAS_MEAN, 1), 4.0);
    // No crossing has been searched, so the polarity is still unknown; setting MCROSS1 by hand
    // does not change it.
    EXPECT_EQ(lib.getCross1Polarity(), '?');
}

// A manager that has no library to lend.
class EmptyManager : public MathMeas_Environment_Manager {
public:
    // Counts the requests, so a test can tell that the manager was asked before the error was
    // stored.
    Measurements* createMeasurement(Conversions_Strategy*, unsigned char) override
    {
        ++asked;
        return nullptr;
    }
    int asked = 0;
};

TEST_F(MeasurementsDispatch, AnotherSignalTypeIsMeasuredByTheManagersLibrary)
{
    MathMeas_Environment_Manager manager;
    MathMeas_Environment* shared = manager.fetchCurrentEnvironment();
    // The library built below is the YT one, type 0, so this setting makes it the wrong one for
    // its own environment and it has to turn to the manager.
    shared->setSignalType(1);
    VectorYT_Measurements lib(record.conversion.get(), shared, &manager, nullptr);
    lib.doMeasurement(MEAS_MAXVALID, nullptr);
    // 4.0 is the sawtooth's top. It is read through the first library, because both store into the
    // environment's one list.
    EXPECT_EQ(lib.fetchMeasValues(MEAS_MAXVALID), 4.0) << "the NRZ library's result in the shared list";
    EXPECT_EQ(lib.fetchMeasQuals(MEAS_MAXVALID), QUAL_GOOD);

    // Nobody to ask: a system error, and nothing is measured. Without a
    // manager the library owns its environment.
    auto* own = new (nullptr) MathMeas_Environment();
    own->setSignalType(2);
    auto* alone = new (nullptr) VectorYT_Measurements(record.conversion.get(), own, nullptr, nullptr);
    alone->doMeasurement(MEAS_MAXVALID, nullptr);
    EXPECT_TRUE(std::isnan(alone->fetchMeasValues(MEAS_MAXVALID)));
    EXPECT_EQ(alone->fetchMeasQuals(MEAS_MAXVALID), QUAL_SYSTEM_ERROR);
    // The maximum stays uncomputed, which shows that the request ended before any operation ran.
    // The check has to come before the delete below.
    EXPECT_EQ(own->qmlSrcGet(0).get(MEAS_MAX), QUAL_NOTYETCOMPUTED);
    // This frees the environment too; own must be neither read nor deleted afterwards.
    delete alone;

    EmptyManager empty;
    MathMeas_Environment* other = empty.fetchCurrentEnvironment();
    other->setSignalType(1);
    VectorYT_Measurements lent(record.conversion.get(), other, &empty, nullptr);
    lent.doMeasurement(MEAS_MINVALID, nullptr);
    // Asked exactly once, and the null answer ends in the same system error as having no manager.
    EXPECT_EQ(empty.asked, 1);
    EXPECT_EQ(lent.fetchMeasQuals(MEAS_MINVALID), QUAL_SYSTEM_ERROR);
}

TEST(MeasurementsAllocation, EveryClassFreesItsBlockBackToThePartition)
{
    // Static storage keeps the 64 KiB pool off the stack.
    alignas(16) static char pool[64 * 1024];
    PART_ID part = memPartCreate(pool, sizeof pool);
    ASSERT_NE(part, nullptr);
    // The baseline is taken before the first library, and each of the 12 combinations of record,
    // storage and signal type must return to it.
    MEM_PART_STATS before{};
    memPartInfoGet(part, &before);
    MathMeas_Environment_Manager manager;
    for (WfmDataType type : {WFMDATA_VECTOR, WFMDATA_PIXMAP}) {
        for (ExpStorageType storage : {EXPLICIT_SAMPLE, EXPLICIT_VERT_HIST}) {
            for (uint32_t signal : {0u, 1u, 2u}) {
                TypedHeader w(type, storage);
                HeaderOnlyStrategy s(&w);
                manager.fetchCurrentEnvironment()->setSignalType(signal);
                Measurements* m = MathMeas_Select_Measurement_Library(&s, manager.fetchCurrentEnvironment(),
                                                                      &manager, part);
                ASSERT_NE(m, nullptr);
                // The partition's id sits directly in front of the object, so the block itself
                // records where it came from; partitionGet must agree with it.
                EXPECT_EQ(*reinterpret_cast<PART_ID*>(reinterpret_cast<char*>(m) - sizeof(PART_ID)), part);
                EXPECT_EQ(m->partitionGet(), part);
                MEM_PART_STATS during{};
                memPartInfoGet(part, &during);
                // Exactly one block more: building a library takes nothing else from the
                // partition.
                EXPECT_EQ(during.numBlocksAlloc, before.numBlocksAlloc + 1);
                // Deleted through the base pointer while the strategy and the header on the stack
                // still exist.
                delete m;
                MEM_PART_STATS after{};
                memPartInfoGet(part, &after);
                EXPECT_EQ(after.numBlocksAlloc, before.numBlocksAlloc);
                // Comparing the free bytes as well as the block count catches a block that is
                // returned with the wrong size.
                EXPECT_EQ(after.numBytesFree, before.numBytesFree);
            }
        }
    }
}

}  // namespace
