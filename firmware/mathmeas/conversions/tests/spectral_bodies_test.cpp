// The spectral code bodies run by the real code-block executor: start-up,
// acquisitions and exit over float records; the cases that leave the
// destination alone or fill it with nulls; segmented sources; the pre- and
// post-charge fill; and the dB spectrum of a sine against a direct DFT in
// double.
#include "mathmeas/conversions/mathmeas_spectral_bodies.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "mathmeas/compiler/mathmeas_code_generators.h"
#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/compiler/mathmeas_runtime_support.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/spectral_output_length.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/mathmeas_rtl_code.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "spectral_reference.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// A whole number that float holds exactly, so an untouched point can be tested with plain
// equality.
constexpr float kUnwritten = -12345.0f;

// The null sample is a NaN, which equals nothing, itself included, so the bits are compared. This
// also tells it from a NaN with another pattern, which isnan would accept.
bool isNullBits(float v) { return std::bit_cast<uint32_t>(v) == 0xFFC00000u; }

// A float record of frames frames with its own storage.
struct Record {
    // One frame gets an ordinary vector waveform, several get the segmented form. Every float
    // starts as kUnwritten, so a test can see later which points were written.
    Record(uint32_t frames, uint32_t points, uint32_t pre = 0, uint32_t post = 0)
        : wfm(frames > 1 ? new WfmFacade(frames) : new WfmFacade(WFMDATA_VECTOR, 1)), pre(pre), points(points),
          post(post), store(frames)
    {
        for (uint32_t f = 0; f < frames; ++f) {
            // The waveform is told of pre, points and post only; the guard floats behind them are
            // known to this struct alone.
            store[f].assign(pre + points + post + kGuard, kUnwritten);
            wfm->setWaveformSizeAndOffsets(EXPLICIT_FP32, pre, points, post, 0, 0, f, 0);
            // The waveform works directly in this vector, so the vector must not be resized while
            // the waveform is in use.
            wfm->setBegOfCurveStorage(store[f].data(), f, 0);
        }
        wfm->setExplicitDimensionScale(1.0, 0, 0);
        wfm->setExplicitDimensionOffset(0.0, 0, 0);
        wfm->setExplicitDimensionUnits("V", 0, 0);
        // Marks the record as acquired. With a count of 0 the spectral body fills its destination
        // with nulls.
        wfm->setAccumulatedWfmCnt(1, 0);
    }
    // The record's sample 0, behind the pre-charge points.
    float* samples(uint32_t f = 0) { return store[f].data() + pre; }
    // Floats past the storage the record reports, which nothing may write.
    static constexpr uint32_t kGuard = 8;
    bool guardsIntact() const
    {
        for (const std::vector<float>& s : store)
            for (size_t i = s.size() - kGuard; i < s.size(); ++i)
                if (s[i] != kUnwritten)
                    return false;
        return true;
    }
    std::unique_ptr<WfmFacade> wfm;
    uint32_t pre, points, post;
    std::vector<std::vector<float>> store;
};

struct Operands {
    GenericResourceAdaptor* source = nullptr;
    GenericResourceAdaptor* destination = nullptr;
    GenericResourceAdaptor* scratch = nullptr;
    double dt = 0.0;
    double length = 0.0;
};

// Pushes the five operands in every pass, as the compiled operand bodies do.
class PushOperands : public MathMeasTokenCodeBody {
public:
    // Keeps the pointer and copies nothing, so a test can change ops after the code is generated
    // and the next pass pushes the new values. Clones share the same operands, which must outlive
    // them.
    explicit PushOperands(Operands* o) : MathMeasTokenCodeBody(UNIVERSAL_CODE), o_(o) {}
    MathMeasTokenCodeBody* clone() override { return new PushOperands(o_); }
    size_t howbig() override { return sizeof(PushOperands); }
    SnipletContext& scUniversal(SnipletContext& c) override
    {
        // The order is the contract with the spectral body that runs next and takes these from the
        // stack: three adaptors, then the sample interval, then the output length.
        c.pExecutionStack->push(o_->source);
        c.pExecutionStack->push(o_->destination);
        c.pExecutionStack->push(o_->scratch);
        c.pExecutionStack->push(o_->dt);
        c.pExecutionStack->push(o_->length);
        return c;
    }

private:
    Operands* o_;
};

