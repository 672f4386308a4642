// The bodies of AVG, MIN and MAX (folded over acquisitions into a persistent
// temporary), INTG and DIFF (along the record, restarting every frame) and
// FILTER (two boxcar passes over each frame after a null repair).
#pragma once
#include <cstdint>

#include "mathmeas/runtime/mathmeas_code.h"

template <typename T>
class SamplePtr;

constexpr uint32_t MATHMEAS_ACCUMULATING_SCALAR_CAPABILITIES =
    THREADED_CODE | NONTHREADED_CODE | INITIALIZE_PER_ACQ_CODE;                      // 0x4A0
constexpr uint32_t MATHMEAS_ACCUMULATING_VECTOR_CAPABILITIES = THREADED_CODE | INITIALIZE_PER_ACQ_CODE;   // 0x420
constexpr uint32_t MATHMEAS_PLAIN_FUNCTION_CAPABILITIES = THREADED_CODE | NONTHREADED_CODE;              // 0xA0
constexpr uint32_t MATHMEAS_FILTER_CAPABILITIES = NONTHREADED_CODE;                                      // 0x80

// The status-change bits that start AVG, MIN and MAX again, and the one that
// says no source brought a newer acquisition.
constexpr uint32_t MATHMEAS_AVG_RESET_BITS = 0x100007;
constexpr uint32_t MATHMEAS_AVG_NO_NEW_DATA = 0x2000;

// Shared state of the acquisition folds; MIN and MAX leave the weight alone.
class MathMeasAvg : public MathMeasTokenCodeBody {
public:
    explicit MathMeasAvg(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities | INITIALIZE_PER_ACQ_CODE) {}
    SnipletContext& scInitializePerAcq(SnipletContext& context) override;
    SnipletContext& scGenericAvgFn(SnipletContext& context);

    uint64_t ullLastAcquisition = 0;
    int32_t lHoldResult = 0;
    uint32_t ulResetBits = 0;
    uint32_t ulAcqCount = 0;
    double dAvgWeight = 0.0;
};

class MathMeasMinMax : public MathMeasTokenCodeBody {
public:
    explicit MathMeasMinMax(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities | INITIALIZE_PER_ACQ_CODE) {}
    SnipletContext& scInitializePerAcq(SnipletContext& context) override;
    SnipletContext& scGenericMinFn(SnipletContext& context);
    SnipletContext& scGenericMaxFn(SnipletContext& context);

    uint64_t ullLastAcquisition = 0;
    int32_t lHoldResult = 0;
    uint32_t ulResetBits = 0;
    uint32_t ulAcqCount = 0;
    double dAvgWeight = 0.0;
};

// A leaf: clone copies the state; Step is the fold its passes run.
#define MATHMEAS_FOLD_LEAF(Name, Base, Step, NonThreaded)                                           \
    class Name : public Base {                                                                      \
    public:                                                                                         \
        explicit Name(uint32_t capabilities) : Base(capabilities) {}                                \
        MathMeasTokenCodeBody* clone() override { return new Name(*this); }                         \
        size_t howbig() override { return sizeof(Name); }                                           \
        SnipletContext& scThreaded(SnipletContext& context) override { return Step(context); }      \
        NonThreaded                                                                                 \
    }
#define MATHMEAS_FOLD_NONTHREADED(Step) \
    SnipletContext& scNonThreaded(SnipletContext& context) override { return Step(context); }

MATHMEAS_FOLD_LEAF(MathMeasScalarAvg, MathMeasAvg, scGenericAvgFn, MATHMEAS_FOLD_NONTHREADED(scGenericAvgFn));
MATHMEAS_FOLD_LEAF(MathMeasVectorAvg, MathMeasAvg, scGenericAvgFn, );
MATHMEAS_FOLD_LEAF(MathMeasScalarMin, MathMeasMinMax, scGenericMinFn, MATHMEAS_FOLD_NONTHREADED(scGenericMinFn));
MATHMEAS_FOLD_LEAF(MathMeasVectorMin, MathMeasMinMax, scGenericMinFn, );
MATHMEAS_FOLD_LEAF(MathMeasScalarMax, MathMeasMinMax, scGenericMaxFn, MATHMEAS_FOLD_NONTHREADED(scGenericMaxFn));
MATHMEAS_FOLD_LEAF(MathMeasVectorMax, MathMeasMinMax, scGenericMaxFn, );
#undef MATHMEAS_FOLD_LEAF
#undef MATHMEAS_FOLD_NONTHREADED

// The constant's value stays on the stack as the function's.
class MathMeasConstMinMaxAvg : public MathMeasTokenCodeBody {
public:
    explicit MathMeasConstMinMaxAvg(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}
    MathMeasTokenCodeBody* clone() override { return new MathMeasConstMinMaxAvg(*this); }
    size_t howbig() override { return sizeof(MathMeasConstMinMaxAvg); }
    SnipletContext& scThreaded(SnipletContext& context) override { return context; }
    SnipletContext& scNonThreaded(SnipletContext& context) override { return context; }
};

