// The client library's own copy of the parameter dictionary: names to
// identifiers and back, element counts and label numbers without a call to the
// server. One object per process, built on first use and read-only after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace brv {

struct ClientParamRow {
    int32_t id;              // 0: unused row
    const char* name;
    int32_t elements;        // 0: scalar
    int16_t shortLabel;      // string resource of the support library
    int16_t longLabel;
    uint32_t reserved;       // 7 in every row; not read
};

constexpr int kClientParamRows = 2048;
extern const ClientParamRow kClientParamTable[kClientParamRows];

class CClientDictionary {
public:
    CClientDictionary();

    long GetID(const std::string& name) const;                // 0 unknown
    std::string GetName(long id) const;                       // "" unknown
    int GetShortLabelId(long id) const;                       // 0 unknown
    int GetLongLabelId(long id) const;
    int GetIndexCount(long id) const;                         // -1 unknown
    int GetIndexCount(const std::string& name) const;
    int GetNameCount() const { return static_cast<int>(names_.size()); }
    const std::string& GetNameAt(int position) const { return names_.at(static_cast<size_t>(position)); }

    // Entries of the name and identifier maps (they never grow after construction).
    size_t MapEntries() const;

private:
    std::unordered_map<long, int> rowById_;
    std::unordered_map<std::string, int> rowByName_;
    std::unordered_map<std::string, long> idByName_;
    std::unordered_map<long, std::string> nameById_;
    std::vector<std::string> names_;
};

const CClientDictionary& clientDictionary();

}  // namespace brv
