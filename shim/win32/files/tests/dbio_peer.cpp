// Test peer playing the board's end of a link device: opens it as the kernel does
// (dbioLib.h) under the given data root, says "ready", writes count bytes of a
// counting pattern, and holds the device open until it is killed.
//   dbio_peer <data root> <device, e.g. /dbios/DBIO010> <count>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "dbioLib.h"
#include "vxfs.h"

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    vxfsSetDataRoot(argv[1]);
    int fd = dbioOpen(argv[2]);
    if (fd < 0) {
        std::perror("dbioOpen");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    long count = std::atol(argv[3]);
    std::vector<unsigned char> bytes(static_cast<size_t>(count));
    for (long k = 0; k < count; ++k)
        bytes[static_cast<size_t>(k)] = static_cast<unsigned char>((k * 7 + k / 251) & 0xFF);
    long done = 0;
    while (done < count) {
        long n = dbioWrite(fd, bytes.data() + done, static_cast<size_t>(count - done));
        if (n <= 0)
            return 1;
        done += n;
    }
    for (;;)
        pause();
}
