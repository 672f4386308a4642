/*
 * Runs the actions bound to mapping functions by index, either those armed since the last run or
 * the whole table. The armed state is taken over under the control's lock, and the actions then
 * run with that lock released. Each run that goes ahead is bracketed by a new sequence tag and a
 * bump of the same slot. Bindings sit behind a separate lock and may be made in any order.
 */
#include "mapper/mapper_mapping_run.h"

#include <mutex>
#include <vector>

#include "mapper/mapper_control.h"
#include "platform/sequence_tag.h"

namespace {

constexpr int kMapperSequenceSlot = 1;
// Scanning the whole table is cheaper than following this many armed ones.
constexpr size_t kScanAllThreshold = 50;

struct MappingAction {
    MapperMappingFn function = nullptr;
    void* argument = nullptr;
};

std::mutex actionsLock;
std::vector<MappingAction> actions;

void runAction(int32_t index)
{
    // The binding is copied out so the action runs without actionsLock held; an action that binds
    // another would otherwise deadlock.
    MappingAction action;
    {
        std::lock_guard<std::mutex> guard(actionsLock);
        if (static_cast<size_t>(index) < actions.size())
            action = actions[static_cast<size_t>(index)];
    }
    if (action.function != nullptr)
        action.function(action.argument);
}

}  // namespace

void mapperSetMappingAction(int32_t index, MapperMappingFn function, void* argument)
{
    std::lock_guard<std::mutex> guard(actionsLock);
    // Indexes skipped by the growth keep a null function, which runAction passes over.
    if (actions.size() <= static_cast<size_t>(index))
        actions.resize(static_cast<size_t>(index) + 1);
    actions[static_cast<size_t>(index)] = MappingAction{function, argument};
}

void MapperControl::executeMappingFunctions()
{
    std::vector<int32_t> order;
    std::vector<bool> runNow;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (armedOrder.empty())
            return;
        // Swapping empties the list, so whatever is armed during the run waits for the next one.
        order.swap(armedOrder);
        runNow.swap(armed);
        armed.assign(runNow.size(), false);
    }
    newSequenceTag(kMapperSequenceSlot);
    if (order.size() >= kScanAllThreshold) {
        for (size_t k = 0; k < runNow.size(); ++k)
            if (runNow[k])
                runAction(static_cast<int32_t>(k));
    } else {
        for (int32_t index : order)
            runAction(index);
    }
    bumpSequenceTag(kMapperSequenceSlot);
}

void MapperControl::executeAllMappingFunctions()
{
    size_t count;
    {
        std::lock_guard<std::mutex> guard(lock);
        armedOrder.clear();
        count = armed.size();
        armed.assign(count, false);
    }
    newSequenceTag(kMapperSequenceSlot);
    for (size_t k = 0; k < count; ++k)
        runAction(static_cast<int32_t>(k));
    bumpSequenceTag(kMapperSequenceSlot);
}
