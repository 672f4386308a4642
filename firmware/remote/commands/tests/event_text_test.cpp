// The text of a queued event as :EVMsg? and :ALLEv? answer it: the event
// table's text, the detail and the input history, at most 127 characters, with
// control bytes of the history escaped and never cut in half.
#include <gtest/gtest.h>

#include <string>

#include "remote/commands/status_error_actions.h"
#include "remote/parser/ee_info_srun.h"

namespace {

std::string textOf(int32_t code, const char* detail, const std::string& history)
{
    EEInfoSrun info;
    info.setErrorInfo(code, detail, history.empty() ? nullptr : history.c_str(), TrueSrun);
    char text[128];
    const int32_t length = gpibEventText(info, text, sizeof text);
    EXPECT_EQ(length, static_cast<int32_t>(std::string(text).size()));
    return std::string(text, static_cast<size_t>(length));
}

TEST(EventText, JoinsTableTextDetailAndHistory)
{
    struct Row {
        int32_t code;
        const char* detail;
        std::string history;
        std::string expected;
    } rows[] = {
        {0, nullptr, "", "No events to report - queue empty"},
        {113, "Command not found", "", "Undefined header; Command not found"},
        {113, nullptr, "FOO", "Undefined header; FOO"},
        {222, "Value must be between 0 and 255", "*ESE 256",
         "Data out of range; Value must be between 0 and 255; *ESE 256"},
        // Letters, digits, white space and punctuation as they are; other bytes as
        // a backslash and two upper-case hexadecimal digits.
        {113, nullptr, std::string("A\x01 b\t;\x7f\xe9"), "Undefined header; A\\01 b\t;\\7F\\E9"},
        // The line feed that ended the input is the response terminator too.
        {113, "Command not found", "NO:SUCH\n", "Undefined header; Command not found; NO:SUCH\\0A"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.expected);
        EXPECT_EQ(textOf(r.code, r.detail, r.history), r.expected);
    }
}

TEST(EventText, StopsAt127CharactersAndNeverHalvesAnEscape)
{
    const std::string longDetail(200, 'd');
    const std::string cut = textOf(113, longDetail.c_str(), "HISTORY");
    EXPECT_EQ(cut.size(), 127u);
    EXPECT_EQ(cut, ("Undefined header; " + longDetail).substr(0, 127));

    // "Undefined header; " is 18 characters, so a detail of n characters and
    // "; " start the history at column 20 + n of the 128-byte buffer. A plain
    // byte needs 3 bytes left, an escape 5 (its 3 characters and room behind).
    struct Row {
        size_t detailLength;
        std::string history;
        std::string tail;   // what follows the detail and "; "
    } rows[] = {
        {103, "ABCDEFGH", "ABC"},        // from column 123: 5, 4 and 3 left
        {101, "\x01\x02\x03", "\\01"},   // 7 left: one escape, then 4 left
        {102, "\x01\x02", "\\01"},       // 6 left: one escape, then 3 left
        {104, "\x01", ""},              // 4 left: no escape
        {103, "A\x01", "A"},            // a plain byte at 5 left, then 4 left
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.detailLength);
        const std::string detail(r.detailLength, 'd');
        const std::string head = "Undefined header; " + detail + "; ";
        const std::string text = textOf(113, detail.c_str(), r.history);
        ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
        EXPECT_EQ(text.substr(head.size()), r.tail);
    }
    // The separator before the history is cut like the rest.
    const std::string detail(108, 'd');
    EXPECT_EQ(textOf(113, detail.c_str(), "X"), "Undefined header; " + detail + ";");
}

}  // namespace
