// The keyword elements of the function and APPLY-function libraries and the
// factories that build their lists.
#pragma once
#include <cstdint>

#include "mathmeas/compiler/mathmeas_elements.h"

// The measurement setting an APPLY function changes for its operand.
enum MathMeasApplyFunctionEnum : int32_t {};

// A keyword that names a function. It adds no data to MathMeasElement, but gives the function
// libraries a type of their own that the factories can cast to and the APPLY elements can extend.
class MathMeasFunctionElement : public MathMeasElement {
public:
    MathMeasFunctionElement(const char* terminal, const char* libraryName, MathMeasSemanticAnalyzer* analyzers,
                            MathMeasFunctionElement* next);
    ~MathMeasFunctionElement() override;
    // The function name is the keyword text itself; the caller gets the element's pointer, not a
    // copy.
    const char* MathMeasFetchFunctionName() const { return pcTerminal; }
};

class MathMeasApplyFunctionElement : public MathMeasFunctionElement {
public:
    MathMeasApplyFunctionElement(const char* terminal, const char* libraryName, MathMeasSemanticAnalyzer* analyzers,
                                 MathMeasApplyFunctionEnum code, MathMeasFunctionElement* next);
    ~MathMeasApplyFunctionElement() override;
    MathMeasApplyFunctionEnum MathMeasFetchApplyFunctionCode() const { return eCode; }

private:
    // Set by the constructor and not changed by this class afterwards, so one element stands for
    // one setting.
    MathMeasApplyFunctionEnum eCode;
};

// Hands out elements that stay in its list: the returned pointer is for further setup by the
// caller, who must not delete it, because the base destroys the list.
class MathMeasFunctionElementFactory : public MathMeasElementFactory {
public:
    ~MathMeasFunctionElementFactory() override;
    MathMeasFunctionElement* MathMeasAddElement(const char* terminal, const char* libraryName,
                                                MathMeasSemanticAnalyzer* analyzers);
};

class MathMeasApplyFunctionElementFactory : public MathMeasElementFactory {
public:
    ~MathMeasApplyFunctionElementFactory() override;
    // Takes the setting code as an extra argument, so an APPLY keyword cannot be added to this
    // factory without one.
    MathMeasApplyFunctionElement* MathMeasAddElement(const char* terminal, const char* libraryName,
                                                     MathMeasSemanticAnalyzer* analyzers,
                                                     MathMeasApplyFunctionEnum code);
};
