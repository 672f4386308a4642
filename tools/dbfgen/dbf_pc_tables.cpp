// Writer of the PC dictionary tables (format: README.md, "PC tables").
#include "dbf_pc_tables.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "dbf_source.h"

namespace {

using dbfgen::SourceError;

constexpr int kParamRows = 2048;
constexpr int kLastParamRow = 1998;     // positive identifiers: rows 1 to 1998
constexpr int kEnumRows = 1495;
constexpr int kLastEnumRow = 1483;
constexpr int kFirstLabel = 5001;
constexpr int kFirstIcon = 10000;

struct PcParam {
    std::string name;
    int32_t id = 0;
    int elems = 0;
    std::string shortLabel, longLabel;
    int line = 0;
};

struct PcEnum {
    std::string name;
    int32_t id = 0;
    std::string text, shortText;
    int line = 0;
};

int32_t row(int32_t id) { return (id >> 14) & 0x1FFFF; }

std::string hex(int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08" PRIX32, static_cast<uint32_t>(v));
    return buf;
}

std::string idText(int32_t id) { return id < 0 ? std::to_string(id) : hex(id); }

// Abbreviations that the names glue to the lower-case word after them
// ("currentGMTtime", "IOdevice"): the word starts after the abbreviation, not
// at its last letter as in "SRQOnFailure".
bool gluedAbbreviation(const std::string& run) {
    static const std::set<std::string> known = {"AMI", "GMT", "IO", "SI", "TS"};
    return known.count(run) > 0;
}

// "acqCount" -> "Acq Count", "SRQOnFailure" -> "SRQ On Failure",
// "currentGMTtime" -> "Current GMT Time".
std::string readable(const std::string& word) {
    std::string out;
    size_t runStart = 0;  // first capital of the capitals before word[i]
    bool capitalNext = false;
    for (size_t i = 0; i < word.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(word[i]);
        if (i > 0 && word[i] != '_') {
            unsigned char prev = static_cast<unsigned char>(word[i - 1]);
            bool nextLower = i + 1 < word.size() && std::islower(static_cast<unsigned char>(word[i + 1]));
            bool upper = std::isupper(c);
            if (upper && !std::isupper(prev)) runStart = i;
            if (upper && std::isupper(prev) && nextLower && gluedAbbreviation(word.substr(runStart, i + 1 - runStart))) {
                out += word[i];
                out += ' ';
                capitalNext = true;
                continue;
            }
            if ((upper && (std::islower(prev) || std::isdigit(prev))) ||
                (upper && std::isupper(prev) && nextLower) || (std::isdigit(c) && std::isalpha(prev)))
                out += ' ';
        }
        char ch = word[i] == '_' ? ' ' : word[i];
        if (capitalNext) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        capitalNext = false;
        out += ch;
    }
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

// A parameter's label from its name after the group: "UI" (or "ui") marks the
// user-interface twin of a setting, which the user knows by the setting's own
// name ("UImainTriggerLevel" -> "Main Trigger Level", "uiMainType" -> "Main Type").
std::string parameterLabel(const std::string& word) {
    bool ui = word.size() > 2 && ((word.compare(0, 2, "UI") == 0 && std::isalpha(static_cast<unsigned char>(word[2]))) ||
                                  (word.compare(0, 2, "ui") == 0 && std::isupper(static_cast<unsigned char>(word[2]))));
    return readable(ui ? word.substr(2) : word);
}

// A text that goes through a "%d" formatter: a lone '%' must show as itself.
std::string formatSafe(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 'd' || text[i + 1] == '%')) {
            out += text.substr(i, 2);
            ++i;
        } else if (text[i] == '%') {
            out += "%%";
        } else {
            out += text[i];
        }
    }
    return out;
}

// Per-element labels name the element: channels, references, math and
// measurement slots by their word, anything else by a trailing number.
std::string perElement(const std::string& label, const std::string& name) {
    if (label.find("%d") != std::string::npos) return label;
    const std::string group = name.substr(0, name.find('_'));
    static const std::map<std::string, std::string> words = {
        {"signalPathMgr", "Ch"}, {"refMgr", "Ref"}, {"mathMgr", "Math"}, {"measMgr", "Meas"}};
    auto w = words.find(group);
    return w != words.end() ? w->second + "%d " + label : label + " %d";
}

