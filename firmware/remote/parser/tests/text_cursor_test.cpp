// The read cursor the keyword tree reads its table texts with, and the bounded help
// text builder.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/tests/run_in_task.h"
#include "remote/parser/buffer_stream_srun.h"
#include "remote/parser/help_buffer_srun.h"

namespace {

// Peeking leaves the position alone, so 'B' is seen twice. Reading it moves the cursor past the
// last character, and one step back makes it readable again.
TEST(BufferStream, ReadsToTheEndAndStepsBack)
{
    BufferStreamSrun cursor("AB");
    EXPECT_FALSE(cursor.isEmpty());
    EXPECT_EQ(cursor.getChar(), 'A');
    EXPECT_EQ(cursor.peekChar(), 'B');
    EXPECT_EQ(cursor.getChar(), 'B');
    EXPECT_TRUE(cursor.isEmpty());
    cursor.skipBackOne();
    EXPECT_EQ(cursor.peekChar(), 'B');
    EXPECT_FALSE(cursor.isEmpty());
}

TEST(BufferStream, StopsAtItsLengthNotAtAZero)
{
    const char text[] = {'X', 'Y', 'Z', 'W'};   // no terminating zero
    // The length of 3 hides the 'W'. A cursor that searched for a terminator instead would run on
    // past the array.
    BufferStreamSrun cursor(text, 3);
    std::string read;
    while (!cursor.isEmpty())
        read += cursor.getChar();
    EXPECT_EQ(read, "XYZ");

    const char withZero[] = {'a', '\0', 'b'};
    // Calling init on a used cursor restarts it on the new text. The zero in the middle counts as
    // data, so all three characters are delivered before the end is reported.
    cursor.init(withZero, 3);
    cursor.getChar();
    EXPECT_EQ(cursor.getChar(), '\0');
    EXPECT_EQ(cursor.getChar(), 'b');
    EXPECT_TRUE(cursor.isEmpty());

    // Empty text is legal to construct and is at its end at once; reading from it is what asserts,
    // as the misuse cases below show.
    BufferStreamSrun empty("");
    EXPECT_TRUE(empty.isEmpty());
}

TEST(BufferStream, CopyStartsWhereTheOriginalIsAndMovesAlone)
{
    BufferStreamSrun cursor("KEYWORD");
    cursor.getChar();
    cursor.getChar();
    BufferStreamSrun copy(cursor);
    EXPECT_EQ(copy.getChar(), 'Y');
    EXPECT_EQ(copy.getChar(), 'W');
    EXPECT_EQ(cursor.peekChar(), 'Y') << "the original did not move";
    BufferStreamSrun other("Q");
    // Taking over from another cursor includes its position: the copy has read four characters of
    // KEYWORD, so the next one is 'O'.
    other.init(copy);
    EXPECT_EQ(other.getChar(), 'O');
}

TEST(BufferStream, CopiesTheReadAndUnreadPartsShortenedToTheDestination)
{
    BufferStreamSrun cursor("ABCDEFGH");
    for (int k = 0; k < 5; ++k)
        cursor.getChar();
    // The length includes the terminating zero, and each part is cut at its tail. With 3, two
    // characters fit: "AB" from the read part and "FG" from the unread one. With 1 there is room
    // for the zero alone, and 6 holds the five read characters exactly.
    const struct {
        int len;
        const char* read;
        const char* unread;
    } cases[] = {
        {3, "AB", "FG"},
        {1, "", ""},
        {6, "ABCDE", "FGH"},
        {64, "ABCDE", "FGH"},
    };
    for (const auto& c : cases) {
        // The buffers are larger than the longest length, 64, so the byte at index len can be
        // inspected, and the '#' fill makes a stray write there visible.
        char read[72];
        char unread[72];
        std::memset(read, '#', sizeof read);
        std::memset(unread, '#', sizeof unread);
        cursor.copyReadPart(read, c.len);
        cursor.copyUnreadPart(unread, c.len);
        EXPECT_STREQ(read, c.read) << c.len;
        EXPECT_STREQ(unread, c.unread) << c.len;
        EXPECT_EQ(read[c.len], '#') << "nothing written past the destination";
        EXPECT_EQ(unread[c.len], '#');
    }
}

TEST(BufferStream, MisuseIsAnAssertion)
{
    fwtest::LogCapture log;
    // A valid destination, so that the zero length is the sole reason for that case to assert.
    char dst[8];
    struct Case {
        const char* what;
        std::function<void()> body;
    } cases[] = {
        {"negative length", [] { BufferStreamSrun c("AB", -1); }},
        {"no buffer", [] { BufferStreamSrun c(nullptr, 2); }},
        {"no text", [] { BufferStreamSrun c(static_cast<const char*>(nullptr)); }},
        {"getChar at the end", [] { BufferStreamSrun c("A"); c.getChar(); c.getChar(); }},
        {"peekChar at the end", [] { BufferStreamSrun c(""); (void)c.peekChar(); }},
        {"skipBackOne at the start", [] { BufferStreamSrun c("A"); c.skipBackOne(); }},
        {"copyReadPart without a destination", [] { BufferStreamSrun c("A"); c.copyReadPart(nullptr, 4); }},
        {"copyReadPart into no room", [&] { BufferStreamSrun c("A"); c.copyReadPart(dst, 0); }},
        {"selfCheck of an empty text", [] { BufferStreamSrun c(""); c.selfCheck(); }},
    };
    // Each body gets a task of its own, because an assertion stops the task it happens in. State 1
    // means stopped and 0 means it ran to its end, as the last check does with a valid text.
    for (const Case& c : cases)
        EXPECT_EQ(fwtest::runInTaskState(c.body), 1) << c.what;
    EXPECT_EQ(fwtest::runInTaskState([] { BufferStreamSrun c("A"); c.selfCheck(); }), 0);
}

TEST(HelpBuffer, FillsToCapacityThenRefusesEverything)
{
    HelpBufferSrun help;
    // 254 characters fill the buffer exactly. That is not yet an overflow: adding nothing still
    // fits, adding one character does not.
    const std::string full(254, 'h');
    help << full.c_str();
    EXPECT_EQ(help.hasOverflowed(), FalseSrun);
    EXPECT_EQ(std::string(help.getPtr()), full);
    EXPECT_EQ(help.checkLimit(0), TrueSrun);
    EXPECT_EQ(help.checkLimit(1), FalseSrun);

    help << 'x';
    EXPECT_EQ(help.hasOverflowed(), TrueSrun);
    EXPECT_EQ(std::string(help.getPtr()), full);

    // The overflow mark lasts until reset, which clears it together with the text.
    help.reset();
    EXPECT_STREQ(help.getPtr(), "");
    EXPECT_EQ(help.hasOverflowed(), FalseSrun);
}

TEST(HelpBuffer, ARefusedAdditionIsNotWrittenInPartAndStopsLaterOnes)
{
    HelpBufferSrun help;
    help << "<NR1> " << 42u << ',' << "ON";
    EXPECT_STREQ(help.getPtr(), "<NR1> 42,ON");
    EXPECT_EQ(help.hasOverflowed(), FalseSrun);

    // The 11 characters already held plus 250 make 261, above the capacity of 254, so the whole
    // addition is refused although 243 characters were still free.
    const std::string tooLong(250, 'z');
    help << tooLong.c_str();
    EXPECT_EQ(help.hasOverflowed(), TrueSrun);
    EXPECT_STREQ(help.getPtr(), "<NR1> 42,ON") << "ends at the last whole addition";
    help << 'a' << "b";
    EXPECT_STREQ(help.getPtr(), "<NR1> 42,ON") << "nothing after a refusal, even what would fit";
    help.selfCheck();
}

TEST(HelpBuffer, NumbersAboveTheSignedRangeStayPositive)
{
    HelpBufferSrun help;
    // Printed as a signed 32-bit number, the second value would come out as -294967296.
    help << 0u << ' ' << 4000000000u;
    EXPECT_STREQ(help.getPtr(), "0 4000000000");
}

}  // namespace
