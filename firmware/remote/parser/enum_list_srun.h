// The words an enumeration argument accepts, written in the keyword notation of
// command headers ("SAMple", "CH1", "E4_?"), kept as parsed keyword definitions.
// Reference-counted: several arguments share one list; the last one to let go
// deletes it.
#pragma once
#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "remote/parser/bool_srun.h"
#include "platform/sys_assert.h"
#include "remote/parser/kw_def_srun.h"

class DriverSrun;
class HelpBufferSrun;
class KeywordSrun;
class ParseStatusSrun;

constexpr int MAX_ENUM_LIST_SRUN = 192;

class EnumListSrun {
public:
    // Names the construction takes at once; addEnum appends further ones.
    static constexpr int kMaxInitialKeywords = 48;

    // Empty, for lists filled one enumerator at a time.
    EnumListSrun() = default;
    // The names end at the first null (the first must be given).
    template <typename... More>
    explicit EnumListSrun(const char* name, More... more)
    {
        static_assert(sizeof...(More) < kMaxInitialKeywords, "too many names");
        const char* names[] = {name, more..., nullptr};
        SYS_ASSERT(name != nullptr && "enumerator name missing");
        for (const char* n : names) {
            if (n == nullptr)
                break;
            addEnum(n);
        }
    }
    // The names up to the first null, at most kMaxInitialKeywords.
    EnumListSrun(std::initializer_list<const char*> names);
    // n names from the array (n > 0).
    EnumListSrun(int n, const char* const* names);
    EnumListSrun(const EnumListSrun&) = delete;
    EnumListSrun& operator=(const EnumListSrun&) = delete;
    ~EnumListSrun() = default;

    // Appends one enumerator; a full list or a name that is not a plain keyword
    // definition is a programming error.
    void addEnum(const char* name);
    // Index of the first enumerator that accepts the keyword with its suffix; -1.
    int matchEnum(const KeywordSrun* keyword) const;
    // The response form (the short form when there is one), cut to the buffer.
    void fetchEnum(int index, char* buffer, int size) const;
    // The long form, with the suffix maximum (0 for an open suffix) when it has one.
    void fetchLongEnum(int index, char* buffer, int size) const;
    // Writes the response form as a copy; nothing for -1.
    void format(int index, DriverSrun* driver, ParseStatusSrun& status) const;
    // "SAMple|PEAKdetect|CH[1]".
    void generateHelpString(HelpBufferSrun& help) const;
    void selfCheck() const;
    int count() const { return numEnums; }

    void incRefCount() { ++refCount; }
    void decRefCount();   // deletes the list at 0
    int32_t fetchRefCount() const { return refCount; }

private:
    const KWDefSrun& at(int index) const;

    // Every channel task's arguments share the command tables' lists.
    std::atomic<int32_t> refCount{1};
    int32_t numEnums = 0;
    KWDefSrun enums[MAX_ENUM_LIST_SRUN];
};
