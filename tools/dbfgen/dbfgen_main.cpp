// dbfgen SOURCE OUTPUT: compiles a definition source into a definition file.
// dbfgen --logger-names SOURCE OUTPUT: writes the set logger's name tables as C++.
// dbfgen --gpib-enums SOURCE ROWS COUNT OUTPUT: writes the remote commands'
//   enumeration keyword table as C++ (COUNT rows expected).
// dbfgen --gpib-table SOURCE ROWS TABLE OUTPUT.cpp OUTPUT.h: compiles a remote
//   command group's table into its rows and loader, and its identifiers header.
// dbfgen --pc-tables SOURCE PARAMS ENUMS OUTDIR: writes the PC dictionary tables
//   (PARAMS parameters and ENUMS enumerators expected) into OUTDIR.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "dbf_compiler.h"
#include "dbf_gpib_enums.h"
#include "dbf_gpib_table.h"
#include "dbf_logger_names.h"
#include "dbf_pc_tables.h"

namespace {

bool readFile(const char* path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "dbfgen: cannot read " << path << "\n";
        return false;
    }
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

}  // namespace

int gpibTable(char** argv)
{
    DbfGpibTableInput in;
    if (!readFile(argv[2], in.definition) || !readFile(argv[3], in.keywordRows) || !readFile(argv[4], in.table))
        return 1;
    in.definitionName = argv[2];
    in.keywordRowsName = argv[3];
    in.tableName = argv[4];
    DbfGpibTableOutput out;
    std::string error;
    if (!dbfGpibTable(in, out, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    for (const auto& [path, text] : {std::pair{argv[5], &out.cpp}, std::pair{argv[6], &out.header}}) {
        if (!dbfWriteFileAtomic(path, std::vector<uint8_t>(text->begin(), text->end()), error)) {
            std::cerr << "dbfgen: " << error << "\n";
            return 1;
        }
    }
    return 0;
}

int pcTables(char** argv)
{
    std::string text;
    if (!readFile(argv[2], text))
        return 1;
    DbfPcTables out;
    std::string error;
    if (!dbfPcTables(text, argv[2], std::atoi(argv[3]), std::atoi(argv[4]), out, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    const std::string dir = argv[5];
    const std::pair<const char*, const std::string*> files[] = {
        {"isdb_param_rows.inc", &out.serverParams}, {"isdb_enum_rows.inc", &out.serverEnums},
        {"client_param_rows.inc", &out.clientParams}, {"isdb_labels.rsrc", &out.labels},
        {"isdb_id_enums.idl", &out.idl}};
    for (const auto& [name, body] : files) {
        if (!dbfWriteFileAtomic(dir + "/" + name, std::vector<uint8_t>(body->begin(), body->end()), error)) {
            std::cerr << "dbfgen: " << error << "\n";
            return 1;
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc == 7 && mode == "--gpib-table")
        return gpibTable(argv);
    if (argc == 6 && mode == "--pc-tables")
        return pcTables(argv);
    const bool loggerNames = argc == 4 && mode == "--logger-names";
    const bool gpibEnums = argc == 6 && mode == "--gpib-enums";
    if (argc != 3 && !loggerNames && !gpibEnums) {
        std::cerr << "usage: dbfgen SOURCE OUTPUT\n"
                     "       dbfgen --logger-names SOURCE OUTPUT\n"
                     "       dbfgen --gpib-enums SOURCE ROWS COUNT OUTPUT\n"
                     "       dbfgen --gpib-table SOURCE ROWS TABLE OUTPUT.cpp OUTPUT.h\n"
                     "       dbfgen --pc-tables SOURCE PARAMS ENUMS OUTDIR\n";
        return 2;
    }
    const char* source = argv[argc == 3 ? 1 : 2];
    const char* output = argv[argc - 1];
    std::string text;
    if (!readFile(source, text))
        return 1;
    std::vector<uint8_t> bytes;
    std::string error;
    if (loggerNames || gpibEnums) {
        std::string cpp;
        bool ok = false;
        if (loggerNames) {
            ok = dbfLoggerNames(text, source, cpp, error);
        } else {
            std::string rows;
            if (!readFile(argv[3], rows))
                return 1;
            ok = dbfGpibEnums(text, source, rows, argv[3], std::atoi(argv[4]), cpp, error);
        }
        if (!ok) {
            std::cerr << error << "\n";
            return 1;
        }
        bytes.assign(cpp.begin(), cpp.end());
    } else if (!dbfCompile(text, source, bytes, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    if (!dbfWriteFileAtomic(output, bytes, error)) {
        std::cerr << "dbfgen: " << error << "\n";
        return 1;
    }
    return 0;
}
