// rescomp FILE.rsrc -o OUT.cpp [-d DEPFILE]: a fault is printed as
// "file:line: error: ..." and the exit status is 1.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "rescomp.h"

int main(int argc, char** argv)
{
    const char* input = nullptr;
    const char* output = nullptr;
    const char* depfile = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            output = argv[++i];
        else if (std::strcmp(argv[i], "-d") == 0 && i + 1 < argc)
            depfile = argv[++i];
        else if (!input)
            input = argv[i];
    }
    if (!input || !output) {
        std::fprintf(stderr, "usage: rescomp FILE.rsrc -o OUT.cpp [-d DEPFILE]\n");
        return 2;
    }
    rescomp::Result r;
    std::string error;
    if (!rescomp::compile(input, r, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::ofstream(output, std::ios::binary) << rescomp::source(r);
    if (depfile) {
        std::ofstream d(depfile);
        d << output << ":";
        for (const std::string& f : r.inputs) d << " " << f;
        d << "\n";
    }
    return 0;
}
