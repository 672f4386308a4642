// Parser and checker of the definition source (format: README.md).
#include "dbf_source.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <sstream>

#include "dbf_functions.h"

namespace dbfgen {

namespace {

// A type keyword of the source together with its type code. For param statements the code must
// also equal the type bits inside the identifier, which parseId compares.
struct TypeInfo {
    const char* name;
    int code;
};

// parseParam and parseConst look keywords up here and typeName goes the other way, so a type added
// to this table is accepted by both parsers at once. It still needs its place in the predicates
// below, which decide the fields and the number format it gets.
constexpr TypeInfo kTypes[] = {
    {"short", kShort},       {"long", kLong},           {"longlong", kLongLong},
    {"float", kFloat},       {"double", kDouble},       {"aggregate", kAggregate},
    {"string", kString},     {"block", kBlock},         {"enum", kEnumeration},
    {"longlist", kLongList}, {"floatlist", kFloatList}, {"doublelist", kDoubleList},
};

// Eight digits with leading zeros, so 0x4008 appears in a message as 0x00004008.
std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

// Decides which half of a Number counts: integer types are read and compared through i, the others
// through d. A long list belongs here as well as in isListType.
bool isIntegerType(int type) {
    return type == kShort || type == kLong || type == kLongLong || type == kLongList;
}

// A range test on the codes, so a new type numbered between kShort and kDouble would count as a
// scalar number and take min, max and res.
bool isScalarNumeric(int type) { return type >= kShort && type <= kDouble; }

bool isListType(int type) { return type >= kLongList && type <= kDoubleList; }

// A "# default" comment once marked values that waited for the real ones; every
// value now has its source, so the marker must not come back.
void refusePlaceholder(const std::string& comment, int lineNo) {
    // Looks at the start of the comment only: "# default, 5 V" is refused, while "# defaults
    // differ" and "# the default" pass. compare() stops at the end of a short comment, so no
    // length check is needed before it.
    size_t start = comment.find_first_not_of(" \t");
    if (start == std::string::npos || comment.compare(start, 7, "default") != 0) return;
    size_t after = start + 7;
    if (after == comment.size() || comment[after] == ',' || comment[after] == ' ' || comment[after] == '\t' ||
        comment[after] == '\r')
        throw SourceError(lineNo, "placeholder marker '# default': give the real value and say where it comes from");
}

// Splits a line into tokens at blanks outside quotes; a '#' outside quotes
// ends the line.
std::vector<std::string> tokenize(const std::string& line, int lineNo) {
    // Quotes and backslashes stay in the token, because splitList needs them later to tell a comma
    // inside a text from a separator. For example full="A, B" comes out as one token, quotes
    // included.
    std::vector<std::string> tokens;
    std::string cur;
    bool inQuote = false;
    bool have = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (inQuote) {
            cur += c;
            // The character after a backslash is copied unseen, so an escaped quote does not end
            // the text. splitList has to read escapes the same way, or the two would disagree on
            // where a text ends.
            if (c == '\\' && i + 1 < line.size()) {
                cur += line[++i];
            } else if (c == '"') {
                inQuote = false;
            }
            continue;
        }
        if (c == '#') {
            refusePlaceholder(line.substr(i + 1), lineNo);
            // Leaves the loop but not the function: a token that touches the '#' is still pushed
            // below, so "a#b" yields "a".
            break;
        }
        // The carriage return counts as a blank, so a source with CRLF line ends gives the same
        // tokens as one with LF.
        if (c == ' ' || c == '\t' || c == '\r') {
            if (have) tokens.push_back(cur);
            cur.clear();
            have = false;
            continue;
        }
        if (c == '"') inQuote = true;
        cur += c;
        have = true;
    }
    if (inQuote) throw SourceError(lineNo, "unterminated quoted text");
    if (have) tokens.push_back(cur);
    return tokens;
}

// Splits a field value at commas outside quotes and removes the quotes.
std::vector<std::string> splitList(const std::string& raw, int lineNo) {
    // Returns at least one item: an empty value gives one empty string and "a,,b" gives three
    // items with an empty one in the middle. Callers rely on this when they take element 0 or
    // compute size() - 1.
    std::vector<std::string> items;
    std::string cur;
    bool inQuote = false;
    bool quoted = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (inQuote) {
            if (c == '\\' && i + 1 < raw.size()) {
                char next = raw[++i];
                // Exactly two hex digits are used, so "\xB0C" is the byte 0xB0 followed by the
                // letter C. With fewer than two digits after it, the x is kept as an ordinary
                // character.
                if (next == 'x' && i + 2 < raw.size() && std::isxdigit(static_cast<unsigned char>(raw[i + 1])) &&
                    std::isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
                    // \xHH: one byte of the system code page (the degree sign 0xB0)
                    cur += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
                    // Here i stands on the 'x'. Two more steps put it on the second digit, and the
                    // loop's own step moves past that.
                    i += 2;
                } else {
                    cur += next == 'n' ? '\n' : next;
                }
            } else if (c == '"') {
                inQuote = false;
            } else {
                cur += c;
            }
            continue;
        }
        if (c == '"') {
            // A quoted item must be quoted from its first character to its last: a"b" stops here,
            // and "a"b stops at the check of quoted further down.
            if (!cur.empty()) throw SourceError(lineNo, "quote inside a bare value '" + raw + "'");
            inQuote = true;
            quoted = true;
        } else if (c == ',') {
            items.push_back(cur);
            cur.clear();
            quoted = false;
        } else {
            if (quoted) throw SourceError(lineNo, "text after a closing quote in '" + raw + "'");
            cur += c;
        }
    }
    // The last item has no comma after it and is pushed here, even when it is empty.
    items.push_back(cur);
    return items;
}

std::string single(const std::string& raw, const std::string& key, int lineNo) {
    // A bare comma makes two items and is refused; a value that contains a comma has to be quoted.
    // "key=" with nothing after it is one empty value and passes.
    std::vector<std::string> items = splitList(raw, lineNo);
    if (items.size() != 1) throw SourceError(lineNo, "field " + key + " takes one value");
    return items[0];
}

