// The description's byte format: primitives, blocks, records and their
// parameter rules, and the writer that puts size fields in front of records.
#include "vertical/kv_checksum_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "kv_format_fixture.h"
#include "platform/tasks/tests/run_in_task.h"
#include "vertical/kv_element.h"
#include "vertical/kv_element_kinds.h"
#include "vertical/kv_rom_read_config.h"

namespace {

using fwtest::LogCapture;
using fwtest::runInTaskState;
using kvtest::block;
using kvtest::Bytes;
using kvtest::cat;
using kvtest::record;

// Writes one element into a block of its own and returns the block's bytes.
Bytes writeBlockOf(KvElement* element, int room = 64)
{
    KvChecksumBlock b;
    b.addElement(element);
    Bytes image(static_cast<size_t>(room), 0xEE);
    const int end = b.writeTo(image.data(), 0, room);
    image.resize(static_cast<size_t>(end));
    return image;
}

TEST(KvFormat, FixtureBlocksMatchTheKnownBytes)
{
    EXPECT_EQ((Bytes{0x02, 0xA6}), block({}));
    EXPECT_EQ((Bytes{0x05, 0x03, 0x31, 0xFF, 0x7F}), block(record(49, {0xFF})));
    EXPECT_EQ(0xAA, kvtest::runningChecksum({0x07, 0x05, 0x31, 0xFF, 0xA2, 0xFF, 0xB5}));
}

TEST(KvFormat, VarintsFloatsAndStringsReadWhatTheWriterWrites)
{
    const struct {
        int value;
        Bytes bytes;
    } varints[] = {
        {0, {0x00}},         {127, {0x7F}},         {128, {0x80, 0x01}},
        {300, {0xAC, 0x02}}, {16384, {0x80, 0x80, 0x01}},
        {INT32_MAX, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}},
    };
    for (const auto& c : varints) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(static_cast<int>(c.bytes.size()), KvChecksumBlock::lengthOfInt(c.value));
        Bytes image = c.bytes;
        image.push_back(0x55);
        KvChecksumBlock b;
        b.setImage(image.data());
        EXPECT_EQ(c.value, b.readInt());
        EXPECT_FALSE(b.readFailed());
        EXPECT_EQ(static_cast<int>(c.bytes.size()), b.getCursor());

        auto* writer = new KvElementsRequiringSupport;
        writer->add(c.value);
        EXPECT_EQ(block(record(3, c.bytes)), writeBlockOf(writer));
    }

    // Floats: least significant byte first, whatever the host's order.
    Bytes ten{0x00, 0x00, 0x20, 0x41};
    KvChecksumBlock b;
    b.setImage(ten.data());
    EXPECT_EQ(10.0f, b.readFloat());
    EXPECT_EQ(4, b.getCursor());

    // Strings: up to the 0 byte, or the capacity when none comes in time.
    Bytes text{'a', 'b', 0, 'c', 'd', 'e', 'f'};
    char buffer[8];
    b.setImage(text.data());
    EXPECT_EQ(3, b.readStringInto(buffer, 8));
    EXPECT_STREQ("ab", buffer);
    EXPECT_EQ(3, b.readStringInto(buffer, 3));
    EXPECT_EQ(0, std::memcmp("cde", buffer, 3));
}

TEST(KvFormat, WrittenPrimitivesHaveTheirByteLayout)
{
    // A block holding one unknown element is a frame around raw bytes; the
    // writer's primitives go through an element that writes each kind.
    KvChecksumBlock b;
    auto* scale = new KvScale(10.0);
    auto* identify = new KvMvlprobeIdentify(300, 127);
    auto* instance = new KvInstrumentInstance("P1", "S");
    b.addElement(scale);
    b.addElement(identify);
    b.addElement(instance);
    Bytes image(64, 0xEE);
    const int end = b.writeTo(image.data(), 0, 64);
    image.resize(static_cast<size_t>(end));
    const Bytes records = cat({record(16, {0x00, 0x00, 0x20, 0x41}), record(5, {0xAC, 0x02, 0x7F}),
                               record(2, {'P', '1', 0, 'S', 0})});
    EXPECT_EQ(block(records), image);
}

