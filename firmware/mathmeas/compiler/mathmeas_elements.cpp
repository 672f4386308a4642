/*
 * Matches the keywords and numbers of an expression text against linked lists of elements and
 * records each match in the parser's token. A parse call enters a list at its head and passes from
 * element to element until one matches; that element moves the shared position behind the text it
 * took, fills in the token and returns itself. Factories build the lists by putting each new
 * element in front, so the order of adding decides which of two matching keywords wins. They also
 * own the elements, which must outlive the tokens that point to them.
 */
#include "mathmeas/compiler/mathmeas_elements.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "mathmeas/compiler/mathmeas_semantic_analyzer.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "platform/log/sys_log.h"

#define ELEMENT_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_element", expr)

namespace {

// The caller owns the copy and releases it with delete[]. Null stays null, so an element without a
// terminal remains distinguishable from one with an empty terminal.
char* copyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

// Folds the ASCII letters a to z only, independent of the locale; other characters are compared as
// they are.
char foldLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number at text: optional sign, digits with an optional
// fraction (or a fraction alone), optional exponent; 0 when there is none.
size_t decimalNumberLength(const char* text)
{
    size_t n = 0;
    if (text[n] == '+' || text[n] == '-')
        ++n;
    size_t digits = 0;
    while (isDigit(text[n])) {
        ++n;
        ++digits;
    }
    if (text[n] == '.') {
        ++n;
        while (isDigit(text[n])) {
            ++n;
            ++digits;
        }
    }
    // A sign or a point alone is no number: "+" and "." give 0, while "5." gives 2 and ".5" gives
    // 2.
    if (digits == 0)
        return 0;
    // The exponent counts only when at least one digit follows it. "2e-3" gives 4, but "2e" and
    // "2e+" give 1 and leave the letter to be parsed next.
    if (text[n] == 'e' || text[n] == 'E') {
        size_t e = n + 1;
        if (text[e] == '+' || text[e] == '-')
            ++e;
        if (isDigit(text[e])) {
            while (isDigit(text[e]))
                ++e;
            n = e;
        }
    }
    return n;
}

}  // namespace

MathMeasElement::MathMeasElement(const char* terminal, const char* libraryName, MathMeasSemanticAnalyzer* analyzers,
                                 MathMeasElement* next)
    : pcTerminal(copyText(terminal)), pcLibraryName(copyText(libraryName)), psaAnalyzers(analyzers), pelmNext(next)
{
    // Runs before the constructor of a derived class has set its own members, so the analyzers may
    // keep the pointer here but must not yet read a slot, constant or precedence through it. A
    // virtual call in a constructor also reaches this class's version, not an override.
    MathMeasSetParentElement();
}

// Frees only the two copied texts. The analyzers are left alone, and the next element belongs to
// the factory's list.
MathMeasElement::~MathMeasElement()
{
    delete[] pcTerminal;
    delete[] pcLibraryName;
}

bool MathMeasElement::MathMeasRecognizeThisTerminal(const char* text)
{
    return pcTerminal != nullptr && text != nullptr && std::strcmp(pcTerminal, text) == 0;
}

// Since a terminal matches as a prefix, a longer keyword must be added after a shorter one that
// begins it. With "AB" in front of "ABC", the text "ABC" matches "AB" and leaves "C" behind. After
// a failed match *pos has still moved past leading white space, which the next element would skip
// as well.
MathMeasElement* MathMeasElement::MathMeasSyntaxParser(const char* expression, uint16_t* pos, MathMeasToken* token)
{
    if (mathmeasParse(expression, pos)) {
        mathmeasSetToken(token);
        return this;
    }
    return pelmNext != nullptr ? pelmNext->MathMeasSyntaxParser(expression, pos, token) : nullptr;
}

void MathMeasElement::MathMeasSkipWhiteSpaces(const char* expression, uint16_t* pos)
{
    // The terminating zero is a control character too: stop at the end.
    const size_t length = std::strlen(expression);
    while (*pos < length) {
        // The cast keeps characters above 127 from becoming negative, for which isspace and
        // iscntrl are undefined.
        const unsigned char c = static_cast<unsigned char>(expression[*pos]);
        if (!std::isspace(c) && !std::iscntrl(c))
            break;
        ++*pos;
    }
}

