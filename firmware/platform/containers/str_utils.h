// String helpers that the firmware links against instead of the C library's.
// strnlen and strncasecmp keep the firmware's own semantics (int counts, upper-case
// folding), so they live in namespace instfw and never replace the host's.
#pragma once

// Heap copy of text with its terminator; the caller releases it with free.
char* strClone(const char* text);

namespace instfw {

// Length of text, at most `most`; 0 for a null text or most <= 0.
int strnlen(const char* text, int most);

// Case-insensitive compare of at most n bytes, folding 'a'..'z' to upper case.
int strncasecmp(const char* a, const char* b, int n);

}  // namespace instfw