// Device bytes are not trusted: more varint groups than a 32-bit value holds
// make the record, and so the block, invalid.
TEST(KvFormat, OverlongVarintsMakeTheRecordInvalid)
{
    const Bytes overlong[] = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0x0F},         // 2^32 - 1: beyond a non-negative int
        {0x80, 0x80, 0x80, 0x80, 0x80, 0x00},   // six groups, value 0
        {0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01},
    };
    for (const Bytes& v : overlong) {
        SCOPED_TRACE(testing::PrintToString(v));
        Bytes image = v;
        image.push_back(0);
        KvChecksumBlock reader;
        reader.setImage(image.data());
        EXPECT_EQ(0, reader.readInt());
        EXPECT_TRUE(reader.readFailed());

        // As a tag, and as a value inside a record's parameters.
        for (const Bytes& records :
             {cat({Bytes{static_cast<uint8_t>(v.size() + 1)}, v}),
              cat({Bytes{static_cast<uint8_t>(v.size() + 2), 3}, v})}) {
            Bytes image2 = block(records);
            KvChecksumBlock b;
            LogCapture log;
            EXPECT_EQ(-1, b.parseFrom(image2.data(), 0, static_cast<int>(image2.size())));
            EXPECT_EQ(1, log.count("KvChecksumBlock::parseFrom element parse problem."));
        }
    }
}

struct ParseCase {
    const char* what;
    Bytes bytes;
    int result;            // index after the block, or -1
    int elements;          // parsed, when the block is valid
    const char* message;   // logged, or null
};

TEST(KvFormat, BlocksParseOrAreRefusedWithTheirReason)
{
    const ParseCase cases[] = {
        {"empty block", {0x02, 0xA6}, 2, 0, nullptr},
        {"checksum off", {0x02, 0xA7}, -1, 0, "KvChecksumBlock::parseFrom not a level3 block."},
        {"size zero", {0x00, 0xAA}, -1, 0, "KvChecksumBlock::parseFrom blockSize is zero."},
        {"size beyond the image", {0x09, 0xA6}, -1, 0,
         "KvChecksumBlock::parseFrom blockSize 9 is wrong, size is 5."},
        {"configuration block", block(record(49, {0xFF})), 5, 1, nullptr},
        {"record past the checksum byte", block({0x05, 16, 0, 0, 0x20}), -1, 0,
         "KvChecksumBlock::parseFrom element parse problem."},
        {"two records", block(cat({record(16, {0, 0, 0x20, 0x41}), record(75, {})})), 10, 2,
         nullptr},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The block starts after three bytes of something else; the limit
        // counts them.
        Bytes image = cat({Bytes{1, 2, 3}, c.bytes});
        KvChecksumBlock b;
        LogCapture log;
        const int result = b.parseFrom(image.data(), 3, static_cast<int>(image.size()));
        EXPECT_EQ(c.result < 0 ? -1 : c.result + 3, result);
        if (c.result >= 0) {
            EXPECT_EQ(c.elements, b.elementCount());
        }
        if (c.message != nullptr)
            EXPECT_EQ(1, log.count(c.message)) << testing::PrintToString(log.lines());
        else
            EXPECT_TRUE(log.lines().empty()) << testing::PrintToString(log.lines());
    }
}

struct RecordCase {
    const char* what;
    uint8_t tag;
    Bytes parameters;
    bool valid;
};

