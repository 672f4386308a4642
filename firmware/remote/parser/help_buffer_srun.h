// A bounded text builder for help texts. It never writes past its capacity: an
// addition that does not fit is refused whole, and once anything was refused nothing
// more is added, so the text ends at the last whole addition.
#pragma once

#include "remote/parser/bool_srun.h"

constexpr int MAX_HELP_BUFFER_SIZE_SRUN = 255;

class HelpBufferSrun {
public:
    HelpBufferSrun() { reset(); }
    virtual ~HelpBufferSrun() = default;
    virtual void selfCheck() const;
    // Whether n more characters fit.
    virtual BoolSrun checkLimit(int n) const;

    void reset();
    HelpBufferSrun& operator<<(char c);
    HelpBufferSrun& operator<<(const char* text);
    HelpBufferSrun& operator<<(unsigned int number);

    BoolSrun hasOverflowed() const { return overflowed; }
    const char* getPtr() const { return data; }

private:
    void append(const char* text, int length);

    char data[MAX_HELP_BUFFER_SIZE_SRUN];
    int pos;
    BoolSrun overflowed;
};
