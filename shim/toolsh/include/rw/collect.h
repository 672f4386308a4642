// The class library's collectable object: the base of what its object collections
// hold. Equality and the hash decide where a collection keeps an object; the
// collections hold pointers and never own them unless told to destroy.
#pragma once
#include <cstddef>

class RWCollectable {
public:
    virtual ~RWCollectable() = default;
    // Same value (not the same object); the base compares identity.
    virtual bool isEqual(const RWCollectable* other) const { return other == this; }
    virtual unsigned hash() const { return static_cast<unsigned>(reinterpret_cast<std::size_t>(this) >> 3); }
};
