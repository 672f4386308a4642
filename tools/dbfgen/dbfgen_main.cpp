// dbfgen SOURCE OUTPUT: compiles a definition source into a definition file.
#include <fstream>
#include <iostream>
#include <sstream>

#include "dbf_compiler.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: dbfgen SOURCE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "dbfgen: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> dbf;
    std::string error;
    if (!dbfCompile(text.str(), argv[1], dbf, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    if (!dbfWriteFileAtomic(argv[2], dbf, error)) {
        std::cerr << "dbfgen: " << error << "\n";
        return 1;
    }
    return 0;
}
