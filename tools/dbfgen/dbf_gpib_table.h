// Compiler of a remote command group's table (firmware/remote/commands/tables/
// README.md describes the format): checks every row against the definition source
// and the enumeration keyword rows, and writes the group's rows as C++ data with
// its loader, plus a header of the identifiers the group's actions use.
#pragma once

#include <string>

struct DbfGpibTableInput {
    std::string definition, definitionName;   // mvlscope.dbdef
    std::string keywordRows, keywordRowsName; // gpib_enum_rows.txt
    std::string table, tableName;             // the group's table
};

struct DbfGpibTableOutput {
    std::string cpp;      // rows, bindings and loader
    std::string header;   // the group's identifiers and its table object
};

// False with error set ("table:line: unit header: what") when a row is refused.
bool dbfGpibTable(const DbfGpibTableInput& in, DbfGpibTableOutput& out, std::string& error);
