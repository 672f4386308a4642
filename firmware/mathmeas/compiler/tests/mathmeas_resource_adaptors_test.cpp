// Resource adaptors: the adaptor each record kind gets and how it reads and
// writes, the run's adaptor list, measurements through adaptors (second
// sources, the frame measured, the display's indicator values) and the run pool
// holding the largest run.
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/meas_indicators.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "mathmeas/conversions/mathmeas_typed_conversions.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "measurements/mask_proxy.h"
#include "measurements/meas_library.h"
#include "memLib.h"
#include "run_in_task.h"
#include "waveform/wfm_facade.h"

// These tests read the calls the measurement library was asked for.
[[maybe_unused]] static const bool measurementCallsLogged = (Measurements::logCalls(true), true);

namespace {

// The end of an assertion line from the adaptors' module. Put after a failed condition of plain 0,
// it tells that module's unconditional assertions from those raised elsewhere.
constexpr const char* kModule = "file mathmeas/mathmeas_resource_adaptors";

// Runs body in a task of its own; the count of logged assertion lines holding text.
int assertionsOf(const std::string& text, std::function<void()> body)
{
    // The capture has to exist before the task starts, or the assertion line would be lost. The
    // body gets a task of its own because a failed assertion stops the task it occurs in: state 1
    // means stopped, while a body that runs to its end gives 0.
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState(std::move(body))) << "the task stops";
    return log.count(text);
}

// A vector record over samples of its own: frames of points each (one record
// unless segmented), explicit scale and offset as given.
template <typename T>
struct Vector {
    // With frames left at 0 the header is a plain vector with one record; otherwise it is
    // segmented with that many. The samples of all frames lie in one block: 3 frames of 3 points
    // take 9 samples, and frame 2 starts at sample 6.
    Vector(ExpFormatType format, uint32_t points, double scale = 1.0, double offset = 0.0, uint32_t frames = 0)
        : wfm(frames == 0 ? WfmFacade(WFMDATA_VECTOR, 1) : WfmFacade(frames)),
          samples((frames == 0 ? 1 : frames) * points)
    {
        for (uint32_t c = 0; c < (frames == 0 ? 1 : frames); ++c) {
            wfm.setWaveformSizeAndOffsets(format, 0, points, 0, 0, 0, c, 0);
            // The header keeps a pointer into samples and not a copy. The vector must therefore
            // not be reallocated afterwards; the tests assign lists of the same length, which fit
            // the existing storage.
            wfm.setBegOfCurveStorage(&samples[c * points], c, 0);
        }
        wfm.setExplicitDimensionScale(scale, 0, 0);
        wfm.setExplicitDimensionOffset(offset, 0, 0);
        wfm.setImplicitDimensionSize(points, 0, 0);
    }
    // Start of frame c, using the points per frame stored in the header. The index is not checked.
    T* frame(uint32_t c) { return &samples[c * wfm.getImplicitDimensionSize(0, 0)]; }
    WfmFacade wfm;
    std::vector<T> samples;
};

// A record of 32-bit counts, for both the pixmap and the waveform database kind. The storage must
// match the two buffer sizes given to the header, 200 * 500 counts.
struct Pixmap {
    explicit Pixmap(WfmDataType kind) : wfm(kind, 1), counts(500 * 200)
    {
        wfm.setPixMapBufferSizeValues(EXPLICIT_UINT32, 200, 500, 0);
        wfm.setBegOfCurveStorage(counts.data(), 0, 0);
    }
    WfmFacade wfm;
    std::vector<uint32_t> counts;
};

// One run's context over a manager of its own, as the executor sets it up.
class Adaptors : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset has to come first, so that the context picks up the base environment. The list
        // of logged measurement calls is static and outlives a test, so it is emptied here too.
        manager.resetToBaseEnvironment();
        sc.pCurrentEnvironment = manager.fetchCurrentEnvironment();
        Measurements::calls().clear();
    }
    MathMeas_Environment* env() { return sc.pCurrentEnvironment; }
    // Must be declared before sc, which takes its address: members are constructed in this order
    // and destroyed in reverse.
    MathMeas_Environment_Manager manager;
    SnipletContext sc{&manager, nullptr, nullptr};
};

