// The host link's byte format: messages, chunks and records byte for byte as the
// PC reads them, the PC's own sizes read back, and writers and readers that never
// pass their buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hostlink/pclink/proxy_format.h"
#include "paramdb/dbms_ids.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies exactly b.size bytes from the start of the buffer, so comparing the result checks the
// length as well as the content: one byte too many or too few fails the test.
Bytes written(const BufferData& b, const uint8_t* start) { return Bytes(start, start + b.size); }

// Writes each word high byte first by shifting, so the expected bytes are the same whatever the
// byte order of the host: 0x18 becomes 00 00 00 18. The shift count is signed because the loop
// ends when it drops from 0 to -8.
Bytes be(std::initializer_list<uint32_t> words)
{
    Bytes out;
    for (uint32_t w : words)
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(uint8_t(w >> s));
    return out;
}

// Joins whole-word parts from be() with loose bytes, which a chunk needs when its payload is text
// or a short.
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

// A tag shorter than four letters is filled with zero bytes at its low end. "set" is 73 65 74 and
// then 00, "ix" is 69 78 and then two zeros, while a four-letter tag such as "pwra" uses the whole
// word.
TEST(ProxyFormat, TagsAreLettersFromTheHighByte)
{
    EXPECT_EQ(PROXY_MSG_SET, 0x73657400u);
    EXPECT_EQ(UIPROXY_INT16_ID, 0x69780000u);
    EXPECT_EQ(PROXY_MSG_PWRA, 0x70777261u);
    EXPECT_EQ(UIPROXY_INT64_ID, 0x69363400u);
}

TEST(ProxyFormat, MessagesAsThePcReadsThem)
{
    uint8_t buf[256];
    // A get of element 3, as the PC writes it: 32 bytes.
    BufferData b = proxyBufferAt(buf, sizeof buf);
    proxyBeginMessage(&b, PROXY_MSG_GET);
    addChunkToOutBuf(&b, uint32_t(0x00158054));
    addChunkToOutBuf(&b, uint32_t(3));
    // Ending the message fills in its size word, which leaves out the 8 bytes of tag and size. Two
    // uw chunks of 12 bytes each (tag, size, value) give 0x18 = 24, and the whole message is 8 +
    // 24 = 32 bytes.
    ASSERT_TRUE(proxyEndMessage(&b, buf));
    EXPECT_EQ(written(b, buf), be({0x67657400, 0x18, 0x75770000, 4, 0x00158054, 0x75770000, 4, 3}));

    // Its answer for a long of value 5: 56 bytes.
    b = proxyBufferAt(buf, sizeof buf);
    proxyBeginMessage(&b, PROXY_MSG_RETV);
    addChunkToOutBuf(&b, uint32_t(0));
    addChunkToOutBuf(&b, uint32_t(0x00158054));
    addChunkToOutBuf(&b, uint32_t(3));
    dbmsInOutCurrValueDataType v{};
    v.longValue = 5;
    // The chunk's type comes from the parameter id, not from the value passed: bits 2-6 of
    // 0x00158054 hold 21, a long, so longValue is what must be filled. The result is an iw chunk,
    // and four chunks of 12 bytes make the size 0x30.
    ASSERT_TRUE(addCurrentValueChunk(&b, 0x00158054, &v));
    ASSERT_TRUE(proxyEndMessage(&b, buf));
    EXPECT_EQ(written(b, buf),
              be({0x72657476, 0x30, 0x75770000, 4, 0, 0x75770000, 4, 0x00158054, 0x75770000, 4, 3,
                  0x69770000, 4, 5}));

    // A failed get with status 1, and pwre.
    b = proxyBufferAt(buf, sizeof buf);
    proxyBeginMessage(&b, PROXY_MSG_RET);
    addChunkToOutBuf(&b, uint32_t(1));
    ASSERT_TRUE(proxyEndMessage(&b, buf));
    EXPECT_EQ(written(b, buf), be({0x72657400, 0x0C, 0x75770000, 4, 1}));
    b = proxyBufferAt(buf, sizeof buf);
    // A message without chunks is valid: it is the 8-byte header alone, with size 0.
    proxyBeginMessage(&b, PROXY_MSG_PWRE);
    ASSERT_TRUE(proxyEndMessage(&b, buf));
    EXPECT_EQ(written(b, buf), be({0x70777265, 0}));
}

