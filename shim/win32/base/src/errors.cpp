// Look-ups in the error table, sorted once by value.
#include "base/errors.h"

#include <algorithm>
#include <vector>

namespace {

struct Entry {
    DWORD value;
    const char* name;
    const char* text;
};

struct Tables {
    std::vector<Entry> errors;
    std::vector<Entry> hresults;
};

const Tables& tables()
{
    static const auto* t = [] {
        auto* t = new Tables;
#define WIN32_ERROR(name, value, text) t->errors.push_back({static_cast<DWORD>(value), #name, text});
#define WIN32_HRESULT(name, value, text) t->hresults.push_back({static_cast<DWORD>(value), #name, text});
#include "base/error_codes.def"
#undef WIN32_ERROR
#undef WIN32_HRESULT
        auto byValue = [](const Entry& a, const Entry& b) { return a.value < b.value; };
        std::sort(t->errors.begin(), t->errors.end(), byValue);
        std::sort(t->hresults.begin(), t->hresults.end(), byValue);
        return t;
    }();
    return *t;
}

const Entry* find(const std::vector<Entry>& v, DWORD value)
{
    auto it = std::lower_bound(v.begin(), v.end(), value,
                               [](const Entry& e, DWORD x) { return e.value < x; });
    return it != v.end() && it->value == value ? &*it : nullptr;
}

}  // namespace

namespace win32 {

const char* errorName(DWORD code)
{
    const Entry* e = find(tables().errors, code);
    return e ? e->name : nullptr;
}

const char* errorText(DWORD code)
{
    const Entry* e = find(tables().errors, code);
    return e ? e->text : nullptr;
}

const char* hresultName(HRESULT hr)
{
    const Entry* e = find(tables().hresults, static_cast<DWORD>(hr));
    return e ? e->name : nullptr;
}

const char* hresultText(HRESULT hr)
{
    const Entry* e = find(tables().hresults, static_cast<DWORD>(hr));
    return e ? e->text : nullptr;
}

}  // namespace win32
