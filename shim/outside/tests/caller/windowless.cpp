// A program without windows that shows the message-box library's box (as the
// report data source does) and reports when it returns.
#include <cstdio>

#include "outside/tornavel.h"

int main(int argc, char** argv)
{
    std::printf("ready\n");
    std::fflush(stdout);
    int r = Tornavel(nullptr, argc > 1 ? argv[1] : "", argc > 2 ? argv[2] : "", 16);
    std::printf("returned %d\n", r);
    std::fflush(stdout);
    return 0;
}
