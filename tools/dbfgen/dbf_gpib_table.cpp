// Compiler of a remote command group's table.
#include "dbf_gpib_table.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "dbf_gpib_args.h"
#include "dbf_source.h"

using namespace gpibtable;

namespace {

// An argument specification: none (absent), or its tree.
struct Args {
    bool present = false;
    Node root;
};

// ---- bindings

enum class Kind { None, Enum, Simple, OnOff, EclTtl, Label, Units, Relative, Ignored, Action };

struct Half {
    Kind kind = Kind::None;
    std::string action;   // Action
    int setCommand = 0;   // Relative
};

Half parseHalf(const std::string& text, bool afterAction)
{
    std::string s = trim(text);
    Half h;
    if (s.rfind("action ", 0) == 0) {
        s = trim(s.substr(7));
        replaceAll(s, "(own)", "");
        s = trim(s);
        if (!isIdentifier(s))
            refuse("bad action name '" + s + "'");
        h.kind = Kind::Action;
        h.action = s;
        return h;
    }
    static const std::map<std::string, Kind> kinds = {
        {"enum", Kind::Enum},     {"simple", Kind::Simple}, {"number", Kind::Simple}, {"on/off", Kind::OnOff},
        {"ECL/TTL", Kind::EclTtl}, {"label", Kind::Label},  {"units", Kind::Units},   {"ignored", Kind::Ignored}};
    const auto k = kinds.find(s);
    if (k != kinds.end()) {
        h.kind = k->second;
        return h;
    }
    if (s.rfind("relative ", 0) == 0) {
        const std::string n = trim(s.substr(9));
        if (n.size() != 1 || n[0] < '1' || n[0] > '4')
            refuse("relative takes a set command 1 to 4, not '" + n + "'");
        h.kind = Kind::Relative;
        h.setCommand = n[0] - '0';
        return h;
    }
    if (afterAction && isIdentifier(s)) {
        h.kind = Kind::Action;
        h.action = s;
        return h;
    }
    refuse("unknown binding '" + s + "'");
}

struct Element {
    bool given = false;
    int32_t element = -1;   // keyword index or constant
    int32_t rule = 0;
    int32_t base = 0;       // label
    bool plus = false;      // a "+base" was written
};

struct KeywordRow {
    std::string keyword;
    std::string enumerator;
};

struct Context {
    std::map<std::string, const dbfgen::Parameter*> params;
    std::map<std::string, uint32_t> enumerators;
    std::map<std::string, std::vector<KeywordRow>> keywordRows;   // by parameter name
};

std::string hex(uint32_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "0x%08" PRIX32 "u", v);
    return b;
}

std::string quoted(const std::string& s)
{
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            q += '\\';
        q += c;
    }
    return q + "\"";
}

bool numericType(int t) { return (t >= 20 && t <= 24) || (t >= 28 && t <= 31); }

// One compiled row.
struct Row {
    int line = 0;
    std::string header;
    bool hasSet = false, hasQuery = false;
    Args setArgs, queryArgs;
    std::string queryText;               // the response part
    std::vector<std::string> paramNames;
    const dbfgen::Parameter* param = nullptr;   // the one parameter of the row
    const dbfgen::Parameter* queryParam = nullptr;   // "set / query": the query's own
    Half set, query;
    Element element;
    bool own = false, flush = false, noBQ = false, noLRN = false;
    int gate = -1;
    int channelKeyword = -1;
    int singleKeyword = -1, singleSuffix = 0;
    std::string check, generatorFunction, bqFunction, lrnFunction;
    int twinOf = -1;   // a twin shares the constants and arguments of that row
};

class TableCompiler {
public:
    TableCompiler(const DbfGpibTableInput& in, Context& ctx) : in(in), ctx(ctx) {}

    void compile(DbfGpibTableOutput& out)
    {
        std::istringstream lines(in.table);
        std::string text;
        for (int line = 1; std::getline(lines, text); ++line) {
            const std::string t = trim(text);
            if (t.empty() || t[0] == '#')
                continue;
            try {
                if (t[0] == '|')
                    tableLine(t, line);
                else
                    directive(t, line);
            } catch (const Refusal& r) {
                const std::string who = rows.empty() || rows.back().line != line ? "" : " " + rows.back().header;
                const std::string where = unit + who;
                refuse(in.tableName + ":" + std::to_string(line) + ": " + (where.empty() ? "" : where + ": ") + r.what());
            }
        }
        if (unit.empty())
            refuse(in.tableName + ": the group line is missing");
        if (static_cast<int>(rows.size()) != count)
            refuse(in.tableName + ": " + unit + ": " + std::to_string(rows.size()) + " headers, the group line says " +
                   std::to_string(count));
        write(out);
    }

private:
    void directive(const std::string& t, int line)
    {
        std::istringstream words(t);
        std::string what;
        words >> what;
        if (what == "group") {
            if (!unit.empty())
                refuse("a second group line");
            if (!(words >> unit >> loader >> count) || !isIdentifier(unit) || !isIdentifier(loader) || count <= 0)
                refuse("group UNIT LOADER HEADERS expected");
        } else if (what == "ids") {
            std::string name;
            while (words >> name) {
                if (!ctx.params.count(name) && !ctx.enumerators.count(name))
                    refuse("no parameter or enumerator " + name + " in the definition");
                extraIds.push_back(name);
            }
        } else if (what == "twins") {
            twins(words, line);
        } else {
            refuse("unknown line '" + t + "'");
        }
    }

