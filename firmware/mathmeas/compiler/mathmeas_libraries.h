// The keyword libraries of the math and measurement language, built once at
// start-up: every code-body prototype first, in a fixed order, then the
// libraries that wrap them. The build order fixes every code generator's
// identifier, so it runs exactly once, before the first compilation.
#pragma once
#include <cstdint>

#include "mathmeas/compiler/mathmeas_meas_names.h"

class MathMeasElement;
class MathMeasApplyFunctionElementFactory;
class MathMeasFunctionElementFactory;
class MathMeasOperandElementFactory;
class MathMeasOperatorElementFactory;
class MathMeasTokenCodeBody;
class MathMeasUnitsStrategy;
class MathMeasUserConstElementFactory;

// Set once by the build and only read afterwards. The roots the token types
// search are declared with the tokens.
extern MathMeasUnitsStrategy* pusSingleFunctionUnitsStrategy;
extern MathMeasOperandElementFactory* popnelmfactMathMeasOperandFactory;
extern MathMeasUserConstElementFactory* popnelmfactMathMeasUserConstFactory;
extern MathMeasOperatorElementFactory* poprelmfactMathMeasOperatorFactory;
extern MathMeasOperatorElementFactory* poprelmfactMathMeasUnaryOperatorFactory;
extern MathMeasFunctionElementFactory* pfunelmfactMathMeasFunctionFactory;
extern MathMeasApplyFunctionElementFactory* pfunelmfactMathMeasApplyFunctionFactory;
// Stand-alone, in no list: the parser puts them around an APPLY clause.
extern MathMeasElement* pelmMathMeasApplyBegin;
extern MathMeasElement* pelmMathMeasApplyEnd;

// Once, by name, from the start-up script; returns the iterator element.
MathMeasElement* MathMeasCreateTheMathandMeasurementLibraries();

// The build's steps; each returns the element to search first.
MathMeasElement* MathMeasInitScalerLibrary();
MathMeasElement* MathMeasInitOperandLibrary();
MathMeasElement* MathMeasInitTemporariesLibrary();
MathMeasElement* MathMeasInitUserConstLibrary();
MathMeasElement* MathMeasInitOperatorLibrary();
MathMeasElement* MathMeasInitUnaryOperatorLibrary();
MathMeasElement* MathMeasInitMeasFunctionLibrary();
MathMeasElement* MathMeasInitMathFunctionLibrary();
MathMeasElement* MathMeasInitApplyFunctionLibrary();
MathMeasElement* MathMeasInitIteratorLibrary();

// Registers one measurement function in the function list. MATHMEAS_NO_MEAS_NAME
// takes the body as it is, any other identifier the body bound to it; a null
// library name is "LIB"; a source count other than 1 or 2 is an internal fault.
void MathMeasNewMeasurement(MathMeas_MeasName measurement, const char* keyword, MathMeasTokenCodeBody* body,
                            MathMeasUnitsStrategy* units, uint32_t sources, const char* libraryName);
