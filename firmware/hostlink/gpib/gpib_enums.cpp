#include "gpib_enums.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "platform/sys_log.h"
#include "shellSym.h"

GpibEnumEntry* gpibEnumStrings = nullptr;

namespace {

std::once_flag sortOnce;

// The log task formats a message after the call has returned, so a keyword
// logged with "%s" must outlive the caller's text: it is copied into one of these
// slots, reused round-robin.
constexpr int kLoggedKeywords = 32;
char loggedKeywords[kLoggedKeywords][sizeof(GpibEnumEntry::keyword)];
std::atomic<unsigned> nextLoggedKeyword{0};

const char* keepForLog(const char* keyword)
{
    char* slot = loggedKeywords[nextLoggedKeyword.fetch_add(1) % kLoggedKeywords];
    std::strncpy(slot, keyword, sizeof(GpibEnumEntry::keyword) - 1);
    slot[sizeof(GpibEnumEntry::keyword) - 1] = '\0';
    return slot;
}

int compareUnsigned(uint32_t a, uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

int gpibEnumValCompare(const void* a, const void* b)
{
    const auto* x = static_cast<const GpibEnumEntry*>(a);
    const auto* y = static_cast<const GpibEnumEntry*>(b);
    const int byValue = compareUnsigned(x->value, y->value);
    return byValue != 0 ? byValue : compareUnsigned(x->paramId, y->paramId);
}

int gpibEnumStringCompare(const void* a, const void* b)
{
    const auto* x = static_cast<const GpibEnumEntry*>(a);
    const auto* y = static_cast<const GpibEnumEntry*>(b);
    // Over the longer keyword's length, so that a keyword and a longer one that
    // starts with it differ.
    const size_t n = std::max(strnlen(x->keyword, sizeof x->keyword), strnlen(y->keyword, sizeof y->keyword));
    const int byKeyword = strncasecmp(x->keyword, y->keyword, n);
    return byKeyword != 0 ? byKeyword : compareUnsigned(x->paramId, y->paramId);
}

void gpibSortEnumTables()
{
    std::call_once(sortOnce, [] {
        gpibEnumStrings = new GpibEnumEntry[kGpibNumEnums];
        std::memcpy(gpibEnumStrings, gpibEnums, sizeof gpibEnums);
        std::qsort(gpibEnums, kGpibNumEnums, sizeof(GpibEnumEntry), gpibEnumValCompare);
        std::qsort(gpibEnumStrings, kGpibNumEnums, sizeof(GpibEnumEntry), gpibEnumStringCompare);
    });
}

const char* gpibGetEnumStr(uint32_t paramId, uint32_t value)
{
    gpibSortEnumTables();
    GpibEnumEntry key{};
    key.value = value;
    key.paramId = paramId;
    const auto* row = static_cast<const GpibEnumEntry*>(
        std::bsearch(&key, gpibEnums, kGpibNumEnums, sizeof(GpibEnumEntry), gpibEnumValCompare));
    if (row == nullptr) {
        SYS_logMsg("HASH LOOKUP FAILED FOR 0x%lx\n", static_cast<_Vx_usr_arg_t>(value));
        return nullptr;
    }
    return row->keyword;
}

int32_t gpibGetEnumVal(uint32_t paramId, const char* keyword)
{
    gpibSortEnumTables();
    if (keyword == nullptr)
        keyword = "";
    GpibEnumEntry key{};
    key.paramId = paramId;
    // A keyword that does not fit the key's field is not in the table: copying it
    // would overrun the key, and cutting it would find a different keyword.
    const size_t length = strnlen(keyword, sizeof key.keyword);
    const GpibEnumEntry* row = nullptr;
    if (length < sizeof key.keyword) {
        std::memcpy(key.keyword, keyword, length + 1);
        row = static_cast<const GpibEnumEntry*>(
            std::bsearch(&key, gpibEnumStrings, kGpibNumEnums, sizeof(GpibEnumEntry), gpibEnumStringCompare));
    }
    if (row == nullptr) {
        SYS_logMsg("HASH LOOKUP FAILED FOR %s\n", reinterpret_cast<_Vx_usr_arg_t>(keepForLog(keyword)));
        return -1;
    }
    return static_cast<int32_t>(row->value);
}

int printEnums(int n) { return n; }

SHELL_FUNC(gpibGetEnumStr);
SHELL_FUNC(gpibGetEnumVal);
SHELL_FUNC(printEnums);
