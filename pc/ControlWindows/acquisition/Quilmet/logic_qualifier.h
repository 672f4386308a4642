// The logic qualification of the runt and window pages: the two channels that
// are not the pulse source, each with an input state and a threshold. Their
// labels and element indexes follow the source's text.
#pragma once

#include "type_page.h"

struct LogicQualifier {
    UINT firstLabel, secondLabel;
    UINT firstInput, secondInput;
    UINT firstThreshold, secondThreshold;
    bool inputsFirst;  // the window page moves the inputs before the thresholds
};

// The labels and elements for a source text; false for a text that names
// none of the four channels (nothing changes then).
bool RelabelLogicChannels(CTypePage& page, const LogicQualifier& q, const CString& source);
