#include "mathmeas/compiler/mathmeas_tokens.h"

#include "waveform/wfm_facade.h"

MathMeasSemanticState::~MathMeasSemanticState() { delete pwfExpectedWaveform; }

void MathMeasSemanticState::setExpectedWaveform(WfmFacade* header)
{
    if (header == pwfExpectedWaveform)
        return;
    delete pwfExpectedWaveform;
    pwfExpectedWaveform = header;
}

WfmFacade* MathMeasSemanticState::getExpectedWaveform(bool copy) const
{
    if (pwfExpectedWaveform == nullptr)
        return nullptr;
    return copy ? new WfmFacade(*pwfExpectedWaveform) : pwfExpectedWaveform;
}

MathMeasTokenStack::~MathMeasTokenStack()
{
    while (ptseHead != nullptr) {
        MathMeasTokenStackElem* next = ptseHead->ptseNext;
        delete ptseHead;
        ptseHead = next;
    }
}

void MathMeasTokenStack::MathMeasPushTok(MathMeasTokenStackElem* token)
{
    token->ptsePrevious = ptseTail;
    token->ptseNext = nullptr;
    if (ptseTail != nullptr)
        ptseTail->ptseNext = token;
    else
        ptseHead = token;
    ptseTail = token;
}

MathMeasTokenStackElem* MathMeasTokenStack::MathMeasFetchTok(uint16_t i) const
{
    MathMeasTokenStackElem* token = ptseTail;
    for (; token != nullptr && i > 0; --i)
        token = token->ptsePrevious;
    return token;
}