// Wraps the body in a generator and returns the generator's identifier, which is the form in which
// generateCode takes the bodies of a block.
uint16_t generatorOf(MathMeasTokenCodeBody* body)
{
    return static_cast<uint16_t>((new MathMeasCodeBodyGenerator("test", body, static_cast<uint16_t>(1)))->MathMeasFetchId());
}

struct Settings {
    uint32_t points = 1000;   // source record
    int32_t fft = 1000;
    double dt = 1e-9;
    double gateWidth = 1000e-9;
    double gatePosition = 500e-9;   // the gate's centre, from the first sample
    double span = 500e6;
    double centre = 250e6;
    uint32_t window = SPECTRALrectangular;
    uint32_t frames = 1;
    uint32_t pre = 0, post = 0;
};

// One compiled spectral function over a source record and a destination of
// the compiled output length, in an environment manager of its own.
class Program {
public:
    // The output length follows from the settings: with the defaults, 500 MHz of span at 1 MHz a
    // bin gives 500, and the added 0.5 rounds to the nearest whole number. The destination gets
    // exactly that many points, and the scratch five FFT lengths.
    Program(MathMeasTokenCodeBody* prototype, const Settings& s)
        : settings(s), source(s.frames, s.points),
          outputLength(static_cast<uint32_t>(math_spectralOutputLength(s.fft, s.dt, s.span, s.centre) + 0.5)),
          destination(s.frames, outputLength, s.pre, s.post), scratch(1, 5 * static_cast<uint32_t>(s.fft))
    {
        // The same interval goes into ops.dt below. The body compares the two, and a source that
        // disagrees with the compiled interval gives nulls.
        source.wfm->setImplicitDimensionScale(s.dt, 0, 0);
        MathMeas_Environment* env = manager.fetchCurrentEnvironment();
        env->setSpecFftLength(s.fft);
        env->setSpecGateWidth(s.gateWidth);
        env->setSpecGatePosition(s.gatePosition);
        env->setSpecCenterFreq(s.centre);
        env->setSpecFreqSpan(s.span);
        env->setSpecMagType(SPECTRALdb);
        env->setSpecPhaseType(SPECTRALdegree);
        env->setSpecPhaseUnwrap(spectralstate::OFF);
        env->setSpecPhaseSuppress(-35.0);
        env->setSpecRefLevelOffset(0.2236);
        env->setSpecWindowType(s.window);
        env->setSpecInterpolationRatio(1.0);
        env->getPersistentContext()->horzOffset = 0.0;

        ops.source = new (nullptr) VectorSourceAdaptor(&adaptorContext, source.wfm.get());
        ops.destination = new (nullptr) VectorSourceAdaptor(&adaptorContext, destination.wfm.get());
        ops.scratch = new (nullptr) VectorSourceAdaptor(&adaptorContext, scratch.wfm.get());
        ops.dt = s.dt;
        ops.length = outputLength;

        // The operands are pushed by the first body and used by the second, so their order is
        // fixed. The program gets a clone, which leaves the shared prototype without an
        // application object.
        const uint16_t ids[] = {generatorOf(new PushOperands(&ops)), generatorOf(prototype->clone())};
        const uint16_t sizes[] = {2};
        block = MathMeasCodeBlockMgr::generateASetOfCodeBlocks(nullptr, sizes, 1);
        block->generateCode(ids, 2, NONTHREADED_BLOCK, MATHMEAS_SPECTRAL_CAPABILITIES);
        program.MathMeas_SetTargetNumberOfDimensions(1);
        program.MathMeas_SetTargetRecordLength(outputLength, 0);
    }
    // The exit pass comes first, as it lets the body delete its application object while the code
    // and the adaptors still exist. Only then is the code thrown away, and the adaptors after it.
    ~Program()
    {
        if (!exited)
            exit();
        block->throwawayCode();
        MathMeasCodeBlockMgr::deleteASetOfCodeBlocks(block);
        delete ops.source;
        delete ops.destination;
        delete ops.scratch;
    }
    // Index 1 because the constructor places the spectral body behind the operand body; the cast
    // relies on that order.
    MathMeasSpectral* body() { return static_cast<MathMeasSpectral*>(block->pptcbBlock[1]); }
    MathMeas_Environment* env() { return manager.fetchCurrentEnvironment(); }
    // Must run before acquire: this pass makes the application object from the environment as it
    // stands, so settings meant to be compiled in have to be set earlier.
    void startUp() { manager.executeCode(destination.wfm.get(), &none, nullptr, &program, block, 5); }
    void acquire()
    {
        // Every acquisition computes: the source characterisation is tested
        // on its own.
        mathmeasSetCharacterizers([](SnipletContext&) { return 0u; }, [](SnipletContext&, uint32_t) {});
        manager.executeCode(destination.wfm.get(), &none, nullptr, &program, block, 0);
        // The characterizers are set by a free function and not on this program, so they are taken
        // off again before another program runs.
        mathmeasSetCharacterizers(nullptr, nullptr);
    }
    void exit()
    {
        manager.executeCode(destination.wfm.get(), &none, nullptr, &program, block, 8);
        // Keeps the destructor from running the exit pass again after a test has run it.
        exited = true;
    }
    // The whole storage of a frame: pre-charge, record, post-charge.
    std::vector<float> frame(uint32_t f = 0) const
    {
        // Leaves off the guard floats. Point i of the record is therefore at pre + i in the
        // result, and at i only when there is no pre-charge.
        const std::vector<float>& s = destination.store[f];
        return std::vector<float>(s.begin(), s.end() - Record::kGuard);
    }