TEST(ProxyFormat, ScalarChunksAndTextPadding)
{
    // Each case holds a plain function pointer, so its lambda may not capture anything; all it
    // works on is the buffer handed to it.
    struct Case {
        const char* what;
        void (*write)(BufferData*);
        Bytes expected;
    };
    // A short goes out with size 4: its two bytes come first and two zero bytes follow. The size
    // of a text counts the 4-byte length word plus the characters, at least one zero byte and the
    // filling up to a multiple of 4. Four characters need 5 bytes, rounded to 8, so the size is 4
    // + 8 = 12; an empty text still takes 4 zero bytes, so its size is 8.
    const Case cases[] = {
        {"short -2", [](BufferData* b) { addChunkToOutBuf(b, int16_t(-2)); },
         cat({be({0x69780000, 4}), Bytes{0xFF, 0xFE, 0, 0}})},
        {"long long", [](BufferData* b) { addChunkToOutBuf(b, int64_t(-2)); },
         be({0x69363400, 8, 0xFFFFFFFF, 0xFFFFFFFE})},
        {"float 1.5", [](BufferData* b) { addChunkToOutBuf(b, 1.5f); }, be({0x73660000, 4, 0x3FC00000})},
        {"double 1.5", [](BufferData* b) { addChunkToOutBuf(b, 1.5); },
         be({0x64660000, 8, 0x3FF80000, 0})},
        {"text of 4", [](BufferData* b) { addChunkToOutBuf(b, "abcd", 4, UIPROXY_STRING_ID); },
         cat({be({0x73747200, 12, 4}), Bytes{'a', 'b', 'c', 'd', 0, 0, 0, 0}})},
        {"text of 5", [](BufferData* b) { addChunkToOutBuf(b, "abcde", 5, UIPROXY_STRING_ID); },
         cat({be({0x73747200, 12, 5}), Bytes{'a', 'b', 'c', 'd', 'e', 0, 0, 0}})},
        {"empty text", [](BufferData* b) { addChunkToOutBuf(b, "", 0, UIPROXY_STRING_ID); },
         cat({be({0x73747200, 8, 0}), Bytes{0, 0, 0, 0}})},
    };
    for (const Case& c : cases) {
        uint8_t buf[64];
        BufferData b = proxyBufferAt(buf, sizeof buf);
        c.write(&b);
        EXPECT_EQ(written(b, buf), c.expected) << c.what;
        // The next chunk starts where this one ends, so a size off the 4-byte grid would shift
        // everything written after it.
        EXPECT_EQ(b.size % 4, 0u) << c.what;
    }
}

