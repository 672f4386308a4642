// The application variables: named texts that remote clients and PC applications
// exchange through the instrument. Names are compared exactly (case matters).
// No lock of its own: every caller holds AppsCmdSemaphore.
#pragma once
#include <cstddef>
#include <cstdint>

#include "rw/hashdict.h"

class VariableDictionary : public RWHashDictionary {
public:
    // Names and values come from remote commands: a set beyond these bounds
    // changes nothing.
    static constexpr size_t kMaxVariables = 256;
    static constexpr size_t kMaxNameLength = 64;      // characters
    static constexpr size_t kMaxValueLength = 1024;   // characters

    VariableDictionary() = default;
    ~VariableDictionary() override;

    // Removes every variable.
    void resetAll();
    // Removes the variable; an absent name changes nothing.
    void remove(const char* name);
    // The variable's text (the dictionary's own), or "" when there is none.
    const char* value(const char* name) const;
    // Sets the variable and copies its previous text ("" when new) into previous,
    // at most length bytes, always terminated. 1 when created or changed; 0 when
    // the new text equals the old one, or when the set is refused (a name or text
    // over its bound, or a new variable beyond kMaxVariables).
    int value(const char* name, const char* newValue, char* previous, size_t length);
};

// The one dictionary, made by GpibInit; lives for the life of the firmware.
extern VariableDictionary* AppsVarValueDictPtr;