    // Members are initialised in the order declared here: outputLength needs settings and must
    // itself come before destination, whose size it gives.
    Settings settings;
    Record source;
    uint32_t outputLength;
    Record destination;
    Record scratch;
    Operands ops;
    MathMeas_Environment_Manager manager;
    SnipletContext adaptorContext{nullptr, nullptr, nullptr};
    MathMeasCodeBlockSet* block = nullptr;
    MathMeas_RTL_Data program;
    MathMeasSources none;
    bool exited = false;
};

void fillSine(Record& r, double frequency, double dt, double amplitude = 1.0, uint32_t frame = 0)
{
    // Each angle is computed from n in double and rounded to float once, so no error builds up
    // even over a million samples.
    for (uint32_t n = 0; n < r.points; ++n)
        r.samples(frame)[n] = static_cast<float>(amplitude * std::sin(2 * kPi * frequency * n * dt));
}

class SpectralBodies : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The prototypes are globals shared by all tests here, so they are made only when they are
        // not there yet.
        if (ptcbMathMeasSpectralMag == nullptr)
            MathMeasCreateSpectralCB();
    }
};

TEST_F(SpectralBodies, FactoriesMakeFourPrototypesWithoutApplicationObjects)
{
    const struct {
        MathMeasTokenCodeBody* prototype;
        int32_t type;
    } rows[] = {{ptcbMathMeasSpectralMag, SPECTRAL_FUNC_MAG},
                {ptcbMathMeasSpectralPhase, SPECTRAL_FUNC_PHASE},
                {ptcbMathMeasSpectralReal, SPECTRAL_FUNC_REAL},
                {ptcbMathMeasSpectralImag, SPECTRAL_FUNC_IMAG}};
    for (const auto& r : rows) {
        ASSERT_NE(r.prototype, nullptr);
        EXPECT_EQ(r.prototype->ulCapabilityListGet(), 0x1280u);
        EXPECT_EQ(static_cast<MathMeasSpectral*>(r.prototype)->appGet(), nullptr);
        std::unique_ptr<MathMeasTokenCodeBody> clone(r.prototype->clone());
        // typeid looks at the dynamic type, so this shows that clone gives the leaf class and not
        // a common base.
        EXPECT_EQ(typeid(*clone), typeid(*r.prototype));
        EXPECT_EQ(clone->howbig(), r.prototype->howbig());
        // Each clone's start-up makes its own object of the leaf's type.
        Program p(r.prototype, Settings{});
        p.startUp();
        ASSERT_NE(p.body()->appGet(), nullptr);
        EXPECT_EQ(p.body()->appGet()->getFuncType(), r.type);
        p.exit();
        EXPECT_EQ(p.body()->appGet(), nullptr);
    }
}

