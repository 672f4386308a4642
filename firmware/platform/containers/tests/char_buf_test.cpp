// Bounded text buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/char_buf.h"

TEST(CharBuf, AppendsAreCutAtCapacity)
{
    // The terminator takes one byte of the capacity, so a buffer of 8 holds at most 7 characters.
    CharBuf buf(8);
    EXPECT_EQ(7, buf.spaceRemaining());
    EXPECT_STREQ("", buf.text);
    buf.append("abcdefghij");
    EXPECT_STREQ("abcdefg", buf.text);
    EXPECT_EQ(7, buf.length());
    EXPECT_TRUE(buf.isFull());
    // Once the buffer is full, both the character and the string append leave the text as it was.
    buf.append('x');
    buf.append("more");
    EXPECT_STREQ("abcdefg", buf.text);
    EXPECT_EQ(0, buf.spaceRemaining());

    // fillWith replaces the old text, which makes the full buffer usable again.
    buf.fillWith("ab");
    buf.append('c');
    // The cast selects the string overload; a null text appends nothing.
    buf.append(static_cast<const char*>(nullptr));
    EXPECT_STREQ("abc", buf.text);
    EXPECT_FALSE(buf.isFull());
    buf.initialize();
    EXPECT_EQ(0, buf.length());
    EXPECT_STREQ("", buf.text);
}

TEST(CharBuf, AppendWithLimit)
{
    // most limits the characters taken from text, and the capacity still applies: "xyz" leaves
    // room for 4, so a limit of 6 adds only "abcd".
    struct Case { const char* start; const char* text; int most; const char* expected; };
    for (const Case& c : {Case{"", "abcdef", 3, "abc"}, Case{"xy", "abcdef", 0, "xy"},
                          Case{"xy", "abcdef", -4, "xy"}, Case{"xy", "ab", 10, "xyab"},
                          Case{"xyz", "abcdef", 6, "xyzabcd"}, Case{"", nullptr, 5, ""}}) {
        CharBuf buf(8);
        buf.fillWith(c.start);
        buf.append(c.text, c.most);
        EXPECT_STREQ(c.expected, buf.text) << c.start << "+" << (c.text ? c.text : "null") << "/" << c.most;
        EXPECT_EQ(int(strlen(c.expected)), buf.length());
    }
    CharBuf buf(8);
    const unsigned char bytes[] = {0x41, 0xC3, 0x42, 0};
    // The limit of 2 stops before 0x42, and the byte above 0x7F is copied unchanged.
    buf.append(bytes, 2);
    EXPECT_STREQ("A\xC3", buf.text);
}

TEST(CharBuf, BorrowedStorageAndCopyOut)
{
    // One byte more than the buffer is told about, so that an overrun would overwrite the last
    // '#'.
    char storage[6];
    memset(storage, '#', sizeof storage);
    {
        CharBuf buf(5, storage);
        buf.fillWith("hello world");
        EXPECT_EQ(storage, buf.text);
        EXPECT_STREQ("hell", storage);
        char out[8];
        memset(out, '#', sizeof out);
        buf.copyContentTo(out);
        EXPECT_STREQ("hell", out);
        // The text and its terminator fill out[0] to out[4]; the copy must stop there.
        EXPECT_EQ('#', out[5]);
    }
    EXPECT_EQ('#', storage[5]);   // never written past the given size
    EXPECT_STREQ("hell", storage);   // the caller's storage outlives the buffer
}