TEST(ProxyFormat, AttributeRecordsPatchTheirSizes)
{
    uint8_t buf[2048];
    // A long: lifo with four iw chunks and the units.
    dbmsRWLongType l = {5, -10, 10, 1, "V"};
    BufferData b = proxyBufferAt(buf, sizeof buf);
    addChunkToOutBuf(&b, &l);
    // The record's size of 64 is four iw chunks of 12 bytes plus the 16-byte units chunk. The
    // minimum of -10 appears as its two's complement, 0xFFFFFFF6.
    EXPECT_EQ(written(b, buf),
              cat({be({0x6C69666F, 64, 0x69770000, 4, 5, 0x69770000, 4, 0xFFFFFFF6, 0x69770000, 4, 10,
                       0x69770000, 4, 1, 0x73747200, 8, 1}),
                   Bytes{'V', 0, 0, 0}}));

    // An enumeration of 3 with positions 0 and 2 enabled.
    dbmsRWEnumListType e{};
    e.currentValue = 0x268004;
    e.list.numValues = 3;
    e.list.values[0] = 0x264004;
    e.list.values[1] = 0x268004;
    e.list.values[2] = 0x26C004;
    e.list.enableMask.word[2] = 5;   // the store's word of positions 0-63
    b = proxyBufferAt(buf, sizeof buf);
    addChunkToOutBuf(&b, &e);
    // The mask goes out as six 64-bit chunks of 16 bytes, and word[2] of the store lands in the
    // low half of the first one: 5 is binary 101, positions 0 and 2. Then come 8 bytes of la
    // header and 12 bytes for three values, so the size is 96 + 8 + 12 = 116.
    Bytes elfo = cat({be({0x656C666F, 6 * 16 + 8 + 12}), be({0x75363400, 8, 0, 5}),
                      be({0x75363400, 8, 0, 0}), be({0x75363400, 8, 0, 0}), be({0x75363400, 8, 0, 0}),
                      be({0x75363400, 8, 0, 0}), be({0x75363400, 8, 0, 0}),
                      be({0x6C610000, 12, 0x264004, 0x268004, 0x26C004})});
    EXPECT_EQ(written(b, buf),
              cat({be({0x6569666F, uint32_t(12 + elfo.size()), 0x75770000, 4, 0x268004}), elfo}));

    // A double list: dlif with df, two dloo and the units.
    dbmsRWDoubleListType d{};
    d.currentValue = 2.0;
    d.numValues = 2;
    d.valueRangeStart = 0;
    d.valueRangeEnd = 1;
    d.values[0] = 1.0;
    d.values[1] = 2.0;
    d.numResValues = 1;
    d.resValues[0] = 0.5;
    b = proxyBufferAt(buf, sizeof buf);
    addChunkToOutBuf(&b, &d);
    // The size of a dloo covers two iw chunks for the range (24 bytes), the header of the array
    // (8) and 8 bytes for each double. Two values give 48, the single resolution value below gives
    // 40.
    Bytes values = cat({be({0x646C6F6F, 24 + 8 + 16, 0x69770000, 4, 0, 0x69770000, 4, 1}),
                        be({0x64616F6F, 16, 0x3FF00000, 0, 0x40000000, 0})});
    Bytes res = cat({be({0x646C6F6F, 24 + 8 + 8, 0x69770000, 4, 0, 0x69770000, 4, 0}),
                     be({0x64616F6F, 8, 0x3FE00000, 0})});
    Bytes units = cat({be({0x73747200, 8, 0}), Bytes{0, 0, 0, 0}});
    // The outer size adds the 16-byte df chunk to the complete inner records, their headers
    // included: 16 + 56 + 48 + 16 = 136. It can only be known once the inner records are written,
    // which is why it is patched afterwards.
    EXPECT_EQ(written(b, buf),
              cat({be({0x646C6966, uint32_t(16 + values.size() + res.size() + units.size()),
                       0x64660000, 8, 0x40000000, 0}),
                   values, res, units}));

    // An aggregate has no record: nothing is written.
    dbmsInOutAllDataType agg{};
    b = proxyBufferAt(buf, sizeof buf);
    // Both results matter: false tells the caller there is no record, and a size of 0 shows that
    // no half-written header stays behind in the buffer.
    EXPECT_FALSE(addAttributeRecord(&b, 0x00018064, &agg));
    EXPECT_EQ(b.size, 0u);
}

