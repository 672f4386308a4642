// The video trigger's hardware implementor: holds the video model and programs the
// sync separator set-up from its eight getters.
#pragma once
#include <cstdint>

#include "trigger/trigger_type.h"

class VideoModel;

class VideoImpl : public TriggerTypeImplementor {
public:
    void attachToModel(VideoModel* modelArg) { model = modelArg; }
    VideoModel* getModel() const { return model; }
    // Triggering on a line is timed by the delayed event's interpolator.
    int32_t timeInterpolator() override;
    double timeSkew() override;

protected:
    void doUpdate() override;

private:
    VideoModel* model = nullptr;
};
