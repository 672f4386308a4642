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

// Where an entry lives: both ends (default), the PC tables only, the board only.
enum class Side { Both, Pc, Board };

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
    Side side = Side::Both;
    std::string pcName;      // the PC tables' spelling when it differs
    std::string text;        // display text of the PC tables
    std::string shortText;
    bool textGiven = false;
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
    Side side = Side::Both;
    std::string pcName;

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

// A descriptor of a constraint or pseudo-function record: a parameter element
// with an attribute code, or (inputs only) a named constant.
struct Descriptor {
    int32_t attribute = 0;
    std::string param;      // empty for a constant
    int32_t elem = -1;
    std::string constant;   // name of a const statement
};

// A constant input, kept in the constant pools of its type.
struct Constant {
    std::string name;
    int type = 0;            // kShort, kLong, kLongLong, kFloat, kDouble or kString
    Number number;
    std::string text;
    int line = 0;
};

// One record of a constraint (table 69); records of one identifier are kept in
// source order.
struct ConstraintRecord {
    uint32_t id = 0;
    int nodeClass = 0;       // 1: not queued by later recalls
    int nodeType = 7;        // 7: runs for any trigger, 6: only when a value changed
    int16_t priority = 0;
    int32_t functionIndex = 0;
    std::vector<Descriptor> sets, inputs, forceSets;
    int line = 0;
};

// One record of a pseudo function (table 53): one per (kind, attribute).
struct FunctionRecord {
    uint32_t id = 0;
    int16_t kind = 0;        // 0 before a set, 1 get, 2 set
    int16_t attribute = 1;
    int32_t functionIndex = 0;
    std::vector<Descriptor> sets, inputs;
    int line = 0;
};

// One trigger of the stored constraint queue (table 80).
struct QueueEntry {
    std::string param;
    int32_t elem = -1;
    int32_t attribute = 1;
    int line = 0;
};

struct Definition {
    std::string signature = "MVLSCOPE";
    std::string databaseId = "MvlScope";
    uint16_t version[3] = {1, 0, 1};
    bool hasStamp = false;
    uint32_t stamp = 0;
    // The value layout an explicit stamp was kept for: the build refuses the
    // definition when its stored values no longer lie where that layout put them.
    bool hasLayout = false;
    uint32_t layout = 0;
    int databaseLine = 0;
    std::vector<Parameter> parameters;
    std::vector<Enumerator> enumerators;
    std::vector<Constant> constants;
    std::vector<ConstraintRecord> constraints;
    std::vector<FunctionRecord> functions;
    std::vector<QueueEntry> queue;
    // side=pc entries: in the PC tables alone, never in the board's file, the set
    // logger's names or the command tables (which read only the lists above)
    std::vector<Parameter> pcParameters;
    std::vector<Enumerator> pcEnumerators;
};

// Limits of the store's records.
constexpr size_t kMaxNameLength = 63;
constexpr int kMaxElements = 255;
constexpr int kMaxStringLength = 127;
constexpr size_t kMaxEnumListLength = 192;
constexpr size_t kMaxValueListLength = 62;
constexpr size_t kUnitsLength = 8;
constexpr int32_t kNumFunctions = 424;        // function table entries; 0 is empty
constexpr int kMaxConstraintArgs = 75;       // triggers, pairs and one per descriptor
constexpr int kMaxPseudoArgs = 50;
constexpr int32_t kMaxAttribute = 105;

uint32_t dictionaryKey(uint32_t id);
const char* typeName(int type);

// Parses and checks a whole source; throws SourceError.
Definition parseDefinition(const std::string& text);

}  // namespace dbfgen