TEST_F(SpectralBodies, StaleAssumptionsAndGatesOutsideTheRecordNullEveryFrameOrLeaveItAlone)
{
    // WRITTEN expects finite values, UNTOUCHED the kUnwritten fill and NULLED the null pattern.
    // All three cover the charge points as well as the record.
    enum Outcome { WRITTEN, UNTOUCHED, NULLED };
    struct Case {
        const char* what;
        std::function<void(Program&)> change;
        Outcome outcome;
    };
    // Each change is made between start-up and acquisition. The two gate positions lie just
    // outside the 1000-sample record: a centre of 0 starts at -499, and a centre of 501 ns starts
    // at sample 1 and ends one sample late.
    const Case cases[] = {
        {"as compiled", [](Program&) {}, WRITTEN},
        {"no source waveform", [](Program& p) { p.ops.source = nullptr; }, UNTOUCHED},
        {"the source's interval changed",
         [](Program& p) { p.env()->setStatusChangeInfo(0x1, ~0u); }, UNTOUCHED},
        {"the source's position changed",
         [](Program& p) { p.env()->setStatusChangeInfo(0x4, ~0u); }, UNTOUCHED},
        {"changed, but everything is new",
         [](Program& p) { p.env()->setStatusChangeInfo(0x1 | 0x2000, ~0u); }, WRITTEN},
        {"changed, but reset", [](Program& p) { p.env()->setStatusChangeInfo(0x5 | 0x100000, ~0u); }, WRITTEN},
        {"no acquisition yet", [](Program& p) { p.source.wfm->setAccumulatedWfmCnt(0, 0); }, NULLED},
        {"a gate longer than the FFT",
         [](Program& p) {
             p.env()->setSpecGateWidth(1001e-9);
             p.env()->setSpecGatePosition(1000e-9);
         },
         NULLED},
        {"another sample interval than compiled", [](Program& p) { p.source.wfm->setImplicitDimensionScale(2e-9, 0, 0); },
         NULLED},
        {"a sample interval within 4 float ulps",
         [](Program& p) {
             // Two float steps above the float nearest to 1e-9. The comparison with the compiled
             // interval has to tolerate this much, since an interval that has passed through float
             // differs slightly from its double.
             p.source.wfm->setImplicitDimensionScale(
                 std::nextafter(std::nextafter(static_cast<float>(1e-9), 1.0f), 1.0f), 0, 0);
         },
         WRITTEN},
        {"another output length than compiled", [](Program& p) { p.ops.length = p.outputLength + 1.0; }, NULLED},
        {"a gate starting before the record", [](Program& p) { p.env()->setSpecGatePosition(0.0); }, NULLED},
        {"a gate ending after the record", [](Program& p) { p.env()->setSpecGatePosition(501e-9); }, NULLED},
        {"another FFT length than prepared", [](Program& p) { p.env()->setSpecFftLength(2000); }, NULLED},
        {"a sample interval of 0",
         [](Program& p) {
             // Both intervals become 0, so they agree with each other; the nulls must come from
             // the zero itself and not from a mismatch.
             p.ops.dt = 0.0;
             p.source.wfm->setImplicitDimensionScale(0.0, 0, 0);
         },
         NULLED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings s;
        s.pre = 3;
        s.post = 2;
        Program p(ptcbMathMeasSpectralMag, s);
        fillSine(p.source, 10.37e6, s.dt);
        p.startUp();
        // After start-up, so the application object was prepared with the old settings and the
        // acquisition meets something it was not made for.
        c.change(p);
        p.acquire();
        const std::vector<float> f = p.frame();
        ASSERT_EQ(f.size(), 3u + p.outputLength + 2u);
        EXPECT_TRUE(p.destination.guardsIntact());
        for (size_t i = 0; i < f.size(); ++i) {
            const bool inRecord = i >= 3 && i < 3 + p.outputLength;
            switch (c.outcome) {
            case WRITTEN:
                ASSERT_TRUE(std::isfinite(f[i]) && f[i] != kUnwritten) << i;
                (void)inRecord;
                break;
            case UNTOUCHED: ASSERT_EQ(f[i], kUnwritten) << i; break;
            case NULLED: ASSERT_TRUE(isNullBits(f[i])) << i << " " << f[i]; break;
            }
        }
        // The bit pattern alone does not show that a reader recognises it, so the record is also
        // read through the waveform's conversion strategy.
        if (c.outcome == NULLED) {
            // Every reader takes them as null samples.
            std::unique_ptr<Conversions_Strategy> strategy(
                MathMeas_Select_Conversion_Strategy(p.destination.wfm.get(), 0, 0));
            for (uint32_t i = 0; i < p.outputLength; ++i)
                ASSERT_TRUE(strategy->is_NullSampleAt(i)) << i;
        }
    }
}

TEST_F(SpectralBodies, ASegmentedSourceGivesOneSpectrumAFrameAndChargePointsOnlyAfterTheFirstAcquisition)
{
    Settings s;
    s.frames = 10;
    s.pre = 4;
    s.post = 4;
    // The real part is used because a constant shows in it directly. Each frame has a level of its
    // own, so a frame transformed twice or stored in the wrong place gives a wrong bin 0.
    Program p(ptcbMathMeasSpectralReal, s);
    // Frame k: a constant k + 1, whose real spectrum is bin 0 = 2 (k + 1)
    // minus the 2/N scale of one bin... read plainly: bin 0 holds the mean
    // times 2 for a full gate.
    for (uint32_t k = 0; k < 10; ++k)
        for (uint32_t n = 0; n < s.points; ++n)
            p.source.samples(k)[n] = static_cast<float>(k + 1);
    p.startUp();
    p.acquire();
    EXPECT_EQ(p.destination.wfm->getNumberOfAcquiredTrevanishs(0), 10u);
    for (uint32_t k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        const std::vector<float> f = p.frame(k);
        const float dc = f[4];
        // Frame 0 gives 2 and frame 9 gives 20. The sign is left open, and the tolerance grows
        // with the level because float rounding does.
        EXPECT_NEAR(std::fabs(dc), 2.0 * (k + 1), 1e-3 * (k + 1));
        // Under a rectangular window over the full FFT length a constant falls into bin 0 alone;
        // any leak would point to a wrong gate or to samples of another frame.
        for (uint32_t i = 1; i < p.outputLength; ++i)
            ASSERT_NEAR(f[4 + i], 0.0f, 1e-4f * (k + 1)) << i;
        // Four points on each side: f[0] to f[3] repeat f[4], and the four from 4 + outputLength
        // repeat the record's last point.
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(f[i], dc) << "pre-charge: the first sample";
            EXPECT_EQ(f[4 + p.outputLength + i], f[4 + p.outputLength - 1]) << "post-charge: the last";
        }
    }
    // Later acquisitions leave the charge points as they were.
    p.destination.store[0][0] = kUnwritten;
    p.destination.store[0][4 + p.outputLength] = kUnwritten;
    p.acquire();
    EXPECT_EQ(p.frame(0)[0], kUnwritten);
    EXPECT_EQ(p.frame(0)[4 + p.outputLength], kUnwritten);
}