TEST_F(Adaptors, EachRecordKindGetsItsAdaptor)
{
    // Records that differ in one property at a time, so a wrong adaptor points to the property
    // that was misjudged. A float vector gets the direct adaptor only with scale 1 and offset 0;
    // changing either one is enough for the converting adaptor.
    Vector<float> unit(EXPLICIT_FP32, 4);
    Vector<float> scaled(EXPLICIT_FP32, 4, 2.0);
    Vector<float> offset(EXPLICIT_FP32, 4, 1.0, 0.5);
    Vector<int16_t> ints(EXPLICIT_INT16, 4);
    Vector<uint64_t> histogram(EXPLICIT_UINT64, 4);
    // Marks the vector as a vertical histogram; it is still read through the ordinary vector
    // adaptor.
    histogram.wfm.setExplicitDimensionStorageType(EXPLICIT_VERT_HIST, 0, 0);
    Pixmap pixmap(WFMDATA_PIXMAP), database(WFMDATA_ZIZIR);
    WfmFacade constant(WFMDATA_SCALAR_CONST, 1), measurement(WFMDATA_SCALAR_MEAS, 1);
    struct Case {
        const char* what;
        WfmFacade* wfm;
        std::function<bool(GenericResourceAdaptor*)> isExpected;
    };
    // A successful cast to VectorSourceAdaptor does not by itself exclude the direct float
    // adaptor, so the cases for converted vectors also demand that the cast to
    // NormalizedFloatVectorAdaptor fails.
    const Case cases[] = {
        {"float, scale 1, offset 0", &unit.wfm,
         [](GenericResourceAdaptor* a) { return dynamic_cast<NormalizedFloatVectorAdaptor*>(a) != nullptr; }},
        {"float, scale 2", &scaled.wfm,
         [](GenericResourceAdaptor* a) {
             return dynamic_cast<VectorSourceAdaptor*>(a) != nullptr &&
                    dynamic_cast<NormalizedFloatVectorAdaptor*>(a) == nullptr;
         }},
        {"float, offset 0.5", &offset.wfm,
         [](GenericResourceAdaptor* a) { return dynamic_cast<NormalizedFloatVectorAdaptor*>(a) == nullptr; }},
        {"16-bit", &ints.wfm,
         [](GenericResourceAdaptor* a) {
             return dynamic_cast<VectorSourceAdaptor*>(a) != nullptr &&
                    dynamic_cast<NormalizedFloatVectorAdaptor*>(a) == nullptr;
         }},
        {"histogram", &histogram.wfm,
         [](GenericResourceAdaptor* a) { return dynamic_cast<VectorSourceAdaptor*>(a) != nullptr; }},
        {"pixmap", &pixmap.wfm,
         [](GenericResourceAdaptor* a) {
             return dynamic_cast<PixmapSourceAdaptor*>(a) != nullptr &&
                    dynamic_cast<Pixmap_Conversions_Strategy*>(a->pconvConversionGet()) != nullptr;
         }},
        {"waveform database", &database.wfm,
         [](GenericResourceAdaptor* a) { return dynamic_cast<PixmapSourceAdaptor*>(a) != nullptr; }},
        {"constant", &constant,
         [](GenericResourceAdaptor* a) { return dynamic_cast<ScalarSourceAdaptor*>(a) != nullptr; }},
        {"measurement", &measurement,
         [](GenericResourceAdaptor* a) { return dynamic_cast<MeasurementResultAdaptor*>(a) != nullptr; }},
    };
    for (const Case& c : cases) {
        // The last argument says whether the adaptor is entered in the run's list. With 0 it is
        // not, which is why the count can still be 0 at the end of this test.
        GenericResourceAdaptor* a = Mathmeas_Create_Adaptor(sc, c.wfm, 0);
        ASSERT_NE(a, nullptr) << c.what;
        EXPECT_TRUE(c.isExpected(a)) << c.what;
        EXPECT_EQ(a->pwfWfmFacadeGet(), c.wfm) << c.what;
        // Looks at the header in front of the object: 16 bytes before its address lies the
        // identifier of the memory partition it was allocated from, which must be the environment
        // pool of this manager.
        EXPECT_EQ(*reinterpret_cast<PART_ID*>(reinterpret_cast<char*>(a) - 16), manager.fetchEnvPoolPart_Id())
            << c.what << ": from the run's pool";
    }
    // Registration is requested here, yet a null waveform gives a null adaptor and must not use up
    // a place in the list.
    EXPECT_EQ(Mathmeas_Create_Adaptor(sc, nullptr, 1), nullptr);
    EXPECT_EQ(sc.usGenericAdaptorCount, 0) << "no waveform, nothing registered";
}

