/*
 * Lets a model react to changed data through one caller, used both for its private identifier and
 * for its data subscriptions. Hookup creates that caller, so it must precede subscribing.
 */
#include "mapper/rtl_model.h"

#include "mapper/mapper_assert.h"
#include "mapper/rtl_mapper_helper.h"

namespace {
constexpr SchedPriority MODEL_REACTION_PRIORITY = 0;
}

void RtlModel::hookup()
{
    scheduler = new CommandCaller<RtlModel>(this, &RtlModel::dataChanged);
    rtlMapperHelper->makeSchedulerOn(scheduler, MODEL_REACTION_PRIORITY);
}

void RtlModel::activate()
{
    // Takes effect at once, without waiting for a pass.
    active = 1;
    doEarlyActivate();
}

void RtlModel::deactivate()
{
    active = 0;
    doEarlyDeactivate();
}

RtlModel::~RtlModel() { MAPPER_ASSERT(0, "../src/RtlModel.cpp, line 47"); }

void RtlModel::dataChanged()
{
    // Tested when the reaction runs, so a change handled while inactive is dropped and not
    // replayed on activation.
    if (isActive())
        doDataChanged();
}

void RtlModel::refresh()
{
    if (!isActive())
        return;
    IModel* model = this;
    model->deactivate();
    model->activate();
}

void RtlModel::subscribeToData(void* data)
{
    rtlMapperHelper->subscribeToData(data, scheduler, MODEL_REACTION_PRIORITY);
}

bool RtlModel::subscribeIfData(void* data)
{
    return rtlMapperHelper->subscribeIfData(data, scheduler, MODEL_REACTION_PRIORITY);
}

void RtlModel::subscribeToChange(unsigned long identifier)
{
    rtlMapperHelper->subscribeToChange(identifier, scheduler, MODEL_REACTION_PRIORITY);
}