TEST(KvFormat, ParameterRulesOfTheKinds)
{
    const Bytes ten{0x00, 0x00, 0x20, 0x41};
    const std::string longText(29, 'x');
    Bytes tooLong(longText.begin(), longText.end());
    tooLong.push_back(0);
    Bytes longest(tooLong.begin() + 1, tooLong.end());
    const RecordCase cases[] = {
        {"scale of 2 bytes", 16, {0x00, 0x20}, false},
        {"scale of 6 bytes", 16, cat({ten, Bytes{1, 2}}), true},
        {"current draw exact", 39, {1, 2, 3, 4}, true},
        {"current draw one byte more", 39, {1, 2, 3, 4, 0}, false},
        {"current draw one value short", 39, {1, 2, 3}, false},
        {"configuration of 1 byte", 49, {0x7F}, true},
        {"configuration of 2 bytes", 49, {0x7F, 0xA2}, false},
        {"configuration of 15 bytes", 49, Bytes(15, 0x0F), true},
        {"configuration of 17 bytes", 49, Bytes(17, 0x0F), false},
        {"configuration of 18 bytes", 49, Bytes(18, 0x0F), false},
        {"units of 28 characters", 17, longest, true},
        {"units of 29 characters", 17, tooLong, false},
        {"type name without its 0 byte", 2, {'a', 'b'}, false},
        {"scale range of 5 bytes", 37, {0, 0, 0x80, 0x3F, 0}, false},
        {"dynamic range of no bytes", 26, {}, false},
        {"I/O expander short of its value", 8, {0x40, 0x0F}, false},
        {"path switch of one empty branch", 34, {1, 1}, true},
        {"path switch with a bad record inside", 34, {1, 4, 3, 16, 0}, false},
        {"tag 99", 99, {1, 2, 3, 4, 5}, true},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes image = block(record(c.tag, c.parameters));
        KvChecksumBlock b;
        LogCapture log;
        const int result = b.parseFrom(image.data(), 0, static_cast<int>(image.size()));
        EXPECT_EQ(c.valid ? static_cast<int>(image.size()) : -1, result);
        // A record inside a path switch fails the switch's record too.
        EXPECT_EQ(c.valid, log.count("KvChecksumBlock::extractElement element parse problem") == 0);
    }
}