TEST_F(SpectralBodies, AGateOfNoSamplesTransformsNothingIntoEveryFunctionsFloor)
{
    const struct {
        MathMeasTokenCodeBody* prototype;
        uint32_t magType;
        float expected;
    } rows[] = {{ptcbMathMeasSpectralMag, SPECTRALdb, -200.0f},
                {ptcbMathMeasSpectralMag, SPECTRALlinear, 0.0f},
                {ptcbMathMeasSpectralReal, SPECTRALdb, 0.0f},
                {ptcbMathMeasSpectralImag, SPECTRALdb, 0.0f},
                {ptcbMathMeasSpectralPhase, SPECTRALdb, 0.0f}};
    for (const auto& r : rows) {
        Settings s;
        // No samples, but at 10 ns the gate lies inside the record, so it passes the range checks
        // and is not nulled. The transform sums nothing and every bin is zero.
        s.gateWidth = 0.0;
        s.gatePosition = 10e-9;
        Program p(r.prototype, s);
        fillSine(p.source, 10.37e6, s.dt);
        // Before start-up, so the magnitude type belongs to the prepared program.
        p.env()->setSpecMagType(r.magType);
        p.startUp();
        p.acquire();
        const std::vector<float> f = p.frame();
        // Exact equality: the logarithm of a zero bin has no finite value, so the dB scale must
        // give its fixed floor of -200, while the other scales give a plain 0.
        for (uint32_t i = 0; i < p.outputLength; ++i)
            ASSERT_EQ(f[i], r.expected) << i;
    }
}

