// The program's one document.
#pragma once

#include "mfc/doc.h"

class CMarbleckDoc : public CDocument {
    DECLARE_DYNCREATE(CMarbleckDoc)
};