bool MathMeasElement::mathmeasParse(const char* expression, uint16_t* pos)
{
    MathMeasSkipWhiteSpaces(expression, pos);
    // A null terminal counts as an empty one. Either matches wherever it is asked, even at the end
    // of the text, and takes no characters, so the elements behind it in the list are never
    // reached by the parser.
    const size_t terminalLength = pcTerminal != nullptr ? std::strlen(pcTerminal) : 0;
    // The anonymous iterator has an empty keyword.
    if (terminalLength == 0)
        return true;
    const uint16_t usExprLength = static_cast<uint16_t>(std::strlen(expression));
    if (usExprLength == 0)
        return false;
    const uint16_t* pusPos = pos;
    ELEMENT_ASSERT(*pusPos <= usExprLength);
    // With 5 characters in the text and *pos at 3, two are left, so a terminal of four is refused
    // before any comparison.
    if (static_cast<size_t>(usExprLength - *pos) < terminalLength)
        return false;
    // *pos moves only after the whole terminal has matched, so a partial match leaves it at the
    // start of the word for the next element.
    for (size_t i = 0; i < terminalLength; ++i)
        if (foldLetter(pcTerminal[i]) != foldLetter(expression[*pos + i]))
            return false;
    *pos = static_cast<uint16_t>(*pos + terminalLength);
    return true;
}

// The token borrows the terminal instead of copying it. Only these two fields are written; a value
// or precedence already in the token stays.
void MathMeasElement::mathmeasSetToken(MathMeasToken* token)
{
    token->pcTerminal = pcTerminal;
    token->pelmElement = this;
}

void MathMeasElement::MathMeasElementDisplay()
{
    SYS_syncLogMsg("   ELEMENT NAME - %s, LIB  - %s", reinterpret_cast<_Vx_usr_arg_t>(pcTerminal),
                   reinterpret_cast<_Vx_usr_arg_t>(pcLibraryName));
    SYS_syncLogMsg("   ELEMENT SEMANTIC ANALYZIER - %lx, NEXT - %lx", reinterpret_cast<_Vx_usr_arg_t>(psaAnalyzers),
                   reinterpret_cast<_Vx_usr_arg_t>(pelmNext));
}

// Appends with strcat, so the buffer must already hold a terminated string and have room for the
// terminal.
void MathMeasElement::MathMeasElementDisplay(char* buffer)
{
    if (pcTerminal != nullptr)
        std::strcat(buffer, pcTerminal);
}

void MathMeasElement::MathMeasSetParentElement()
{
    if (psaAnalyzers != nullptr)
        psaAnalyzers->MathMeasSetParentElement(this);
}

MathMeasOperandElement::MathMeasOperandElement(const char* terminal, const char* libraryName,
                                               MathMeasSemanticAnalyzer* analyzers, WfmSlotIdType slot,
                                               MathMeasElement* next)
    : MathMeasElement(terminal, libraryName, analyzers, next), slotId(slot)
{
}

MathMeasUserConstElement::MathMeasUserConstElement(const char* terminal, const char* libraryName,
                                                   MathMeasSemanticAnalyzer* analyzers, uint16_t userConst,
                                                   MathMeasElement* next)
    : MathMeasElement(terminal, libraryName, analyzers, next), usUserConst(userConst)
{
}

// Has no terminal, so MathMeasRecognizeThisTerminal answers false for every text. The parser must
// be overridden, because the inherited one would take the null terminal as a match anywhere.
MathMeasScalerElement::MathMeasScalerElement(const char* libraryName, MathMeasSemanticAnalyzer* analyzers,
                                             MathMeasElement* next)
    : MathMeasOperandElement(nullptr, libraryName, analyzers, 0, next)
{
}