// Parses the sign by hand and the digits as unsigned, then checks against lo and hi, both
// inclusive. "-0x10" gives body "0x10", u = 16 and the result -16. A leading zero does not mean
// octal: "010" is 10.
int64_t parseInteger(const std::string& text, int lineNo, int64_t lo, int64_t hi) {
    bool negative = !text.empty() && text[0] == '-';
    std::string body = negative ? text.substr(1) : text;
    bool isHex = body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X');
    // strtoull itself would skip blanks and take a second sign, so the first character must be a
    // digit. This refuses "+5", "--5" and the empty text.
    if (body.empty() || !std::isdigit(static_cast<unsigned char>(body[0])))
        throw SourceError(lineNo, "'" + text + "' is not an integer");
    errno = 0;
    char* end = nullptr;
    unsigned long long u = std::strtoull(body.c_str(), &end, isHex ? 16 : 10);
    if (*end != '\0') throw SourceError(lineNo, "'" + text + "' is not an integer");
    // The negative range reaches one further than the positive one: 2^63 is allowed after a minus
    // sign and becomes INT64_MIN. Subtracting in unsigned arithmetic avoids the signed overflow
    // that negating that value would cause.
    const unsigned long long limit = negative ? (1ull << 63) : static_cast<unsigned long long>(INT64_MAX);
    if (errno == ERANGE || u > limit) throw SourceError(lineNo, "'" + text + "' is out of range");
    int64_t v = negative ? static_cast<int64_t>(0 - u) : static_cast<int64_t>(u);
    if (v < lo || v > hi) throw SourceError(lineNo, "'" + text + "' is out of range");
    return v;
}

double parseFloat(const std::string& text, int lineNo, int type) {
    if (text.empty()) throw SourceError(lineNo, "missing number");
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // strtod also accepts "inf" and "nan" and turns an overflowing number into infinity. The
    // isfinite test refuses all three, and the test of *end refuses trailing text such as "5V".
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v))
        throw SourceError(lineNo, "'" + text + "' is not a number");
    bool single = type == kFloat || type == kFloatList;
    if (single && std::fabs(v) > FLT_MAX) throw SourceError(lineNo, "'" + text + "' does not fit a float");
    return v;
}

// Types other than short and longlong get the 32-bit limits. That includes the floating types,
// whose callers compute these limits too but go on to compare d.
void integerLimits(int type, int64_t& lo, int64_t& hi) {
    switch (type) {
    case kShort: lo = INT16_MIN; hi = INT16_MAX; break;
    case kLongLong: lo = INT64_MIN; hi = INT64_MAX; break;
    default: lo = INT32_MIN; hi = INT32_MAX; break;
    }
}

// Fills both halves for integer types, i exactly and d as the nearest double. Above 2^53 the copy
// in d may be rounded, so integer comparisons must go through i, as less() does.
Number parseNumber(const std::string& text, int type, int lineNo) {
    Number n;
    if (isIntegerType(type)) {
        int64_t lo, hi;
        integerLimits(type, lo, hi);
        n.i = parseInteger(text, lineNo, lo, hi);
        n.d = static_cast<double>(n.i);
    } else {
        n.d = parseFloat(text, lineNo, type);
        // Rounds to float precision at once, so that min, max and value are compared as floats.
        // 0.1 becomes about 0.10000000149 in each of them, and value=0.1 with max=0.1 is within
        // range.
        if (type == kFloat || type == kFloatList) n.d = static_cast<float>(n.d);
    }
    return n;
}

bool less(const Number& a, const Number& b, int type) {
    return isIntegerType(type) ? a.i < b.i : a.d < b.d;
}

// Names are later written without escaping into C++ string literals and behind PARAM_ and ENUM_ in
// the IDL text, so a quote, blank or bracket in one would break the generated tables.
void checkName(const std::string& name, int lineNo) {
    if (name.empty()) throw SourceError(lineNo, "missing name");
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            throw SourceError(lineNo, "name '" + name + "' holds a character other than letters, digits and _");
    }
    if (name.size() > kMaxNameLength)
        throw SourceError(lineNo, "name '" + name + "' is longer than " + std::to_string(kMaxNameLength) +
                                      " characters");
}

uint32_t parseId(const std::string& text, int type, const std::string& name, int lineNo) {
    uint32_t id = static_cast<uint32_t>(parseInteger(text, lineNo, 0, UINT32_MAX));
    // Bits 0 and 1 must be clear and bits 2 to 6 must hold the type code. With 0x00004008, (id >>
    // 2) & 0x1F gives 2, so this identifier fits a parameter whose type code is 2 and no other.
    if ((id & 3u) != 0) throw SourceError(lineNo, "identifier " + hex(id) + " of " + name + " is not in hash form");
    int bits = (id >> 2) & 0x1F;
    if (bits != type)
        throw SourceError(lineNo, "type bits " + std::to_string(bits) + " of identifier " + hex(id) + " of " + name +
                                      " disagree with the declared type " + typeName(type) + " (" +
                                      std::to_string(type) + ")");
    return id;
}