PcParam pcParam(const dbfgen::Parameter& p) {
    PcParam r;
    r.name = p.pcName.empty() ? p.name : p.pcName;
    r.id = static_cast<int32_t>(p.id);
    r.elems = p.elems < 0 ? 0 : p.elems;
    r.line = p.line;
    size_t us = p.name.find('_');
    std::string base = parameterLabel(us == std::string::npos ? p.name : p.name.substr(us + 1));
    r.longLabel = p.fullName != p.name ? formatSafe(p.fullName) : base;
    r.shortLabel = p.abbrName.empty() ? r.longLabel : formatSafe(p.abbrName);
    if (r.elems > 0) {
        r.longLabel = perElement(r.longLabel, p.name);
        r.shortLabel = perElement(r.shortLabel, p.name);
    }
    return r;
}

// The group prefix of an enumerator: of the leading capitals that some
// enumerator uses before a lower-case word, the one most names begin with
// ("MASK" rather than "MASKC" for MASKClkCoax).
std::string enumRest(const std::string& name, const std::map<std::string, int>& prefixes) {
    size_t run = 0;
    while (run < name.size() && !std::islower(static_cast<unsigned char>(name[run]))) ++run;
    size_t best = 0;
    int bestCount = 0;
    for (size_t n = 2; n <= run && n < name.size(); ++n) {
        auto it = prefixes.find(name.substr(0, n));
        if (it != prefixes.end() && it->second >= bestCount) {
            best = n;
            bestCount = it->second;
        }
    }
    return best ? name.substr(best) : std::string();
}

// The group prefixes of every enumerator name, with how many names begin with each.
std::map<std::string, int> enumPrefixes(const dbfgen::Definition& def) {
    std::map<std::string, int> prefixes;
    for (const auto* list : {&def.enumerators, &def.pcEnumerators}) {
        for (const dbfgen::Enumerator& e : *list) {
            size_t run = 0;
            while (run < e.name.size() && std::isupper(static_cast<unsigned char>(e.name[run]))) ++run;
            if (run > 1 && run < e.name.size() && std::islower(static_cast<unsigned char>(e.name[run])))
                prefixes.emplace(e.name.substr(0, run), 0);
        }
    }
    for (auto& [prefix, count] : prefixes) {
        for (const auto* list : {&def.enumerators, &def.pcEnumerators}) {
            for (const dbfgen::Enumerator& e : *list) count += e.name.rfind(prefix, 0) == 0;
        }
    }
    return prefixes;
}

std::string displayText(const dbfgen::Enumerator& e, const std::map<std::string, int>& prefixes) {
    if (e.textGiven) return e.text;
    std::string rest = enumRest(e.name, prefixes);
    return rest.empty() ? e.name : readable(rest);
}

