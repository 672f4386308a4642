#include "masks/mask_file_writers.h"

#include "acquisition/std_double_text.h"

void maskRealText(double value, char* buffer, size_t size)
{
    if (size >= 32) {
        printStdDouble(buffer, value);
        return;
    }
    std::snprintf(buffer, size, "%.7E", value);   // a buffer too small for the standard text
}

int fWMaskNR3GPIB(FILE* file, const char* header, double value, const char* terminator)
{
    char text[64];
    maskRealText(value, text, sizeof text);
    return std::fprintf(file, "%s %s%s", header, text, terminator);
}

int fWMaskNR1GPIB(FILE* file, const char* header, long value, const char* terminator)
{
    return std::fprintf(file, "%s %ld%s", header, value, terminator);
}