// Two digits make one byte: "0AFF" gives 0x0A, 0xFF. Empty text gives an empty block, which is
// what a block parameter without value= starts from.
std::vector<uint8_t> parseHexBytes(const std::string& text, int lineNo) {
    if (text.size() % 2 != 0) throw SourceError(lineNo, "block value '" + text + "' has an odd number of digits");
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        // Both digits are tested before the conversion, because stoul would take a sign, a leading
        // blank or a single valid digit without complaint.
        if (!std::isxdigit(static_cast<unsigned char>(text[i])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
            throw SourceError(lineNo, "block value '" + text + "' is not hexadecimal");
        bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Expands a value list to one value per element: a single value serves all.
template <typename T>
std::vector<T> perElement(const std::vector<T>& given, const Parameter& p, int lineNo) {
    // With 4 elements, "7" gives 7,7,7,7 and "1,2,3,4" is taken as it stands; two or three values
    // are an error. A partly filled list is never padded.
    size_t n = static_cast<size_t>(p.elementCount());
    if (given.size() == 1) return std::vector<T>(n, given[0]);
    if (given.size() != n)
        throw SourceError(lineNo, "parameter " + p.name + " has " + std::to_string(n) + " elements but " +
                                      std::to_string(given.size()) + " values");
    return given;
}

using Fields = std::map<std::string, std::string>;

// Values stay raw, with quotes and escapes, until single() or splitList() reads them. Callers pass
// the index of the first token after the fixed ones.
Fields parseFields(const std::vector<std::string>& tokens, size_t first, int lineNo) {
    Fields fields;
    for (size_t i = first; i < tokens.size(); ++i) {
        // Splits at the first '=', so a value may itself contain one: text="a=b" has the key text.
        // A token that begins with '=' has no key and is refused.
        size_t eq = tokens[i].find('=');
        if (eq == std::string::npos || eq == 0) throw SourceError(lineNo, "expected key=value, found '" + tokens[i] + "'");
        std::string key = tokens[i].substr(0, eq);
        if (fields.count(key)) throw SourceError(lineNo, "field " + key + " given twice");
        fields[key] = tokens[i].substr(eq + 1);
    }
    return fields;
}

// The parsers look up just the keys they know, so a misspelt or misplaced field would otherwise be
// dropped without a word. The fields are in a sorted map, so of several wrong keys the
// alphabetically first is reported.
void allowOnly(const Fields& fields, const std::set<std::string>& allowed, const std::string& what, int lineNo) {
    for (const auto& [key, value] : fields) {
        if (!allowed.count(key)) throw SourceError(lineNo, "field " + key + " does not apply to " + what);
    }
}

// An absent field and an empty one both come back as an empty string. Callers for which the two
// differ ask f.count() as well, as parseEnum does for text=.
std::string takeText(const Fields& f, const std::string& key, int lineNo) {
    auto it = f.find(key);
    return it == f.end() ? std::string() : single(it->second, key, lineNo);
}

Side takeSide(const Fields& f, int lineNo) {
    if (!f.count("side")) return Side::Both;
    std::string v = single(f.at("side"), "side", lineNo);
    if (v == "pc") return Side::Pc;
    if (v == "board") return Side::Board;
    throw SourceError(lineNo, "side must be pc or board, not '" + v + "'");
}

std::string takePcName(const Fields& f, int lineNo) {
    std::string n = takeText(f, "pc", lineNo);
    // checkName refuses an empty name, so it runs only when the field is present; "pc=" without a
    // name is then an error.
    if (f.count("pc")) checkName(n, lineNo);
    return n;
}

// A PC-only parameter with a negative identifier: no type bits, no board record.
void parsePcParam(const std::vector<std::string>& tokens, Definition& def, int lineNo) {
    Parameter p;
    p.line = lineNo;
    p.name = tokens[1];
    checkName(p.name, lineNo);
    // The negative number is kept as its 32-bit pattern, -1 as 0xFFFFFFFF. The PC table writer
    // casts it back to int32_t to get the sign.
    p.id = static_cast<uint32_t>(static_cast<int32_t>(parseInteger(tokens[2], lineNo, INT32_MIN, -1)));
    if (std::find(tokens.begin() + 3, tokens.end(), "side=pc") == tokens.end())
        throw SourceError(lineNo, "negative identifier of " + p.name + " without side=pc");
    Fields f = parseFields(tokens, 3, lineNo);
    allowOnly(f, {"side", "elems", "full", "abbr"}, "PC parameter " + p.name, lineNo);
    p.side = Side::Pc;
    if (f.count("elems")) p.elems = static_cast<int>(parseInteger(single(f["elems"], "elems", lineNo), lineNo, 1, kMaxElements));
    // A missing full= falls back to the name. pcParam takes fullName equal to name as "no text
    // given" and makes a readable label from the name instead.
    p.fullName = f.count("full") ? takeText(f, "full", lineNo) : p.name;
    p.abbrName = takeText(f, "abbr", lineNo);
    def.pcParameters.push_back(std::move(p));
}

void parseDatabase(const std::vector<std::string>& tokens, Definition& def, int lineNo) {
    Fields f = parseFields(tokens, 1, lineNo);
    allowOnly(f, {"signature", "id", "version", "stamp", "layout"}, "database", lineNo);
    def.databaseLine = lineNo;
    if (f.count("signature")) {
        def.signature = single(f["signature"], "signature", lineNo);
        if (def.signature.size() > 8) throw SourceError(lineNo, "signature is longer than 8 characters");
    }
    if (f.count("id")) {
        def.databaseId = single(f["id"], "id", lineNo);
        if (def.databaseId.size() > 16) throw SourceError(lineNo, "id is longer than 16 characters");
    }
    if (f.count("version")) {
        std::string v = single(f["version"], "version", lineNo);
        std::stringstream ss(v);
        std::string part;
        int n = 0;
        while (std::getline(ss, part, '.')) {
            // Tested before the store, so a fourth part cannot be written past version[2]. Too few
            // parts, as in "1.2", are caught after the loop, and an empty part, as in "1..3",
            // fails in parseInteger.
            if (n == 3) throw SourceError(lineNo, "version '" + v + "' is not major.minor.patch");
            def.version[n++] = static_cast<uint16_t>(parseInteger(part, lineNo, 0, 65535));
        }
        if (n != 3) throw SourceError(lineNo, "version '" + v + "' is not major.minor.patch");
    }
    if (f.count("stamp")) {
        def.hasStamp = true;
        def.stamp = static_cast<uint32_t>(parseInteger(single(f["stamp"], "stamp", lineNo), lineNo, 0, UINT32_MAX));
    }
    if (f.count("layout")) {
        // hasStamp is set just above, so this block has to stay after the one for stamp=. The
        // order of the two fields in the source does not matter, since parseFields has collected
        // them all.
        if (!def.hasStamp) throw SourceError(lineNo, "layout= only goes with stamp=");
        def.hasLayout = true;
        def.layout = static_cast<uint32_t>(parseInteger(single(f["layout"], "layout", lineNo), lineNo, 0, UINT32_MAX));
    }
}

// Missing bounds become the limits of the type, so the checks below need no case for "no bound".
// Each given number passes through parseNumber and is therefore also held to the type's own range.
void parseNumericFields(Parameter& p, Fields& f, int lineNo) {
    int64_t ilo, ihi;
    integerLimits(p.type, ilo, ihi);
    double dmax = (p.type == kFloat) ? FLT_MAX : DBL_MAX;
    bool isInt = isIntegerType(p.type);
    p.min = f.count("min") ? parseNumber(single(f["min"], "min", lineNo), p.type, lineNo)
                           : Number{ilo, isInt ? static_cast<double>(ilo) : -dmax};
    p.max = f.count("max") ? parseNumber(single(f["max"], "max", lineNo), p.type, lineNo)
                           : Number{ihi, isInt ? static_cast<double>(ihi) : dmax};
    if (less(p.max, p.min, p.type)) throw SourceError(lineNo, "min is greater than max");
    p.res = f.count("res") ? parseNumber(single(f["res"], "res", lineNo), p.type, lineNo) : Number{};
    if (less(p.res, Number{}, p.type)) throw SourceError(lineNo, "res is negative");
    std::vector<Number> given;
    if (f.count("value")) {
        for (const std::string& s : splitList(f["value"], lineNo)) given.push_back(parseNumber(s, p.type, lineNo));
    } else {
        // Zero is the factory value when min..max contains it, otherwise min. With min=5 max=10 it
        // is 5, with min=-10 max=-5 it is -10, and with min=-1 max=1 it is 0.
        Number zero{};
        given.push_back(less(zero, p.min, p.type) || less(p.max, zero, p.type) ? p.min : zero);
    }
    p.values = perElement(given, p, lineNo);
    // Runs after the expansion, so every element's value is checked. Both ends of min..max are
    // allowed.
    for (const Number& v : p.values) {
        if (less(v, p.min, p.type) || less(p.max, v, p.type))
            throw SourceError(lineNo, "factory value of " + p.name + " is outside min..max");
    }
}

void parseUnits(Parameter& p, const Fields& f, int lineNo) {
    p.units = takeText(f, "units", lineNo);
    if (p.units.size() > kUnitsLength) throw SourceError(lineNo, "units '" + p.units + "' are longer than 8 characters");
}

// Reads a parameter whose value comes from a list of numbers. from and to are positions in that
// list, counted from 0 and both included, not values.
void parseListFields(Parameter& p, Fields& f, int lineNo) {
    if (!f.count("list")) throw SourceError(lineNo, "list parameter " + p.name + " needs list=");
    for (const std::string& s : splitList(f["list"], lineNo)) p.valueList.push_back(parseNumber(s, p.type, lineNo));
    if (p.valueList.size() > kMaxValueListLength) throw SourceError(lineNo, "list holds more than 62 values");
    if (f.count("reslist")) {
        for (const std::string& s : splitList(f["reslist"], lineNo)) p.resList.push_back(parseNumber(s, p.type, lineNo));
        if (p.resList.size() > kMaxValueListLength) throw SourceError(lineNo, "reslist holds more than 62 values");
    }
    // splitList gave at least one item, so last is 0 or more. For list=1,2,5,10 it is 3, and
    // without from= and to= the whole list 0..3 applies.
    int last = static_cast<int>(p.valueList.size()) - 1;
    p.from = f.count("from") ? static_cast<int>(parseInteger(single(f["from"], "from", lineNo), lineNo, 0, last)) : 0;
    p.to = f.count("to") ? static_cast<int>(parseInteger(single(f["to"], "to", lineNo), lineNo, 0, last)) : last;
    if (p.from > p.to) throw SourceError(lineNo, "from is greater than to");
    std::vector<Number> given;
    if (f.count("value")) {
        for (const std::string& s : splitList(f["value"], lineNo)) given.push_back(parseNumber(s, p.type, lineNo));
    } else {
        // The default is the first entry of the usable part: with list=1,2,5,10 and from=1 it is
        // 2.
        given.push_back(p.valueList[static_cast<size_t>(p.from)]);
    }
    p.values = perElement(given, p, lineNo);
}

// Checks the lists against each other by name. Whether the names are declared enumerators is left
// to crossCheck, because the enum statements may come later in the source.
void parseEnumFields(Parameter& p, Fields& f, int lineNo) {
    if (!f.count("list")) throw SourceError(lineNo, "enumeration " + p.name + " needs list=");
    p.enumList = splitList(f["list"], lineNo);
    if (p.enumList.size() > kMaxEnumListLength) throw SourceError(lineNo, "list holds more than 192 enumerators");
    std::set<std::string> seen;
    for (const std::string& e : p.enumList) {
        // insert() reports whether the name was new, so this one pass finds duplicates and also
        // fills the set that inList searches.
        if (!seen.insert(e).second) throw SourceError(lineNo, "enumerator " + e + " is twice in the list");
    }
    auto inList = [&](const std::vector<std::string>& names, const char* what) {
        for (const std::string& e : names) {
            if (!seen.count(e)) throw SourceError(lineNo, std::string(what) + " " + e + " is not in the list");
        }
    };
    if (f.count("disable")) p.disabled = splitList(f["disable"], lineNo);
    if (f.count("gray")) {
        p.grayed = splitList(f["gray"], lineNo);
        p.grayGiven = true;
    }
    inList(p.disabled, "disabled enumerator");
    inList(p.grayed, "grayed enumerator");
    // Without value= the first enumerator of the list is the factory value for each element, so
    // the order of list= matters.
    std::vector<std::string> given =
        f.count("value") ? splitList(f["value"], lineNo) : std::vector<std::string>{p.enumList[0]};
    p.enumValues = perElement(given, p, lineNo);
    inList(p.enumValues, "value");
}

void parseParam(const std::vector<std::string>& tokens, Definition& def, int lineNo) {
    // A minus sign in front of the identifier marks a PC-only parameter, which has no type token.
    // This must come before the check for four tokens, since "param NAME -1 side=pc" has exactly
    // four and its fourth is a field.
    if (tokens.size() >= 3 && !tokens[2].empty() && tokens[2][0] == '-') {
        parsePcParam(tokens, def, lineNo);
        return;
    }
    if (tokens.size() < 4) throw SourceError(lineNo, "expected: param NAME ID TYPE [field=value ...]");
    // The steps depend on each other: the type token gives the code, the code is needed to check
    // the identifier, and the type then decides which fields are allowed and which parser reads
    // the value.
    Parameter p;
    p.line = lineNo;
    p.name = tokens[1];
    checkName(p.name, lineNo);
    for (const TypeInfo& t : kTypes) {
        if (tokens[3] == t.name) p.type = t.code;
    }
    if (p.type == 0) throw SourceError(lineNo, "unknown type '" + tokens[3] + "' of " + p.name);
    p.id = parseId(tokens[2], p.type, p.name, lineNo);
    Fields f = parseFields(tokens, 4, lineNo);

    std::set<std::string> allowed = {"elems", "persist", "attr", "constraint", "function", "word3",
                                     "full",  "abbr",    "icon", "side", "pc"};
    if (isScalarNumeric(p.type)) allowed.insert({"value", "min", "max", "res", "units"});
    if (p.type == kString) allowed.insert({"value", "maxlen"});
    if (p.type == kBlock) allowed.insert({"value", "maxlen", "units"});
    if (p.type == kEnumeration) allowed.insert({"value", "list", "disable", "gray"});
    if (isListType(p.type)) allowed.insert({"value", "list", "reslist", "from", "to", "units"});
    if (p.type == kAggregate) {
        // Replaces the common set instead of adding to it: an aggregate takes no elems, persist,
        // attr, function or value.
        allowed = {"members", "constraint", "word3", "full", "abbr", "icon", "side", "pc"};
    }
    allowOnly(f, allowed, std::string(typeName(p.type)) + " parameter " + p.name, lineNo);
    p.side = takeSide(f, lineNo);
    p.pcName = takePcName(f, lineNo);

    // An explicit elems=1 is stored as a count of 1, while without the field p.elems keeps its
    // initial value. The PC tables treat a count above 0 as an array and number its label per
    // element.
    if (f.count("elems")) p.elems = static_cast<int>(parseInteger(single(f["elems"], "elems", lineNo), lineNo, 1, kMaxElements));
    if (f.count("persist")) {
        std::string v = single(f["persist"], "persist", lineNo);
        if (v == "none") p.persist = Persist::None;
        else if (v == "setup") p.persist = Persist::Setup;
        else if (v == "only") p.persist = Persist::Only;
        else throw SourceError(lineNo, "persist must be none, setup or only, not '" + v + "'");
        // parseInteger has already refused counts above kMaxElements, so testing for equality
        // covers the one count that is legal elsewhere but not for a set-up array.
        if (p.persist == Persist::Setup && p.elems == kMaxElements)
            throw SourceError(lineNo, "a set-up array has at most 254 elements");
    }
    // Leaves the target at its initial value when the field is absent. The whole unsigned 32-bit
    // range is accepted, in decimal or hex.
    auto word = [&](const char* key, uint32_t& out) {
        if (f.count(key)) out = static_cast<uint32_t>(parseInteger(single(f[key], key, lineNo), lineNo, 0, UINT32_MAX));
    };
    word("attr", p.attributes);
    word("constraint", p.constraintId);
    word("function", p.functionId);
    word("word3", p.word3);
    p.fullName = f.count("full") ? takeText(f, "full", lineNo) : p.name;
    p.abbrName = takeText(f, "abbr", lineNo);
    p.iconName = takeText(f, "icon", lineNo);
    for (const std::string* n : {&p.fullName, &p.abbrName, &p.iconName}) {
        if (n->size() > kMaxNameLength)
            throw SourceError(lineNo, "name text '" + *n + "' is longer than " + std::to_string(kMaxNameLength) +
                                          " characters");
    }

    if (isScalarNumeric(p.type)) {
        parseNumericFields(p, f, lineNo);
        parseUnits(p, f, lineNo);
    } else if (p.type == kString) {
        // maxlen counts bytes after the escapes are resolved, so "\xB0C" counts as 2. Each
        // element's text is checked against it below.
        p.maxLength = f.count("maxlen")
                          ? static_cast<int>(parseInteger(single(f["maxlen"], "maxlen", lineNo), lineNo, 1, kMaxStringLength))
                          : kMaxStringLength;
        std::vector<std::string> given = f.count("value") ? splitList(f["value"], lineNo) : std::vector<std::string>{""};
        p.texts = perElement(given, p, lineNo);
        for (const std::string& t : p.texts) {
            if (static_cast<int>(t.size()) > p.maxLength)
                throw SourceError(lineNo, "value of " + p.name + " is longer than maxlen");
        }
    } else if (p.type == kBlock) {
        // Here maxlen counts bytes, not hex digits: a value of 512 digits just fits the default of
        // 256.
        p.maxLength = f.count("maxlen")
                          ? static_cast<int>(parseInteger(single(f["maxlen"], "maxlen", lineNo), lineNo, 1, 65536))
                          : 256;
        std::vector<std::vector<uint8_t>> given;
        for (const std::string& s : f.count("value") ? splitList(f["value"], lineNo) : std::vector<std::string>{""})
            given.push_back(parseHexBytes(s, lineNo));
        p.blocks = perElement(given, p, lineNo);
        for (const auto& b : p.blocks) {
            if (static_cast<int>(b.size()) > p.maxLength)
                throw SourceError(lineNo, "value of " + p.name + " is longer than maxlen");
        }
        parseUnits(p, f, lineNo);
    } else if (p.type == kEnumeration) {
        parseEnumFields(p, f, lineNo);
    } else if (isListType(p.type)) {
        parseListFields(p, f, lineNo);
        parseUnits(p, f, lineNo);
    } else if (p.type == kAggregate) {
        if (f.count("members")) {
            // Member names are stored unchecked, since the parameters they name may be declared
            // further down. crossCheck looks them up once the whole source has been read.
            for (const std::string& m : splitList(f["members"], lineNo)) {
                Member mem;
                mem.line = lineNo;
                size_t br = m.find('[');
                if (br == std::string::npos) {
                    mem.name = m;
                } else {
                    if (m.back() != ']') throw SourceError(lineNo, "member '" + m + "' is not name or name[k]");
                    mem.name = m.substr(0, br);
                    // The text between the brackets starts at br + 1 and is size - br - 2 long.
                    // For "gain[3]" br is 4 and the size 7, which leaves one character, "3". Empty
                    // brackets fail in parseInteger.
                    mem.element = static_cast<int32_t>(
                        parseInteger(m.substr(br + 1, m.size() - br - 2), lineNo, 0, kMaxElements - 1));
                }
                p.members.push_back(mem);
            }
        }
    }
    (p.side == Side::Pc ? def.pcParameters : def.parameters).push_back(std::move(p));
}

// Enumerators with side=pc go to def.pcEnumerators and all others, the shared ones included, to
// def.enumerators. crossCheck reads the second list, and the PC table writer reads both and skips
// those with side=board.
void parseEnum(const std::vector<std::string>& tokens, Definition& def, int lineNo) {
    if (tokens.size() < 3) throw SourceError(lineNo, "expected: enum NAME ID [field=value ...]");
    Enumerator e;
    e.line = lineNo;
    e.name = tokens[1];
    checkName(e.name, lineNo);
    Fields f = parseFields(tokens, 3, lineNo);
    allowOnly(f, {"side", "pc", "text", "short"}, "enumerator " + e.name, lineNo);
    e.side = takeSide(f, lineNo);
    e.pcName = takePcName(f, lineNo);
    // Keeps text="" apart from no text= at all: displayText shows the given text even when it is
    // empty, and otherwise derives one from the name.
    e.textGiven = f.count("text") != 0;
    e.text = takeText(f, "text", lineNo);
    e.shortText = takeText(f, "short", lineNo);
    // side must have been read before this point, because a negative identifier is accepted for
    // PC-only enumerators alone. A positive one must carry the enumerator type bits, whatever the
    // side.
    if (!tokens[2].empty() && tokens[2][0] == '-') {
        if (e.side != Side::Pc) throw SourceError(lineNo, "negative identifier of " + e.name + " without side=pc");
        e.id = static_cast<uint32_t>(static_cast<int32_t>(parseInteger(tokens[2], lineNo, INT32_MIN, -1)));
    } else {
        e.id = parseId(tokens[2], kEnumerator, e.name, lineNo);
    }
    (e.side == Side::Pc ? def.pcEnumerators : def.enumerators).push_back(e);
}

// NAME or NAME[k]: a parameter element (-1 for the whole parameter).
void parseElementRef(const std::string& text, std::string& name, int32_t& elem, int lineNo) {
    size_t br = text.find('[');
    elem = -1;
    if (br == std::string::npos) {
        name = text;
    } else {
        // A '[' was found, so text is not empty and back() is valid.
        if (text.back() != ']') throw SourceError(lineNo, "'" + text + "' is not name or name[k]");
        name = text.substr(0, br);
        elem = static_cast<int32_t>(parseInteger(text.substr(br + 1, text.size() - br - 2), lineNo, 0, kMaxElements - 1));
    }
    // The name is checked after the brackets are cut off, as checkName would refuse them. This
    // also catches "[2]", whose name is empty.
    checkName(name, lineNo);
}

// ATTR:NAME or ATTR:NAME[k]; inputs also const:NAME.
std::vector<Descriptor> parseDescriptors(const std::string& raw, bool inputs, int lineNo) {
    // "5:gain[1]" becomes attribute 5, parameter gain, element 1, and "const:half" becomes
    // attribute -1 with the constant half. The order of the list is kept.
    std::vector<Descriptor> out;
    for (const std::string& item : splitList(raw, lineNo)) {
        size_t colon = item.find(':');
        if (colon == std::string::npos)
            throw SourceError(lineNo, "descriptor '" + item + "' is not ATTR:NAME" + (inputs ? " or const:NAME" : ""));
        Descriptor d;
        std::string head = item.substr(0, colon);
        std::string rest = item.substr(colon + 1);
        if (head == "const") {
            if (!inputs) throw SourceError(lineNo, "a constant is an input only: '" + item + "'");
            checkName(rest, lineNo);
            d.attribute = -1;
            // crossCheck tells a constant from a parameter by this string not being empty.
            // checkName above has refused the empty name, so "const:" cannot pass as a parameter.
            d.constant = rest;
        } else {
            d.attribute = static_cast<int32_t>(parseInteger(head, lineNo, 0, kMaxAttribute));
            parseElementRef(rest, d.param, d.elem, lineNo);
        }
        out.push_back(d);
    }
    return out;
}

// fn= takes the function's name or its index in the function table.
int32_t parseFunctionIndex(Fields& f, int lineNo) {
    if (!f.count("fn")) throw SourceError(lineNo, "missing fn= (function name or table index)");
    std::string text = single(f["fn"], "fn", lineNo);
    int32_t index;
    // A first digit selects the index form, anything else is looked up as a name. functionIndexOf
    // answers 0 for an unknown name, which is why index 0 is refused in both forms.
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) {
        index = static_cast<int32_t>(parseInteger(text, lineNo, 1, kNumFunctions - 1));
    } else {
        index = functionIndexOf(text);
        if (index == 0) throw SourceError(lineNo, "unknown function '" + text + "' (not in the function table)");
    }
    // Applies to both forms, so a placeholder entry cannot be bound through its number either.
    if (isPlaceholderFunction(index))
        throw SourceError(lineNo, "function table entry " + std::to_string(index) + " (" + functionNameAt(index) +
                                      ") holds the place of an unnamed function; no record may bind it");
    return index;
}

uint32_t parseRecordId(const std::string& text, const char* what, int lineNo) {
    uint32_t id = static_cast<uint32_t>(parseInteger(text, lineNo, 1, UINT32_MAX));
    // The mask 0x00FFFF80 covers bits 7 to 23. The smallest identifier allowed is therefore 0x80,
    // and 0x40 or 0x01000000 is refused.
    if ((id & ~0x00FFFF80u) != 0 || id == 0)
        throw SourceError(lineNo, std::string(what) + " identifier " + hex(id) + " must use bits 7-23 only and not be 0");
    return id;
}

void parseConst(const std::vector<std::string>& tokens, Definition& def, int lineNo) {
    // The count is exact because tokenize keeps a quoted text with blanks as one token. A constant
    // takes no key=value fields.
    if (tokens.size() != 4) throw SourceError(lineNo, "expected: const NAME TYPE VALUE");
    Constant c;
    c.line = lineNo;
    c.name = tokens[1];
    checkName(c.name, lineNo);
    for (const TypeInfo& t : kTypes) {
        if (tokens[2] == t.name) c.type = t.code;
    }
    // This also refuses unknown keywords, which match no entry of kTypes, along with the list,
    // block, enum and aggregate types.
    if (!isScalarNumeric(c.type) && c.type != kString)
        throw SourceError(lineNo, "a constant is short, long, longlong, float, double or string, not '" + tokens[2] + "'");
    if (c.type == kString) {
        c.text = single(tokens[3], "value", lineNo);
        if (static_cast<int>(c.text.size()) > kMaxStringLength)
            throw SourceError(lineNo, "constant " + c.name + " is longer than " + std::to_string(kMaxStringLength) + " characters");
    } else {
        // A number goes to parseNumber as it stands, without splitList, so it must be written
        // without quotes.
        c.number = parseNumber(tokens[3], c.type, lineNo);
    }
    def.constants.push_back(c);
}

// Reads one constraint record. sets and force name parameters, while inputs may also name
// constants; all of these references are resolved in crossCheck, so the record may stand before
// the statements it refers to.
void parseConstraint(const std::vector<std::string>& tokens, Definition& def, int lineNo) {
    if (tokens.size() < 3) throw SourceError(lineNo, "expected: constraint ID fn=N priority=P [field=value ...]");
    ConstraintRecord r;
    r.line = lineNo;
    r.id = parseRecordId(tokens[1], "constraint", lineNo);
    Fields f = parseFields(tokens, 2, lineNo);
    allowOnly(f, {"fn", "priority", "class", "trigger", "sets", "inputs", "force"}, "a constraint", lineNo);
    r.functionIndex = parseFunctionIndex(f, lineNo);
    if (!f.count("priority")) throw SourceError(lineNo, "missing priority=");
    static const int kPriorities[] = {10, 15, 20, 21, 22, 23, 25, 30, 35, 40, 50, 62, 65, 67, 68, 70, 80, 90};
    int64_t prio = parseInteger(single(f["priority"], "priority", lineNo), lineNo, INT16_MIN, INT16_MAX);
    // The priority must be one of the listed values, not merely lie between them: 20 to 23 are
    // allowed, 24 is not.
    if (std::find(std::begin(kPriorities), std::end(kPriorities), prio) == std::end(kPriorities))
        throw SourceError(lineNo, "priority " + std::to_string(prio) + " is not one of the queue's priorities");
    r.priority = static_cast<int16_t>(prio);
    if (f.count("class")) r.nodeClass = static_cast<int>(parseInteger(single(f["class"], "class", lineNo), lineNo, 0, 1));
    if (f.count("trigger")) {
        std::string t = single(f["trigger"], "trigger", lineNo);
        if (t == "any") r.nodeType = 7;
        else if (t == "value") r.nodeType = 6;
        else throw SourceError(lineNo, "trigger must be any or value, not '" + t + "'");
    }
    if (f.count("sets")) r.sets = parseDescriptors(f["sets"], false, lineNo);
    if (f.count("inputs")) r.inputs = parseDescriptors(f["inputs"], true, lineNo);
    if (f.count("force")) {
        for (const std::string& item : splitList(f["force"], lineNo)) {
            Descriptor d;
            // A force entry is a bare NAME or NAME[k] without an attribute, so d.attribute keeps
            // its initial value.
            parseElementRef(item, d.param, d.elem, lineNo);
            r.forceSets.push_back(d);
        }
    }
    // Two arguments are counted for every constraint function, then one per descriptor. One set,
    // three inputs and one force make 2 + 1 + 3 + 1 = 7.
    size_t args = 2 + r.sets.size() + r.inputs.size() + r.forceSets.size();
    if (args > static_cast<size_t>(kMaxConstraintArgs))
        throw SourceError(lineNo, "constraint function would take " + std::to_string(args) + " arguments, at most " +
                                      std::to_string(kMaxConstraintArgs));
    def.constraints.push_back(r);
}

// Reads one pseudo function record. Unlike a constraint it has no fixed arguments, so at least one
// entry in sets or inputs is required.
void parseFunction(const std::vector<std::string>& tokens, Definition& def, int lineNo) {
    if (tokens.size() < 3) throw SourceError(lineNo, "expected: function ID kind=K fn=N [field=value ...]");
    FunctionRecord r;
    r.line = lineNo;
    r.id = parseRecordId(tokens[1], "function", lineNo);
    Fields f = parseFields(tokens, 2, lineNo);
    allowOnly(f, {"kind", "attr", "fn", "sets", "inputs"}, "a function", lineNo);
    if (!f.count("kind")) throw SourceError(lineNo, "missing kind= (before, get or set)");
    std::string k = single(f["kind"], "kind", lineNo);
    if (k == "before") r.kind = 0;
    else if (k == "get") r.kind = 1;
    else if (k == "set") r.kind = 2;
    else throw SourceError(lineNo, "kind must be before, get or set, not '" + k + "'");
    if (f.count("attr")) r.attribute = static_cast<int16_t>(parseInteger(single(f["attr"], "attr", lineNo), lineNo, 0, kMaxAttribute));
    r.functionIndex = parseFunctionIndex(f, lineNo);
    if (f.count("sets")) r.sets = parseDescriptors(f["sets"], false, lineNo);
    if (f.count("inputs")) r.inputs = parseDescriptors(f["inputs"], true, lineNo);
    size_t args = r.sets.size() + r.inputs.size();
    if (args == 0 || args > static_cast<size_t>(kMaxPseudoArgs))
        throw SourceError(lineNo, "pseudo function would take " + std::to_string(args) + " arguments, 1 to " +
                                      std::to_string(kMaxPseudoArgs));
    for (const FunctionRecord& o : def.functions) {
        // One identifier may have several records as long as kind or attribute differs: a get and
        // a set function can share it, but two get functions for the same attribute cannot.
        if (o.id == r.id && o.kind == r.kind && o.attribute == r.attribute)
            throw SourceError(lineNo, "function " + hex(r.id) + " already has this kind and attribute (line " +
                                          std::to_string(o.line) + ")");
    }
    def.functions.push_back(r);
}

// Entries are kept in source order. NAME without [k] is stored with element -1 and stands for the
// whole parameter.
void parseQueue(const std::vector<std::string>& tokens, Definition& def, int lineNo) {
    if (tokens.size() < 2 || tokens.size() > 3) throw SourceError(lineNo, "expected: queue NAME[k] [attr=N]");
    QueueEntry q;
    q.line = lineNo;
    parseElementRef(tokens[1], q.param, q.elem, lineNo);
    Fields f = parseFields(tokens, 2, lineNo);
    allowOnly(f, {"attr"}, "a queue entry", lineNo);
    if (f.count("attr")) q.attribute = static_cast<int32_t>(parseInteger(single(f["attr"], "attr", lineNo), lineNo, 0, kMaxAttribute));
    def.queue.push_back(q);
}

// Checks that need the whole source: uniqueness and references.
void crossCheck(const Definition& def) {
    // Runs after the last line has been parsed, so statements may refer to names declared further
    // down. The maps remember the line of each first use for the messages.
    std::map<std::string, int> names;
    std::map<uint32_t, std::pair<std::string, int>> ids;
    // Dictionary keys are kept apart by kind: a parameter and an enumerator may share a key, two
    // parameters may not. Names and full identifiers must be unique across both kinds.
    std::map<uint32_t, std::pair<std::string, int>> paramKeys, enumKeys;
    auto claim = [&](const std::string& name, uint32_t id, int line, bool isEnum) {
        auto n = names.find(name);
        if (n != names.end())
            throw SourceError(line, "duplicate name " + name + " (first on line " + std::to_string(n->second) + ")");
        names[name] = line;
        auto i = ids.find(id);
        if (i != ids.end())
            throw SourceError(line, "duplicate identifier " + hex(id) + " of " + name + " (already " + i->second.first +
                                        " on line " + std::to_string(i->second.second) + ")");
        ids[id] = {name, line};
        auto& keys = isEnum ? enumKeys : paramKeys;
        // Different identifiers can have the same key, because dictionaryKey drops bits 0 to 13
        // and bit 31. 0x00004008 and 0x00004088 both give key 1, so the second of them is refused
        // here although the identifiers differ.
        auto k = keys.find(dictionaryKey(id));
        if (k != keys.end())
            throw SourceError(line, "dictionary key of identifier " + hex(id) + " of " + name + " is already used by " +
                                        k->second.first + " (line " + std::to_string(k->second.second) + ")");
        keys[dictionaryKey(id)] = {name, line};
    };
    // Enumerators are claimed first, so when an enumerator and a parameter clash, the message
    // names the parameter's line even if that comes earlier in the source.
    for (const Enumerator& e : def.enumerators) claim(e.name, e.id, e.line, true);
    for (const Parameter& p : def.parameters) claim(p.name, p.id, p.line, false);

    // These maps hold pointers into def's vectors. They stay valid because def is const here and
    // the maps end with the function.
    std::map<std::string, const Enumerator*> enums;
    for (const Enumerator& e : def.enumerators) enums[e.name] = &e;
    std::map<std::string, const Parameter*> params;
    for (const Parameter& p : def.parameters) params[p.name] = &p;
    std::map<std::string, const Constant*> constants;
    for (const Constant& c : def.constants) {
        // Constants share one name space with parameters and enumerators, so both maps must be
        // filled before this loop.
        if (constants.count(c.name) || params.count(c.name) || enums.count(c.name))
            throw SourceError(c.line, "duplicate name " + c.name);
        constants[c.name] = &c;
    }
    auto checkRef = [&](const std::string& name, int32_t elem, int line) {
        auto it = params.find(name);
        if (it == params.end()) throw SourceError(line, "unknown parameter " + name);
        // An element of -1 means the whole parameter and needs no range check. Otherwise the index
        // must be below the declared count: with elems=4 the last valid one is [3].
        if (elem >= 0 && elem >= it->second->elems)
            throw SourceError(line, name + "[" + std::to_string(elem) + "] names no element of it");
    };
    auto checkDescriptors = [&](const std::vector<Descriptor>& ds, int line) {
        for (const Descriptor& d : ds) {
            if (!d.constant.empty()) {
                if (!constants.count(d.constant)) throw SourceError(line, "unknown constant " + d.constant);
            } else {
                checkRef(d.param, d.elem, line);
            }
        }
    };
    for (const ConstraintRecord& r : def.constraints) {
        checkDescriptors(r.sets, r.line);
        checkDescriptors(r.inputs, r.line);
        checkDescriptors(r.forceSets, r.line);
    }
    for (const FunctionRecord& r : def.functions) {
        checkDescriptors(r.sets, r.line);
        checkDescriptors(r.inputs, r.line);
    }
    for (const QueueEntry& q : def.queue) checkRef(q.param, q.elem, q.line);
    for (const Parameter& p : def.parameters) {
        for (const std::string& e : p.enumList) {
            if (!enums.count(e)) throw SourceError(p.line, "unknown enumerator " + e + " in the list of " + p.name);
        }
        for (const Member& m : p.members) {
            auto it = params.find(m.name);
            if (it == params.end()) throw SourceError(m.line, "unknown member " + m.name + " of " + p.name);
            const Parameter& target = *it->second;
            // Aggregates cannot be nested, so code that walks the members meets plain parameters
            // and cannot run into a cycle.
            if (target.type == kAggregate) throw SourceError(m.line, "member " + m.name + " of " + p.name + " is an aggregate");
            if (m.element >= 0 && m.element >= target.elems)
                throw SourceError(m.line, "member " + m.name + "[" + std::to_string(m.element) + "] of " + p.name +
                                              " names no element of it");
        }
    }
}

}  // namespace

// Takes bits 14 to 30, so 0x00004008 has key 1. The PC table writer uses the same shift and mask
// as the table row of an entry, so the two must change together.
uint32_t dictionaryKey(uint32_t id) { return (id >> 14) & 0x1FFFFu; }

const char* typeName(int type) {
    // Enumerators have a type code but no keyword in kTypes, as they are declared by an enum
    // statement. parseId needs the word for its message.
    if (type == kEnumerator) return "enumerator";
    for (const TypeInfo& t : kTypes) {
        if (t.code == type) return t.name;
    }
    return "?";
}

// Reads the source line by line and hands each statement to its parser, which appends to def. The
// first error throws SourceError and ends the parse, so a caller gets a complete, cross-checked
// definition or none.
Definition parseDefinition(const std::string& text) {
    Definition def;
    std::stringstream in(text);
    std::string line;
    int lineNo = 0;
    bool sawDatabase = false;
    while (std::getline(in, line)) {
        // Counted before tokenize, which can throw itself, and for blank and comment lines too, so
        // messages give the line as an editor shows it, starting at 1.
        ++lineNo;
        std::vector<std::string> tokens = tokenize(line, lineNo);
        if (tokens.empty()) continue;
        const std::string& kw = tokens[0];
        if (kw == "param") {
            parseParam(tokens, def, lineNo);
        } else if (kw == "enum") {
            parseEnum(tokens, def, lineNo);
        } else if (kw == "const") {
            parseConst(tokens, def, lineNo);
        } else if (kw == "constraint") {
            parseConstraint(tokens, def, lineNo);
        } else if (kw == "function") {
            parseFunction(tokens, def, lineNo);
        } else if (kw == "queue") {
            parseQueue(tokens, def, lineNo);
        } else if (kw == "database") {
            // A second statement would overwrite fields of the first one by one. The statement may
            // be absent, in which case def keeps its initial values.
            if (sawDatabase) throw SourceError(lineNo, "second database statement");
            sawDatabase = true;
            parseDatabase(tokens, def, lineNo);
        } else {
            throw SourceError(lineNo, "unknown statement '" + kw + "'");
        }
    }
    crossCheck(def);
    return def;
}

}  // namespace dbfgen
