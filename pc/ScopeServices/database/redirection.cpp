/*
 * Keeps the current slots and one copy from before the last change, which Assign alone writes and
 * the other methods only read.
 */
#include "redirection.h"

#include <algorithm>

namespace osv {

ResolvedPairs Redirections::Resolve(int32_t id, int32_t index) const
{
    // Identifier 0 is not resolved through slot 0; it comes back unchanged.
    if (id >= 1 && id <= 9) {
        const RedirectionSlot& s = current_[id];
        return {s.setId, s.setIndex, s.getId, s.getIndex};
    }
    return {id, index, id, index};
}

bool Redirections::Assign(int32_t slot, int32_t setId, int32_t setIndex, int32_t getId, int32_t getIndex)
{
    if (slot < 0 || slot >= kSlots) return false;
    RedirectionSlot v;
    // A lone identifier serves both directions: set (A, 2) with get 0 stores (A, 2) twice,
    // ignoring getIndex.
    if (setId != 0 && getId != 0)
        v = {setId, setIndex, getId, getIndex};
    else if (setId != 0)
        v = {setId, setIndex, setId, setIndex};
    else if (getId != 0)
        v = {getId, getIndex, getId, getIndex};
    else
        v = {0, setIndex, 0, getIndex};
    if (v == current_[slot]) return false;
    std::copy(std::begin(current_), std::end(current_), std::begin(previous_));
    current_[slot] = v;
    return true;
}

bool Redirections::IsSetIdOfAny(int32_t id) const
{
    return std::any_of(std::begin(current_), std::end(current_), [id](const RedirectionSlot& s) { return s.setId == id; });
}

}  // namespace osv
