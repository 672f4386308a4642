// The ten redirection slots through which the knobs and further pseudo-parameters
// (identifiers 1 ... 9) stand for real parameter elements.
#pragma once

#include <cstdint>

namespace osv {

struct RedirectionSlot {
    int32_t setId = 0;
    int32_t setIndex = -1;
    int32_t getId = 0;
    int32_t getIndex = -1;
    bool operator==(const RedirectionSlot&) const = default;
};

// The pairs a method works on: the slot's for 1 ... 9 (the index is not used),
// else the identifier and index themselves.
struct ResolvedPairs {
    int32_t setId, setIndex, getId, getIndex;
};

class Redirections {
public:
    static constexpr int kSlots = 10;

    ResolvedPairs Resolve(int32_t id, int32_t index) const;
    const RedirectionSlot& Slot(int i) const { return current_[i]; }
    // The slots as they were just before the last change.
    const RedirectionSlot& PreviousSlot(int i) const { return previous_[i]; }
    // The slot's new value from the four arguments; the slots before the change
    // are kept as the previous copy. false when nothing changed.
    bool Assign(int32_t slot, int32_t setId, int32_t setIndex, int32_t getId, int32_t getIndex);
    // Some slot has id as its set identifier.
    bool IsSetIdOfAny(int32_t id) const;

private:
    RedirectionSlot current_[kSlots];
    RedirectionSlot previous_[kSlots];
};

}  // namespace osv
