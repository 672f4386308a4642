// The firmware's trigger facade and graph live until the process ends. Tests that
// build another facade, or put a graph of their own in place of the facade's, keep
// the objects they replace or forget reachable here, so the leak checker sees no
// garbage.
#pragma once
#include <vector>

#include "mapper/rtl_mapper_helper.h"
#include "trigger/core/trigger_system.h"
#include "trigger/trigger_facade.h"

namespace trigtest {

// Never destroyed: the leak check runs after the static destructors.
inline void keepReplaced(const void* object)
{
    static auto* kept = new std::vector<const void*>;
    if (object != nullptr)
        kept->push_back(object);
}

// A new facade with its graph, on a new mapper helper (the graph's models need
// one). It stays reachable when a fixture's tear-down forgets it or another facade
// replaces it.
inline TriggerFacade& newFacade()
{
    acqModelSupportInit();
    auto* facade = new TriggerFacade();
    keepReplaced(facade);
    return *facade;
}

}  // namespace trigtest
