#include "mathmeas/runtime/bodies/mathmeas_accumulating_bodies.h"

#include "shellSym.h"

MathMeasTokenCodeBody* ptcbMathMeasConstMinMaxAvg = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarAvg = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorAvg = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarMin = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorMin = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarMax = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorMax = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarIntg = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorIntg = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarDiff = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorDiff = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasFilter = nullptr;

MathMeasTokenCodeBody* MathMeasCreateConstMinMaxAvgCB() { return ptcbMathMeasConstMinMaxAvg = new MathMeasConstMinMaxAvg(MATHMEAS_PLAIN_FUNCTION_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateScalarAvgCB() { return ptcbMathMeasScalarAvg = new MathMeasScalarAvg(MATHMEAS_ACCUMULATING_SCALAR_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateVectorAvgCB() { return ptcbMathMeasVectorAvg = new MathMeasVectorAvg(MATHMEAS_ACCUMULATING_VECTOR_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateScalarMinCB() { return ptcbMathMeasScalarMin = new MathMeasScalarMin(MATHMEAS_ACCUMULATING_SCALAR_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateVectorMinCB() { return ptcbMathMeasVectorMin = new MathMeasVectorMin(MATHMEAS_ACCUMULATING_VECTOR_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateScalarMaxCB() { return ptcbMathMeasScalarMax = new MathMeasScalarMax(MATHMEAS_ACCUMULATING_SCALAR_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateVectorMaxCB() { return ptcbMathMeasVectorMax = new MathMeasVectorMax(MATHMEAS_ACCUMULATING_VECTOR_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateScalarIntgCB() { return ptcbMathMeasScalarIntg = new MathMeasScalarIntg(MATHMEAS_ACCUMULATING_SCALAR_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateVectorIntgCB() { return ptcbMathMeasVectorIntg = new MathMeasVectorIntg(MATHMEAS_ACCUMULATING_VECTOR_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateScalarDiffCB() { return ptcbMathMeasScalarDiff = new MathMeasScalarDiff(MATHMEAS_PLAIN_FUNCTION_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateVectorDiffCB() { return ptcbMathMeasVectorDiff = new MathMeasVectorDiff(MATHMEAS_ACCUMULATING_VECTOR_CAPABILITIES); }
MathMeasTokenCodeBody* MathMeasCreateFilterCB() { return ptcbMathMeasFilter = new MathMeasFilter(MATHMEAS_FILTER_CAPABILITIES); }

void MathMeasCreateAvgCB()
{
    MathMeasCreateConstMinMaxAvgCB();
    MathMeasCreateScalarAvgCB();
    MathMeasCreateVectorAvgCB();
    MathMeasCreateScalarMinCB();
    MathMeasCreateVectorMinCB();
    MathMeasCreateScalarMaxCB();
    MathMeasCreateVectorMaxCB();
}

void MathMeasCreateIntgCB()
{
    MathMeasCreateScalarIntgCB();
    MathMeasCreateVectorIntgCB();
}

void MathMeasCreateDiffCB()
{
    MathMeasCreateScalarDiffCB();
    MathMeasCreateVectorDiffCB();
}

SHELL_VAR(ptcbMathMeasConstMinMaxAvg);
SHELL_VAR(ptcbMathMeasScalarAvg);
SHELL_VAR(ptcbMathMeasVectorAvg);
SHELL_VAR(ptcbMathMeasScalarMin);
SHELL_VAR(ptcbMathMeasVectorMin);
SHELL_VAR(ptcbMathMeasScalarMax);
SHELL_VAR(ptcbMathMeasVectorMax);
SHELL_VAR(ptcbMathMeasScalarIntg);
SHELL_VAR(ptcbMathMeasVectorIntg);
SHELL_VAR(ptcbMathMeasScalarDiff);
SHELL_VAR(ptcbMathMeasVectorDiff);
SHELL_VAR(ptcbMathMeasFilter);
