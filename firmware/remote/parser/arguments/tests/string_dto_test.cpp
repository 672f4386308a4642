// Quoted strings: reading string program data, writing string response data,
// the three kinds' storage and their contracts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "parse_helpers.h"
#include "remote/parser/arguments/string_dto.h"
#include "remote/parser/help_buffer_srun.h"

using namespace argtest;
using parsertest::MemoryDriverSrun;

namespace {

constexpr auto S = ParseStatusSrun::SuccessSrun;
constexpr auto F = ParseStatusSrun::FailureSrun;
constexpr auto E = ParseStatusSrun::ErrorSrun;

// The text is built from the reported length, not up to a zero, so strings that contain zero
// characters compare in full.
std::string textOf(const StringBufDTO& s)
{
    int n = -1;
    const char* chars = s.value(n);
    return std::string(chars, static_cast<size_t>(n));
}

// The result is 0 when the body returned and 1 when a broken contract stopped its task.
int runs(std::function<void()> body) { return fwtest::runInTaskState(std::move(body)); }

TEST(StringBufDTO, ReadsQuotedStringDataIntoItsBuffer)
{
    // The rest column is the input left unread with "|" added at its end, so "|" alone means that
    // everything was consumed.
    struct Row {
        const char* input;
        int size;
        ParseStatusSrun::State state;
        int code;
        const char* detail;
        std::string value;
        const char* rest;
    } rows[] = {
        {"\"abc\"", 256, S, 0, "", "abc", "|"},
        {"'abc'", 256, S, 0, "", "abc", "|"},
        {"  \"x y\" ;next", 256, S, 0, "", "x y", " ;next|"},
        {"\"\"", 256, S, 0, "", "", "|"},
        {"''", 256, S, 0, "", "", "|"},
        {"\"a\"\"b\"", 256, S, 0, "", "a\"b", "|"},
        {"'a''b'", 256, S, 0, "", "a'b", "|"},
        {"\"it's\"", 256, S, 0, "", "it's", "|"},
        {"'say \"hi\"'", 256, S, 0, "", "say \"hi\"", "|"},
        {"\"two\nlines\"", 256, S, 0, "", "two\nlines", "|"},
        // Only the low seven bits of a byte are kept.
        {"\"\xC1\xE2\"", 256, S, 0, "", "Ab", "|"},
        // A doubled delimiter counts against the size like any character.
        {"\"ab\"\"\"", 3, S, 0, "", "ab\"", "|"},
        {"\"ab\"\"\"", 2, E, 150, "String too large", "ab", "\"\"|"},
        {"\"abcd\"", 3, E, 150, "String too large", "abc", "d\"|"},
        {"\"abc", 256, E, 151, "Premature termination", "abc", "|"},
        {"\"", 256, E, 151, "Premature termination", "", "|"},
        {"abc", 256, F, 104, "Unrecognized string data", "", "abc|"},
        {"#15hello", 256, F, 104, "Unrecognized string data", "", "#15hello|"},
        {"", 256, F, 104, "Unrecognized string data", "", "|"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.input);
        // The size differs by row: with 2, the text ab"" fills the buffer with a and b, and the
        // doubled quote is refused as a third character and stays unread as a pair.
        StringBufDTO s(r.size, TrueSrun);
        const Outcome o = parseInput(s, r.input);
        EXPECT_EQ(o.state, r.state);
        EXPECT_EQ(o.code, r.code);
        EXPECT_EQ(o.detail, r.detail);
        // The value is compared on errors too: the characters stored before the error stay in the
        // object.
        EXPECT_EQ(textOf(s), r.value);
        EXPECT_EQ(o.rest, r.rest);
    }
}

// The size counts characters without a terminator: 256 fit exactly, and the closing quote needs no
// room.
TEST(StringBufDTO, ABufferOf256HoldsExactly256Characters)
{
    const std::string full(256, 'x');
    StringBufDTO fits(256, TrueSrun);
    Outcome o = parseInput(fits, "\"" + full + "\"");
    EXPECT_EQ(o.state, S);
    EXPECT_EQ(textOf(fits), full);
    EXPECT_EQ(o.rest, "|");

    StringBufDTO over(256, TrueSrun);
    // This text has 258 characters: 256 are stored, the 257th raises the error, and "yz" with the
    // closing quote stays in the driver.
    o = parseInput(over, "\"" + full + "yz\"");
    EXPECT_EQ(o.state, E);
    EXPECT_EQ(o.code, 150);
    EXPECT_EQ(o.detail, "String too large");
    EXPECT_EQ(textOf(over), full);
    EXPECT_EQ(o.rest, "yz\"|") << "the rest stays for the processor's error handling";

    // A new read starts from an empty string.
    o = parseInput(over, "'q'");
    // An error leaves the object usable: the next read resets the length, so one character
    // replaces the 256 kept before.
    EXPECT_EQ(o.state, S);
    EXPECT_EQ(textOf(over), "q");
}

TEST(StringBufDTO, InputEndingOrAnEventInsideTheQuotesStopsTheRead)
{
    // A code of 0 marks the row that must end as an event and not as an error with a number.
    struct Row {
        MsgTypeSrun type;
        ParseStatusSrun::State state;
        int code;
    } rows[] = {
        {EOFMsgSrun, E, 151},
        {EOMMsgSrun, E, 151},
        {GETMsgSrun, E, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        // The driver and the string are made inside the task that uses them, and the 0 expected at
        // the end shows that no contract stopped it.
        EXPECT_EQ(runs([&] {
                      MemoryDriverSrun driver;
                      driver.input("\"ab");
                      driver.inputMsg(r.type);
                      // These characters come after the message, so peeking tells whether the read
                      // consumed the message (c is next) or left it (the message is next).
                      driver.input("c\"", true);
                      StringBufDTO s(256, TrueSrun);
                      ParseStatusSrun status;
                      s.parse(&driver, status, nullptr);
                      EXPECT_EQ(status.state(), r.state);
                      // An end of input is an error and stays unread, while the trigger is handed
                      // back as an event and is gone from the driver.
                      if (r.code != 0) {
                          EXPECT_EQ(status.errorCode(), r.code);
                          EXPECT_STREQ(status.secondaryString(), "Premature termination");
                          EXPECT_EQ(driver.peek().getType(), r.type) << "the end stays for the processor";
                      } else {
                          EXPECT_TRUE(status.isEvent());
                          EXPECT_EQ(status.eventCode(), r.type);
                          EXPECT_TRUE(driver.peek().isChar('c')) << "the event is consumed";
                      }
                      // In all three rows the characters before the interruption remain in the
                      // buffer.
                      EXPECT_EQ(textOf(s), "ab");
                  }),
                  0);
    }
}

TEST(StringBufDTO, InputAfterTheClosingQuoteIsReportedByTheUnitEndCheck)
{
    // The read stops at the closing quote and succeeds, whatever follows. The separate end check
    // then finds the x and asks the object for its own code and text, so both calls are needed, in
    // this order.
    EXPECT_EQ(runs([] {
                  MemoryDriverSrun driver;
                  driver.input("\"ab\"x", true);
                  StringBufDTO s(256, TrueSrun);
                  ParseStatusSrun status;
                  s.parse(&driver, status, nullptr);
                  ASSERT_TRUE(status.isSuccess());
                  s.parseToPDUS(&driver, status);
                  EXPECT_EQ(status.state(), E);
                  EXPECT_EQ(status.errorCode(), 151);
                  EXPECT_STREQ(status.secondaryString(), "Unexpected input following string data");
              }),
              0);
}

TEST(GenericStringSrun, ResponsesAreDoubleQuotedWithInnerDoubleQuotesDoubled)
{
    // The response column holds the exact bytes sent: one double quote as text becomes four, two
    // as delimiters and two for the doubled character. Single quotes and newlines pass unchanged.
    struct Row {
        const char* text;
        const char* response;
    } rows[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"a\"b", "\"a\"\"b\""},
        {"\"", "\"\"\"\""},
        {"it's", "\"it's\""},
        {"two\nlines", "\"two\nlines\""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const int n = static_cast<int>(std::strlen(r.text));
        // The buffered string gets an explicit length and a copy of the text, the constant takes
        // its length from the terminator through -1, and both must give the same response.
        StringBufDTO buffered(r.text, n, TrueSrun, TrueSrun);
        StringConstDTO constant(r.text, -1);
        EXPECT_EQ(constant.size(), n);
        EXPECT_EQ(responseOf(buffered), r.response);
        EXPECT_EQ(responseOf(constant), r.response);
        // The form written into a std::string must equal the one sent to a driver, so the two ways
        // of formatting are checked against each other.
        std::string form;
        buffered.format(form);
        EXPECT_EQ(form, r.response);
    }

    // The response is a copy: the object is free again at once.
    EXPECT_EQ(runs([] {
                  // This writer waits to be told before it finishes output, so an object that had
                  // lent its storage would still be busy at the check below.
                  MemoryDriverSrun driver(MemoryDriverSrun::Writer::WhenTold);
                  StringBufDTO s("abc", 3, TrueSrun, TrueSrun);
                  s.makeDynamic();
                  ParseStatusSrun status;
                  // The lock comes before the format, as for an object on its way to a driver; not
                  // being busy afterwards shows that formatting released it.
                  s.lock(&driver, status);
                  s.format(&driver, status);
                  EXPECT_TRUE(status.isSuccess());
                  EXPECT_EQ(s.isBusy(), FalseSrun);
                  ASSERT_EQ(driver.output().size(), 1u);
                  EXPECT_TRUE(driver.output()[0].copied);
              }),
              0);
}

TEST(GenericStringSrun, KindCodeHelpAndConstantDefaults)
{
    // The default constant is an empty string, and a length shorter than the text cuts it: 3 of
    // "abcdef" leaves "abc".
    StringBufDTO s(8, TrueSrun);
    StringConstDTO empty;
    StringConstDTO cut("abcdef", 3);
    EXPECT_EQ(s.classType(), stringDTO);
    EXPECT_EQ(empty.classType(), stringDTO);
    // Both kinds share one class code, so the as-functions are what tells them apart: the wrong
    // one gives a null pointer.
    EXPECT_EQ(s.asStringBufDTO(), &s);
    EXPECT_EQ(s.asStringConstDTO(), nullptr);
    EXPECT_EQ(cut.asStringConstDTO(), &cut);
    EXPECT_EQ(cut.asStringBufDTO(), nullptr);
    EXPECT_EQ(empty.size(), 0);
    EXPECT_EQ(responseOf(empty), "\"\"");
    EXPECT_EQ(responseOf(cut), "\"abc\"");
    HelpBufferSrun help;
    s.generateHelpString(help);
    EXPECT_STREQ(help.getPtr(), "<string>");
}

// Which buffer an object uses after each way of filling it, and whether it
// deletes it: a lent text must survive the object (a delete of the stack
// array below is caught at once); an owned one must not leak (the sanitiser
// build reports it).
TEST(StringBufDTO, LentBuffersAreUsedInPlaceAndOnlyOwnedOnesAreDeleted)
{
    char lent[8] = "lent";
    {
        // The two flags say whether to copy the text and whether the object owns the buffer. With
        // both false it works directly on the array above.
        StringBufDTO s(lent, 4, FalseSrun, FalseSrun);
        int n = 0;
        EXPECT_EQ(s.value(n), lent);
        EXPECT_EQ(n, 4);
        s.makeStatic();   // a buffer it does not own may be static
        EXPECT_TRUE(s.isStatic());
        // Reading into a lent buffer writes the caller's characters.
        EXPECT_EQ(parseInput(s, "'LEN'").state, S);
        s.makeDynamic();
    }
    // Reading 'LEN' replaced the first three characters and left the fourth, so "lent" is now
    // "LENt". The check comes after the block to show that the array outlived the object.
    EXPECT_STREQ(lent, "LENt");

    {
        StringBufDTO s(lent, 4, TrueSrun, FalseSrun);   // copy: a buffer of its own
        int n = 0;
        // A different address proves the copy, and the text shows that it was taken after the
        // earlier read had changed the array.
        EXPECT_NE(s.value(n), lent);
        EXPECT_EQ(textOf(s), "LENt");
    }

    {
        // Handing over a text without copy: the owned buffer goes, the text
        // becomes the buffer, the size stays.
        StringBufDTO s(4, TrueSrun);
        // The length -1 is taken from the terminator, which gives 4 for "LENt".
        s.setValue(lent, -1, FalseSrun, FalseSrun);
        int n = 0;
        EXPECT_EQ(s.value(n), lent);
        EXPECT_EQ(n, 4);
        // Three characters without a terminator, so the call below has to pass the length 3
        // itself.
        auto* heap = new char[3]{'h', 'e', 'y'};
        s.setValue(heap, 3, FalseSrun, TrueSrun);   // owned: deleted with the object
        EXPECT_EQ(textOf(s), "hey");
        s.setValue("ab", -1, TrueSrun, TrueSrun);   // copied into the current buffer
        // The address is still the heap array: copying "ab" needs 2 of its 3 places, so it reuses
        // the buffer and only the length changes.
        EXPECT_EQ(s.value(n), heap);
        EXPECT_EQ(textOf(s), "ab");
    }

    // A null text with a length gives that many zero characters, here three.
    StringBufDTO zeros(nullptr, 3, TrueSrun, FalseSrun);
    EXPECT_EQ(textOf(zeros), std::string(3, '\0'));
}

TEST(StringFftsDTO, TheWriterPutsTheResponseOutWithItsFourValues)
{
    // The writer is a lambda without captures, which may still use a static local; that is how the
    // text stays reachable from it.
    static std::string seen;
    auto writer = [](DriverSrun* driver, int a, int b, int c, BoolSrun d) {
        seen = std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d);
        // The bytes are handed over as a copy, so the driver keeps no pointer into the string and
        // the object is free again when the response is done.
        driver->putBufCopy(seen.data(), static_cast<int32_t>(seen.size()));
    };
    // The four values reach the writer unchanged and in order, with TrueSrun printed as 1.
    StringFftsDTO listing(7, -2, writer, 123456789, TrueSrun);
    EXPECT_EQ(listing.classType(), stringDTO);
    EXPECT_EQ(responseOf(listing), "7,-2,123456789,1");
    EXPECT_EQ(listing.isBusy(), FalseSrun);
}

// The objects live outside the stopped tasks, so that nothing is lost with them.
TEST(StringContracts, BrokenCallsStopTheCallingTask)
{
    char four[4] = {'a', 'b', 'c', 'd'};
    // Only two of the four characters belong to this string, so position 2 is already beyond its
    // length although the array goes on.
    StringBufDTO lent(four, 2, FalseSrun, FalseSrun);
    // This buffer is the object's own, which is why making it static is refused, while the lent
    // one in the earlier test allowed it.
    StringBufDTO owning(4, TrueSrun);
    struct Row {
        const char* what;
        std::function<void()> call;
    } rows[] = {
        {"copy beyond the buffer", [&] { lent.setValue("abcde", 5, TrueSrun, TrueSrun); }},
        {"character at the length", [&] { lent.fetchChr(2); }},
        {"owning buffer made static", [&] { owning.makeStatic(); }},
        {"negative length", [] { StringBufDTO("ab", -1); }},
        {"no text for a constant", [] { StringConstDTO(nullptr, 0); }},
        {"constant read as data",
         [] {
             MemoryDriverSrun driver;
             ParseStatusSrun status;
             StringConstDTO("x", 1).parse(&driver, status, nullptr);
         }},
        {"function string read as data",
         [] {
             MemoryDriverSrun driver;
             ParseStatusSrun status;
             StringFftsDTO(0, 0, nullptr, 0, FalseSrun).parse(&driver, status, nullptr);
         }},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A result of 1 means that the call stopped its task; each call runs in a task of its own,
        // so one stop does not keep the next row from running.
        EXPECT_EQ(runs(r.call), 1);
    }
    // The length is checked before anything is written, so neither the text nor the array behind
    // it has changed.
    EXPECT_EQ(textOf(lent), "ab") << "a refused copy changes nothing";
    EXPECT_EQ(lent.fetchChr(1), 'b');
    EXPECT_FALSE(owning.isStatic());
}

}  // namespace
