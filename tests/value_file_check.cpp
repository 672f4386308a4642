// value_file_check DEFINITION FILE...: prints "valid" or "invalid" for each value
// file (size field, CRC over everything but the CRC field, the definition's stamp),
// as the store's start judges them. Exit status 0 when every file is valid.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "dbf_compiler.h"

namespace {

std::vector<uint8_t> readAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t be32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

bool valid(const std::vector<uint8_t>& file, uint32_t stamp)
{
    if (file.size() < 64 || be32(file, 0) != 0xDB10ADEDu || be32(file, 16) != file.size() ||
        be32(file, 24) != stamp)
        return false;
    uint32_t crc = dbfCrc32(file.data(), 20);
    crc = dbfCrc32(file.data() + 24, file.size() - 24, crc);
    return crc == be32(file, 20);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: value_file_check DEFINITION FILE...\n");
        return 2;
    }
    const std::vector<uint8_t> definition = readAll(argv[1]);
    if (definition.size() < 64) {
        std::fprintf(stderr, "value_file_check: cannot read %s\n", argv[1]);
        return 2;
    }
    const uint32_t stamp = be32(definition, 24);
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        bool ok = valid(readAll(argv[i]), stamp);
        std::printf("%s %s\n", argv[i], ok ? "valid" : "invalid");
        if (!ok)
            status = 1;
    }
    return status;
}
