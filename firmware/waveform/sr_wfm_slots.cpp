/*
 * Keeps two tables under one lock, the sets it owns and the sets it merely points to, and draws
 * the handles of both from one rising counter, so a number stands in at most one table.
 * Registering takes the set over even when no number is left; borrowing hands back the number a
 * set already has. Lookup tries the owned table first, then the borrowed one.
 */
#include "waveform/sr_wfm_slots.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/sys_assert.h"
#include "waveform/wfm_facade.h"

namespace {

std::mutex handleLock;
std::map<int32_t, std::unique_ptr<WfmFacade>>& handles()
{
    static auto* table = new std::map<int32_t, std::unique_ptr<WfmFacade>>();
    return *table;
}
std::map<int32_t, WfmFacade*>& borrowed()
{
    static auto* table = new std::map<int32_t, WfmFacade*>();
    return *table;
}
int32_t lastHandle = 0;

constexpr int32_t kFirstRefSlot = 9;
constexpr uint32_t WFMref1 = 0x004A0004u;
constexpr uint32_t kRefEnumStep = 0x4000u;

}  // namespace

int32_t wfmHandleRegister(WfmFacade* waveform)
{
    SYS_ASSERT(waveform != nullptr);
    std::lock_guard<std::mutex> guard(handleLock);
    if (lastHandle == INT32_MAX) {
        // Ownership passed with the call, so the caller has nothing left to free on a 0.
        delete waveform;
        return 0;
    }
    handles()[++lastHandle].reset(waveform);
    return lastHandle;
}

int32_t wfmHandleBorrow(WfmFacade* waveform)
{
    SYS_ASSERT(waveform != nullptr);
    std::lock_guard<std::mutex> guard(handleLock);
    for (const auto& [handle, set] : borrowed())
        if (set == waveform)
            return handle;
    if (lastHandle == INT32_MAX)
        return 0;
    borrowed()[++lastHandle] = waveform;
    return lastHandle;
}

WfmFacade* wfmHandleLookup(int32_t handle)
{
    std::lock_guard<std::mutex> guard(handleLock);
    auto it = handles().find(handle);
    if (it != handles().end())
        return it->second.get();
    auto lent = borrowed().find(handle);
    return lent == borrowed().end() ? nullptr : lent->second;
}

void wfmHdrDelete(int32_t handle)
{
    // Declared before the guard and so destroyed after it: the set's destructor runs with the lock
    // released.
    std::unique_ptr<WfmFacade> gone;
    std::lock_guard<std::mutex> guard(handleLock);
    borrowed().erase(handle);
    auto it = handles().find(handle);
    if (it == handles().end())
        return;
    gone = std::move(it->second);
    handles().erase(it);
}

int32_t wfmHandleCount()
{
    std::lock_guard<std::mutex> guard(handleLock);
    return static_cast<int32_t>(handles().size());
}

int32_t srWfmCreateExpectedHdrFromFile(int32_t* handle, const RefWfmHeader& header, int32_t slot)
{
    auto* waveform = new WfmFacade(WFMDATA_VECTOR, 1);
    waveform->setSrHeader(header);
    waveform->setSrSlot(slot);
    // Slot 9 gives 0x004A0004, slot 10 gives 0x004A4004 and slot 12 gives 0x004AC004.
    waveform->setSrSource(WFMref1 + static_cast<uint32_t>(slot - kFirstRefSlot) * kRefEnumStep);
    waveform->setExplicitDimensionReferencePoint(header.vertPosition);
    *handle = wfmHandleRegister(waveform);
    return *handle == 0 ? 1 : 0;
}
