// The video trigger's hardware implementor: holds the video model and hands its
// eight settings to the sync separator's set-up on every update. A model change
// alone programs nothing; the dispatched update does.
#pragma once
#include <cstdint>

#include "trigger/trigger_type.h"

class VideoModel;

class VideoImpl : public TriggerTypeImplementor {
public:
    void attachToModel(VideoModel* modelArg) { model = modelArg; }
    VideoModel* getModel() const { return model; }

    void update() override;
    // Triggering on a line is timed by the delayed event's interpolator.
    int32_t timeInterpolator() override;
    // The main edge path's delay and a fixed offset of the source (no vertical path).
    double timeSkew() override;
    // The eight settings as raw codes, one line each; answers 0.
    int32_t printRTLVideoInfo();

private:
    VideoModel* model = nullptr;
};

// Shell: the running trigger system's video settings (-1 before it is built).
extern "C" int32_t printRTLVideoInfo();
