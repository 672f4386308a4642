// dbfgen SOURCE OUTPUT: compiles a definition source into a definition file.
// dbfgen --logger-names SOURCE OUTPUT: writes the set logger's name tables as C++.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "dbf_compiler.h"
#include "dbf_logger_names.h"

int main(int argc, char** argv) {
    const bool loggerNames = argc == 4 && std::string(argv[1]) == "--logger-names";
    if (argc != 3 && !loggerNames) {
        std::cerr << "usage: dbfgen SOURCE OUTPUT\n"
                     "       dbfgen --logger-names SOURCE OUTPUT\n";
        return 2;
    }
    const char* source = argv[loggerNames ? 2 : 1];
    const char* output = argv[loggerNames ? 3 : 2];
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::cerr << "dbfgen: cannot read " << source << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> bytes;
    std::string error;
    if (loggerNames) {
        std::string cpp;
        if (!dbfLoggerNames(text.str(), source, cpp, error)) {
            std::cerr << error << "\n";
            return 1;
        }
        bytes.assign(cpp.begin(), cpp.end());
    } else if (!dbfCompile(text.str(), source, bytes, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    if (!dbfWriteFileAtomic(output, bytes, error)) {
        std::cerr << "dbfgen: " << error << "\n";
        return 1;
    }
    return 0;
}
