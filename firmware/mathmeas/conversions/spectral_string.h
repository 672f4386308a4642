// The spectral classes' small owned text: a length and a NUL-terminated copy.
#pragma once
#include <cstdint>

class String {
public:
    String() = default;
    explicit String(const char* text);
    explicit String(int n);
    ~String();
    String(const String&) = delete;
    String& operator=(const String&) = delete;

    // Frees the old text and holds a copy of text.
    void store(const char* text);
    bool equals(const char* text) const;
    const char* getString() const { return buffer; }
    int32_t getLength() const { return length; }

private:
    int32_t length = 0;
    char* buffer = nullptr;
};