// C++ string literal; bytes outside printable ASCII as \x escapes.
std::string cString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[12];
            std::snprintf(buf, sizeof buf, "\\x%02X\"\"", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// rescomp's quoted text: \n, \" and \\ escape.
std::string rcString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string paramRows(const std::vector<const PcParam*>& table, const char* who) {
    std::string out = "// Generated by dbfgen --pc-tables from the database definition source: the ";
    out += who;
    out += "\n// parameter table, one row per table row (0 unused). Do not edit.\n";
    int label = kFirstLabel;
    for (const PcParam* p : table) {
        if (!p) {
            out += "{0, nullptr, 0, 0, 0, 0},\n";
            continue;
        }
        out += "{" + idText(p->id) + ", \"" + p->name + "\", " + std::to_string(p->elems) + ", " +
               std::to_string(label) + ", " + std::to_string(label + 1) + ", 7},\n";
        label += 2;
    }
    return out;
}

void build(const dbfgen::Definition& def, int expectedParams, int expectedEnums, DbfPcTables& out) {
    std::vector<PcParam> params;
    for (const auto* list : {&def.parameters, &def.pcParameters}) {
        for (const dbfgen::Parameter& p : *list) {
            if (p.side != dbfgen::Side::Board) params.push_back(pcParam(p));
        }
    }
    const std::map<std::string, int> prefixes = enumPrefixes(def);
    std::vector<PcEnum> enums;
    for (const auto* list : {&def.enumerators, &def.pcEnumerators}) {
        for (const dbfgen::Enumerator& e : *list) {
            if (e.side == dbfgen::Side::Board) continue;
            PcEnum r;
            r.name = e.pcName.empty() ? e.name : e.pcName;
            r.id = static_cast<int32_t>(e.id);
            r.line = e.line;
            r.text = displayText(e, prefixes);
            r.shortText = e.shortText;
            enums.push_back(r);
        }
    }

    // Names unique across the PC tables, rows as the identifiers say.
    std::map<std::string, int> names;
    auto claimName = [&](const std::string& name, int line) {
        auto [it, fresh] = names.emplace(name, line);
        if (!fresh)
            throw SourceError(line, "PC name " + name + " is already used on line " + std::to_string(it->second));
    };
    std::vector<const PcParam*> ptable(kParamRows, nullptr);
    std::map<int32_t, const PcParam*> pneg;
    for (const PcParam& p : params) {
        claimName(p.name, p.line);
        if (p.id < 0) {
            if (!pneg.emplace(p.id, &p).second)
                throw SourceError(p.line, "identifier " + idText(p.id) + " of " + p.name + " is used twice");
            continue;
        }
        int32_t r = row(p.id);
        if (r < 1 || r > kLastParamRow)
            throw SourceError(p.line, "parameter " + p.name + " " + hex(p.id) + " lies in row " + std::to_string(r) +
                                          ", outside the PC rows 1 to " + std::to_string(kLastParamRow));
        if (ptable[r])
            throw SourceError(p.line, "parameter " + p.name + " takes row " + std::to_string(r) + " of " +
                                          ptable[r]->name);
        ptable[r] = &p;
    }
    // -1 in the first row after the positive ones, -2 in the next, without gaps.
    int32_t expect = -1;
    for (auto it = pneg.rbegin(); it != pneg.rend(); ++it, --expect) {
        const PcParam& p = *it->second;
        if (p.id != expect)
            throw SourceError(p.line, "PC parameter " + p.name + " " + std::to_string(p.id) + " leaves identifier " +
                                          std::to_string(expect) + " out: PC-only identifiers run -1, -2, ...");
        int32_t r = kLastParamRow + 1 - expect - 1;
        if (r >= kParamRows)
            throw SourceError(p.line, "PC parameter " + p.name + " " + std::to_string(p.id) + " finds no row");
        ptable[r] = &p;
    }
    std::vector<const PcEnum*> etable(kEnumRows, nullptr);
    std::map<int32_t, const PcEnum*> eneg;
    for (const PcEnum& e : enums) {
        claimName(e.name, e.line);
        if (e.id < 0) {
            if (!eneg.emplace(e.id, &e).second)
                throw SourceError(e.line, "identifier " + idText(e.id) + " of " + e.name + " is used twice");
            continue;
        }
        int32_t r = row(e.id);
        if (r < 1 || r > kLastEnumRow)
            throw SourceError(e.line, "enumerator " + e.name + " " + hex(e.id) + " lies in row " + std::to_string(r) +
                                          ", outside the PC rows 1 to " + std::to_string(kLastEnumRow));
        if (etable[r])
            throw SourceError(e.line, "enumerator " + e.name + " takes row " + std::to_string(r) + " of " +
                                          etable[r]->name);
        etable[r] = &e;
    }
    expect = -1;
    for (auto it = eneg.rbegin(); it != eneg.rend(); ++it, --expect) {
        const PcEnum& e = *it->second;
        if (e.id != expect)
            throw SourceError(e.line, "PC enumerator " + e.name + " " + std::to_string(e.id) + " leaves identifier " +
                                          std::to_string(expect) + " out: PC-only identifiers run -1, -2, ...");
        int32_t r = kLastEnumRow + 1 - expect - 1;
        if (r >= kEnumRows - 1)
            throw SourceError(e.line, "PC enumerator " + e.name + " " + std::to_string(e.id) + " finds no row");
        etable[r] = &e;
    }
    // A count off by some names the entry that comes last in the source: a
    // firmware-only entry added without side=board is the usual cause.
    auto last = [](const auto& list) {
        const auto* l = &list.front();
        for (const auto& x : list) if (x.line > l->line) l = &x;
        return l;
    };
    if (static_cast<int>(params.size()) != expectedParams) {
        std::string what = "the PC tables hold " + std::to_string(params.size()) + " parameters, not " +
                           std::to_string(expectedParams);
        if (params.empty()) throw SourceError(0, what);
        const PcParam* l = last(params);
        throw SourceError(l->line, what + " (last: " + l->name + "; a board-only entry takes side=board)");
    }
    if (static_cast<int>(enums.size()) != expectedEnums) {
        std::string what = "the PC tables hold " + std::to_string(enums.size()) + " enumerators, not " +
                           std::to_string(expectedEnums);
        if (enums.empty()) throw SourceError(0, what);
        const PcEnum* l = last(enums);
        throw SourceError(l->line, what + " (last: " + l->name + "; a board-only entry takes side=board)");
    }

    out.serverParams = paramRows(ptable, "server's");
    out.clientParams = paramRows(ptable, "client library's");
    out.labels = "# Generated by dbfgen --pc-tables from the database definition source. Do not edit.\n"
                 "# Short (odd) and long (even) label of each used parameter row, in row order.\n[strings]\n";
    int label = kFirstLabel;
    for (const PcParam* p : ptable) {
        if (!p) continue;
        out.labels += std::to_string(label) + " = " + rcString(p->shortLabel) + "\n";
        out.labels += std::to_string(label + 1) + " = " + rcString(p->longLabel) + "\n";
        label += 2;
    }
    out.serverEnums = "// Generated by dbfgen --pc-tables from the database definition source: the\n"
                      "// enumerator table, one row per table row (0 unused). Do not edit.\n";
    int icon = kFirstIcon;
    for (const PcEnum* e : etable) {
        if (!e) {
            out.serverEnums += "{0, nullptr, nullptr, nullptr, 0},\n";
            continue;
        }
        out.serverEnums += "{" + idText(e->id) + ", \"" + e->name + "\", " + cString(e->text) + ", " +
                           cString(e->shortText) + ", " + std::to_string(icon) + "},\n";
        icon += 2;
    }
    out.idl = "// Generated by dbfgen --pc-tables from the database definition source. Do not edit.\n"
              "typedef [uuid(F0F97F8F-9383-11D2-AB42-00805FC73D05), helpstring(\"An enumeration of ISDB IDs.\")]\n"
              "enum tagISDBPARAM_TYPE {\n    PARAM_mpk_top = 1,\n    PARAM_mpk_bottom = 2";
    for (const PcParam* p : ptable) {
        if (p) out.idl += ",\n    PARAM_" + p->name + " = " + idText(p->id);
    }
    out.idl += "\n} ISDBPARAM_TYPE;\n\n"
               "typedef [uuid(F0F97F8E-9383-11D2-AB42-00805FC73D05), helpstring(\"An enumeration of ISDB IDs.\")]\n"
               "enum tagISDBENUM_TYPE {\n";
    bool first = true;
    for (const PcEnum* e : etable) {
        if (!e) continue;
        out.idl += std::string(first ? "" : ",\n") + "    ENUM_" + e->name + " = " + idText(e->id);
        first = false;
    }
    out.idl += "\n} ISDBENUM_TYPE;\n";
}

}  // namespace

bool dbfPcTables(const std::string& sourceText, const std::string& sourceName, int expectedParams,
                 int expectedEnums, DbfPcTables& out, std::string& error) {
    out = DbfPcTables{};
    try {
        build(dbfgen::parseDefinition(sourceText), expectedParams, expectedEnums, out);
    } catch (const SourceError& e) {
        error = sourceName + ":" + (e.line() > 0 ? std::to_string(e.line()) + ":" : std::string()) + " " + e.what();
        out = DbfPcTables{};
        return false;
    }
    return true;
}

std::map<std::string, std::string> dbfEnumDisplayTexts(const dbfgen::Definition& def) {
    const std::map<std::string, int> prefixes = enumPrefixes(def);
    std::map<std::string, std::string> out;
    for (const auto* list : {&def.enumerators, &def.pcEnumerators}) {
        for (const dbfgen::Enumerator& e : *list) out[e.name] = displayText(e, prefixes);
    }
    return out;
}
