// Objects the board makes once and keeps until power-off (lists, net-manager
// bridges, the mapper control: their destructors assert or others point at them).
// A test that makes them anew hands them here, so they stay reachable until the
// program ends, as on the board, and the leak checker still sees what else is lost.
#pragma once
#include <vector>

namespace fwtest {

inline void keepForGood(const void* object)
{
    static auto* kept = new std::vector<const void*>;   // never destroyed: the leak check runs after the static destructors
    if (object != nullptr)
        kept->push_back(object);
}

// Returns object, kept.
template <typename T>
T* keptForGood(T* object)
{
    keepForGood(object);
    return object;
}

}  // namespace fwtest
