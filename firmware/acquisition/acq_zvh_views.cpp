/*
 * Copies a channel's local user view and scaling into the waveform that a fast-raster acquisition
 * writes, as long as the channel's header-change flag is set. The view must be copied first,
 * because the scaling step clears the flag and the view copy then returns at once.
 */
#include "acquisition/acq_zvh_views.h"

#include "acquisition/acq_engine.h"
#include "digitizer/zvh_raster.h"
#include "waveform/wfm_facade.h"

void moveZvhUserViewToSlot(int32_t channel, WfmFacade* waveform)
{
    AcqLocalWfmHeader& local = acqLocalWfmHeader[channel];
    if (local.headerChangeFlag == ACQ_HEADER_UNCHANGED)
        return;
    if (local.header)
        waveform->setUserView(local.header->userView());
    local.headerChangeFlag = ACQ_HEADER_VIEW_WRITTEN;
}

void moveZvhScalingInfoToSlot(int32_t channel, WfmFacade* waveform)
{
    AcqLocalWfmHeader& local = acqLocalWfmHeader[channel];
    if (local.headerChangeFlag != ACQ_HEADER_UNCHANGED) {
        if (local.header)
            waveform->setScaling(local.header->scaling());
        // The raster's own template follows the channel's.
        if (WfmFacade* raster = zvhLocalWfmHeader[channel]; raster && local.header)
            raster->setScaling(local.header->scaling());
    }
    local.headerChangeFlag = ACQ_HEADER_UNCHANGED;
}
