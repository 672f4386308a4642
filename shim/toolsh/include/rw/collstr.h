// The class library's collectable string: a text that object collections compare
// by value (case matters) and hash by its characters.
#pragma once
#include <functional>
#include <string>

#include "rw/collect.h"

class RWCollectableString : public RWCollectable {
public:
    RWCollectableString() = default;
    explicit RWCollectableString(const char* text) : text(text != nullptr ? text : "") {}
    RWCollectableString(const char* text, std::size_t length) : text(text, length) {}

    bool isEqual(const RWCollectable* other) const override
    {
        const auto* s = dynamic_cast<const RWCollectableString*>(other);
        return s != nullptr && s->text == text;
    }
    unsigned hash() const override { return static_cast<unsigned>(std::hash<std::string>()(text)); }

    const char* data() const { return text.c_str(); }
    std::size_t length() const { return text.size(); }
    bool operator==(const RWCollectableString& other) const { return text == other.text; }

private:
    std::string text;
};
