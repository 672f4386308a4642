#include "waveform/wfm_access.h"

#include "waveform/wfm_facade.h"

double wfmGetVerticalPosition(const WfmFacade* f) { return f->getExplicitDimensionReferencePoint(); }

void wfmSetVerticalPosition(WfmFacade* f, double position)
{
    f->setExplicitDimensionReferencePoint(position);
}

