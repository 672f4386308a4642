/*
 * Turns a measurement's type and sources, given as identifiers or as text, into a registered
 * program for one slot. The setter functions go straight to compile, while the text entry runs
 * MeasParser first and passes on what it found. compile checks type and sources, registers the
 * program text, stores the handle, rewrites the slot's resource column and recounts, in that
 * order. A refusal inside compile clears both handle and column, whereas a parse error returns
 * earlier and leaves them as they were.
 */
#include "mathmeas/compiler/meas_compile.h"

#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

#include "mathmeas/compiler/meas_type_names.h"
#include "mathmeas/compiler/resource_table_dump.h"
#include "mathmeas/runtime/math_program_handles.h"
#include "mathmeas/runtime/math_rtl_data.h"

namespace {

constexpr int kMeasColumnFirst = 4;   // column of slot k is 3 + k

const MeasTypeName* typeName(uint32_t type)
{
    for (int i = 0; i < measTypeNameCount; ++i) {
        if (measTypeNames[i].id == type)
            return &measTypeNames[i];
    }
    return nullptr;
}

std::string measText(uint32_t type, uint32_t source1, uint32_t source2)
{
    dbmsNString text;
    measMgrBuildStringExpr(&text, type, source1, source2);
    // measMgrBuildStringExpr counts a terminating zero in numChars, so the result can end in a NUL
    // character. registerProgram must therefore keep this part last in the text it hands over as a
    // C string.
    return std::string(text.chars, text.numChars > 0 ? text.numChars : 0);
}

// The slot's column reads exactly the rows given (-1: none).
void writeColumn(const MeasCompileTarget& target, int32_t row1, int32_t row2)
{
    dbmsBlock* table = target.resourceTable;
    if (table == nullptr || table->data == nullptr || target.slot < 1 || target.slot >= MEAS_SLOTS)
        return;
    const int column = kMeasColumnFirst + target.slot - 1;
    // Each row within the block is rewritten, so the sources of the previous measurement vanish.
    // Slot 3 has column 6; with CH1 as both sources, row 0 gets 0x01 | 0x10 = 0x11.
    for (int row = 0; row < RESOURCE_ACTIVATION_ROWS; ++row) {
        const int offset = row * FIRST_Column_Size + column;
        if (offset < table->length)
            table->data[offset] = static_cast<uint8_t>((row == row1 ? 0x01 : 0) | (row == row2 ? 0x10 : 0));
    }
}

void recount(const MeasCompileTarget& target)
{
    if (target.view != nullptr && target.view->activation != nullptr)
        mathRecountResources(*target.view);
}

// A program for the text, or a failed status when the table is full.
int32_t registerProgram(const MeasCompileTarget& target, const std::string& body, MathCompileStatus* status)
{
    const std::string text = "MEAS" + std::to_string(target.slot) + "=" + body;
    const uint32_t handle = mathProgramRegister(mathMeasProgramOfText(text.c_str()));
    // Handle 0 means no program, so it also marks a failed registration; the caller then clears
    // the slot's handle.
    if (handle == 0) {
        *status = MathCompileStatus{1, 0, 0};
        return 1;
    }
    *target.programHandle = static_cast<int32_t>(handle);
    return 0;
}

int32_t compile(const MeasCompileTarget& target, uint32_t type, uint32_t source1, uint32_t source2,
                MathCompileStatus* status)
{
    *status = MathCompileStatus{0, 0, 0};
    const MeasTypeName* t = typeName(type);
    // MEASNone and an unknown type empty the slot alike, but only the unknown one is reported as
    // failed.
    if (type == MEAS_TYPE_NONE || t == nullptr) {
        *target.programHandle = 0;
        writeColumn(target, -1, -1);
        recount(target);
        if (type != MEAS_TYPE_NONE)
            *status = MathCompileStatus{1, 0, 0};
        return status->failed;
    }
    const int32_t row1 = measSourceRow(source1);
    // A type with one source leaves row2 at -1, so a leftover source2 is neither checked nor
    // marked. measMgrBuildStringForUI decides by type whether the text shows two sources, and must
    // agree with this table.
    const int32_t row2 = t->twoSources ? measSourceRow(source2) : -1;
    if (row1 < 0 || (t->twoSources && row2 < 0)) {
        *status = MathCompileStatus{1, 0, 0};
        *target.programHandle = 0;
        writeColumn(target, -1, -1);
        recount(target);
        return 1;
    }
    if (registerProgram(target, measText(type, source1, source2), status) != 0) {
        *target.programHandle = 0;
        writeColumn(target, -1, -1);
    } else {
        writeColumn(target, row1, row2);
    }
    recount(target);
    return status->failed;
}

// "Name(SRC[,SRC])" over the text from pos; the first fault leaves pos there.
class MeasParser {
public:
    explicit MeasParser(const char* text) : text_(text) {}

