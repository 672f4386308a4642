// The base of the semantic analyzers that a keyword element points to. Least
// form: what the elements call when they are made.
#pragma once

class MathMeasElement;

class MathMeasSemanticAnalyzer {
public:
    virtual ~MathMeasSemanticAnalyzer() = default;
    // Every code generator of the analyzer's chain learns the element it belongs to.
    virtual void MathMeasSetParentElement(MathMeasElement*) {}
};