TEST_F(Adaptors, VectorsReadAtTheRunsIndexAndOnlyUnitFloatsAreWritten)
{
    Vector<float> unit(EXPLICIT_FP32, 4);
    unit.samples = {0.5f, 1.5f, 2.5f, 3.5f};
    GenericResourceAdaptor* direct = Mathmeas_Create_Adaptor(sc, &unit.wfm, 0);
    // The sample index belongs to the context and is shared by the adaptors of a run: getValue()
    // and getAddress() use it, while getValue(i) ignores it. With index 2 the first gives 2.5, and
    // getValue(1) gives 1.5.
    sc.ulSampleIndex = 2;
    EXPECT_EQ(direct->getValue(), 2.5);
    EXPECT_EQ(direct->getValue(1), 1.5);
    EXPECT_EQ(direct->getAddress(), &unit.samples[2]);
    direct->setValue(0.1);
    EXPECT_EQ(unit.samples[2], 0.1f) << "rounded to single precision";
    direct->setValue(1e30);
    EXPECT_EQ(unit.samples[2], 1e30f) << "not clipped";
    EXPECT_EQ(direct->getValue(), static_cast<double>(1e30f));
    // Another record's samples, as the dot assignment exchanges them.
    float other[4] = {7, 8, 9, 10};
    // Given a pointer, setValue exchanges the samples the adaptor reads and writes no value. The
    // index is still 2, so the next read gives other[2], which is 9.
    direct->setValue(static_cast<void*>(other));
    EXPECT_EQ(direct->getValue(), 9.0);

    // Float samples hold units whatever the scale; the strategy reads them as they are.
    Vector<float> scaled(EXPLICIT_FP32, 4, 2.0, 1.0);
    scaled.samples = {1, 2, 3, 4};
    GenericResourceAdaptor* converted = Mathmeas_Create_Adaptor(sc, &scaled.wfm, 0);
    // Sample 2 holds 3 and is returned as 3. Applying scale 2 and offset 1 as for integers would
    // give 7.
    EXPECT_EQ(converted->getValue(), 3.0);
    EXPECT_EQ(converted->getValue(0), 1.0);
    EXPECT_EQ(converted->pvBaseAddressGet(), scaled.samples.data());

    // Integer samples are converted: sample 2 gives 8 * 0.5 + 1 = 5. The smallest 16-bit value,
    // -32768, stands for a null sample and reads as NaN instead of -16383.
    Vector<int16_t> ints(EXPLICIT_INT16, 4, 0.5, 1.0);
    ints.samples = {4, -32768, 8, 0};
    GenericResourceAdaptor* sixteen = Mathmeas_Create_Adaptor(sc, &ints.wfm, 0);
    EXPECT_EQ(sixteen->getValue(0), 3.0) << "4 * 0.5 + 1";
    EXPECT_TRUE(std::isnan(sixteen->getValue(1))) << "a null sample";
    EXPECT_EQ(sixteen->getValue(), 5.0);
    delete direct;
    delete converted;
    delete sixteen;
}