// 20 log10 of the direct DFT's bin, as RMS over 0.2236.
double referenceDb(std::complex<double> bin) { return 20.0 * std::log10(std::abs(bin) / std::sqrt(2.0) / 0.2236); }

TEST_F(SpectralBodies, TheDecibelSpectrumOfASineMatchesADirectDftInDouble)
{
    const struct {
        uint32_t points;
        double span;
        int bins;   // compared: every one, or this many spread over the range
    } rows[] = {{1000, 500e6, 0}, {1000000, 500e6, 64}};
    const double frequency = 10.3712345e6;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.points);
        Settings s;
        s.points = r.points;
        s.fft = static_cast<int32_t>(r.points);
        s.gateWidth = r.points * 1e-9;
        // Half the record, so the gate begins on sample 0 and covers the whole record; a start
        // elsewhere would not match the reference sum, which begins at 0.
        s.gatePosition = r.points / 2 * 1e-9;
        s.span = r.span;
        Program p(ptcbMathMeasSpectralMag, s);
        fillSine(p.source, frequency, s.dt);
        p.startUp();
        p.acquire();
        ASSERT_EQ(p.outputLength, r.points / 2);

        std::vector<int32_t> bins;
        if (r.bins == 0) {
            for (int32_t k = 0; k < static_cast<int32_t>(p.outputLength); ++k)
                bins.push_back(k);
        } else {
            // The sine lies between bins: 10.37 with bins of 1 MHz, so bin 10, and 10371.23 with
            // bins of 1 kHz, so bin 10371. It therefore leaks into its neighbours, which gives
            // them levels worth comparing.
            const auto sineBin = static_cast<int32_t>(std::lround(frequency / (1e9 / r.points)));
            for (int32_t k = sineBin - 8; k <= sineBin + 8; ++k)
                bins.push_back(k);
            // The 17 bins around the sine leave 47 to spread. Steps of 7919 reach 46 * 7919 =
            // 364274, below the 500000 bins of the long record, so these do not repeat. A direct
            // sum for every bin would take far too long at this size.
            for (int i = 0; static_cast<int>(bins.size()) < r.bins; ++i)
                bins.push_back(static_cast<int32_t>((i * 7919LL) % p.outputLength));
        }
        // The reference sums the floats that the body was given, not the ideal sine, so the
        // rounding of the input is the same on both sides.
        std::vector<double> frame(r.points);
        for (uint32_t n = 0; n < r.points; ++n)
            frame[n] = p.source.samples()[n];
        const std::vector<std::complex<double>> ref =
            spectraltest::directSum(frame, 0, static_cast<int32_t>(r.points), bins);
        int compared = 0;
        const std::vector<float> f = p.frame();
        for (size_t j = 0; j < bins.size(); ++j) {
            // For a 1 V peak on a bin: 1 / sqrt(2) is 0.7071 V RMS, over 0.2236 is 3.162, which is
            // 10.0 dB.
            const double want = referenceDb(ref[j]);
            // 0.01 dB is about 0.12 percent. At -100 dB, or 2.2e-6 V RMS, that allows about 2.6e-9
            // V, well below a float's rounding step near 1 V, so weaker bins are not compared.
            if (want <= -100.0)
                continue;
            ++compared;
            ASSERT_NEAR(f[bins[j]], want, 0.01) << "bin " << bins[j];
        }
        // Without this the loop could pass by skipping every bin. 17 is the number of bins taken
        // around the sine, from 8 below to 8 above.
        EXPECT_GE(compared, 17);
        // The sine's bin stands out at about 10 dB (1 V peak over 0.2236 V RMS).
        const auto peak = std::max_element(f.begin(), f.end()) - f.begin();
        // An index into f is a bin number here, because the settings have no pre-charge and the
        // range begins at 0 Hz.
        EXPECT_EQ(peak, std::lround(frequency / (1e9 / r.points)));
    }
}