    static std::vector<std::string> commaList(const std::string& s)
    {
        std::vector<std::string> out;
        std::string cur;
        std::istringstream parts(s);
        while (std::getline(parts, cur, ','))
            if (!trim(cur).empty())
                out.push_back(upper(trim(cur)));
        return out;
    }

    // "twins FROM TO [skip H,...] [plain H,...]": every row so far under FROM again
    // under TO, bound alike and left out of branch queries and the learn string,
    // except the plain ones, which keep their own flags; skipped ones are not made.
    void twins(std::istringstream& words, int line)
    {
        std::string from, to, word, list;
        if (!(words >> from >> to) || from[0] != ':' || to[0] != ':')
            refuse("twins FROM TO [skip H,...] [plain H,...] expected");
        if (headerKeywords(from).size() != headerKeywords(to).size())
            refuse("twins: " + from + " and " + to + " differ in their number of keywords");
        std::vector<std::string> skip, plainRows;
        while (words >> word >> list) {
            if (word == "skip")
                skip = commaList(list);
            else if (word == "plain")
                plainRows = commaList(list);
            else
                refuse("twins: unknown word '" + word + "'");
        }
        std::set<std::string> used;
        const size_t existing = rows.size();
        for (size_t i = 0; i < existing; ++i) {
            const Row& a = rows[i];
            const std::string h = a.header;
            if (upper(h) != upper(from) && upper(h).rfind(upper(from) + ":", 0) != 0)
                continue;
            Row twin = a;
            twin.line = line;
            twin.twinOf = static_cast<int>(i);
            twin.header = to + h.substr(from.size());
            const std::string key = upper(twin.header);
            if (std::find(skip.begin(), skip.end(), key) != skip.end()) {
                used.insert(key);
                continue;
            }
            if (std::find(plainRows.begin(), plainRows.end(), key) != plainRows.end()) {
                used.insert(key);
            } else {
                if (!twin.bqFunction.empty() || !twin.lrnFunction.empty())
                    refuse("twins: " + twin.header + " has a membership function");
                twin.noBQ = twin.noLRN = true;
            }
            for (const Row& other : rows)
                if (upper(other.header) == key)
                    refuse("twins: " + twin.header + " is in the table twice");
            rows.push_back(twin);
        }
        for (const std::vector<std::string>* names : {&skip, &plainRows})
            for (const std::string& n : *names)
                if (!used.count(n))
                    refuse("twins: " + n + " is not a twin of a row");
    }

    static std::vector<std::string> cells(const std::string& t)
    {
        std::vector<std::string> out;
        std::string cur;
        for (size_t i = 1; i < t.size(); ++i) {
            if (t[i] == '\\' && i + 1 < t.size() && t[i + 1] == '|') {
                cur += '|';
                ++i;
            } else if (t[i] == '|') {
                out.push_back(plain(cur));
                cur.clear();
            } else {
                cur += t[i];
            }
        }
        if (!trim(cur).empty())
            refuse("a row ends with '|'");
        return out;
    }

    void tableLine(const std::string& t, int line)
    {
        const std::vector<std::string> c = cells(t);
        if (c.size() != 5)
            refuse("a row has 5 cells, this one " + std::to_string(c.size()));
        if (c[0] == "Header" ||
            std::all_of(c.begin(), c.end(), [](const std::string& s) { return s.find_first_not_of("-: ") == std::string::npos; }))
            return;
        if (unit.empty())
            refuse("the group line comes before the rows");
        Row r;
        r.line = line;
        r.header = c[0];
        rows.push_back(r);
        Row& row = rows.back();
        if (row.header.empty())
            refuse("the header is missing");
        for (const Row& other : rows)
            if (&other != &row && upper(other.header) == upper(row.header))
                refuse("the header is in the table twice");
        setColumn(row, c[1]);
        queryColumn(row, c[2]);
        parameterColumn(row, c[3]);
        bindingColumn(row, c[4]);
        check(row);
    }

    static void setColumn(Row& row, std::string s)
    {
        if (isDash(s))
            return;
        row.hasSet = true;
        if (s == "none" || s == "- (no argument)")
            return;
        bool optional = false;
        const std::string orNone = " or none";
        if (s.size() > orNone.size() && s.compare(s.size() - orNone.size(), orNone.size(), orNone) == 0) {
            optional = true;
            s = trim(s.substr(0, s.size() - orNone.size()));
        }
        row.setArgs.present = true;
        row.setArgs.root = parseArguments(s);
        if (optional) {
            Node o;
            o.type = 'O';
            o.children.push_back(row.setArgs.root);
            row.setArgs.root = o;
        }
    }

