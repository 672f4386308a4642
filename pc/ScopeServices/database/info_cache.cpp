#include "info_cache.h"

#include <cstring>

#include "change_mask.h"
#include "isdb_params.h"
#include "link_proxy.h"

namespace osv {

const InfoCache::Entry* InfoCache::find(int32_t id, int32_t index) const
{
    for (const Entry& e : buckets_[bucket(id)])
        if (e.id == id && e.index == index) return &e;
    return nullptr;
}

void InfoCache::Store(int32_t id, int32_t index, const ParamInfoRecord& record)
{
    if (const Entry* e = find(id, index)) {
        const_cast<Entry*>(e)->record = record;
        return;
    }
    buckets_[bucket(id)].push_back({id, index, record});
}

int InfoCache::Lookup(int32_t id, int32_t index, ParamInfoRecord& record) const
{
    const Entry* e = find(id, index);
    if (!e) return 0;
    record = e->record;
    return 1;
}

bool InfoCache::Holds(int32_t id, int32_t index) const { return find(id, index) != nullptr; }

std::vector<std::pair<int32_t, int32_t>> InfoCache::Keys() const
{
    std::vector<std::pair<int32_t, int32_t>> keys;
    for (const auto& b : buckets_)
        for (const Entry& e : b) keys.push_back({e.id, e.index});
    return keys;
}

}  // namespace osv

using namespace osv;

HRESULT CISDBParams::ReadParamInfo(int32_t id, int32_t index, ParamInfoRecord& record, int forced)
{
    std::memset(&record, 0, sizeof record);
    const bool cached = cache_.Holds(id, index);
    if (cached && !forced) {
        cache_.Lookup(id, index, record);
        return S_OK;
    }
    while (TheSetQueue().SendNext(link_, linkLock_) > 0) {
    }
    if (!link_) return E_FAIL;
    HRESULT hr;
    {
        std::lock_guard<std::recursive_mutex> hold(linkLock_);
        hr = link_->GetAll(static_cast<uint32_t>(id), index, record);
    }
    if (SUCCEEDED(hr) && !cached && record.type != PARAM_RECORD_NONE) cache_.Store(id, index, record);
    return hr;
}

void CISDBParams::QueueChange(int32_t id, int32_t index, const ParamInfoRecord& record)
{
    ParamInfoRecord old;
    const bool cached = cache_.Lookup(id, index, old) != 0;
    const int32_t mask = static_cast<int32_t>(ChangedFields(cached ? &old : nullptr, record, id));
    ChangeEntry* last = nullptr;
    int entries = 0;
    for (ChangeEntry& e : pendingChanges_) {
        if (e.id == id && e.index == index) {
            last = &e;
            ++entries;
        }
    }
    // An enumeration that moves on to another value while its change waits keeps
    // that change and queues the new one behind it: a hand-shake's start (an export
    // request, say) is answered by the instrument at once, and merged into the
    // answer it would never be seen. An element that changes faster than the idle
    // steps deliver keeps at most kEnumSteps; later values merge into the last.
    constexpr int kEnumSteps = 4;
    const bool keepStep = last && entries < kEnumSteps && last->mask != 0 && record.type == PARAM_RECORD_ENUM
                          && last->record.type == PARAM_RECORD_ENUM
                          && last->record.enumInfo.value != record.enumInfo.value;
    if (last && !keepStep) {
        last->record = record;
        last->mask |= mask;
    } else {
        pendingChanges_.push_back({id, index, mask, record});
    }
    cache_.Store(id, index, record);
}
