// rescomp FILE.rsrc -o OUT.cpp [-d DEPFILE]: a fault is printed as
// "file:line: error: ..." and the exit status is 1.
// rescomp --render FILE.rsrc DIALOG_ID OUT.png: the dialog drawn into a PNG file, by
// the program rescomp_render beside this one (so the compiler itself needs no
// windows).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "rescomp.h"

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--render") == 0) {
        std::string self(4096, '\0');
        ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
        if (n <= 0) {
            std::fprintf(stderr, "rescomp: cannot find its own folder\n");
            return 2;
        }
        self.resize(static_cast<size_t>(n));
        std::string render = self.substr(0, self.rfind('/') + 1) + "rescomp_render";
        argv[1] = render.data();
        ::execv(render.c_str(), argv + 1);
        std::fprintf(stderr, "rescomp: cannot run %s\n", render.c_str());
        return 2;
    }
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
