// The services server's parameter dictionary: the parameter and enumerator
// tables generated from the definition source, the measurement messages and the
// look-ups the parameter-database object answers from them without asking the
// instrument. Identifiers here are already resolved (redirection slots are the
// caller's business).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace osv {

struct IsdbParamRow {
    int32_t id;              // 0: unused row
    const char* name;
    uint32_t arrayLength;    // 0: scalar
    uint16_t shortLabel;     // string resource of the short label (odd)
    uint16_t longLabel;
    uint32_t flags;          // 7 in every row
};

struct IsdbEnumRow {
    int32_t id;              // 0: unused row
    const char* name;
    const char* text;        // display text
    const char* shortText;
    uint32_t icon;
};

struct MeasureMessageRow {
    int16_t code;
    char name[256];
    char text[256];
};

constexpr int kIsdbParamRows = 2048;
constexpr int kIsdbEnumRows = 1495;
constexpr int kMeasureMessages = 44;

extern const IsdbParamRow kIsdbParamTable[kIsdbParamRows];
extern const IsdbEnumRow kIsdbEnumTable[kIsdbEnumRows];
extern const MeasureMessageRow kMeasureMessageTable[kMeasureMessages];

// String resources of the look-up failures (the COM object's error descriptions).
constexpr int kErrInvalidEnumId = 105;
constexpr int kErrInvalidEnumName = 106;

inline int32_t isdbRow(int32_t id) { return (id >> 14) & 0x1FFFF; }
inline int32_t isdbType(int32_t id) { return (id >> 2) & 0x1F; }

class IsdbDictionary {
public:
    IsdbDictionary();

    // Parameters.
    int32_t paramIdFromName(const std::string& name) const;      // 0 unknown
    std::string paramName(int32_t id) const;                      // "" unknown
    int32_t arrayLength(int32_t setId) const;                     // -1 unknown
    // Label resource numbers of the identifier's row; 0 when it has none.
    int shortLabelId(int32_t id) const;
    int longLabelId(int32_t id) const;
    // The label resource formatted with index + 1 ("%d"), "" when missing.
    std::string shortLabel(int32_t id, long index) const;
    std::string longLabel(int32_t id, long index) const;
    const std::vector<std::string>& names() const { return names_; }
    const std::vector<int32_t>& ids() const { return ids_; }

    // Enumerators: 0 or the failure's resource number (kErrInvalid...).
    int enumName(int32_t id, std::string& name) const;
    int enumIdFromName(const std::string& name, int32_t& id) const;
    int enumIcon(int32_t id, uint32_t& icon) const;
    std::string enumText(int32_t id) const;       // "" unknown
    std::string enumShortText(int32_t id) const;

    std::string measureMessage(int16_t code) const;   // "" unknown

private:
    std::unordered_map<std::string, int32_t> paramIdByName_;
    std::unordered_map<int32_t, std::string> paramNameById_;
    std::unordered_map<std::string, int> paramRowByName_;
    std::unordered_map<int32_t, int> paramRowById_;
    std::vector<std::string> names_;
    std::vector<int32_t> ids_;
    std::unordered_map<std::string, int32_t> enumIdByName_;
    std::unordered_map<int32_t, int> enumRowById_;
    std::unordered_map<std::string, int16_t> measureCodeByName_;
    std::unordered_map<int16_t, std::string> measureTextByCode_;
};

// One shared dictionary per process, built on first use.
const IsdbDictionary& isdbDictionary();

// "%d" shows the value, "%%" a percent sign; anything else stays.
std::string formatLabel(const std::string& resource, long value);

// The error description of a failed enumerator look-up (resources 105 and 106).
std::string enumErrorText(int resource, int32_t id, const std::string& name);

// The instrument's error text of a type code; "" when the code has none.
const char* instrumentErrorText(int32_t code);

}  // namespace osv