    // After false only position() may be relied on: type_ can still be null, and type()
    // dereferences it.
    bool parse()
    {
        blanks();
        const size_t nameStart = pos_;
        while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == ' ' ||
                                         text_[pos_] == '-'))
            ++pos_;
        std::string name = text_.substr(nameStart, pos_ - nameStart);
        // The scan accepts spaces inside a name, so those before the bracket, as in "Rise (CH2)",
        // have to be cut off again.
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        type_ = nullptr;
        for (int i = 0; i < measTypeNameCount; ++i) {
            if (strcasecmp(name.c_str(), measTypeNames[i].name) == 0)
                type_ = &measTypeNames[i];
        }
        if (type_ == nullptr) {
            // The error points back at the start of the name, e.g. position 2 for an unknown name
            // after two blanks.
            pos_ = nameStart;
            return false;
        }
        if (!take('(') || !source(&source1_))
            return false;
        if (type_->twoSources && (!take(',') || !source(&source2_)))
            return false;
        if (!take(')'))
            return false;
        blanks();
        // Text left over is an error at its own position, e.g. 9 for "Rise(CH1)x".
        return pos_ == text_.size();
    }
    size_t position() const { return pos_; }
    uint32_t type() const { return type_->id; }
    uint32_t source1() const { return source1_; }
    uint32_t source2() const { return source2_; }

private:
    void blanks()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }
    bool take(char c)
    {
        blanks();
        if (pos_ >= text_.size() || text_[pos_] != c)
            return false;
        ++pos_;
        return true;
    }
    bool source(uint32_t* id)
    {
        blanks();
        for (int32_t row = 0; *measSourceName(row) != '\0'; ++row) {
            const char* name = measSourceName(row);
            const size_t n = std::strlen(name);
            // Keeps "CH12" from being taken as CH1 with a stray 2; the error position then stays
            // on the C.
            const bool digitFollows = pos_ + n < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_ + n]));
            if (strncasecmp(text_.c_str() + pos_, name, n) == 0 && !digitFollows) {
                *id = measSourceOfRow(row);
                pos_ += n;
                return true;
            }
        }
        return false;
    }

    std::string text_;
    size_t pos_ = 0;
    const MeasTypeName* type_ = nullptr;
    uint32_t source1_ = 0, source2_ = 0;
};

bool blank(const char* text)
{
    for (; *text != '\0'; ++text) {
        if (!std::isspace(static_cast<unsigned char>(*text)))
            return false;
    }
    return true;
}

}  // namespace



// Whichever setting changed, the slot is compiled anew from all three, so the caller passes the
// current values of the others too.
int32_t newMeasType(const MeasCompileTarget& target, uint32_t type, uint32_t source1, uint32_t source2,
                    MathCompileStatus* status)
{
    return compile(target, type, source1, source2, status);
}

int32_t newMeasSource1(const MeasCompileTarget& target, uint32_t type, uint32_t source1, uint32_t source2,
                       MathCompileStatus* status)
{
    return compile(target, type, source1, source2, status);
}

int32_t newMeasSource2(const MeasCompileTarget& target, uint32_t type, uint32_t source1, uint32_t source2,
                       MathCompileStatus* status)
{
    return compile(target, type, source1, source2, status);
}

int32_t buildMeasExpressionFromString(const MeasCompileTarget& target, const char* text,
                                      MathCompileStatus* status)
{
    *status = MathCompileStatus{0, 0, 0};
    if (text == nullptr || blank(text))
        return compile(target, MEAS_TYPE_NONE, 0, 0, status);
    MeasParser parser(text);
    if (!parser.parse()) {
        *status = MathCompileStatus{1, static_cast<int32_t>(parser.position()), 0};
        return 1;
    }
    return compile(target, parser.type(), parser.source1(), parser.source2(), status);
}