TEST_F(SpectralBodies, ASpanWidenedSinceCompilingWritesNoMoreThanTheRecord)
{
    // 2000 points over a quarter of the sample rate: 500 bins. The span then
    // doubles without a new program: the range would be 1000 bins.
    for (MathMeasTokenCodeBody* prototype : {ptcbMathMeasSpectralMag, ptcbMathMeasSpectralPhase}) {
        Settings s;
        s.points = 2000;
        s.fft = 2000;
        s.gateWidth = 2000e-9;
        s.gatePosition = 1000e-9;
        s.span = 250e6;
        s.centre = 125e6;
        s.post = 2;
        Program p(prototype, s);
        ASSERT_EQ(p.outputLength, 500u);
        fillSine(p.source, 10.37e6, s.dt);
        p.startUp();
        // Only the environment changes; ops.length and the destination stay at 500, so the check
        // of the output length still agrees. A body that trusted the new range would write 500
        // floats too many, through the two post-charge points and over the guards.
        p.env()->setSpecFreqSpan(500e6);
        p.env()->setSpecCenterFreq(250e6);
        p.acquire();
        EXPECT_TRUE(p.destination.guardsIntact());
        const std::vector<float> f = p.frame();
        for (uint32_t i = 0; i < p.outputLength; ++i)
            ASSERT_TRUE(std::isfinite(f[i]) && f[i] != kUnwritten) << i;
    }
}

TEST_F(SpectralBodies, ProgramsPreparedRunAndThrownAwayLeaveNoApplicationObjectBehind)
{
    for (MathMeasTokenCodeBody* prototype : {ptcbMathMeasSpectralMag, ptcbMathMeasSpectralPhase}) {
        Program p(prototype, Settings{});
        fillSine(p.source, 10.37e6, 1e-9);
        p.startUp();
        SpectralApp* first = p.body()->appGet();
        ASSERT_NE(first, nullptr);
        for (int i = 0; i < 3; ++i)
            p.acquire();
        // Acquisitions are expected to work on the object that start-up made; it lasts until the
        // exit pass.
        EXPECT_EQ(p.body()->appGet(), first);
        p.exit();
        EXPECT_EQ(p.body()->appGet(), nullptr);
        p.exit();   // a second exit has nothing to delete
    }
}

}  // namespace