TEST(ProxyFormat, ReadersTakeThePcsSizesAndRefuseWhatDoesNotFit)
{
    // ix of size 2 (the PC's) then a uw: the next chunk follows the two bytes.
    Bytes m = cat({be({0x69780000, 2}), Bytes{0xFF, 0xFE}, be({0x75770000, 4, 9})});
    const uint8_t* end = m.data() + m.size();
    int16_t s = 0;
    // A reader returns the start of the next chunk, here 8 + 2 = 10 bytes on. It must step by the
    // size in the chunk and not round up to 4, or the uw behind it would be read from the wrong
    // place.
    const uint8_t* p = extractChunkFromBuf(m.data(), end, &s);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(s, -2);
    uint32_t u = 0;
    // After the last chunk the result equals end, which is success; only a null pointer means
    // refusal.
    ASSERT_EQ(extractChunkFromBuf(p, end, &u), end);
    EXPECT_EQ(u, 9u);

    // ix of size 4 (the firmware's) is read too.
    Bytes w = cat({be({0x69780000, 4}), Bytes{0xFF, 0xFE, 0, 0}});
    s = 0;
    EXPECT_EQ(extractChunkFromBuf(w.data(), w.data() + w.size(), &s), w.data() + w.size());
    EXPECT_EQ(s, -2);

    struct Bad {
        const char* what;
        Bytes bytes;
    };
    // Each entry breaks one rule. The wrong size has all its 8 bytes present, so it is refused for
    // not suiting a 32-bit value; the size past the end has a full header but no payload.
    const Bad bad[] = {
        {"wrong tag", be({0x73660000, 4, 1})},
        {"wrong size", be({0x75770000, 8, 1, 2})},
        {"size past the end", be({0x75770000, 4})},
        {"no room for a header", Bytes{0x75, 0x77}},
    };
    for (const Bad& c : bad) {
        uint32_t v = 0;
        EXPECT_EQ(extractChunkFromBuf(c.bytes.data(), c.bytes.data() + c.bytes.size(), &v), nullptr)
            << c.what;
    }

    // The value of a set: str by its count, others by their size, never past the end.
    Bytes text = cat({be({0x73747200, 12, 5}), Bytes{'h', 'e', 'l', 'l', 'o', 0, 0, 0}});
    const uint8_t* value = nullptr;
    uint32_t size = 0;
    // Two lengths are at work here: the value's size is the count of 5, without the padding, while
    // the returned pointer skips the whole chunk of 8 + 12 bytes.
    EXPECT_EQ(extractChunkFromBuf(text.data(), text.data() + text.size(), &value, &size),
              text.data() + text.size());
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(value, "hello", 5), 0);
    Bytes lying = be({0x73747200, 8, 100, 0});   // n beyond the chunk
    EXPECT_EQ(extractChunkFromBuf(lying.data(), lying.data() + lying.size(), &value, &size), nullptr);
    Bytes byte = cat({be({0x69380000, 1}), Bytes{7}});
    EXPECT_EQ(extractChunkFromBuf(byte.data(), byte.data() + byte.size(), &value, &size),
              byte.data() + byte.size());
    EXPECT_EQ(size, 1u);
}

TEST(ProxyFormat, TheWriterStopsAtItsCapacity)
{
    // Room for the header and one chunk: the second chunk is not written at all.
    uint8_t buf[32];
    std::memset(buf, 0xAA, sizeof buf);
    // The writer is told of 20 bytes although the array has 32. The 12 bytes behind them keep the
    // 0xAA pattern and show any write past the capacity. 20 is the 8-byte message header plus one
    // 12-byte chunk.
    BufferData b = proxyBufferAt(buf, 20);
    proxyBeginMessage(&b, PROXY_MSG_RET);
    addChunkToOutBuf(&b, uint32_t(1));
    EXPECT_FALSE(b.overflow);
    addChunkToOutBuf(&b, uint32_t(2));
    EXPECT_TRUE(b.overflow);
    EXPECT_EQ(b.size, 20u);
    // Once a chunk has been dropped the message cannot be ended successfully, so a caller that
    // checks this result does not send a message with a chunk missing.
    EXPECT_FALSE(proxyEndMessage(&b, buf));
    for (size_t k = 20; k < sizeof buf; ++k)
        EXPECT_EQ(buf[k], 0xAA) << k;

    // Built in 4-byte units, 29996 bytes is the longest message below 30000.
    std::vector<uint8_t> big(MAX_SOCKET_READ_BYTES);
    // The fixed part is 20 bytes: message header 8, chunk header 8, count 4. A block also gets at
    // least one zero byte before rounding, so 29975 bytes take 29976 and the message is 29996.
    // 29976 bytes take 29980, which makes 30000 and is refused.
    for (uint32_t n : {29975u, 29976u}) {
        std::vector<uint8_t> payload(n);
        b = proxyBufferAt(big.data(), MAX_SOCKET_READ_BYTES);
        proxyBeginMessage(&b, PROXY_MSG_XNOT);
        addChunkToOutBuf(&b, payload.data(), n, UIPROXY_BLOCK_ID);
        EXPECT_EQ(proxyEndMessage(&b, big.data()), n == 29975u) << n;
        if (n == 29975u) {
            EXPECT_EQ(b.size, 29996u);
        }
    }
}

namespace {

// The tags of the chunks directly inside a record, and whether its size word
// covers exactly the bytes after it.
std::vector<uint32_t> memberTags(const Bytes& record, bool* sizeFits)
{
    std::vector<uint32_t> tags;
    uint32_t size = proxyGetBE32(record.data() + 4);
    *sizeFits = size == record.size() - 8;
    // Steps over each chunk by its own size, so a nested record counts as one member and its inner
    // chunks are not listed. The walk ends when fewer than 8 bytes, a header's worth, are left.
    for (size_t p = 8; p + 8 <= record.size();) {
        tags.push_back(proxyGetBE32(record.data() + p));
        p += 8 + proxyGetBE32(record.data() + p + 4);
    }
    return tags;
}

}  // namespace

