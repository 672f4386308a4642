#include "trigger/video_type.h"

#include <cstddef>

#include "platform/sys_assert.h"
#include "trigger/trigger_codes.h"
#include "trigger/video_impl.h"

void VideoModel::attachToInfo(TrigVideoInfo* info)
{
    SYS_ASSERT(info != NULL);
    video = info;
}

void VideoModel::attachToSource(AnEnumInfo* source)
{
    SYS_ASSERT(source != NULL);
    this->source = source;
}

void VideoModel::setLevelModel(TriggerLevelModel* tlm)
{
    SYS_ASSERT(tlm != NULL);
    level = tlm;
    level->setOwner(this);
}

void VideoModel::setVideoImplementor(VideoImpl* impl)
{
    SYS_ASSERT(impl != NULL);
    impl->attachToModel(this);
    implementor = impl;
    setImplementor(impl);
}

int32_t VideoModel::getTypeId() { return static_cast<int32_t>(trigenum::TRIGvideoType); }

// Whatever the video settings, the comparator sees a DC-coupled falling sync edge.
uint32_t VideoModel::getCoupling() { return trigenum::TRIGdc; }

uint32_t VideoModel::getSlope() { return trigenum::TRIGslopeNegative; }

void VideoModel::hookup()
{
    AbstractTriggerType::hookup();
    subscribeToData(video);
    subscribeToData(source);
    level->hookup();
}

void VideoModel::doEarlyActivate()
{
    AbstractTriggerType::doEarlyActivate();
    level->activate();
}

void VideoModel::doEarlyDeactivate()
{
    AbstractTriggerType::doEarlyDeactivate();
    level->deactivate();
}

void VideoModel::doDataChanged()
{
    AbstractTriggerType::doDataChanged();
    static_cast<RtlModel*>(level)->doDataChanged();
}
