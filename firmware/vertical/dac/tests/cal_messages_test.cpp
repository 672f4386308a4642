// Calibration messages stored with one-byte phrase codes expand into text.
#include "vertical/cal_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diagnostics/event_logger.h"
#include "platform/char_buf.h"

namespace {

// Text longer than the field is cut to the field's size, so a case can't write past the entry.
EveLogEvent entryWith(const std::string& bytes)
{
    EveLogEvent e;
    std::memcpy(e.text, bytes.data(), std::min(bytes.size(), sizeof e.text));
    return e;
}

TEST(CalMsgDecoder, ExpandsPhraseCodesAndKeepsOtherBytes)
{
    struct Case {
        // Literals are split after a hex escape because the escape takes in any hex digits that
        // follow: "\x8b2" would be one oversized character, not code 0x8B and a "2".
        std::string stored, before, expected;
    } cases[] = {
        {"\x95\x84\x8b" "2%", "", "Varigain gain > limit of 2%"},
        {"\x80" "1.0V, \x81" "0.5", "", "To deliver 1.0V, setting to 0.5"},
        {"\xa8" "3\xa9" "7", "", "SPC error, thread #3 at step 7"},
        {"\xaa\xab\x7f", "", " divs\xab\x7f"},                   // 0xAB is past the table
        {"more", "kept ", "kept more"},                        // appends without a tab
        {"\t\x93" "ok", "dropped", "Attenuator ok"},           // a leading tab empties
        {"\t", "dropped", ""},
    };
    // The buffer is filled with before first, so a case shows whether decoding appends to the old
    // text or drops it.
    for (const Case& c : cases) {
        CharBuf buffer(128);
        buffer.append(c.before.c_str());
        EveLogEvent e = entryWith(c.stored);
        EXPECT_EQ(0, calMsgDecoder(&e, &buffer));
        EXPECT_EQ(c.expected, std::string(buffer.text)) << c.stored;
    }
    EXPECT_STREQ("To deliver ", calPhrases[0]);
    // A phrase code indexes the table from 0x80, so 0xAA is entry 42.
    EXPECT_STREQ(" divs", calPhrases[0xAA - 0x80]);
}

TEST(CalMsgDecoder, StopsAtAFullBufferAndAtTheEndOfAnUnterminatedText)
{
    // Twelve bytes hold eleven characters and the terminating NUL, which cuts the first phrase
    // after "Scaling mea".
    CharBuf small(12);
    EveLogEvent e = entryWith("\x8e\x8e");   // "Scaling measurement of " twice
    calMsgDecoder(&e, &small);
    EXPECT_EQ("Scaling mea", std::string(small.text));

    EveLogEvent full;
    std::memset(full.text, 'x', sizeof full.text);   // no NUL in the field
    CharBuf big(256);
    calMsgDecoder(&full, &big);
    EXPECT_EQ(std::string(EVENT_LOG_TEXT_BYTES, 'x'), std::string(big.text));
}

}  // namespace
