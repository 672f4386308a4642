// idlc FILE.idl -h HEADER -t TYPELIB [-I DIR]...: compiles an IDL file into its
// C++ header and its type library (importlib finds the build's own libraries in
// the DIRs); a fault is printed as "file:line: error: ..." and the
// exit status is 1.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "idl_compile.h"

int main(int argc, char** argv)
{
    const char* input = nullptr;
    const char* headerOut = nullptr;
    const char* typelibOut = nullptr;
    std::vector<std::string> importDirs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 && i + 1 < argc)
            headerOut = argv[++i];
        else if (std::strcmp(argv[i], "-t") == 0 && i + 1 < argc)
            typelibOut = argv[++i];
        else if (std::strcmp(argv[i], "-I") == 0 && i + 1 < argc)
            importDirs.push_back(argv[++i]);
        else if (!input && argv[i][0] != '-')
            input = argv[i];
        else {
            std::fprintf(stderr, "usage: idlc FILE.idl [-h HEADER] [-t TYPELIB] [-I IMPORT_DIR]...\n");
            return 2;
        }
    }
    if (!input) {
        std::fprintf(stderr, "usage: idlc FILE.idl [-h HEADER] [-t TYPELIB] [-I IMPORT_DIR]...\n");
        return 2;
    }
    idlc::Idl idl;
    win32::typelib::Library lib;
    idlc::Error error;
    if (!idlc::compileFile(input, idl, lib, error, importDirs)) {
        std::fprintf(stderr, "%s\n", error.text().c_str());
        return 1;
    }
    if (headerOut) {
        std::ofstream out(headerOut, std::ios::binary);
        out << idlc::header(idl, lib);
        if (!out) {
            std::fprintf(stderr, "idlc: cannot write %s\n", headerOut);
            return 1;
        }
    }
    if (typelibOut) {
        std::vector<uint8_t> bytes = win32::typelib::write(lib);
        std::ofstream out(typelibOut, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "idlc: cannot write %s\n", typelibOut);
            return 1;
        }
    }
    return 0;
}