MathMeasElement* MathMeasScalerElement::MathMeasSyntaxParser(const char* expression, uint16_t* pos,
                                                             MathMeasToken* token)
{
    MathMeasSkipWhiteSpaces(expression, pos);
    const char* start = expression + *pos;
    // The host's strtod also reads "inf", "nan" and hexadecimal numbers, which
    // the language has not: only a decimal number that strtod reads whole counts.
    const size_t length = decimalNumberLength(start);
    char* end = nullptr;
    const double value = length != 0 ? std::strtod(start, &end) : 0.0;
    // The two lengths differ when strtod reads more than the decimal form: for "0x10" the decimal
    // length is 1 but strtod may stop after 4 characters, so the text goes to the next element.
    // The token is untouched until the number is accepted.
    if (length == 0 || end != start + length)
        return pelmNext != nullptr ? pelmNext->MathMeasSyntaxParser(expression, pos, token) : nullptr;
    token->dValue = value;
    *pos = static_cast<uint16_t>(*pos + length);
    mathmeasSetToken(token);
    return this;
}

void MathMeasScalerElement::MathMeasElementDisplay() { SYS_syncLogMsg("SCALER"); }

MathMeasOperatorElement::MathMeasOperatorElement(const char* terminal, const char* libraryName,
                                                 MathMeasSemanticAnalyzer* analyzers, int16_t precedence,
                                                 MathMeasElement* next)
    : MathMeasElement(terminal, libraryName, analyzers, next), sPrecedence(precedence)
{
}

// Called through the base class's parser once an operator has matched, so the precedence reaches
// the token together with the element.
void MathMeasOperatorElement::mathmeasSetToken(MathMeasToken* token)
{
    MathMeasElement::mathmeasSetToken(token);
    token->sPrecedence = sPrecedence;
}

MathMeasElementFactory::~MathMeasElementFactory()
{
    while (pelmLastElement != nullptr) {
        // The next pointer has to be fetched before the delete, since it is stored in the element
        // being destroyed.
        MathMeasElement* next = pelmLastElement->mathmeasFetchNext();
        delete pelmLastElement;
        pelmLastElement = next;
    }
}

MathMeasElement* MathMeasElementFactory::MathMeasAddElement(const char* terminal, const char* libraryName,
                                                            MathMeasSemanticAnalyzer* analyzers)
{
    // The old head becomes the new element's successor. The returned pointer is for use only: the
    // factory deletes the element.
    pelmLastElement = new MathMeasElement(terminal, libraryName, analyzers, pelmLastElement);
    return pelmLastElement;
}

// Hides the base class's three-argument version, so a call on this factory type has to supply a
// slot. The list itself stays in the base class, whose destructor frees these elements through
// their virtual destructor.
MathMeasOperandElement* MathMeasOperandElementFactory::MathMeasAddElement(const char* terminal,
                                                                          const char* libraryName,
                                                                          MathMeasSemanticAnalyzer* analyzers,
                                                                          WfmSlotIdType slot)
{
    auto* element = new MathMeasOperandElement(terminal, libraryName, analyzers, slot, pelmLastElement);
    pelmLastElement = element;
    return element;
}

MathMeasUserConstElement* MathMeasUserConstElementFactory::MathMeasAddElement(const char* terminal,
                                                                              const char* libraryName,
                                                                              MathMeasSemanticAnalyzer* analyzers,
                                                                              uint16_t userConst)
{
    auto* element = new MathMeasUserConstElement(terminal, libraryName, analyzers, userConst, pelmLastElement);
    pelmLastElement = element;
    return element;
}

MathMeasOperatorElement* MathMeasOperatorElementFactory::MathMeasAddElement(const char* terminal,
                                                                            const char* libraryName,
                                                                            MathMeasSemanticAnalyzer* analyzers,
                                                                            int16_t precedence)
{
    // The head changes only after the element is built, so the list stays intact if the allocation
    // throws.
    auto* element = new MathMeasOperatorElement(terminal, libraryName, analyzers, precedence, pelmLastElement);
    pelmLastElement = element;
    return element;
}
