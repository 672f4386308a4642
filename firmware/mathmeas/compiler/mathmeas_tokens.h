// The parser's token record, the tokens of a statement with their semantic
// state, and the token stack they are analysed on. Least form: what the keyword
// elements fill in and the units strategies read (the expected headers).
#pragma once
#include <cstdint>

class MathMeasElement;
class WfmFacade;

// What an element fills in while it recognises its keyword.
struct MathMeasToken {
    const char* pcTerminal = nullptr;   // the element's keyword text
    double dValue = 0.0;                // numbers only
    int16_t sPrecedence = 0;            // operators only
    MathMeasElement* pelmElement = nullptr;
};

// The compile-time record of one token: the header of what it yields.
class MathMeasSemanticState {
public:
    MathMeasSemanticState() = default;
    ~MathMeasSemanticState();
    MathMeasSemanticState(const MathMeasSemanticState&) = delete;
    MathMeasSemanticState& operator=(const MathMeasSemanticState&) = delete;

    // Takes the header over; the previous one is destroyed.
    void setExpectedWaveform(WfmFacade* header);
    // The stored header, or with copy a new copy the caller owns; null when none.
    WfmFacade* getExpectedWaveform(bool copy) const;

private:
    WfmFacade* pwfExpectedWaveform = nullptr;
};

class MathMeasTokenStackElem {
public:
    explicit MathMeasTokenStackElem(int32_t type = 0) : iType(type) {}
    ~MathMeasTokenStackElem() { delete pssSemanticState; }
    MathMeasTokenStackElem(const MathMeasTokenStackElem&) = delete;
    MathMeasTokenStackElem& operator=(const MathMeasTokenStackElem&) = delete;

    int32_t MathMeasFetchTokenType() const { return iType; }
    MathMeasSemanticState* MathMeasFetchSemanticState() const { return pssSemanticState; }

private:
    friend class MathMeasTokenStack;
    int32_t iType;
    MathMeasSemanticState* pssSemanticState = new MathMeasSemanticState;
    MathMeasTokenStackElem* ptsePrevious = nullptr;
    MathMeasTokenStackElem* ptseNext = nullptr;
};

// An ordered token sequence whose tail is the top; it owns its tokens.
class MathMeasTokenStack {
public:
    MathMeasTokenStack() = default;
    ~MathMeasTokenStack();
    MathMeasTokenStack(const MathMeasTokenStack&) = delete;
    MathMeasTokenStack& operator=(const MathMeasTokenStack&) = delete;

    void MathMeasPushTok(MathMeasTokenStackElem* token);
    // The token i places below the top (0: the one pushed last); null past the bottom.
    MathMeasTokenStackElem* MathMeasFetchTok(uint16_t i) const;

private:
    MathMeasTokenStackElem* ptseHead = nullptr;
    MathMeasTokenStackElem* ptseTail = nullptr;
};
