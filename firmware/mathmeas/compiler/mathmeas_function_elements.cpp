/*
 * Builds the keyword lists of the function and APPLY-function libraries. Each MathMeasAddElement
 * call links the new element to the one added before it and then makes it the factory's last
 * element, so a walk from pelmLastElement meets the newest keyword first.
 */
#include "mathmeas/compiler/mathmeas_function_elements.h"

MathMeasFunctionElement::MathMeasFunctionElement(const char* terminal, const char* libraryName,
                                                 MathMeasSemanticAnalyzer* analyzers, MathMeasFunctionElement* next)
    : MathMeasElement(terminal, libraryName, analyzers, next)
{
}

MathMeasFunctionElement::~MathMeasFunctionElement() = default;

MathMeasApplyFunctionElement::MathMeasApplyFunctionElement(const char* terminal, const char* libraryName,
                                                           MathMeasSemanticAnalyzer* analyzers,
                                                           MathMeasApplyFunctionEnum code,
                                                           MathMeasFunctionElement* next)
    : MathMeasFunctionElement(terminal, libraryName, analyzers, next), eCode(code)
{
}

MathMeasApplyFunctionElement::~MathMeasApplyFunctionElement() = default;

// The base destroys the list.
MathMeasFunctionElementFactory::~MathMeasFunctionElementFactory() = default;

MathMeasFunctionElement* MathMeasFunctionElementFactory::MathMeasAddElement(const char* terminal,
                                                                            const char* libraryName,
                                                                            MathMeasSemanticAnalyzer* analyzers)
{
    // The former last element becomes the new one's next. After adding SIN and then SINH, the list
    // starts at SINH and continues with SIN, which lets the longer keyword be tried first. The
    // cast holds only while nothing but function elements is put in this factory's list.
    auto* element = new MathMeasFunctionElement(terminal, libraryName, analyzers,
                                                static_cast<MathMeasFunctionElement*>(pelmLastElement));
    // Moved only after the constructor has taken the old value as next; the other way round the
    // earlier elements would drop out of the list.
    pelmLastElement = element;
    return element;
}

MathMeasApplyFunctionElementFactory::~MathMeasApplyFunctionElementFactory() = default;

MathMeasApplyFunctionElement* MathMeasApplyFunctionElementFactory::MathMeasAddElement(
    const char* terminal, const char* libraryName, MathMeasSemanticAnalyzer* analyzers, MathMeasApplyFunctionEnum code)
{
    // Same linking as in MathMeasFunctionElementFactory. The cast goes to MathMeasFunctionElement,
    // the base of the APPLY element, since that is the type the constructor takes for next.
    auto* element = new MathMeasApplyFunctionElement(terminal, libraryName, analyzers, code,
                                                     static_cast<MathMeasFunctionElement*>(pelmLastElement));
    pelmLastElement = element;
    return element;
}
