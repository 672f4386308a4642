// A pseudo driver over two stdio streams: the terminal and the pipe. Input bytes
// are translated as the mode says; every response ends with "\n\&EOI" and a line
// feed, and bytes that are not printable or white space go out as "\XX".
#pragma once
#include <cstdio>

#include "remote/parser/pseudo_driver_srun.h"

class StreamDriverSrun : public PseudoDriverSrun {
public:
    // The streams stay the caller's.
    StreamDriverSrun(DriverSrun* primary, FILE* in, FILE* out, TranslationModeSrun mode, BoolSrun eofOnFlush);

    void putChr(char c) override;
    // Letters, digits, punctuation and white space unchanged, any other byte as a
    // backslash and two upper-case hexadecimal digits.
    void putBuf(const char* bytes, int32_t length) override;
    using DriverSrun::putBuf;
    // The terminator, then the stream is flushed: the peer reads whole responses.
    void putRMT() override;

protected:
    int nextRawChar() override;

private:
    FILE* in;
    FILE* out;
};
