/*
 * Hands the video model's settings to the sync separator set-up and answers the video trigger's
 * skew and interpolator choice. Settings are read from the model at each call and not cached, so
 * attachToModel must come before any of these calls. A shell command prints the same settings for
 * the running trigger system.
 */
#include "trigger/video_impl.h"

#include <cstdio>

#include "shellSym.h"
#include "trigger/trig_pulse.h"
#include "trigger/trig_video.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"
#include "trigger/video_type.h"

namespace {

// In seconds, so 18.374 ns, added whatever the source.
constexpr double kMainEdgePath = 1.8374e-8;

// Offsets of the sync separator's inputs against channel 1 (seconds).
double sourceOffset(uint32_t source)
{
    // The channel offsets equal those of MAIN_CHANNEL_SKEW; channel 1 and non-channel sources get
    // 0.
    switch (source) {
    case trigenum::WFMch2: return 1.7e-11;
    case trigenum::WFMch3: return -3e-11;
    case trigenum::WFMch4: return 3.3e-11;
    default: return 0.0;
    }
}

}  // namespace

int32_t VideoImpl::timeInterpolator()
{
    return static_cast<int32_t>(model->getVideoTriggerOn()) == trigcode::TRIGvideoOnLine ? 1 : 0;
}

double VideoImpl::timeSkew()
{
    // Channel 2 gives absMainEdgeSkew + 18.374 ns + 0.017 ns, which is absMainEdgeSkew + 18.391
    // ns.
    return static_cast<double>(absMainEdgeSkew) + kMainEdgePath + sourceOffset(model->getVideoSource());
}

// Overrides update itself, not doUpdate, so the inherited activate and modelChanged still end in
// empty steps.
void VideoImpl::update()
{
    const auto format = static_cast<int32_t>(model->getVideoFormat());
    const auto source = static_cast<int32_t>(model->getVideoSource());
    const auto holdoff = static_cast<double>(model->getVideoHoldoff());
    const auto rate = static_cast<int32_t>(model->getVideoScanRate());
    const auto scanType = static_cast<int32_t>(model->getVideoScanType());
    const auto on = static_cast<int32_t>(model->getVideoTriggerOn());
    const int32_t line = model->getVideoLine();
    const auto field = static_cast<int32_t>(model->getVideoOnField());
    // Settings read before the hardware is ready are dropped, not queued, so another update is
    // needed once it is.
    if (!trigHardwareReady)
        return;
    trgSetVideoParams(format, source, holdoff, rate, scanType, on, line, field);
}

int32_t VideoImpl::printRTLVideoInfo()
{
    // Widens each code to the unsigned long that %lx expects.
    auto hex = [](uint32_t v) { return static_cast<unsigned long>(v); };
    std::printf("\nvideoFormat:       %lx", hex(model->getVideoFormat()));
    std::printf("\nvideoSource:       %lx", hex(model->getVideoSource()));
    std::printf("\nvideoHoldoff:      %lx", hex(model->getVideoHoldoff()));
    std::printf("\nvideoScanRate:     %lx", hex(model->getVideoScanRate()));
    std::printf("\nvideoScanType:     %lx", hex(model->getVideoScanType()));
    std::printf("\nvideoTriggerOn:    %lx", hex(model->getVideoTriggerOn()));
    std::printf("\nvideoTriggerLine:  %lx", hex(static_cast<uint32_t>(model->getVideoLine())));
    std::printf("\nvideoTriggerField: %lx", hex(model->getVideoOnField()));
    std::printf("\n");
    std::fflush(stdout);
    return 0;
}

extern "C" int32_t printRTLVideoInfo()
{
    // A missing factory, video model or implementor all end in the same message and -1.
    VideoImpl* impl = trigFactory && trigFactory->videoModel ? trigFactory->videoModel->getVideoImplementor()
                                                             : nullptr;
    if (impl == nullptr) {
        std::printf("printRTLVideoInfo: the trigger system is not built\n");
        return -1;
    }
    return impl->printRTLVideoInfo();
}

SHELL_FUNC(printRTLVideoInfo);
