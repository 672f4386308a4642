// Writer of the PC ends' dictionary tables: the server's parameter and
// enumerator tables, the client library's parameter table, the label string
// resources and the type library's two identifier enums.
#pragma once

#include <map>
#include <string>

namespace dbfgen {
struct Definition;
}

struct DbfPcTables {
    std::string serverParams;   // 2048 C++ initializer rows {id, name, length, short, long, 7}
    std::string serverEnums;    // 1495 rows {id, name, display text, short text, icon}
    std::string clientParams;   // the client library's copy of the parameter rows
    std::string labels;         // rescomp [strings] section of the labels
    std::string idl;            // tagISDBPARAM_TYPE and tagISDBENUM_TYPE
};

// Fails, naming the entry, when the PC tables would not hold exactly
// expectedParams parameters and expectedEnums enumerators or a row is misplaced.
bool dbfPcTables(const std::string& sourceText, const std::string& sourceName, int expectedParams,
                 int expectedEnums, DbfPcTables& out, std::string& error);

// The display text of every enumerator by name: its `text=`, else the name after
// its group's capitals made readable (the name itself when nothing follows them).
std::map<std::string, std::string> dbfEnumDisplayTexts(const dbfgen::Definition& def);
