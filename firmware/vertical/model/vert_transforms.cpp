/*
 * Turns a channel's vertical settings into the scale, offset, units and view numbers of its local
 * waveform header. Both functions read their inputs afresh, pick the implicit or explicit
 * dimension by data type and then raise headerChangeFlag; without a header they do nothing. The
 * input transform works from the acquired volts per division and position, the display transform
 * from the displayed ones.
 */
#include "vertical/vert_transforms.h"

#include "acquisition/acq_engine.h"
#include "vertical/vert_rtl_hookups.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"

namespace {

// 6400 sample counts per division.
constexpr double kVoltsPerCountPerVoltPerDiv = 1.5625e-4;

}  // namespace

void vertUpdateInputTransform(int32_t channel)
{
    WfmFacade* header = acqLocalWfmHeader[channel].header;
    if (header == nullptr)
        return;
    const VertTransformInputs in = vertTransformInputs(channel);
    const double v = in.acqVoltsPerDiv;
    const double s = v * kVoltsPerCountPerVoltPerDiv;
    const double o = static_cast<double>(in.offset) - static_cast<double>(in.acqPosition) * v;
    if (header->getWaveformDataType(0) == WFMDATA_ZIZIR) {
        // A step along this dimension is 256 counts, 25 to a division, running downwards from 3.96
        // divisions above centre. At 0.2 V per division a step is -0.008 V and step 0 is 0.792 V +
        // o, so step 99 lands on o.
        header->setImplicitDimensionScale(s * -256.0, 1, 0);
        header->setImplicitDimensionOffset(s * 6400.0 * 3.96 + o, 1, 0);
        header->setImplicitDimensionUnits(in.units, 1, 0);
    } else {
        header->setExplicitDimensionScale(s, 0, 0);
        header->setExplicitDimensionOffset(o, 0, 0);
        header->setExplicitDimensionUnits(in.units, 0, 0);
    }
    acqLocalWfmHeader[channel].headerChangeFlag = 1;
}

void vertUpdateDisplayTransform(int32_t channel)
{
    WfmFacade* header = acqLocalWfmHeader[channel].header;
    if (header == nullptr)
        return;
    const VertTransformInputs in = vertTransformInputs(channel);
    const double d = in.displayVoltsPerDiv;
    const double offset = in.offset;
    // In divisions, not volts: position 1 with 0.4 V of offset at 0.2 V per division gives 1 - 2 =
    // -1.
    const double viewOffset = static_cast<double>(in.displayPosition) - offset / d;
    if (header->getWaveformDataType(0) == WFMDATA_ZIZIR) {
        header->setImplicitDimensionUserViewScale(d, 1, 0);
        header->setImplicitDimensionUserViewOffset(viewOffset, 1, 0);
        header->setImplicitDimensionReferencePoint(offset, 1, 0);
        header->setImplicitDimensionUserViewUnits(in.units, 1, 0);
    } else {
        header->setExplicitDimensionUserViewScale(d, 0, 0);
        header->setExplicitDimensionUserViewOffset(viewOffset, 0, 0);
        header->setExplicitDimensionReferencePoint(offset, 0, 0);
        header->setExplicitDimensionUserViewUnits(in.units, 0, 0);
    }
    acqLocalWfmHeader[channel].headerChangeFlag = 1;
}
