// A pseudo driver over bytes in memory; its output is discarded.
#pragma once
#include <cstdint>

#include "remote/parser/pseudo_driver_srun.h"

class BufferDriverSrun : public PseudoDriverSrun {
public:
    // The buffer stays the caller's; a negative length takes the length of the
    // zero-terminated text.
    BufferDriverSrun(DriverSrun* primary, const char* buffer, int32_t length, TranslationModeSrun mode,
                     BoolSrun eofOnFlush);

    void putChr(char) override {}

protected:
    int nextRawChar() override;

private:
    const char* buffer;
    int32_t length;
    int32_t position = 0;
};
