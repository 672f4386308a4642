// The definition source as parsed: one record per parameter and enumerator,
// checked for everything that can be checked without laying out the file.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace dbfgen {

// A refusal of the source, carrying the line it concerns (0: the whole source).
class SourceError : public std::runtime_error {
public:
    SourceError(int line, const std::string& message)
        : std::runtime_error(message), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// Type codes of the identifiers.
enum TypeCode : int {
    kEnumerator = 1,
    kShort = 20,
    kLong = 21,
    kLongLong = 22,
    kFloat = 23,
    kDouble = 24,
    kAggregate = 25,
    kString = 26,
    kBlock = 27,
    kEnumeration = 28,
    kLongList = 29,
    kFloatList = 30,
    kDoubleList = 31,
};

enum class Persist { None, Setup, Only };

// One number of a parameter, read as an integer or a float by the type.
struct Number {
    int64_t i = 0;
    double d = 0.0;
};

struct Member {
    std::string name;
    int32_t element = -1;
    int line = 0;
};

struct Enumerator {
    std::string name;
    uint32_t id = 0;
    int line = 0;
};

struct Parameter {
    std::string name;
    uint32_t id = 0;
    int type = 0;
    int line = 0;
    int elems = -1;  // -1 for a scalar
    Persist persist = Persist::None;
    uint32_t attributes = 0;
    uint32_t constraintId = 0;
    uint32_t functionId = 0;
    uint32_t word3 = 0;
    std::string fullName;
    std::string abbrName;
    std::string iconName;

    // numeric scalars and lists: one value per element
    std::vector<Number> values;
    Number min, max, res;
    std::string units;
    // string and block
    std::vector<std::string> texts;                // string values per element
    std::vector<std::vector<uint8_t>> blocks;      // block values per element
    int maxLength = 0;
    // enumeration: enumerator names
    std::vector<std::string> enumList;
    std::vector<std::string> enumValues;           // per element
    std::vector<std::string> disabled;
    std::vector<std::string> grayed;
    bool grayGiven = false;                        // without gray= every position is set
    // list types
    std::vector<Number> valueList;
    std::vector<Number> resList;
    int from = 0;
    int to = 0;
    // aggregate
    std::vector<Member> members;

    int elementCount() const { return elems < 0 ? 1 : elems; }
};

struct Definition {
    std::string signature = "MVLSCOPE";
    std::string databaseId = "MvlScope";
    uint16_t version[3] = {1, 0, 1};
    bool hasStamp = false;
    uint32_t stamp = 0;
    std::vector<Parameter> parameters;
    std::vector<Enumerator> enumerators;
};

// Limits of the store's records.
constexpr size_t kMaxNameLength = 63;
constexpr int kMaxElements = 255;
constexpr int kMaxStringLength = 127;
constexpr size_t kMaxEnumListLength = 192;
constexpr size_t kMaxValueListLength = 62;
constexpr size_t kUnitsLength = 8;

uint32_t dictionaryKey(uint32_t id);
const char* typeName(int type);

// Parses and checks a whole source; throws SourceError.
Definition parseDefinition(const std::string& text);

}  // namespace dbfgen
