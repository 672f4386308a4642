// Bounded text buffer: appends are cut at the capacity, never overflow.
#pragma once
#include <cstdint>

class CharBuf {
public:
    // size counts the terminator; null storage makes the buffer allocate and own it.
    CharBuf(int size, char* storage = nullptr);
    ~CharBuf();
    CharBuf(const CharBuf&) = delete;
    CharBuf& operator=(const CharBuf&) = delete;

    void initialize();
    void fillWith(const char* text);
    void append(char c);
    void append(const char* text);
    void append(const char* text, int most);
    void append(const unsigned char* text, int most);
    // The destination must hold length() + 1 characters.
    void copyContentTo(char* destination) const;

    int length() const { return length_; }
    int spaceRemaining() const { return capacity_ - length_; }
    bool isFull() const { return length_ >= capacity_; }

    char* text;   // zero-terminated at length()

private:
    void appendCount(const char* text, int count);

    int16_t capacity_;
    int16_t length_ = 0;
    char* owned_;
};