TEST(KvFormat, ParsedValuesAndWhatTheWriterGivesBack)
{
    struct Case {
        const char* what;
        Bytes records;
        Bytes rewritten;   // empty: the same records
    } cases[] = {
        {"scale with appended bytes", record(16, {0, 0, 0x20, 0x41, 1, 2}),
         record(16, {0, 0, 0x20, 0x41})},
        {"unknown tag", record(99, {5, 4, 3, 2, 1}), {}},
        {"timed sequence with delay 300", record(7, {0x40, 0x0F, 0x01, 0xAC, 0x02, 0x00, 0x05}),
         record(7, {0x40, 0x0F, 0x01, 0xFF, 0x01, 0x00, 0x05})},
        {"identify with default connectors", record(5, {1, 2}), {}},
        {"identify with a connector only", record(5, {1, 2, 3}), {}},
        {"identify spelling out the defaults", record(5, {1, 2, 0, 14}), record(5, {1, 2})},
        {"nondestructive range with its lower limit", record(28, cat({Bytes{0, 0, 0x20, 0x41}, {0, 0, 0x20, 0xC1}})), {}},
        {"operating range with minus the first", record(27, cat({Bytes{0, 0, 0x20, 0x41}, {0, 0, 0x20, 0xC1}})),
         record(27, {0, 0, 0x20, 0x41})},
        {"nested switch", record(34, cat({Bytes{2, 1}, Bytes{9}, record(34, cat({Bytes{1, 3}, record(75, {})})), record(75, {})})), {}},
        {"configuration of two devices", record(49, {0xFF, 0xA2, 0xFF}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes image = block(c.records);
        KvChecksumBlock b;
        ASSERT_EQ(static_cast<int>(image.size()), b.parseFrom(image.data(), 0, static_cast<int>(image.size())));
        Bytes out(128, 0xEE);
        const int end = b.writeTo(out.data(), 0, 128);
        out.resize(static_cast<size_t>(end));
        EXPECT_EQ(block(c.rewritten.empty() ? c.records : c.rewritten), out);
    }
}

TEST(KvFormat, TimedSequencesKeepAtMost129Steps)
{
    for (int steps : {129, 130}) {
        SCOPED_TRACE(steps);
        KvTimedSequenceSetting source;
        Bytes parameters{0x40, 0x0F};
        std::string text;
        for (int i = 0; i < steps; ++i) {
            parameters.push_back(static_cast<uint8_t>(i));
            parameters.push_back(1);
        }
        // Built by hand: the record is longer than the fixture's one-byte sizes.
        Bytes rec{static_cast<uint8_t>(0x80 | ((parameters.size() + 3) & 0x7F)),
                  static_cast<uint8_t>((parameters.size() + 3) >> 7), 7};
        rec.insert(rec.end(), parameters.begin(), parameters.end());
        const int size = static_cast<int>(rec.size()) + 3;
        Bytes image{static_cast<uint8_t>(0x80 | (size & 0x7F)), static_cast<uint8_t>(size >> 7)};
        image.insert(image.end(), rec.begin(), rec.end());
        const uint8_t s = kvtest::runningChecksum(image);
        image.push_back(KvChecksumBlock::makeChecksumByteToGet(s, 0xAA));
        KvChecksumBlock b;
        const int result = b.parseFrom(image.data(), 0, static_cast<int>(image.size()));
        if (steps <= KvTimedSequenceSetting::kMaxSteps) {
            ASSERT_EQ(static_cast<int>(image.size()), result);
            auto* t = dynamic_cast<KvTimedSequenceSetting*>(b.elementIterate(nullptr));
            ASSERT_NE(nullptr, t);
            EXPECT_EQ(static_cast<size_t>(4 * steps), std::strlen(t->getSteps()));
        } else {
            EXPECT_EQ(-1, result);
        }
    }
}

// Sizes are measured with a one-byte placeholder; a size that needs more varint
// bytes moves the record up, and counts the bytes it adds.
TEST(KvFormat, RecordSizesGrowTheirFieldAndTheRecordStaysParseable)
{
    const struct {
        int tags;        // one-byte tags after the placeholder and the record's tag
        Bytes sizeField;
    } cases[] = {
        {125, {127}},                 // 127 measured: stays one byte
        {198, {0xC9, 0x01}},          // 200 measured: 201
        {16381, {0x81, 0x80, 0x01}},  // 16383 measured: 16385
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tags);
        KvChecksumBlock b;
        auto* support = new KvElementsRequiringSupport;
        for (int i = 0; i < c.tags; ++i)
            support->add(i % 100);
        b.addElement(support);
        const int room = c.tags + 16;
        Bytes image(static_cast<size_t>(room), 0xEE);
        const int end = b.writeTo(image.data(), 0, room);
        const int blockSizeBytes = KvChecksumBlock::lengthOfInt(end);
        const Bytes field(image.begin() + blockSizeBytes,
                          image.begin() + blockSizeBytes + static_cast<long>(c.sizeField.size()));
        EXPECT_EQ(c.sizeField, field);
        EXPECT_EQ(3, image[static_cast<size_t>(blockSizeBytes) + c.sizeField.size()]);   // the tag
        EXPECT_EQ(end - 1, b.getHighestLocationWritten());

        KvChecksumBlock again;
        ASSERT_EQ(end, again.parseFrom(image.data(), 0, end));
        auto* parsed = dynamic_cast<KvElementsRequiringSupport*>(again.elementIterate(nullptr));
        ASSERT_NE(nullptr, parsed);
        EXPECT_EQ(support->getTags(), parsed->getTags());
    }
}

TEST(KvFormat, WritingPastItsLimitsStopsTheWriter)
{
    Bytes image(8, 0);
    EXPECT_EQ(1, runInTaskState([&] {
        KvChecksumBlock b;
        b.addElement(new KvScale(2.0));   // 8 bytes of block need 8 places
        b.writeTo(image.data(), 1, 8);
    }));
    EXPECT_EQ(1, runInTaskState([&] {
        KvChecksumBlock b;
        b.addElement(new KvElementsRequiringSupport);
        b.writeTo(image.data(), 0, 8);
        b.writeInt(-1);
    }));
    EXPECT_EQ(1, runInTaskState([] { KvChecksumBlock::lengthOfInt(-5); }));
    EXPECT_EQ(1, runInTaskState([] { KvRomReadConfig tooLarge(2048); }));
}

TEST(KvFormat, ElementsIterateInRecordOrder)
{
    KvChecksumBlock b;
    auto* first = new KvScale;
    auto* second = new KvCalBreakoutAdapter;
    b.addElement(first);
    b.addElement(second);
    EXPECT_EQ(first, b.elementIterate(nullptr));
    EXPECT_EQ(second, b.elementIterate(first));
    EXPECT_EQ(nullptr, b.elementIterate(second));
    KvScale stranger;
    EXPECT_EQ(nullptr, b.elementIterate(&stranger));
    EXPECT_EQ(0xFF, KvChecksumBlock::checksum(nullptr, 0, 4));
}

}  // namespace
