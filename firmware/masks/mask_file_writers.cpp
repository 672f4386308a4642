#include "masks/mask_file_writers.h"

// The instrument's engineering text lives with the acquisition services; until
// they are linked in, a text with the same precision stands in.
int32_t printStdDouble(double value, char* buffer) __attribute__((weak));

void maskRealText(double value, char* buffer, size_t size)
{
    if (printStdDouble != nullptr && size >= 32) {
        printStdDouble(value, buffer);
        return;
    }
    std::snprintf(buffer, size, "%.7E", value);
}

int fWMaskNR3GPIB(FILE* file, const char* header, const char* terminator, double value)
{
    char text[64];
    maskRealText(value, text, sizeof text);
    return std::fprintf(file, "%s %s%s", header, text, terminator);
}

int fWMaskNR1GPIB(FILE* file, const char* header, long value, const char* terminator)
{
    return std::fprintf(file, "%s %ld%s", header, value, terminator);
}