// Trapezoid integral; the value before the first sample counts as 0.
class MathMeasIntg : public MathMeasTokenCodeBody {
public:
    explicit MathMeasIntg(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}
    double dHalfInterval = 0.0;
    double dPrevious = 0.0;
    double dIntegral = 0.0;

protected:
    SnipletContext& step(SnipletContext& context);
};

class MathMeasScalarIntg : public MathMeasIntg {
public:
    explicit MathMeasScalarIntg(uint32_t capabilities) : MathMeasIntg(capabilities) {}
    MathMeasTokenCodeBody* clone() override { return new MathMeasScalarIntg(*this); }
    size_t howbig() override { return sizeof(MathMeasScalarIntg); }
    SnipletContext& scInitializePerAcq(SnipletContext& context) override;
    SnipletContext& scThreaded(SnipletContext& context) override { return step(context); }
    SnipletContext& scNonThreaded(SnipletContext& context) override { return step(context); }
};

class MathMeasVectorIntg : public MathMeasIntg {
public:
    explicit MathMeasVectorIntg(uint32_t capabilities) : MathMeasIntg(capabilities) {}
    MathMeasTokenCodeBody* clone() override { return new MathMeasVectorIntg(*this); }
    size_t howbig() override { return sizeof(MathMeasVectorIntg); }
    SnipletContext& scInitializePerAcq(SnipletContext& context) override;
    SnipletContext& scThreaded(SnipletContext& context) override { return step(context); }
};

class MathMeasScalarDiff : public MathMeasTokenCodeBody {
public:
    explicit MathMeasScalarDiff(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}
    MathMeasTokenCodeBody* clone() override { return new MathMeasScalarDiff(*this); }
    size_t howbig() override { return sizeof(MathMeasScalarDiff); }
    SnipletContext& scThreaded(SnipletContext& context) override;
    SnipletContext& scNonThreaded(SnipletContext& context) override { return scThreaded(context); }
};

// Backward difference; the value before the first sample counts as 0.
class MathMeasVectorDiff : public MathMeasTokenCodeBody {
public:
    explicit MathMeasVectorDiff(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}
    MathMeasTokenCodeBody* clone() override { return new MathMeasVectorDiff(*this); }
    size_t howbig() override { return sizeof(MathMeasVectorDiff); }
    SnipletContext& scInitializePerAcq(SnipletContext& context) override;
    SnipletContext& scThreaded(SnipletContext& context) override;
    double dRate = 0.0;
    double dPrevious = 0.0;
};

// Pops output, scratch and source adaptors and filters every frame of the
// source into the output.
class MathMeasFilter : public MathMeasTokenCodeBody {
public:
    explicit MathMeasFilter(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}
    ~MathMeasFilter() override = default;
    MathMeasTokenCodeBody* clone() override { return new MathMeasFilter(*this); }
    size_t howbig() override { return sizeof(MathMeasFilter); }
    SnipletContext& scNonThreaded(SnipletContext& context) override;
};

// The filter modes as the environment gives them.
constexpr uint32_t MATHcentered = 0x780004;
constexpr uint32_t MATHshifted = 0x784004;

// One running-sum boxcar pass of half-width h over n floats.
void math_fsmoothFloatToFloat(const float* src, float* dst, uint32_t mode, uint32_t h, uint32_t n);
// n samples in units from the cursor's first index, special values kept.
void math_fsmoothIdentity(SamplePtr<double>* source, float* dst, uint32_t n);
// The same with null, under- and over-range samples interpolated between valid ones.
void math_interpolateSampleToFloat(SamplePtr<double>* source, float* dst, uint32_t n);
// The boxcar width for a rise time over a record of len samples at interval dt.
uint32_t mathmeasFilterWidth(double risetime, double dt, uint32_t len);

extern MathMeasTokenCodeBody* ptcbMathMeasConstMinMaxAvg;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarAvg;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorAvg;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarMin;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorMin;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarMax;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorMax;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarIntg;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorIntg;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarDiff;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorDiff;
extern MathMeasTokenCodeBody* ptcbMathMeasFilter;

MathMeasTokenCodeBody* MathMeasCreateConstMinMaxAvgCB();
MathMeasTokenCodeBody* MathMeasCreateScalarAvgCB();
MathMeasTokenCodeBody* MathMeasCreateVectorAvgCB();
MathMeasTokenCodeBody* MathMeasCreateScalarMinCB();
MathMeasTokenCodeBody* MathMeasCreateVectorMinCB();
MathMeasTokenCodeBody* MathMeasCreateScalarMaxCB();
MathMeasTokenCodeBody* MathMeasCreateVectorMaxCB();
MathMeasTokenCodeBody* MathMeasCreateScalarIntgCB();
MathMeasTokenCodeBody* MathMeasCreateVectorIntgCB();
MathMeasTokenCodeBody* MathMeasCreateScalarDiffCB();
MathMeasTokenCodeBody* MathMeasCreateVectorDiffCB();

// Each makes its family's prototypes in the order above.
void MathMeasCreateAvgCB();
void MathMeasCreateIntgCB();
void MathMeasCreateDiffCB();
MathMeasTokenCodeBody* MathMeasCreateFilterCB();