    static void queryColumn(Row& row, const std::string& s)
    {
        if (isDash(s))
            return;
        row.hasQuery = true;
        row.queryText = s;
        const size_t colon = s.find(": ");
        if (colon == std::string::npos)
            return;
        try {
            Node args = parseArguments(s.substr(0, colon));
            row.queryArgs.present = true;
            row.queryArgs.root = args;
            row.queryText = s.substr(colon + 2);
        } catch (const Refusal&) {
            // "keyword: A=`X` | B=`Y`": the whole cell is the response.
        }
    }

    void parameterColumn(Row& row, const std::string& s)
    {
        if (isDash(s) || s.rfind("- ", 0) == 0)
            return;
        // Every word that looks like a parameter name must be one.
        std::string word;
        auto take = [&] {
            const size_t u = word.find('_');
            if (!word.empty() && std::islower(static_cast<unsigned char>(word[0])) && u != std::string::npos &&
                u + 1 < word.size()) {
                if (!ctx.params.count(word))
                    refuse("no parameter " + word + " in the definition");
                row.paramNames.push_back(word);
            }
            word.clear();
        };
        for (char c : s) {
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_')
                word += c;
            else
                take();
        }
        take();
        if (row.paramNames.size() == 1 && row.paramNames[0] == s)
            row.param = ctx.params.at(s);
        const size_t slash = s.find(" / ");
        if (row.paramNames.size() == 2 && slash != std::string::npos && trim(s.substr(0, slash)) == row.paramNames[0] &&
            trim(s.substr(slash + 3)) == row.paramNames[1]) {
            row.param = ctx.params.at(row.paramNames[0]);
            row.queryParam = ctx.params.at(row.paramNames[1]);
        }
        // "set X, query Y": the set writes one parameter and the query reads another.
        if (row.paramNames.size() == 2) {
            std::string compact;
            for (char c : s)
                if (c != ' ' && c != '`')
                    compact += c;
            if (compact == "set" + row.paramNames[0] + ",query" + row.paramNames[1]) {
                row.param = ctx.params.at(row.paramNames[0]);
                row.queryParam = ctx.params.at(row.paramNames[1]);
            }
        }
    }

    int keywordIndex(const Row& row, const std::string& name) const
    {
        const std::vector<std::string> kws = headerKeywords(row.header);
        const std::string want = keywordBase(name);
        for (size_t i = 0; i < kws.size(); ++i)
            if (keywordBase(kws[i]) == want)
                return static_cast<int>(i);
        refuse("the header has no keyword " + name);
    }

    int lastSuffixedKeyword(const Row& row) const
    {
        const std::vector<std::string> kws = headerKeywords(row.header);
        for (size_t i = kws.size(); i-- > 0;)
            if (hasSuffixRange(kws[i]))
                return static_cast<int>(i);
        refuse("the header has no keyword with a suffix");
    }

    bool parseElement(Row& row, const std::string& s)
    {
        Element& e = row.element;
        if (isDash(s)) {
            e.given = true;
            return true;
        }
        if (s.size() > 1 && s[0] == '=' && std::all_of(s.begin() + 1, s.end(), isDigit)) {
            e.given = true;
            e.rule = 2;
            e.element = std::stoi(s.substr(1));
            return true;
        }
        std::string kw = s, rest;
        const size_t minus = s.find('-');
        if (minus != std::string::npos) {
            kw = trim(s.substr(0, minus));
            rest = trim(s.substr(minus + 1));
        }
        if (!isKeywordText(kw) || !std::isupper(static_cast<unsigned char>(kw[0])))
            return false;
        e.given = true;
        e.element = keywordIndex(row, kw);
        if (minus == std::string::npos) {
            e.rule = 1;
            return true;
        }
        e.rule = 0;
        if (rest == "1")
            return true;
        if (rest.rfind("1+", 0) == 0 && rest.size() > 2 && std::all_of(rest.begin() + 2, rest.end(), isDigit)) {
            e.plus = true;
            e.base = std::stoi(rest.substr(2));
            return true;
        }
        refuse("bad element '" + s + "'");
    }

