#include "mathmeas/runtime/math_rtl_data.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

// The number after a prefix at pos (one digit), or -1.
int digitAt(const std::string& text, size_t pos)
{
    return pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) ? text[pos] - '0' : -1;
}

bool startsWith(const std::string& text, size_t pos, const char* word)
{
    return text.size() - pos >= std::strlen(word) && strncasecmp(text.c_str() + pos, word, std::strlen(word)) == 0;
}

void addSource(MathMeasProgramShape& shape, uint32_t slot)
{
    for (uint16_t k = 0; k < shape.sourceCount; ++k)
        if (shape.sources[k] == slot)
            return;
    if (shape.sourceCount < MATHMEAS_MAX_SOURCES)
        shape.sources[shape.sourceCount++] = slot;
}

}  // namespace

MathMeasProgramShape mathMeasShapeOfText(const std::string& text)
{
    MathMeasProgramShape shape;
    const size_t equals = text.find('=');
    const size_t bodyStart = equals == std::string::npos ? 0 : equals + 1;
    if (startsWith(text, 0, "MATH") && digitAt(text, 4) >= 1 && digitAt(text, 4) <= 4)
        shape.target = static_cast<uint32_t>(4 + digitAt(text, 4));
    else if (startsWith(text, 0, "MEAS") && digitAt(text, 4) >= 0 && digitAt(text, 4) <= 8) {
        shape.target = static_cast<uint32_t>(13 + digitAt(text, 4));
        shape.immediate = digitAt(text, 4) == 0;
    } else if (startsWith(text, 0, "HISTO"))
        shape.target = 22;

    bool liveSource = false;
    for (size_t pos = bodyStart; pos < text.size(); ++pos) {
        struct Name {
            const char* word;
            uint32_t firstSlot;
        };
        static const Name names[] = {{"MATH", 5}, {"REF", 9}, {"CH", 1}};
        for (const Name& n : names) {
            const size_t len = std::strlen(n.word);
            const int d = startsWith(text, pos, n.word) ? digitAt(text, pos + len) : -1;
            if (d < 1 || d > 4)
                continue;
            addSource(shape, n.firstSlot + static_cast<uint32_t>(d - 1));
            liveSource = liveSource || n.firstSlot != 9;
            pos += len;
            break;
        }
    }
    shape.staticTarget = !liveSource;
    return shape;
}

MathMeas_RTL_Data::MathMeas_RTL_Data(const char* source)
    : source_(source != nullptr ? source : ""), shape_(mathMeasShapeOfText(source_))
{
}

MathMeas_RTL_Data::MathMeas_RTL_Data(const char* source, const MathMeasProgramShape& shape)
    : source_(source != nullptr ? source : ""), shape_(shape)
{
}

MathMeas_RTL_Data::~MathMeas_RTL_Data() = default;
