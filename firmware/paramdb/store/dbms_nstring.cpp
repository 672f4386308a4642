#include <cstring>

#include "paramdb/dbms_records.h"

void dbmsNString::fillWith(const char* text)
{
    size_t len = std::strlen(text);
    if (len > DBMS_NSTRING_MAX_CHARS - 1)
        len = DBMS_NSTRING_MAX_CHARS - 1;
    numChars = static_cast<int32_t>(len);
    std::memcpy(chars, text, len);
}