    void flag(Row& row, const std::string& f, std::set<std::string>& seen)
    {
        std::string key = f;
        if (f.rfind("suffix=", 0) == 0)
            key = "suffix";
        else if (f.rfind("ch 1-4", 0) == 0)
            key = "ch 1-4";
        else if (f.rfind("header check ", 0) == 0)
            key = "header check";
        else if (f.rfind("header generator ", 0) == 0)
            key = "header generator";
        if (!seen.insert(key).second)
            refuse("the flag " + key + " is given twice");
        auto onKeyword = [&](const std::string& tail, int fallback) {
            const std::string t = trim(tail);
            if (t.empty())
                return fallback;
            if (t.rfind("on ", 0) != 0)
                refuse("bad flag '" + f + "'");
            return keywordIndex(row, trim(t.substr(3)));
        };
        if (f == "own") {
            row.own = true;
        } else if (f == "flush") {
            row.flush = true;
        } else if (f == "gate" || f == "gate+flush") {
            if (row.gate >= 0)
                refuse("gate and gate+flush together");
            row.gate = f == "gate" ? 0 : 1;
        } else if (f == "no BQ") {
            row.noBQ = true;
        } else if (f == "no LRN") {
            row.noLRN = true;
        } else if (key == "ch 1-4") {
            const int fallback = row.element.given && row.element.element >= 0 && row.element.rule != 2
                                     ? row.element.element
                                     : -2;
            row.channelKeyword = onKeyword(f.substr(6), fallback);
            if (row.channelKeyword == -2)
                row.channelKeyword = lastSuffixedKeyword(row);
        } else if (key == "suffix") {
            const std::string rest = f.substr(7);
            size_t digits = 0;
            while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])))
                ++digits;
            if (digits == 0)
                refuse("bad flag '" + f + "'");
            row.singleSuffix = std::stoi(rest.substr(0, digits));
            row.singleKeyword = onKeyword(rest.substr(digits), -2);
            if (row.singleKeyword == -2)
                row.singleKeyword = lastSuffixedKeyword(row);
        } else if (key == "header check") {
            row.check = trim(f.substr(13));
            if (!isIdentifier(row.check))
                refuse("bad header check '" + row.check + "'");
        } else if (key == "header generator") {
            row.generatorFunction = trim(f.substr(17));
            if (!isIdentifier(row.generatorFunction))
                refuse("bad header generator '" + row.generatorFunction + "'");
        } else if (f.rfind("branch-query and *LRN? membership ", 0) == 0) {
            row.bqFunction = row.lrnFunction = trim(f.substr(34));
        } else if (f.rfind("branch-query membership ", 0) == 0) {
            row.bqFunction = trim(f.substr(24));
        } else if (f.rfind("*LRN? membership ", 0) == 0) {
            row.lrnFunction = trim(f.substr(17));
        } else {
            refuse("unknown flag '" + f + "'");
        }
        for (const std::string* fn : {&row.bqFunction, &row.lrnFunction})
            if (!fn->empty() && !isIdentifier(*fn))
                refuse("bad membership function '" + *fn + "'");
    }

    void bindingColumn(Row& row, const std::string& s)
    {
        std::vector<std::string> parts;
        std::string cur;
        for (char c : s) {
            if (c == ';') {
                parts.push_back(trim(cur));
                cur.clear();
            } else {
                cur += c;
            }
        }
        parts.push_back(trim(cur));
        if (parts[0].empty())
            refuse("the binding is missing");
        // "X / Y": the set form's binding, then the query form's.
        const size_t slash = parts[0].find(" / ");
        Half a = parseHalf(parts[0].substr(0, slash), false);
        Half b;
        if (slash != std::string::npos)
            b = parseHalf(parts[0].substr(slash + 3), a.kind == Kind::Action);
        if (slash != std::string::npos) {
            if (!row.hasSet || !row.hasQuery)
                refuse("two bindings for a header without both forms");
            row.set = a;
            row.query = b;
        } else {
            if (row.hasSet && row.hasQuery && a.kind == Kind::Action)
                refuse("one action for two forms: write action `set` / `query`");
            if (row.hasSet)
                row.set = a;
            if (row.hasQuery)
                row.query = a;
        }
        std::set<std::string> seen;
        for (size_t i = 1; i < parts.size(); ++i) {
            if (parts[i].empty())
                refuse("an empty part in the binding");
            if (i == 1 && parseElement(row, parts[i]))
                continue;
            flag(row, parts[i], seen);
        }
    }

    // Keyword pairs and words of the row against the keyword rows of its parameter.
    void checkKeyword(const Row& row, const Pair& p, bool bare, bool query = false) const
    {
        const dbfgen::Parameter* param = query && row.queryParam != nullptr ? row.queryParam : row.param;
        if (param == nullptr)
            refuse("the keyword " + p.keyword + " has no parameter to name");
        const auto found = ctx.keywordRows.find(param->name);
        if (found != ctx.keywordRows.end()) {
            for (const KeywordRow& k : found->second) {
                if (upper(k.keyword) != upper(p.keyword))
                    continue;
                if (!bare && k.enumerator != p.enumerator)
                    refuse("the keyword row of " + p.keyword + " for " + param->name + " names " + k.enumerator +
                           ", not " + p.enumerator);
                return;
            }
        }
        refuse("no keyword row " + p.keyword + (bare ? "" : "=" + p.enumerator) + " for " + param->name);
    }

    static void collectPairs(const Node& n, std::vector<Pair>& out)
    {
        if (n.type == 'd')
            out.insert(out.end(), n.pairs.begin(), n.pairs.end());
        for (const Node& c : n.children)
            collectPairs(c, out);
    }

    static const Node* singleLeaf(const Args& a) { return a.present && a.root.type == 'd' ? &a.root : nullptr; }

    void checkHalf(const Row& row, const Half& h, bool isSet) const
    {
        const char* form = isSet ? "set" : "query";
        if (h.kind == Kind::None)
            refuse(std::string("the ") + form + " form has no binding");
        if (h.kind == Kind::Action || h.kind == Kind::Ignored || h.kind == Kind::Relative)
            return;
        if (isSet && h.kind == Kind::Units)
            refuse("units has no set form");
        if (!isSet && (h.kind == Kind::EclTtl || h.kind == Kind::Relative))
            refuse("ECL/TTL and relative have no query form; name the query's binding after /");
        const dbfgen::Parameter* param = !isSet && row.queryParam != nullptr ? row.queryParam : row.param;
        if (param == nullptr)
            refuse("a generic binding needs one parameter");
        const int type = param->type;
        const std::string p = param->name + " (type " + std::to_string(type) + ")";
        switch (h.kind) {
        case Kind::Enum:
        case Kind::OnOff:
            if (type != 21 && type != 28)
                refuse(std::string(h.kind == Kind::Enum ? "enumeration" : "on/off") + " does not fit " + p);
            break;
        case Kind::Units:
            if (!((type >= 20 && type <= 24) || (type >= 29 && type <= 31)))
                refuse("units do not fit " + p);
            break;
        default:
            if (type == 25 || type < 20 || type > 31)
                refuse("a generic value does not fit " + p);
            break;
        }
        if (!isSet)
            return;
        const Node* leaf = singleLeaf(row.setArgs);
        switch (h.kind) {
        case Kind::Enum:
            if (leaf == nullptr || (leaf->leaf != Leaf::Keywords && leaf->leaf != Leaf::SharedList))
                refuse("an enumeration set takes one enumeration argument");
            break;
        case Kind::OnOff:
            if (leaf == nullptr || (leaf->leaf != Leaf::Boolean && leaf->leaf != Leaf::Nrf))
                refuse("an on/off set takes one Boolean argument");
            break;
        case Kind::EclTtl: {
            const Node& r = row.setArgs.root;
            bool number = false, words = false;
            for (const Node& c : r.children) {
                number = number || (c.type == 'd' && (c.leaf == Leaf::Nrf || c.leaf == Leaf::Numeric));
                if (c.type == 'd' && c.leaf == Leaf::Keywords) {
                    std::set<std::string> ks;
                    for (const Pair& k : c.pairs)
                        ks.insert(upper(k.keyword));
                    words = ks == std::set<std::string>{"ECL", "TTL"};
                }
            }
            if (r.type != 'A' || r.children.size() != 2 || !number || !words)
                refuse("an ECL/TTL set takes NRf | ECL | TTL");
            if (!numericType(type))
                refuse("NRf does not fit " + p);
            break;
        }
        default: {   // simple, label
            if (leaf == nullptr)
                refuse("a generic set takes one argument");
            const bool number = leaf->leaf == Leaf::Nrf || leaf->leaf == Leaf::Numeric;
            if (number && !numericType(type))
                refuse("NRf does not fit " + p);
            if (leaf->leaf == Leaf::String && type != 26)
                refuse("a string does not fit " + p);
            if (leaf->leaf == Leaf::Block && type != 27)
                refuse("a block does not fit " + p);
            if (!number && leaf->leaf != Leaf::String && leaf->leaf != Leaf::Block)
                refuse(std::string("a ") + leafName(leaf->leaf) + " argument does not fit a generic set");
            break;
        }
        }
    }

    static bool usesElement(Kind k)
    {
        return k == Kind::Enum || k == Kind::Simple || k == Kind::OnOff || k == Kind::EclTtl || k == Kind::Label ||
               k == Kind::Units;
    }

    void check(Row& row)
    {
        if (!row.hasSet && !row.hasQuery)
            refuse("a header needs a set or a query form");
        if (row.hasSet)
            checkHalf(row, row.set, true);
        if (row.hasQuery)
            checkHalf(row, row.query, false);
        const bool label = row.set.kind == Kind::Label || row.query.kind == Kind::Label;
        if (label && (row.set.kind != Kind::Label && row.hasSet))
            refuse("label binds both forms");
        if (label && (!row.element.given || row.element.rule != 0))
            refuse("label takes its element as KEYWORD-1 or KEYWORD-1+base");
        if (!label && row.element.plus)
            refuse("only label takes a +base element");
        const bool generic = usesElement(row.set.kind) || usesElement(row.query.kind);
        if (!generic && row.element.given && row.element.element >= 0)
            refuse("an element without a generic binding");
        // Flags the record cannot carry.
        if (row.own && !(row.hasSet && (row.set.kind == Kind::Enum || row.set.kind == Kind::Simple ||
                                         row.set.kind == Kind::OnOff)))
            refuse("own needs a set bound by enum, simple or on/off");
        if (row.channelKeyword >= 0 && row.singleKeyword >= 0)
            refuse("ch 1-4 and suffix= together: a record has one header-string generator");
        if (!row.generatorFunction.empty() && (row.channelKeyword >= 0 || row.singleKeyword >= 0))
            refuse("a header generator with ch 1-4 or suffix=: a record has one header-string generator");
        if (row.noBQ && !row.bqFunction.empty())
            refuse("no BQ and a branch-query membership function together");
        if (row.noLRN && !row.lrnFunction.empty())
            refuse("no LRN and a *LRN? membership function together");
        // Keywords against the keyword rows.
        std::vector<Pair> pairs;
        if (row.setArgs.present)
            collectPairs(row.setArgs.root, pairs);
        for (const Pair& p : pairs)
            if (!p.enumerator.empty() || row.set.kind == Kind::Enum)
                checkKeyword(row, p, p.enumerator.empty());
        std::vector<Pair> shown = responsePairs(row.queryText);
        for (const Pair& p : shown)
            checkKeyword(row, p, false, true);
        checkQueryAnswers(row);
    }

    // A generic enumeration query answers the keyword of the stored enumerator, and
    // one the keyword rows do not name with event 220 (gpibGetEnum). An instrument
    // fresh from its factory values must answer every such query with a keyword.
    void checkQueryAnswers(const Row& row) const
    {
        const dbfgen::Parameter* param = row.queryParam != nullptr ? row.queryParam : row.param;
        if (!row.hasQuery || row.query.kind != Kind::Enum || param == nullptr || param->type != dbfgen::kEnumeration)
            return;
        const auto found = ctx.keywordRows.find(param->name);
        auto hasKeyword = [&](const std::string& enumerator) {
            if (found == ctx.keywordRows.end())
                return false;
            return std::any_of(found->second.begin(), found->second.end(),
                               [&](const KeywordRow& k) { return k.enumerator == enumerator; });
        };
        for (const std::string& e : param->enumValues)
            if (!hasKeyword(e))
                refuse("the query answers " + param->name + ", whose factory value " + e + " has no keyword row");
    }

    static std::vector<Pair> responsePairs(const std::string& s)
    {
        std::vector<Pair> out;
        std::string word;
        auto take = [&] {
            const size_t eq = word.find('=');
            if (eq != std::string::npos && eq > 0 && eq + 1 < word.size())
                out.push_back({word.substr(0, eq), word.substr(eq + 1)});
            word.clear();
        };
        for (char c : s) {
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '=')
                word += c;
            else
                take();
        }
        take();
        return out;
    }

    // ---- output

    static std::string listKeyword(std::string k)
    {
        // A final 0 after a non-digit would read as suffix 1: lists write it "?".
        const size_t n = k.size();
        if (n >= 2 && k[n - 1] == '0' && !std::isdigit(static_cast<unsigned char>(k[n - 2])))
            k[n - 1] = '?';
        return k;
    }

    std::string argSpec(const Args& a, const std::string& name, std::string& code)
    {
        if (!a.present)
            return "nullptr";
        std::vector<const Node*> leaves;
        leavesOf(a.root, leaves);
        std::string leafRows;
        for (size_t i = 0; i < leaves.size(); ++i) {
            const Node& l = *leaves[i];
            std::string keywords = "nullptr", shared = "nullptr";
            if (l.leaf == Leaf::Keywords) {
                keywords = name + "k" + std::to_string(i);
                code += "const char* const " + keywords + "[] = {";
                std::set<std::string> once;
                for (const Pair& p : l.pairs)
                    if (once.insert(upper(p.keyword)).second)
                        code += quoted(listKeyword(p.keyword)) + ", ";
                code += "nullptr};\n";
            } else if (l.leaf == Leaf::SharedList) {
                shared = "&" + l.list;
                sharedLists.insert(l.list);
            }
            leafRows += "    {GpibLeafKind::" + std::string(leafName(l.leaf)) + ", " + std::to_string(l.size) + ", " +
                        keywords + ", " + shared + "},\n";
        }
        code += "const GpibLeafSpec " + name + "Leaves[] = {\n" + leafRows + "};\n";
        code += "const GpibArgSpec " + name + " = {" + quoted(programOf(a.root)) + ", " + name + "Leaves, " +
                std::to_string(leaves.size()) + "};\n";
        return "&" + name;
    }

    std::string declare(const std::string& name, const char* signature)
    {
        if (declared.insert(name).second)
            declarations += std::string("void ") + name + signature;
        return "&" + name;
    }

    void write(DbfGpibTableOutput& out)
    {
        const char* setSig = "(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);\n";
        const char* querySig =
            "(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);\n";
        const char* checkSig = "(HeaderSrun*, ParseStatusSrun&);\n";
        std::string data, rowLines;
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            const bool twin = r.twinOf >= 0;
            const std::string n = std::to_string(twin ? static_cast<size_t>(r.twinOf) : i);
            const std::string binding = "&kBinding" + n;
            bool needsBinding = false, needsQueryBinding = false;
            // A query of its own parameter gets a binding of its own.
            const bool ownQuery = r.queryParam != nullptr && r.queryParam != r.param;
            const std::string queryBinding = ownQuery ? "&kBindingQ" + n : binding;
            auto setFn = [&]() -> std::string {
                if (!r.hasSet)
                    return "nullptr";
                switch (r.set.kind) {
                case Kind::Enum: needsBinding = true; return "&gpibEnumSetBinding<" + binding + ">";
                case Kind::Simple: needsBinding = true; return "&gpibSimpleSetBinding<" + binding + ">";
                case Kind::OnOff: needsBinding = true; return "&gpibOnOffSetBinding<" + binding + ">";
                case Kind::EclTtl: needsBinding = true; return "&gpibEclTtlSetBinding<" + binding + ">";
                case Kind::Label: needsBinding = true; return "&gpibLabelSetBinding<" + binding + ">";
                case Kind::Relative: needsBinding = true; return "&gpibRelativeSetBinding<" + binding + ">";
                case Kind::Ignored: return "&gpibIgnoreSetCmd";
                default: return declare(r.set.action, setSig);
                }
            };
            auto queryFn = [&]() -> std::string {
                if (!r.hasQuery)
                    return "nullptr";
                switch (r.query.kind) {
                case Kind::Enum: needsQueryBinding = true; return "&gpibEnumGetBinding<" + queryBinding + ">";
                case Kind::Simple: needsQueryBinding = true; return "&gpibSimpleGetBinding<" + queryBinding + ">";
                case Kind::OnOff: needsQueryBinding = true; return "&gpibOnOffGetBinding<" + queryBinding + ">";
                case Kind::Label: needsQueryBinding = true; return "&gpibLabelGetBinding<" + queryBinding + ">";
                case Kind::Units: needsQueryBinding = true; return "&gpibUnitsGetBinding<" + queryBinding + ">";
                case Kind::Ignored: return "&gpibIgnoreGetCmd";
                default: return declare(r.query.action, querySig);
                }
            };
            const std::string set = setFn();
            const std::string query = queryFn();
            std::string check = "nullptr";
            const int checks = (r.flush ? 1 : 0) + (r.gate >= 0 ? 1 : 0) + (r.channelKeyword >= 0 ? 1 : 0) +
                               (r.singleKeyword >= 0 ? 1 : 0) + (r.check.empty() ? 0 : 1);
            if (checks == 1 && r.flush) {
                check = "&gpibTerminateBatch";
            } else if (checks == 1 && !r.check.empty()) {
                check = declare(r.check, checkSig);
            } else if (checks > 0) {
                needsBinding = true;
                check = "&gpibCheckBinding<" + binding + ">";
                if (!r.check.empty())
                    declare(r.check, checkSig);
            }
            std::string generator = "nullptr";
            if (r.channelKeyword >= 0) {
                needsBinding = true;
                generator = "&gpibChannelGeneratorBinding<" + binding + ">";
            } else if (r.singleKeyword >= 0) {
                needsBinding = true;
                generator = "&gpibSingleGeneratorBinding<" + binding + ">";
            } else if (!r.generatorFunction.empty()) {
                generator = declare(r.generatorFunction, "(HeaderSrun*, int32_t&, BoolSrun, ParseStatusSrun&);\n");
            }
            auto selector = [&](const std::string& fn) -> std::string {
                if (fn.empty())
                    return "nullptr";
                if (declared.insert(fn).second)
                    declarations += "BoolSrun " + fn + "(HeaderSrun*, CPSrun*);\n";
                return "&" + fn;
            };
            const std::string bq = selector(r.bqFunction);
            const std::string lrn = selector(r.lrnFunction);
            const std::string setArgs = !twin                ? argSpec(r.setArgs, "kSetArgs" + n, data)
                                        : r.setArgs.present ? "&kSetArgs" + n
                                                            : "nullptr";
            const std::string queryArgs = !twin                  ? argSpec(r.queryArgs, "kQueryArgs" + n, data)
                                          : r.queryArgs.present ? "&kQueryArgs" + n
                                                                : "nullptr";
            if (needsQueryBinding && !ownQuery)
                needsBinding = true;
            const bool label = r.set.kind == Kind::Label || r.query.kind == Kind::Label;
            const int32_t element = r.element.given ? r.element.element : -1;
            auto bindingData = [&](const std::string& name, const dbfgen::Parameter* param) {
                data += "constexpr GpibBinding " + name + " = {" + (param ? hex(param->id) : "0u") + ", " +
                        std::to_string(element) + ", " + std::to_string(r.element.rule) + ", " +
                        (r.own ? "1" : "0") + ", " + std::to_string(label ? r.element.base : 0) + ", " +
                        std::to_string(r.set.kind == Kind::Relative ? r.set.setCommand : 0) + ", " +
                        (r.flush ? "1" : "0") + ", " + std::to_string(r.gate) + ", " + std::to_string(r.channelKeyword) +
                        ", " + std::to_string(r.singleKeyword) + ", " + std::to_string(r.singleSuffix) + ", " +
                        (r.check.empty() ? "nullptr" : "&" + r.check) + "};\n";
            };
            if (needsBinding && !twin)
                bindingData("kBinding" + n, r.param);
            if (needsQueryBinding && ownQuery && !twin)
                bindingData("kBindingQ" + n, r.queryParam);
            uint32_t membership = (1u << 16) | (1u << 18);
            if (r.noBQ)
                membership = (membership & ~(1u << 16)) | (1u << 15);
            if (r.noLRN)
                membership = (membership & ~(1u << 18)) | (1u << 17);
            char bits[16];
            std::snprintf(bits, sizeof bits, "0x%05" PRIX32 "u", membership);
            rowLines += "    {" + quoted(r.header) + ", " + setArgs + ", " + queryArgs + ", " + set + ", " + query +
                        ", " + generator + ", " + check + ", " + bq + ", " + lrn + ", " + bits + "},\n";
        }

        const std::string source = in.tableName.substr(in.tableName.find_last_of('/') + 1);
        std::string& cpp = out.cpp;
        cpp = "// Generated by dbfgen --gpib-table from " + source +
              " and the database definition.\n// Do not edit: change the table instead.\n"
              "#include \"hostlink/gpib/gpib_actions.h\"\n";
        if (!sharedLists.empty())
            cpp += "#include \"hostlink/gpib/gpib_enums.h\"\n";
        cpp += "#include \"remote/commands/gpib_bindings.h\"\n"
               "#include \"remote/commands/gpib_cmd_table.h\"\n\n"
               "class ParseTreeSrun;\nclass PTErrorSrun;\n\n"
               "// The group's hand-written functions.\n" +
               declarations + "void " + loader + "(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);\n\n" +
               "namespace {\n\n" + data + "\nconst GpibCmdRow kRows[] = {\n" + rowLines + "};\n\n}  // namespace\n\n" +
               "extern const GpibCmdTable " + loader + "Table;\n" + "const GpibCmdTable " + loader + "Table = {" +
               quoted(unit) + ", kRows, " + std::to_string(rows.size()) + "};\n\n" + "void " + loader +
               "(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error)\n{\n    gpibLoadCmdTable(" + loader +
               "Table, tree, package, error);\n}\n";

        std::set<std::string> names;
        std::vector<std::string> ordered;
        auto add = [&](const std::string& name) {
            if (names.insert(name).second)
                ordered.push_back(name);
        };
        for (const Row& r : rows) {
            for (const std::string& p : r.paramNames)
                add(p);
            std::vector<Pair> pairs;
            if (r.setArgs.present)
                collectPairs(r.setArgs.root, pairs);
            for (const Pair& p : responsePairs(r.queryText))
                pairs.push_back(p);
            for (const Pair& p : pairs)
                if (!p.enumerator.empty())
                    add(p.enumerator);
        }
        for (const std::string& e : extraIds)
            add(e);
        std::string& h = out.header;
        h = "// Generated by dbfgen --gpib-table from " + source +
            ": the identifiers the group's table names.\n// Do not edit: change the table instead.\n"
            "#pragma once\n#include <cstdint>\n\nstruct GpibCmdTable;\n"
            "// The group's rows (remote/commands/gpib_cmd_table.h).\nextern const GpibCmdTable " +
            loader + "Table;\n\nnamespace " + unit + "Ids {\n";
        for (const std::string& name : ordered) {
            const auto p = ctx.params.find(name);
            const uint32_t id = p != ctx.params.end() ? p->second->id : ctx.enumerators.at(name);
            h += "constexpr uint32_t " + name + " = " + hex(id) + ";\n";
        }
        h += "}  // namespace " + unit + "Ids\n";
    }

    const DbfGpibTableInput& in;
    Context& ctx;
    std::string unit, loader;
    int count = 0;
    std::vector<std::string> extraIds;
    std::vector<Row> rows;
    std::set<std::string> declared;
    std::string declarations;
    std::set<std::string> sharedLists;
};

