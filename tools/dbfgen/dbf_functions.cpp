#include "dbf_functions.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "dbf_source.h"

namespace dbfgen {

namespace {

const char* const kNames[] = {
#define CFUNCTION(name) #name,
#include "constraints/cfunction_names.def"
#undef CFUNCTION
};

static_assert(std::size(kNames) == static_cast<size_t>(kNumFunctions - 1), "function table size");

constexpr const char kPlaceholderPrefix[] = "zzUnnamed";

}  // namespace

int32_t functionIndexOf(const std::string& name) {
    // The list is in byte order, as the table is.
    auto it = std::lower_bound(std::begin(kNames), std::end(kNames), name,
                               [](const char* a, const std::string& b) { return std::strcmp(a, b.c_str()) < 0; });
    if (it == std::end(kNames) || name != *it) return 0;
    return static_cast<int32_t>(it - std::begin(kNames)) + 1;
}

const char* functionNameAt(int32_t index) {
    if (index < 1 || index >= kNumFunctions) return nullptr;
    return kNames[index - 1];
}

bool isPlaceholderFunction(int32_t index) {
    const char* name = functionNameAt(index);
    return name != nullptr && std::strncmp(name, kPlaceholderPrefix, sizeof kPlaceholderPrefix - 1) == 0;
}

}  // namespace dbfgen
