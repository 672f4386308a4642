// Keyword elements: the entries of the keyword libraries. Each recognises its
// keyword in the expression text (case-blind, by prefix), fills in the parser's
// token and points to the analyzers that check the token. A library is a list
// tried from the element added last to the one added first.
#pragma once
#include <cstdint>

#include "waveform/wfm_slot_id.h"

class MathMeasSemanticAnalyzer;
struct MathMeasToken;

class MathMeasElement {
public:
    // Copies both texts (a null text stays null) and hands this element to the
    // analyzers.
    MathMeasElement(const char* terminal, const char* libraryName, MathMeasSemanticAnalyzer* analyzers,
                    MathMeasElement* next);
    virtual ~MathMeasElement();
    MathMeasElement(const MathMeasElement&) = delete;
    MathMeasElement& operator=(const MathMeasElement&) = delete;

    // Exact, case-sensitive comparison with the terminal.
    virtual bool MathMeasRecognizeThisTerminal(const char* text);
    // This element when it matches at *pos (the token filled in), else the
    // answer of the next element; null at the end of the list.
    virtual MathMeasElement* MathMeasSyntaxParser(const char* expression, uint16_t* pos, MathMeasToken* token);
    virtual void MathMeasSkipWhiteSpaces(const char* expression, uint16_t* pos);
    virtual void MathMeasBuildExpressionString() {}
    virtual void MathMeasElementDisplay();
    // Appends the terminal to the buffer.
    virtual void MathMeasElementDisplay(char* buffer);
    virtual MathMeasElement* mathmeasFetchNext() { return pelmNext; }
    // Matches the terminal at *pos and moves *pos behind it.
    virtual bool mathmeasParse(const char* expression, uint16_t* pos);
    virtual void mathmeasSetToken(MathMeasToken* token);
    virtual void MathMeasSetParentElement();

    const char* mathmeasFetchTerminal() const { return pcTerminal; }
    const char* mathmeasFetchLibraryName() const { return pcLibraryName; }
    MathMeasSemanticAnalyzer* MathMeasFetchSemanticAnalyzerList() const { return psaAnalyzers; }

protected:
    char* pcTerminal;
    char* pcLibraryName;
    MathMeasSemanticAnalyzer* psaAnalyzers;
    MathMeasElement* pelmNext;
};

class MathMeasOperandElement : public MathMeasElement {
public:
    MathMeasOperandElement(const char* terminal, const char* libraryName, MathMeasSemanticAnalyzer* analyzers,
                           WfmSlotIdType slot, MathMeasElement* next);
    WfmSlotIdType MathMeasFetchSlotIdType() const { return slotId; }
    const char* MathMeasFetchOperandName() const { return pcTerminal; }

private:
    WfmSlotIdType slotId;
};

class MathMeasUserConstElement : public MathMeasElement {
public:
    MathMeasUserConstElement(const char* terminal, const char* libraryName, MathMeasSemanticAnalyzer* analyzers,
                             uint16_t userConst, MathMeasElement* next);
    uint16_t MathMeasFetchUserConstId() const { return usUserConst; }
    const char* MathMeasFetchOperandName() const { return pcTerminal; }

private:
    uint16_t usUserConst;
};

// Numbers: no terminal; the token takes the value read.
class MathMeasScalerElement : public MathMeasOperandElement {
public:
    MathMeasScalerElement(const char* libraryName, MathMeasSemanticAnalyzer* analyzers, MathMeasElement* next);
    // Reads a decimal number (sign, digits, fraction, exponent) at *pos; any
    // other text goes to the next element.
    MathMeasElement* MathMeasSyntaxParser(const char* expression, uint16_t* pos, MathMeasToken* token) override;
    void MathMeasElementDisplay() override;
    using MathMeasElement::MathMeasElementDisplay;
};

class MathMeasOperatorElement : public MathMeasElement {
public:
    MathMeasOperatorElement(const char* terminal, const char* libraryName, MathMeasSemanticAnalyzer* analyzers,
                            int16_t precedence, MathMeasElement* next);
    void mathmeasSetToken(MathMeasToken* token) override;
    virtual int16_t mathmeasGetPrecidence() { return sPrecedence; }
    const char* MathMeasFetchOperatorName() const { return pcTerminal; }

private:
    int16_t sPrecedence;
};

class MathMeasIteratorElement : public MathMeasElement {
public:
    using MathMeasElement::MathMeasElement;
};

// The head of a library's list; destroying the factory destroys the list.
class MathMeasElementFactory {
public:
    MathMeasElementFactory() = default;
    virtual ~MathMeasElementFactory();
    MathMeasElementFactory(const MathMeasElementFactory&) = delete;
    MathMeasElementFactory& operator=(const MathMeasElementFactory&) = delete;

    // A new element in front of the list: it is tried first.
    MathMeasElement* MathMeasAddElement(const char* terminal, const char* libraryName,
                                        MathMeasSemanticAnalyzer* analyzers);
    MathMeasElement* MathMeasFetchLastElement() const { return pelmLastElement; }

protected:
    MathMeasElement* pelmLastElement = nullptr;
};

class MathMeasOperandElementFactory : public MathMeasElementFactory {
public:
    MathMeasOperandElement* MathMeasAddElement(const char* terminal, const char* libraryName,
                                               MathMeasSemanticAnalyzer* analyzers, WfmSlotIdType slot);
};

class MathMeasUserConstElementFactory : public MathMeasElementFactory {
public:
    MathMeasUserConstElement* MathMeasAddElement(const char* terminal, const char* libraryName,
                                                 MathMeasSemanticAnalyzer* analyzers, uint16_t userConst);
};

class MathMeasOperatorElementFactory : public MathMeasElementFactory {
public:
    MathMeasOperatorElement* MathMeasAddElement(const char* terminal, const char* libraryName,
                                                MathMeasSemanticAnalyzer* analyzers, int16_t precedence);
};