void readKeywordRows(const std::string& text, Context& ctx)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string name, id, pair;
        if (!(words >> name >> id))
            continue;
        while (words >> pair) {
            const size_t eq = pair.find('=');
            if (eq != std::string::npos)
                ctx.keywordRows[name].push_back({pair.substr(0, eq), pair.substr(eq + 1)});
        }
    }
}

}  // namespace

bool dbfGpibTable(const DbfGpibTableInput& in, DbfGpibTableOutput& out, std::string& error)
{
    out = DbfGpibTableOutput();
    dbfgen::Definition def;
    try {
        def = dbfgen::parseDefinition(in.definition);
    } catch (const dbfgen::SourceError& e) {
        error = in.definitionName + ":" + (e.line() > 0 ? std::to_string(e.line()) + ":" : std::string()) + " " + e.what();
        return false;
    }
    Context ctx;
    for (const dbfgen::Parameter& p : def.parameters)
        ctx.params[p.name] = &p;
    for (const dbfgen::Enumerator& e : def.enumerators)
        ctx.enumerators[e.name] = e.id;
    readKeywordRows(in.keywordRows, ctx);
    try {
        TableCompiler(in, ctx).compile(out);
    } catch (const Refusal& r) {
        out = DbfGpibTableOutput();
        error = r.what();
        return false;
    }
    return true;
}
