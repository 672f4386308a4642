#include "trigger/video_impl.h"

#include "trigger/trig_video.h"
#include "trigger/trigger_factory.h"
#include "trigger/video_type.h"

int32_t VideoImpl::timeInterpolator()
{
    return static_cast<int32_t>(model->getVideoTriggerOn()) == trigcode::TRIGvideoOnLine ? 1 : 0;
}

// The sync separator's delay is not calibrated: no source adds a skew yet.
double VideoImpl::timeSkew()
{
    return 0.0;
}

void VideoImpl::doUpdate()
{
    const auto format = static_cast<int32_t>(model->getVideoFormat());
    const auto source = static_cast<int32_t>(model->getVideoSource());
    const auto holdoff = static_cast<double>(model->getVideoHoldoff());
    const auto rate = static_cast<int32_t>(model->getVideoScanRate());
    const auto scanType = static_cast<int32_t>(model->getVideoScanType());
    const auto on = static_cast<int32_t>(model->getVideoTriggerOn());
    const int32_t line = model->getVideoLine();
    const auto field = static_cast<int32_t>(model->getVideoOnField());
    if (!trigHardwareReady)
        return;
    trgSetVideoParams(format, source, holdoff, rate, scanType, on, line, field);
}