TEST_F(Adaptors, ConstantsAndMeasurementResultsWriteTheirRecords)
{
    WfmFacade constant(WFMDATA_SCALAR_CONST, 1);
    constant.setManifestConstantValue(2.5);
    GenericResourceAdaptor* c = Mathmeas_Create_Adaptor(sc, &constant, 0);
    EXPECT_EQ(c->getValue(), 2.5);
    // The write goes through to the record, so the adaptor and the header must agree afterwards.
    c->setValue(-4.0);
    EXPECT_EQ(c->getValue(), -4.0);
    EXPECT_EQ(constant.getManifestConstantValue(), -4.0);
    // Adaptors over a plain value with no record behind them; the copy is given its own context
    // argument and takes over the value.
    ScalarSourceAdaptor own(&sc, 3.0);
    ScalarSourceAdaptor copy(&sc, own);
    EXPECT_EQ(copy.getValue(), 3.0);

    WfmFacade result(WFMDATA_SCALAR_MEAS, 1);
    result.setMeasurementValue(1.25);
    // Starts out invalid to show two things: reading returns the stored value whatever its
    // validity, and writing a value also marks the record as good.
    result.setMeasurementValidity(QUAL_NULL_WAVEFORM);
    auto* m = dynamic_cast<MeasurementResultAdaptor*>(Mathmeas_Create_Adaptor(sc, &result, 0));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getValue(), 1.25);
    m->setValue(6.0);
    EXPECT_EQ(result.getMeasurementValue(), 6.0);
    EXPECT_EQ(result.getMeasurementValidity(), QUAL_GOOD);
    EXPECT_EQ(m->getValue(), 6.0);
    // Sets the value together with the label of the measurement it came from. The copy made below
    // must carry both.
    m->setMeasurement(7.0, static_cast<MathMeas_MeasName>(12));
    EXPECT_EQ(m->fetchTargetMeasLabel(), 12);
    MeasurementResultAdaptor taken(&sc, *m);
    EXPECT_EQ(taken.getValue(), 7.0);
    EXPECT_EQ(taken.fetchTargetMeasLabel(), 12);
    delete c;
    delete m;
}

TEST_F(Adaptors, AVectorAdaptorFollowsTheFrameItIsPointedAt)
{
    // Three frames of three points. The tens digit names the frame and the units digit the point,
    // so a wrong frame and a wrong sample can be told apart. The second record holds the same
    // numbers as integers with scale 2.
    Vector<float> segmented(EXPLICIT_FP32, 3, 1.0, 0.0, 3);
    segmented.samples = {1, 2, 3, 11, 12, 13, 21, 22, 23};
    Vector<int16_t> scaled(EXPLICIT_INT16, 3, 2.0, 0.0, 3);
    scaled.samples = {1, 2, 3, 11, 12, 13, 21, 22, 23};
    GenericResourceAdaptor* adaptors[] = {Mathmeas_Create_Adaptor(sc, &segmented.wfm, 0),
                                          Mathmeas_Create_Adaptor(sc, &scaled.wfm, 0)};
    const double scales[] = {1.0, 2.0};
    void* frame2[] = {segmented.frame(2), scaled.frame(2)};
    for (int k = 0; k < 2; ++k) {
        GenericResourceAdaptor* a = adaptors[k];
        // Selects frame 2, whose samples are 21, 22 and 23. At index 1 the direct adaptor returns
        // 22 and the converting one 44.
        a->setRecordAccessInfo(0, 2);
        sc.ulSampleIndex = 1;
        EXPECT_EQ(a->getValue(), 22.0 * scales[k]);
        EXPECT_EQ(a->pvBaseAddressGet(), frame2[k]);
        // The adaptor's base address and the base in its sample pointer are separate, and reads
        // can go through either. Moving just one would leave some reads in the old frame.
        EXPECT_EQ(a->pSamplePtrGet()->base, frame2[k]) << "the sample pointer follows";
        // Going back to frame 0 shows that the offset is taken from the start of the record and
        // not added to the frame selected before.
        a->setRecordAccessInfo(0, 0);
        EXPECT_EQ(a->getValue(0), 1.0 * scales[k]);
        delete a;
    }
    // A constant has no frames: pointing it at one changes nothing.
    WfmFacade constant(WFMDATA_SCALAR_CONST, 1);
    constant.setManifestConstantValue(5.0);
    GenericResourceAdaptor* c = Mathmeas_Create_Adaptor(sc, &constant, 0);
    c->setRecordAccessInfo(1, 2);
    EXPECT_EQ(c->getValue(), 5.0);
    delete c;
}

