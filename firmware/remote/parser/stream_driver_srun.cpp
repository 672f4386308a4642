#include "remote/parser/stream_driver_srun.h"

#include <cctype>

StreamDriverSrun::StreamDriverSrun(DriverSrun* primary, FILE* in, FILE* out, TranslationModeSrun mode,
                                   BoolSrun eofOnFlush)
    : PseudoDriverSrun(primary, nullptr, mode, eofOnFlush), in(in), out(out)
{
}

int StreamDriverSrun::nextRawChar()
{
    if (in == nullptr)
        return -1;
    const int c = std::fgetc(in);
    return c == EOF ? -1 : c;
}

void StreamDriverSrun::putChr(char c)
{
    checkOutput(&c, 1);
    putBuf(&c, 1);
}

void StreamDriverSrun::putBuf(const char* bytes, int32_t length)
{
    checkOutput(bytes, length);
    if (out == nullptr)
        return;
    // A failed write leaves the stream failed; the rest is still offered to it.
    for (int32_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80 && (std::isalnum(c) || std::ispunct(c) || std::isspace(c)))
            std::fputc(c, out);
        else
            std::fprintf(out, "\\%02X", c);
    }
}

void StreamDriverSrun::putRMT()
{
    PseudoDriverSrun::putRMT();
    if (out != nullptr)
        std::fflush(out);
}
