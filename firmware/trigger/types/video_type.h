// The video trigger type of the main event. Its implementor holds the model itself
// and reads its getters; its one level model leases from the delayed comparator set.
#pragma once
#include <cstdint>

#include "trigger/trigger_level.h"
#include "trigger/trigger_type.h"

using TrigVideoInfo = TrigVideoRecord;

class VideoImpl;

class VideoModel : public AbstractTriggerType {
public:
    void attachToInfo(TrigVideoInfo* info);
    void attachToSource(AnEnumInfo* source);
    void setLevelModel(TriggerLevelModel* tlm);
    void setVideoImplementor(VideoImpl* impl);

    void hookup() override;
    int32_t getTypeId() override;
    uint32_t getCoupling() override;
    uint32_t getSlope() override;
    void doInit50() override { level->doInit50(); }

    uint32_t getVideoFormat() const { return video->format; }
    uint32_t getVideoHoldoff() const { return video->holdoff; }
    uint32_t getVideoScanRate() const { return video->scanRate; }
    uint32_t getVideoScanType() const { return video->scanType; }
    uint32_t getVideoTriggerOn() const { return video->triggerOn; }
    int32_t getVideoLine() const { return video->line; }
    uint32_t getVideoOnField() const { return video->field; }
    uint32_t getVideoSource() const { return source->value; }
    TriggerLevelModel* levelModel() const { return level; }
    VideoImpl* getVideoImplementor() const { return implementor; }

protected:
    void doEarlyActivate() override;
    void doEarlyDeactivate() override;
    void doDataChanged() override;

private:
    TriggerLevelModel* level = nullptr;
    VideoImpl* implementor = nullptr;
    TrigVideoInfo* video = nullptr;
    AnEnumInfo* source = nullptr;
};
