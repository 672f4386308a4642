/*
 * Characterises the bandwidth stage setting by setting: its imbalance in one routine, its gain
 * relative to the default setting in the other. Both use the same opening and closing steps, which
 * push two log strings, pop them again and leave the stage at its default setting.
 */
#include "vertical/bw_cal.h"

#include "platform/sys_assert.h"
#include "vertical/cal_const_desc.h"
#include "vertical/vert_cal_task.h"
#include "vertical/vert_signal_path.h"

namespace {

constexpr int kLabelBytes = 40;

// The label slot's text lives in the caller's buffer while it is pushed.
void beginStageCal(VertCalTask* task, char* label, const char* stepLabel)
{
    // Terminated before it is pushed; the loops then rewrite the text in place for the setting at
    // hand.
    label[0] = '\0';
    task->appendLogstring(label);
    task->incrementStep(4);
    task->appendLogstring(stepLabel);
    task->applyCVRVoltage(0.0f);
}

void endStageCal(VertCalTask* task, VertStage* stage)
{
    task->removeLogstring();
    task->removeLogstring();
    auto* selectable = static_cast<vertSelectableStage*>(stage);
    task->setStage(stage, selectable->defaultSetting);
}

}  // namespace

float bwBalanceCal(VertCalTask* task, VertStage* stage)
{
    auto* selectable = static_cast<vertSelectableStage*>(stage);
    char label[kLabelBytes];
    beginStageCal(task, label, "Bandwidth imbalance cal ");
    const int n = selectable->imbalance->count;
    bool foundRef = false;
    float reference = 0.0f;
    for (int i = n - 1; i >= 0; --i) {
        task->sprintStageSetting(stage, i, label, kLabelBytes);
        task->setStage(stage, i);
        const float m = task->measureWithin(CAL_ONSCREEN_DIVS);
        task->characterizeAs(selectable->imbalance, m, i);
        if (i == selectable->defaultSetting) {
            reference = m;
            foundRef = true;
        }
        task->incrementStep(1);
    }
    // Fails when defaultSetting lies outside 0 to count - 1, as the returned reference would then
    // be a mere 0.
    SYS_ASSERT(foundRef);
    endStageCal(task, stage);
    return reference;
}

void bwGainCal(VertCalTask* task, VertStage* stage, float voltsPerDiv)
{
    auto* selectable = static_cast<vertSelectableStage*>(stage);
    char label[kLabelBytes];
    beginStageCal(task, label, "Bandwidth gain cal ");
    const int n = selectable->gain->count;
    for (int i = n - 1; i >= 0; --i) {
        task->sprintStageSetting(stage, i, label, kLabelBytes);
        float gain = 1.0f;
        if (i != selectable->defaultSetting) {
            task->setStage(stage, i);
            task->balancePath(1);
            // Expected over measured: 0.100 V/div expected and 0.110 measured gives a gain of
            // 0.909.
            gain = voltsPerDiv / task->measureVoltsPerDiv(voltsPerDiv);
        }
        task->characterizeAs(selectable->gain, gain, i);
        task->incrementStep(1);
    }
    endStageCal(task, stage);
}
