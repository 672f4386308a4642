#include "platform/char_buf.h"

#include <algorithm>
#include <cstring>
#include "platform/str_utils.h"

CharBuf::CharBuf(int size, char* storage)
    : text(storage), capacity_(static_cast<int16_t>(size - 1)), owned_(nullptr)
{
    if (nullptr == text) {
        owned_ = new char[size];
        text = owned_;
    }
    initialize();
}

CharBuf::~CharBuf()
{
    delete[] owned_;
}

void CharBuf::initialize()
{
    length_ = 0;
    text[0] = 0;
}

void CharBuf::fillWith(const char* text)
{
    initialize();
    append(text);
}

void CharBuf::append(char c)
{
    if (!isFull()) {
        text[length_++] = c;
        text[length_] = 0;
    }
}

void CharBuf::appendCount(const char* from, int count)
{
    count = std::min(count, spaceRemaining());
    if (count > 0) {
        memcpy(text + length_, from, count);
        length_ = static_cast<int16_t>(length_ + count);
    }
    text[length_] = 0;
}

void CharBuf::append(const char* from)
{
    if (nullptr != from) {
        appendCount(from, static_cast<int>(std::min<size_t>(strlen(from), INT16_MAX)));
    }
}

void CharBuf::append(const char* from, int most)
{
    if (nullptr != from) {
        appendCount(from, instfw::strnlen(from, most));
    }
}

void CharBuf::append(const unsigned char* from, int most)
{
    append(reinterpret_cast<const char*>(from), most);
}

void CharBuf::copyContentTo(char* destination) const
{
    memcpy(destination, text, length_ + 1);
}
