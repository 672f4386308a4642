#include "platform/hw/intel_hex.h"

#include <cstdio>
#include <cstring>

#include "platform/hw/avr_serial.h"
#include "platform/sys_assert.h"
#include "vxfs.h"

namespace {

constexpr int kLineBytes = 200;   // at most 199 characters a line
constexpr int kMaxPairs = kLineBytes / 2;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The hex pairs after the colon, up to the line end; -1 when the text is not pairs
// of hex digits.
int decodePairs(const char* line, uint8_t* pairs)
{
    size_t end = std::strlen(line);
    while (end > 1 && (line[end - 1] == '\n' || line[end - 1] == '\r'))
        --end;
    if ((end - 1) % 2 != 0)
        return -1;
    int count = 0;
    for (size_t k = 1; k < end; k += 2) {
        int high = hexDigit(line[k]);
        int low = hexDigit(line[k + 1]);
        if (high < 0 || low < 0)
            return -1;
        pairs[count++] = static_cast<uint8_t>((high << 4) | low);
    }
    return count;
}

// Reads one line of at most kLineBytes - 1 characters; the rest of a longer line is
// the next. A line is complete when it ends at a line feed or at the end of the file
// and holds no NUL. False at the end of the file.
bool nextLine(FILE* file, char* line, bool& complete)
{
    int length = 0;
    bool nul = false;
    int c = EOF;
    while (length < kLineBytes - 1 && (c = std::getc(file)) != EOF) {
        nul = nul || c == '\0';
        line[length++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    if (length == kLineBytes - 1 && c != '\n') {
        int next = std::getc(file);
        if (next == EOF)
            c = EOF;
        else
            std::ungetc(next, file);
    }
    line[length] = '\0';
    complete = !nul && (c == '\n' || c == EOF);
    return length > 0;
}

enum class LineResult { Stored, Skipped, Refused };

// One line of the file. A record whose text is not a whole record refuses the file,
// so a partly read image is never programmed.
LineResult readLine(const char* line, bool complete, int lineNumber, uint16_t* buffer,
                    int entries, int& total)
{
    uint8_t pairs[kMaxPairs];
    int count = 0;
    if (line[0] != ':' || std::strlen(line) <= 8 || !complete ||
        (count = decodePairs(line, pairs)) < 4) {
        avrLog(0, "Non-intel ROM file format.\n");
        return LineResult::Refused;
    }
    if (pairs[3] != 0x00)
        return LineResult::Skipped;
    uint8_t sum = 0;
    for (int k = 0; k < count; ++k)
        sum = static_cast<uint8_t>(sum + pairs[k]);
    if (sum != 0) {
        avrLog(0, "\nBad checksum on line %d.\n", lineNumber);
        return LineResult::Skipped;
    }
    const int dataBytes = pairs[0];
    if (count != dataBytes + 5) {
        avrLog(0, "Non-intel ROM file format.\n");
        return LineResult::Refused;
    }
    const int address = (pairs[1] << 8) | pairs[2];
    if (address >= entries || address + dataBytes > entries) {
        avrLog(0, "Out-of-range address in line %d: $%4x\n.", lineNumber,
               address >= entries ? address : entries);
        return LineResult::Refused;
    }
    for (int k = 0; k < dataBytes; ++k)
        buffer[address + k] = pairs[4 + k];
    total += dataBytes;
    return LineResult::Stored;
}

}  // namespace

int getDataFromHexfile(const char* fileName, uint16_t* buffer, int entries)
{
    SYS_ASSERT(buffer != nullptr && entries > 0);
    FILE* file = fileName != nullptr ? vxfsFopen(fileName, "r") : nullptr;
    if (file == nullptr) {
        avrLog(0, "Could not read from file '%s'.\n", fileName != nullptr ? fileName : "");
        return 0;
    }
    for (int k = 0; k < entries; ++k)
        buffer[k] = 0xFFFF;

    char line[kLineBytes];
    bool complete = false;
    int total = 0;
    int lineNumber = 0;
    bool refused = false;
    while (!refused && nextLine(file, line, complete)) {
        ++lineNumber;
        refused = readLine(line, complete, lineNumber, buffer, entries, total) ==
                  LineResult::Refused;
    }
    std::fclose(file);
    if (refused)
        return 0;
    avrLog(1, "%d bytes extracted from file.\n", total);
    return total;
}