TEST_F(Adaptors, UnsupportedOperationsAndWrongRecordKindsAreFaults)
{
    // Static so that the lambdas below, which capture nothing, can reach them. They are pointed at
    // this test's locals, and the faults all run before those go out of scope.
    static Vector<float>* scaled;
    static WfmFacade* invalid;
    static WfmFacade* measurement;
    Vector<float> s(EXPLICIT_FP32, 4, 2.0);
    // A set holds no invalid record: a header that reports one.
    struct InvalidKind : WfmFacade {
        // Built as an ordinary constant; just the reported kind is overridden, so the factory sees
        // an invalid record although the header itself is sound.
        InvalidKind() : WfmFacade(WFMDATA_SCALAR_CONST, 1) {}
        WfmDataType getWaveformDataType(uint32_t) const override { return WFMDATA_INVALID; }
    } i;
    WfmFacade m(WFMDATA_SCALAR_MEAS, 1);
    scaled = &s;
    invalid = &i;
    measurement = &m;
    static SnipletContext* context;
    context = &sc;
    // Line printed by an assertion whose condition is literally 0, the form used for operations an
    // adaptor does not support.
    const std::string zero = std::string("Assertion failed: 0, ") + kModule;
    struct Case {
        const char* what;
        std::string text;
        std::function<void()> fault;
    };
    const Case cases[] = {
        {"writing a converted vector", zero, [] { Mathmeas_Create_Adaptor(*context, &scaled->wfm, 0)->setValue(1.0); }},
        {"the address of a converted sample", zero,
         [] { Mathmeas_Create_Adaptor(*context, &scaled->wfm, 0)->getAddress(); }},
        {"an invalid record", zero, [] { Mathmeas_Create_Adaptor(*context, invalid, 1); }},
        {"a base operation", zero,
         [] {
             static GenericStackAdaptor stackValue;
             // Called through the base type, so that getValue with an index is looked up in
             // GenericResourceAdaptor.
             static_cast<GenericResourceAdaptor&>(stackValue).getValue(3);
         }},
        {"measuring a measurement target", zero,
         [] { Mathmeas_Create_Adaptor(*context, measurement, 0)->doMeasurement(static_cast<MathMeas_MeasName>(1), nullptr); }},
        {"a vector adaptor over a constant", "pwf && (pwf->getWaveformDataType() == WFMDATA_VECTOR)",
         [] {
             // The factory would choose another adaptor for a constant. Constructing this one
             // directly in the pool is what reaches the check in its constructor.
             static WfmFacade constant(WFMDATA_SCALAR_CONST, 1);
             new (context->pmpEnvironmentPool) VectorSourceAdaptor(context, &constant);
         }},
        {"the header of a measurement without an object", "pwf != (void *) NULL && pmeasMeasurement != (void *) NULL",
         [] {
             auto* a = static_cast<MeasurementSourceAdaptor*>(Mathmeas_Create_Adaptor(*context, measurement, 0));
             // The header passed is valid, so it is the absent measurement object that makes the
             // condition fail.
             a->setWfmHeaderMeasurement(measurement);
         }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(assertionsOf(c.text, c.fault), 1) << c.what;
}

TEST_F(Adaptors, TheListTakesNinetyAdaptorsAndStaysNullTerminated)
{
    static std::vector<WfmFacade>* constants;
    // One record more than the list can take. The loop below registers 89, the next makes 90, and
    // the last record is for the attempts made when the list is full.
    std::vector<WfmFacade> k(MAX_NUM_GENERIC_ADAPTORS, WfmFacade(WFMDATA_SCALAR_CONST, 1));
    constants = &k;
    for (int i = 0; i < MAX_NUM_GENERIC_ADAPTORS - 2; ++i)
        ASSERT_NE(Mathmeas_Create_Adaptor(sc, &k[i], 1), nullptr);
    ASSERT_EQ(sc.usGenericAdaptorCount, 89);
    GenericResourceAdaptor* ninetieth = Mathmeas_Create_Adaptor(sc, &k[89], 1);
    EXPECT_EQ(sc.usGenericAdaptorCount, 90);
    EXPECT_EQ(sc.pgraGenericAdaptors[89], ninetieth);
    // The array has one element more than the 90 adaptors allowed, and that element must stay null
    // because it ends the list.
    EXPECT_EQ(sc.pgraGenericAdaptors[90], nullptr);
    EXPECT_EQ(sc.pgraGenericAdaptors[0]->pwfWfmFacadeGet(), &k[0]);
    // An adaptor that is not registered leaves the list alone.
    EXPECT_NE(Mathmeas_Create_Adaptor(sc, &k[90], 0), nullptr);
    EXPECT_EQ(sc.usGenericAdaptorCount, 90);
    static SnipletContext* context;
    context = &sc;
    // With 90 registered, the condition 90 < 90 fails. The count and the final null are checked
    // again afterwards: the assertion has to come before anything is written to the list.
    EXPECT_EQ(assertionsOf("sc.usGenericAdaptorCount < (MAX_NUM_GENERIC_ADAPTORS-1)",
                           [] { Mathmeas_Create_Adaptor(*context, &(*constants)[90], 1); }),
              1);
    EXPECT_EQ(sc.usGenericAdaptorCount, 90);
    EXPECT_EQ(sc.pgraGenericAdaptors[90], nullptr);
}

// ---- Measurements ----

std::vector<MeasurementsCall> callsOf(MeasurementsCall::Kind kind)
{
    // Copies of the logged calls of one kind, in the order they were made, so clearing the log
    // later does not affect the result.
    std::vector<MeasurementsCall> out;
    for (const MeasurementsCall& c : Measurements::calls())
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

TEST_F(Adaptors, AFirstSourceWithoutAcquisitionsIsMeasuredAlone)
{
    Vector<float> first(EXPLICIT_FP32, 4), second(EXPLICIT_FP32, 4);
    GenericResourceAdaptor* a = Mathmeas_Create_Adaptor(sc, &first.wfm, 1);
    GenericResourceAdaptor* b = Mathmeas_Create_Adaptor(sc, &second.wfm, 1);
    const auto name = static_cast<MathMeas_MeasName>(7);
    // The same pair measured before and after the first source has an acquisition. Just the first
    // source's count changes, so it alone decides whether the second one takes part.
    for (uint32_t accumulated : {0u, 1u}) {
        Measurements::calls().clear();
        first.wfm.setAccumulatedWfmCnt(accumulated, 0);
        GenericResourceAdaptor* r = a->doMeasurement(name, b);
        // The result is a new adaptor around a measurement object. It carries the label asked for
        // and the header of the first source, not of the second.
        auto* result = dynamic_cast<MeasurementSourceAdaptor*>(r);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->fetchTargetMeasLabel(), name);
        EXPECT_EQ(result->pwfWfmFacadeGet(), &first.wfm);
        const std::vector<MeasurementsCall> measured = callsOf(MeasurementsCall::MEASURE);
        ASSERT_EQ(measured.size(), 1u) << accumulated;
        EXPECT_EQ(measured[0].name, 7);
        // The measurement reads its samples through the strategy of the adaptor it was called on,
        // so both must refer to the same object.
        EXPECT_EQ(measured[0].self->conversionGet(), a->pconvConversionGet());
        if (accumulated == 0)
            EXPECT_EQ(measured[0].second, nullptr) << "no acquisition yet: no second source";
        else {
            ASSERT_NE(measured[0].second, nullptr);
            EXPECT_EQ(measured[0].secondConversion, b->pconvConversionGet());
            EXPECT_EQ(measured[0].secondSourceIndex, 1) << "on a source-2 environment";
            EXPECT_EQ(measured[0].secondManager, nullptr);
        }
    }
    // A measurement record's own value, and one without a strategy asserting on
    // a second source without one.
    static GenericResourceAdaptor* strategyLess;
    static GenericResourceAdaptor* firstSource;
    static WfmFacade constant(WFMDATA_SCALAR_CONST, 1);
    // A constant's adaptor has no conversion strategy, which a second source needs. The first
    // source still has the count of 1 from the loop's last pass; with 0 the second source would be
    // left out.
    strategyLess = Mathmeas_Create_Adaptor(sc, &constant, 0);
    firstSource = a;
    EXPECT_EQ(assertionsOf("pgraRef->pconvConversionGet()",
                           [] { firstSource->doMeasurement(static_cast<MathMeas_MeasName>(7), strategyLess); }),
              1);
}

TEST_F(Adaptors, TheEnvironmentsFrameSelectionIsMeasuredWithinTheFrames)
{
    // The record's slot, its number of frames, the two frame selections in the environment and the
    // frame that must be measured.
    struct Case {
        WfmSlotIdType slot;
        uint32_t frames;   // 0: not segmented
        int32_t live, ref;
        uint32_t measured;
    };
    // The slot decides which selection counts, and the result is kept within 0 and the last frame.
    // With 5 frames the last is 4, so 7 and 9 become 4, and -3 and -1 become 0. In the cases that
    // select, the other selection has a different value, so using the wrong one would show.
    const Case cases[] = {
        {10, 5, 0, 7, 4},    // a reference past its last frame: the last
        {10, 5, 0, 2, 2},    // a reference within
        {2, 5, 3, 7, 3},     // a channel takes the live selection
        {6, 5, 9, 0, 4},     // so does math
        {14, 5, 3, 3, 0},    // a measurement slot selects none
        {10, 5, 0, -3, 0},   // a client's negative selection: the first
        {2, 5, -1, 0, 0},
        {10, 0, 0, 2, 0},    // one record
    };
    for (const Case& c : cases) {
        Measurements::calls().clear();
        Vector<float> v(EXPLICIT_FP32, 2, 1.0, 0.0, c.frames);
        v.wfm.setWfmSetSlotID(c.slot);
        v.wfm.setAccumulatedWfmCnt(1, 0);
        env()->setSelFrameLiveR(c.live);
        env()->setSelFrameRefR(c.ref);
        GenericResourceAdaptor* a = Mathmeas_Create_Adaptor(sc, &v.wfm, 0);
        a->doMeasurement(static_cast<MathMeas_MeasName>(3), nullptr);
        MaskProxy mask;
        // Mask counting must pick the frame by the same rule as a measurement; otherwise the two
        // would describe different frames of one record.
        a->maskCount(mask);
        const std::vector<MeasurementsCall> measured = callsOf(MeasurementsCall::MEASURE);
        const std::vector<MeasurementsCall> counted = callsOf(MeasurementsCall::MASK_COUNT);
        ASSERT_EQ(measured.size(), 1u);
        ASSERT_EQ(counted.size(), 1u);
        EXPECT_EQ(measured[0].record, c.measured) << "slot " << c.slot << " live " << c.live << " ref " << c.ref;
        EXPECT_EQ(counted[0].record, c.measured) << "slot " << c.slot << " live " << c.live << " ref " << c.ref;
        EXPECT_EQ(counted[0].argument, &mask);
        // Calls the selection directly on a measurement object made for the purpose. The return
        // value tells whether a frame other than the first was selected: true for frame 4, false
        // for frame 0.
        auto* source = new (sc.pmpEnvironmentPool)
            MeasurementSourceAdaptor(&sc, manager.createMeasurement(a->pconvConversionGet(), 0));
        EXPECT_EQ(source->setMeasAccessInfo(a->pconvConversionGet()), c.measured != 0);
        delete a;
        // Brings the manager back to its base environment before the next case sets its
        // selections.
        manager.resetToBaseEnvironment();
    }
}

TEST_F(Adaptors, TheIndicatorsFollowTheMeasurementAskedToBeShown)
{
    Vector<float> first(EXPLICIT_FP32, 2), second(EXPLICIT_FP32, 2);
    first.wfm.setWfmSetSlotID(3);
    second.wfm.setWfmSetSlotID(9);
    first.wfm.setAccumulatedWfmCnt(1, 0);
    WfmFacade slot(WFMDATA_SCALAR_MEAS, 1);
    slot.setWfmSetSlotID(16);   // measurement 3
    // The two settings that ask for a measurement to be shown, whether a second source takes part,
    // the source indicators before the call, and whether they are expected to change.
    struct Case {
        const char* what;
        int32_t immediate, indicate;
        bool withSecond;
        float before18, before19;
        bool indicated;
    };
    // 22 stands for no source indicated. The target in slot 16 is measurement 3, so asking for 3
    // matches it and asking for 4 does not. Asking for 0 matches only while the immediate
    // measurement is switched on, which separates the first case from the last.
    const Case cases[] = {
        {"the immediate measurement, shown", static_cast<int32_t>(mathenv::ON), 0, true, 22.0f, 22.0f, true},
        {"the target's slot", static_cast<int32_t>(mathenv::OFF), 3, true, 5.0f, 5.0f, true},
        {"one source only", static_cast<int32_t>(mathenv::OFF), 3, false, 22.0f, 5.0f, true},
        {"another slot", static_cast<int32_t>(mathenv::OFF), 4, true, 22.0f, 5.0f, false},
        {"the immediate one, not shown", static_cast<int32_t>(mathenv::OFF), 0, true, 22.0f, 5.0f, false},
    };
    for (const Case& c : cases) {
        sc.pwfTarget = &slot;
        env()->setMeasImmedIndicate(c.immediate);
        env()->setMeasIdxToIndicate(c.indicate);
        // The indicator values are global, so the positions and both source entries are set again
        // for each case. The value 1 makes it visible when a position is turned into NaN.
        for (int i = 0; i < 12; ++i)
            fMeasIndVals[i] = 1.0f;
        fMeasIndVals[18] = c.before18;
        fMeasIndVals[19] = c.before19;
        GenericResourceAdaptor* a = Mathmeas_Create_Adaptor(sc, &first.wfm, 0);
        GenericResourceAdaptor* b = Mathmeas_Create_Adaptor(sc, &second.wfm, 0);
        a->doMeasurement(static_cast<MathMeas_MeasName>(3), c.withSecond ? b : nullptr);
        // The requested index is passed on in every case, also when this measurement is not the
        // one shown.
        EXPECT_EQ(fMeasIndVals[20], static_cast<float>(c.indicate)) << c.what;
        EXPECT_EQ(fMeasIndVals[18], c.indicated ? 3.0f : c.before18) << c.what;
        // The second entry changes only if there is a second source. With one source it keeps its
        // old value, 5 in the third case, while the first entry becomes 3.
        EXPECT_EQ(fMeasIndVals[19], c.indicated && c.withSecond ? 9.0f : c.before19) << c.what;
        // The positions are forgotten only when no source was indicated before.
        EXPECT_EQ(std::isnan(fMeasIndVals[0]), c.indicated && c.before18 == 22.0f) << c.what;
        EXPECT_EQ(std::isnan(fMeasIndVals[11]), c.indicated && c.before18 == 22.0f) << c.what;
        delete a;
        delete b;
        manager.resetToBaseEnvironment();
    }
}

// ---- The pool ----

TEST(AdaptorPool, TheLargestRunFitsThePoolWithoutSuspendingTheExecutor)
{
    // The strategy of the largest sample type.
    constexpr bool wide = sizeof(IntConversions_WithFancyPoints<unsigned long long>) >=
                          sizeof(FpConversions_WithFancyPoints<double>);
    // Static because the task's body captures nothing. The records are made outside the task, so
    // that the pool's figures cover the adaptors and not the samples.
    static std::vector<std::unique_ptr<Vector<uint64_t>>> vectors;
    vectors.clear();
    for (int i = 0; i < MAX_NUM_GENERIC_ADAPTORS - 1; ++i) {
        // Both formats use 8 bytes per sample, so uint64_t storage serves either one. The format
        // is the one whose strategy object is larger, which makes this the most demanding run for
        // the pool.
        vectors.push_back(std::make_unique<Vector<uint64_t>>(wide ? EXPLICIT_UINT64 : EXPLICIT_FP64, 4));
        // Without an acquisition the second source would be left out of the measurement, and the
        // run would not be the largest.
        vectors.back()->wfm.setAccumulatedWfmCnt(1, 0);
    }
    static MEM_PART_STATS used;
    std::function<void()> run = [] {
        MathMeas_Environment_Manager manager;
        manager.resetToBaseEnvironment();
        SnipletContext sc(&manager, nullptr, nullptr);
        sc.pCurrentEnvironment = manager.fetchCurrentEnvironment();
        for (auto& v : vectors)
            Mathmeas_Create_Adaptor(sc, &v->wfm, 1);
        // Done after the list is full, so the measurement's objects come on top of the 90
        // adaptors.
        sc.pgraGenericAdaptors[0]->doMeasurement(static_cast<MathMeas_MeasName>(5), sc.pgraGenericAdaptors[1]);
        // The figures have to be read before the manager goes out of scope at the end of the body;
        // they are stored in a static so the test can check them afterwards.
        memPartInfoGet(manager.fetchEnvPoolPart_Id(), &used);
    };
    // 0 means the body ran to its end. A task stopped by an assertion would give 1, as in the
    // fault tests above.
    EXPECT_EQ(fwtest::runInTaskState(run), 0) << "the run ends";
    // 90 adaptors with strategies and sample pointers; the first source's object
    // and its adaptor (the second source's object took its environment along).
    EXPECT_EQ(used.numBlocksAlloc, 3u * 90 + 2);
    EXPECT_GT(used.numBytesAlloc, 14416u) << "more than the board's 32-bit objects took";
    EXPECT_LE(used.numBytesAlloc, MATHMEAS_ENV_POOL_BYTES);
    // Frees the records now; being static, they would otherwise last until the program ends.
    vectors.clear();
}

}  // namespace