TEST(ProxyFormat, EveryValueTypeHasItsAttributeRecord)
{
    static dbmsNString text = {2, "hi"};
    static uint8_t bytes[3] = {1, 2, 3};
    static dbmsBlock block = {3, bytes};
    struct Case {
        uint32_t paramId;   // its value type in bits 2-6
        uint32_t recordTag;
        std::vector<uint32_t> members;
    };
    const uint32_t units = UIPROXY_STRING_ID;
    // The ids are bare types: 20u << 2 puts 20 into bits 2-6 and leaves all other bits 0, so the
    // record can be chosen by nothing but the type.
    const Case cases[] = {
        {20u << 2, UIPROXY_SHORT_INFO_ID, {UIPROXY_INT16_ID, UIPROXY_INT16_ID, UIPROXY_INT16_ID, UIPROXY_INT16_ID, units}},
        {22u << 2, UIPROXY_LLONG_INFO_ID, {UIPROXY_INT64_ID, UIPROXY_INT64_ID, UIPROXY_INT64_ID, UIPROXY_INT64_ID, units}},
        {23u << 2, UIPROXY_FLOAT_INFO_ID, {UIPROXY_SFLT_ID, UIPROXY_SFLT_ID, UIPROXY_SFLT_ID, UIPROXY_SFLT_ID, units}},
        {24u << 2, UIPROXY_DOUBLE_INFO_ID, {UIPROXY_DFLT_ID, UIPROXY_DFLT_ID, UIPROXY_DFLT_ID, UIPROXY_DFLT_ID, units}},
        {29u << 2, UIPROXY_LONGLIST_INFO_ID, {UIPROXY_INT32_ID, UIPROXY_LONGLIST_ID, UIPROXY_LONGLIST_ID, units}},
        {30u << 2, UIPROXY_FLOATLIST_INFO_ID, {UIPROXY_SFLT_ID, UIPROXY_FLOATLIST_ID, UIPROXY_FLOATLIST_ID, units}},
        // A string is its str chunk alone; a block its blk chunk, then the units.
        {26u << 2, UIPROXY_STRING_ID, {}},
        {27u << 2, UIPROXY_BLOCK_ID, {}},
    };
    for (const Case& c : cases) {
        dbmsInOutAllDataType r;
        std::memset(&r, 0, sizeof r);
        r.stringData.value = &text;
        if (DBMS_GET_ID_TYPE(c.paramId) == evalBlock)
            r.blockData.value = &block;
        uint8_t buf[2048];
        BufferData b = proxyBufferAt(buf, sizeof buf);
        ASSERT_TRUE(addAttributeRecord(&b, c.paramId, &r)) << c.paramId;
        Bytes out = written(b, buf);
        EXPECT_EQ(proxyGetBE32(out.data()), c.recordTag) << c.paramId;
        EXPECT_EQ(out.size() % 4, 0u) << c.paramId;
        // The str and blk records hold plain data after their size word, not chunks, so they
        // cannot be walked; for them the tag and the alignment are checked here.
        if (!c.members.empty()) {
            bool sizeFits = false;
            EXPECT_EQ(memberTags(out, &sizeFits), c.members) << c.paramId;
            EXPECT_TRUE(sizeFits) << c.paramId;
        }
    }
    // The block's record: blk with its three bytes, then an empty units text.
    dbmsInOutAllDataType r;
    std::memset(&r, 0, sizeof r);
    r.blockData.value = &block;
    uint8_t buf[64];
    BufferData b = proxyBufferAt(buf, sizeof buf);
    ASSERT_TRUE(addAttributeRecord(&b, 27u << 2, &r));
    // The blk size of 8 is the count word, three bytes and one zero byte. The units chunk has size
    // 8 as well: a count of 0 and four zero bytes.
    EXPECT_EQ(written(b, buf), cat({be({0x626C6B00, 8, 3}), Bytes{1, 2, 3, 0}, be({0x73747200, 8, 0, 0})}));
}
