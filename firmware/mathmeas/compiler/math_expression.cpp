/*
 * Checks a math expression with a recursive-descent parser and registers a program for its text.
 * The parser computes no value: it verifies the syntax and gathers a bit mask of the resource rows
 * the expression names. The math's name is put in front of the text before parsing, so positions
 * and the registered program refer to the prefixed form. The mask becomes the math's column of the
 * resource table, and each failure clears that column instead. Activation states are not recounted
 * here.
 */
#include "mathmeas/compiler/math_expression.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "mathmeas/compiler/resource_table_dump.h"
#include "mathmeas/runtime/math_program_handles.h"
#include "mathmeas/runtime/math_rtl_data.h"

namespace {

constexpr int kMaths = 4;
// Bounds the recursion, and with it the stack, for input such as a long run of minus signs.
constexpr int kDepthLimit = 64;   // parentheses and signs nest no deeper

// Recursive descent over the compiled text; the first fault stops it.
class Parser {
public:
    // Keeps a reference to the text, so the string has to outlive the parser.
    Parser(const std::string& text, size_t start, int self) : text_(text), pos_(start), self_(self) {}

    // True when the whole rest of the text is one expression.
    bool parse()
    {
        if (!expression(0))
            return false;
        skipBlanks();
        // Text left over is an error. In "MATH1=CH1 CH2" the expression ends after CH1 and the
        // position stays at 10, the start of CH2.
        return pos_ == text_.size();
    }
    size_t position() const { return pos_; }
    bool reads(int row) const { return (rows_ >> row) & 1u; }

private:
    void skipBlanks()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }
    // Sums are built from terms and terms from factors, which gives * and / their precedence. The
    // loops pass depth on unchanged, so a long chain of operators does not use up the nesting
    // limit.
    bool expression(int depth)
    {
        if (!term(depth))
            return false;
        for (skipBlanks(); pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-'); skipBlanks()) {
            ++pos_;
            if (!term(depth))
                return false;
        }
        return true;
    }
    bool term(int depth)
    {
        if (!factor(depth))
            return false;
        for (skipBlanks(); pos_ < text_.size() && (text_[pos_] == '*' || text_[pos_] == '/'); skipBlanks()) {
            ++pos_;
            if (!factor(depth))
                return false;
        }
        return true;
    }
    bool factor(int depth)
    {
        skipBlanks();
        if (pos_ >= text_.size() || depth > kDepthLimit)
            return false;
        const char c = text_[pos_];
        // Signs are taken at factor level, so "CH1*-2" is accepted, and so is "--CH1".
        if (c == '+' || c == '-') {
            ++pos_;
            return factor(depth + 1);
        }
        if (c == '(') {
            ++pos_;
            if (!expression(depth + 1))
                return false;
            skipBlanks();
            if (pos_ >= text_.size() || text_[pos_] != ')')
                return false;
            ++pos_;
            return true;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.')
            return number();
        return source();
    }
    bool number()
    {
        const char* begin = text_.c_str() + pos_;
        char* end = nullptr;
        // strtod decides how far the number reaches, exponent included, so "1e3" is one number. A
        // lone "." converts nothing and is refused below.
        std::strtod(begin, &end);
        if (end == begin)
            return false;
        pos_ += static_cast<size_t>(end - begin);
        return true;
    }
    bool source()
    {
        struct Name {
            const char* word;
            int firstRow;
        };
        static const Name names[] = {{"CH", 0}, {"MATH", 4}, {"REF", 8}};
        for (const Name& n : names) {
            const size_t len = std::strlen(n.word);
            if (strncasecmp(text_.c_str() + pos_, n.word, len) != 0)
                continue;
            const size_t digit = pos_ + len;
            // The digit must follow the word directly: "CH 1" and "CH5" both fail. "CH12" is read
            // as CH1, and the remaining 2 then fails the parse.
            if (digit >= text_.size() || text_[digit] < '1' || text_[digit] > '4')
                return false;
            // REF3 gives 8 + 2 = row 10.
            const int row = n.firstRow + (text_[digit] - '1');
            if (row == 4 + self_) {   // a math cannot read itself
                return false;
            }
            // The position moves only once a source is accepted, so a refused name is reported at
            // its first letter: in "MATH1=CH1+CH7" that is position 10.
            rows_ |= 1u << row;
            pos_ = digit + 1;
            return true;
        }
        return false;
    }

    const std::string& text_;
    size_t pos_;
    int self_;
    uint32_t rows_ = 0;
};

bool blank(const char* text)
{
    for (; *text != '\0'; ++text) {
        if (!std::isspace(static_cast<unsigned char>(*text)))
            return false;
    }
    return true;
}

// Rewrites the whole column, so sources of an earlier expression do not linger; a null parser
// clears it. Rows past the activation rows become 0 as well, and testing the row before reads()
// keeps them out of its shift.
void writeColumn(dbmsBlock* table, int math, const Parser* parsed)
{
    if (table == nullptr || table->data == nullptr)
        return;
    for (int row = 0; row < FIRST_Row_Size; ++row) {
        const int offset = row * FIRST_Column_Size + math;
        if (offset < table->length)
            table->data[offset] = parsed != nullptr && row < RESOURCE_ACTIVATION_ROWS && parsed->reads(row);
    }
}

}  // namespace

int32_t newMathString(int32_t math, const char* expression, int32_t* programHandle,
                      MathCompileStatus* status, dbmsBlock* resourceTable)
{
    *status = MathCompileStatus{0, 0, 0};
    *programHandle = 0;
    if (math < 0 || math >= kMaths || expression == nullptr) {
        *status = MathCompileStatus{1, 0, 0};
        writeColumn(resourceTable, math < 0 || math >= kMaths ? 0 : math, nullptr);
        return 1;
    }
    // A blank expression is no error: the math simply has no program and no sources.
    if (blank(expression)) {
        writeColumn(resourceTable, math, nullptr);
        return 0;
    }
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%s%d=", MATH_EXPRESSION_PREFIX, static_cast<int>(math + 1));
    const std::string text = std::string(prefix) + expression;
    // Parsing starts behind the prefix, otherwise the math's own name would be taken for a source.
    Parser parser(text, std::strlen(prefix), math);
    if (!parser.parse()) {
        *status = MathCompileStatus{1, static_cast<int32_t>(parser.position()), 0};
        writeColumn(resourceTable, math, nullptr);
        return 1;
    }
    // Registered only after a successful parse, so faulty text takes no place in the table.
    const uint32_t handle = mathProgramRegister(mathMeasProgramOfText(text.c_str()));
    if (handle == 0) {   // no room for another program
        *status = MathCompileStatus{1, 0, 0};
        writeColumn(resourceTable, math, nullptr);
        return 1;
    }
    *programHandle = static_cast<int32_t>(handle);
    // Written last, once the handle exists, so that sources are entered only for a math that has a
    // program.
    writeColumn(resourceTable, math, &parser);
    return 0;
}
