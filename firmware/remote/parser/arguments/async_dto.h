// A response written at output time by a function of the command set (a long
// listing), with up to nine word-sized arguments stored when it is made.
#pragma once
#include <cstdint>
#include <type_traits>

#include "platform/sys_assert.h"
#include "remote/parser/arguments/dto_base.h"

class CPSrun;

constexpr int MAX_ASYNC_ARGS_SRUN = 10;

// The writer gets the processor, the driver, a copy of the status (what it does
// to it stays its own) and the stored arguments in order; the slots after them are 0.
using AsyncWriteSrun = void (*)(CPSrun* processor, DriverSrun* driver, ParseStatusSrun& status, intptr_t a0,
                                intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6,
                                intptr_t a7, intptr_t a8, intptr_t a9);

class AsyncDTO : public DTO {
public:
    // n further arguments follow, each an integer or a pointer (kept word-sized).
    template <typename... Args>
    AsyncDTO(CPSrun* processor, AsyncWriteSrun write, int32_t n, Args... args)
        : processor(processor), write(write), count(n)
    {
        static_assert(sizeof...(Args) < MAX_ASYNC_ARGS_SRUN, "at most nine further arguments");
        SYS_ASSERT(write != nullptr && n == static_cast<int32_t>(sizeof...(Args)) && n < MAX_ASYNC_ARGS_SRUN);
        [[maybe_unused]] int i = 0;
        ((words[i++] = toWord(args)), ...);
    }

    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) override;
    DTOClassSrun classType() const override { return asyncDTO; }
    void generateHelpString(HelpBufferSrun&) override {}
    void selfCheck() const override {}
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;

    int32_t argumentCount() const { return count; }

private:
    template <typename T>
    static intptr_t toWord(T value)
    {
        if constexpr (std::is_pointer_v<T>)
            return reinterpret_cast<intptr_t>(value);
        else
            return static_cast<intptr_t>(value);
    }

    CPSrun* processor;
    AsyncWriteSrun write;
    intptr_t words[MAX_ASYNC_ARGS_SRUN] = {};
    int32_t count;
};
