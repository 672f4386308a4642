// The bodies of AVG, MIN, MAX, INTG, DIFF and FILTER as the libraries name
// them. Only their prototypes and capability lists are here; their passes keep
// the interface's defaults until the run time of these functions fills them.
#pragma once
#include <cstdint>

#include "mathmeas/runtime/mathmeas_code.h"

constexpr uint32_t MATHMEAS_ACCUMULATING_SCALAR_CAPABILITIES =
    THREADED_CODE | NONTHREADED_CODE | INITIALIZE_PER_ACQ_CODE;                      // 0x4A0
constexpr uint32_t MATHMEAS_ACCUMULATING_VECTOR_CAPABILITIES = THREADED_CODE | INITIALIZE_PER_ACQ_CODE;   // 0x420
constexpr uint32_t MATHMEAS_PLAIN_FUNCTION_CAPABILITIES = THREADED_CODE | NONTHREADED_CODE;              // 0xA0
constexpr uint32_t MATHMEAS_FILTER_CAPABILITIES = NONTHREADED_CODE;                                      // 0x80

#define MATHMEAS_LEAST_BODY_CLASS(Name)                                                            \
    class Name : public MathMeasTokenCodeBody {                                                    \
    public:                                                                                        \
        explicit Name(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}              \
        MathMeasTokenCodeBody* clone() override { return new Name(ulCapabilityList); }            \
        size_t howbig() override { return sizeof(Name); }                                          \
    }

MATHMEAS_LEAST_BODY_CLASS(MathMeasConstMinMaxAvg);
MATHMEAS_LEAST_BODY_CLASS(MathMeasScalarAvg);
MATHMEAS_LEAST_BODY_CLASS(MathMeasVectorAvg);
MATHMEAS_LEAST_BODY_CLASS(MathMeasScalarMin);
MATHMEAS_LEAST_BODY_CLASS(MathMeasVectorMin);
MATHMEAS_LEAST_BODY_CLASS(MathMeasScalarMax);
MATHMEAS_LEAST_BODY_CLASS(MathMeasVectorMax);
MATHMEAS_LEAST_BODY_CLASS(MathMeasScalarIntg);
MATHMEAS_LEAST_BODY_CLASS(MathMeasVectorIntg);
MATHMEAS_LEAST_BODY_CLASS(MathMeasScalarDiff);
MATHMEAS_LEAST_BODY_CLASS(MathMeasVectorDiff);
MATHMEAS_LEAST_BODY_CLASS(MathMeasFilter);
#undef MATHMEAS_LEAST_BODY_CLASS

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
