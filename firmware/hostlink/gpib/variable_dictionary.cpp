/*
 * Keeps named texts in a hash dictionary that owns heap copies of both names and texts. The setter
 * looks the name up, hands out the old text, checks the bounds and then replaces the whole pair
 * through remove. Pointers from the one-argument value refer to the stored text, so they hold
 * until that variable is changed or removed.
 */
#include "variable_dictionary.h"

#include <cstring>

#include "platform/sys_log.h"
#include "rw/collstr.h"

VariableDictionary* AppsVarValueDictPtr = nullptr;

namespace {

void copyPrevious(char* previous, size_t length, const char* text)
{
    if (previous == nullptr || length == 0)
        return;
    // strncpy adds no terminator when the text fills the space, so the last byte is set
    // separately: with length 4, "abcdef" becomes "abc".
    std::strncpy(previous, text, length - 1);
    previous[length - 1] = '\0';
}

}  // namespace

VariableDictionary::~VariableDictionary()
{
    clearAndDestroy();
}

void VariableDictionary::resetAll()
{
    clearAndDestroy();
}

void VariableDictionary::remove(const char* name)
{
    if (name == nullptr)
        return;
    const RWCollectableString key(name);
    // Stays null for an absent name, and deleting null does nothing.
    RWCollectable* value = nullptr;
    RWCollectable* stored = removeKeyAndValue(&key, value);
    delete stored;
    delete value;
}

const char* VariableDictionary::value(const char* name) const
{
    if (name == nullptr)
        return "";
    const RWCollectableString key(name);
    const auto* text = static_cast<const RWCollectableString*>(findValue(&key));
    return text != nullptr ? text->data() : "";
}

int VariableDictionary::value(const char* name, const char* newValue, char* previous, size_t length)
{
    if (name == nullptr)
        name = "";
    if (newValue == nullptr)
        newValue = "";
    const RWCollectableString key(name);
    RWCollectable* oldValue = nullptr;
    const bool present = findKeyAndValue(&key, oldValue) != nullptr;
    const char* oldText = present ? static_cast<RWCollectableString*>(oldValue)->data() : "";
    // Done before the checks, so the caller gets the old text even when the set is refused.
    copyPrevious(previous, length, oldText);

    // strnlen stops one past the bound: 64 characters pass, 65 are refused. With 256 variables
    // stored, an existing one can still change.
    if (strnlen(name, kMaxNameLength + 1) > kMaxNameLength || strnlen(newValue, kMaxValueLength + 1) > kMaxValueLength ||
        (!present && entries() >= kMaxVariables)) {
        SYS_logMsg("VariableDictionary: set refused (a name up to %d, a value up to %d characters, %d variables)\n",
                   static_cast<_Vx_usr_arg_t>(kMaxNameLength), static_cast<_Vx_usr_arg_t>(kMaxValueLength),
                   static_cast<_Vx_usr_arg_t>(kMaxVariables));
        return 0;
    }
    if (present && std::strcmp(oldText, newValue) == 0)
        return 0;
    // This frees the text oldText points to, so the copy and the comparison must come first.
    if (present)
        remove(name);
    insertKeyAndValue(new RWCollectableString(name), new RWCollectableString(newValue));
    return 1;
}
