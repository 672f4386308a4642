/*
 * Reads console input a line at a time, from a replaceable stream or, while none is set, from
 * stdin.
 */
#include "fioLib.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<FILE*> consoleIn{nullptr};

}  // namespace

void fioSetConsoleInput(FILE* in) { consoleIn = in; }

int fioRdString(int fd, char string[], int maxbytes)
{
    FILE* in = consoleIn.load();
    if (in == nullptr)
        in = stdin;
    if (fd != STD_IN || string == nullptr || maxbytes <= 0)
        return EOF;
    int n = 0;
    int c;
    // Excess characters are read and dropped, so they don't start the next line: with maxbytes 4,
    // "abcdef" stores "abc" and returns 3.
    while ((c = std::fgetc(in)) != EOF && c != '\n') {
        if (n < maxbytes - 1)
            string[n++] = static_cast<char>(c);
    }
    string[n] = '\0';
    // An empty line ends in a newline, so it returns 0 instead.
    if (c == EOF && n == 0)
        return EOF;
    if (n > 0 && string[n - 1] == '\r')
        string[--n] = '\0';
    return n;
}
