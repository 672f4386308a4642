// The service tests' reports go to the board console, where the shell that runs them
// reads (the log task takes its strings by pointer, and these are built on the stack).
#pragma once

#include <cstdarg>
#include <cstdio>

__attribute__((format(printf, 1, 2))) inline void diagConsolePrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}
