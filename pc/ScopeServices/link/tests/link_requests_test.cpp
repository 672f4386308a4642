// The requests of the link proxy as the board end receives them, byte for byte,
// and what the proxy makes of the replies.
#include <atomic>
#include <cstring>
#include <ctime>
#include <thread>

#include "com/oleauto.h"
#include "kernel/time.h"
#include "link_proxy_fixture.h"

using namespace linktest;
using linkpeer::Bytes;
using linkpeer::message;

namespace {

Bytes be32(uint32_t v) { return linkpeer::be32(v); }
// The size field counts only the 2 value bytes and no padding follows, so this chunk takes 10
// bytes where an 'iw' chunk takes 12. The cast keeps the two's complement bits: -2 goes in as
// 0xFFFE, -120 as 0xFF88.
Bytes ixChunk2(int16_t v) { return be32(linkchunk::kIx) + be32(2) + linkpeer::be16(static_cast<uint16_t>(v)); }

// VariantInit leaves the VARIANT empty and the type is set after it. The caller must still fill
// the union member that belongs to the type, such as lVal for VT_I4.
VARIANT variantOf(VARTYPE vt)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    return v;
}

struct SetCase {
    const char* what;
    VARIANT value;
    Bytes valueChunk;   // as the board end must receive it
};

}  // namespace

// The peer answers each request kind with status 0, and the last message it received is compared
// with one built here from chunks: 8 bytes of kind and body size, then the body. A chunk in
// another order, of another width or with other padding therefore fails the comparison.
TEST_F(LinkProxyTest, EveryRequestGoesOutAsItsMessageByteForByte)
{
    linkpeer::ScriptedPeer peer(linkpeer::Transport::Tcp);
    ASSERT_TRUE(peer.start());
    // "set" has only three letters, so k[3] is the string's terminating zero and the tag equals
    // kSetKind.
    for (const char* k : {"set", "batb", "bata", "batc", "sobj", "asel", "robj", "stdn"})
        peer.answer(tag(k[0], k[1], k[2], k[3]), Channel::Replies, ret(0));
    LinkProxy link;
    ASSERT_TRUE(bringUp(link, peer));

    // The numbers are picked so that a lost sign or a wrong width shows: -7 must arrive as
    // 0xFFFFFFF9, 0xBEEF in two bytes, and 0x80000001 would turn negative if it were read as
    // signed.
    VARIANT i4 = variantOf(VT_I4);
    i4.lVal = -7;
    VARIANT i2 = variantOf(VT_I2);
    i2.iVal = -2;
    VARIANT ui2 = variantOf(VT_UI2);
    ui2.uiVal = 0xBEEF;
    VARIANT ui4 = variantOf(VT_UI4);
    ui4.ulVal = 0x80000001u;
    VARIANT r4 = variantOf(VT_R4);
    r4.fltVal = 1.5f;
    VARIANT r8 = variantOf(VT_R8);
    r8.dblVal = -0.25;
    VARIANT four = variantOf(VT_BSTR);
    four.bstrVal = SysAllocString(u"abcd");
    VARIANT five = variantOf(VT_BSTR);
    five.bstrVal = SysAllocString(u"abcd\u00e9");   // code page 1252: E9
    VARIANT i1 = variantOf(VT_I1);
    i1.cVal = -3;
    VARIANT boolean = variantOf(VT_BOOL);
    boolean.boolVal = -1;
    // A text chunk holds the character count, then the text filled with zeros to the next multiple
    // of 4 above its length, so at least one zero follows it. Lengths 4 and 5 both take 8 bytes,
    // which with the 4 of the count gives the chunk size 12. VT_BOOL has no chunk: the call still
    // succeeds and the message ends after its four leading chunks.
    std::vector<SetCase> cases = {
        {"VT_I4 as 'iw'", i4, linkpeer::u32Chunk(linkchunk::kIw, 0xFFFFFFF9u)},
        {"VT_I2 as 'ix' of size 2", i2, ixChunk2(-2)},
        {"VT_UI2 as 'ux' of size 2", ui2, be32(linkchunk::kUx) + be32(2) + linkpeer::be16(0xBEEF)},
        {"VT_UI4 as 'uw'", ui4, linkpeer::u32Chunk(linkchunk::kUw, 0x80000001u)},
        {"VT_R4 as 'sf'", r4, linkpeer::u32Chunk(linkchunk::kSf, 0x3FC00000u)},
        {"VT_R8 as 'df'", r8, be32(linkchunk::kDf) + be32(8) + linkpeer::be64(0xBFD0000000000000ull)},
        {"a text of 4 with 4 zero bytes", four, be32(linkchunk::kStr) + be32(12) + be32(4) + Bytes{'a', 'b', 'c', 'd', 0, 0, 0, 0}},
        {"a text of 5 with 3 zero bytes", five, be32(linkchunk::kStr) + be32(12) + be32(5) + Bytes{'a', 'b', 'c', 'd', 0xE9, 0, 0, 0}},
        {"VT_I1 as one byte of 'i8'", i1, be32(linkchunk::kI8) + be32(1) + Bytes{0xFD}},
        {"a type without a chunk writes none", boolean, {}},
    };
    for (const SetCase& c : cases) {
        // The count includes the handshake's requests and must be read before the call, so that
        // waiting for one more means waiting for this request.
        size_t before = peer.requests().size();
        EXPECT_EQ(S_OK, link.SendSet(3, 1, 0x158054, -1, c.value)) << c.what;
        ASSERT_TRUE(peer.waitRequests(before + 1, 10000)) << c.what;
        // The four leading arguments go out as unsigned 'uw' chunks, so the index -1 is expected
        // as 0xFFFFFFFF.
        Bytes body = uw(3) + uw(1) + uw(0x158054) + uw(0xFFFFFFFFu) + c.valueChunk;
        EXPECT_EQ(peer.requests().back().bytes, message(kSetKind, body)) << c.what;
    }
    // The 'iw' set: five chunks of 12 bytes.
    Bytes first = requestsAfterPowerUp(peer).at(0).bytes;
    // Bytes 4 to 7 of a message hold the size of the body without the 8 header bytes: four leading
    // chunks and the 'iw' value make 5 * 12 = 60.
    EXPECT_EQ(linkpeer::be32(60), Bytes(first.begin() + 4, first.begin() + 8));
    // The entries of cases are copies that share these two string pointers, so the strings are
    // freed once, and only after the loop has sent them.
    VariantClear(&four);
    VariantClear(&five);

    // The call is kept as a function so that the loop can count the requests before it runs. The
    // sizes in the names are body sizes, 12 bytes for each chunk: three chunks make 36, six make
    // 72.
    struct Plain {
        const char* what;
        std::function<void()> call;
        Bytes expected;
    } plain[] = {
        {"batb", [&] { EXPECT_EQ(S_OK, link.BeginBatch()); }, message(tag('b', 'a', 't', 'b'), {})},
        {"bata", [&] { EXPECT_EQ(S_OK, link.AbortBatch()); }, message(tag('b', 'a', 't', 'a'), {})},
        {"batc", [&] { EXPECT_EQ(S_OK, link.CommitBatch()); }, message(tag('b', 'a', 't', 'c'), {})},
        {"sobj: 36 bytes", [&] { link.SetObject(9, POINT{-5, 17}); }, message(tag('s', 'o', 'b', 'j'), uw(9) + iw(-5) + iw(17))},
        {"asel: 72 bytes", [&] { link.AreaSelect(9, RECT{1, 2, 300, 400}, 2); },
         message(tag('a', 's', 'e', 'l'), uw(9) + iw(1) + iw(2) + iw(300) + iw(400) + uw(2))},
        {"robj: 12 bytes", [&] { link.ReleaseObject(9); }, message(tag('r', 'o', 'b', 'j'), uw(9))},
        {"stdn", [&] { EXPECT_EQ(1, link.SendShutdown()); }, message(tag('s', 't', 'd', 'n'), {})},
    };
    for (const Plain& p : plain) {
        size_t before = peer.requests().size();
        p.call();
        ASSERT_TRUE(peer.waitRequests(before + 1, 10000)) << p.what;
        EXPECT_EQ(peer.requests().back().bytes, p.expected) << p.what;
    }
    // This relies on the order of the table: 'robj' and 'stdn' come after 'asel', which makes it
    // the third from the end. Its 72 bytes of body and 8 of header give 80.
    EXPECT_EQ(72u + 8u, peer.requests()[peer.requests().size() - 3].bytes.size());
}

// The limit is tested from both sides. 1980 characters are padded to 1984, and 68 + 1984 = 2052
// exceeds the 2048 bytes; 1979 are padded to 1980, and 68 + 1980 = 2048 fits exactly.
TEST_F(LinkProxyTest, ARequestThatDoesNotFitItsBufferFailsAndSendsNothing)
{
    linkpeer::ScriptedPeer peer(linkpeer::Transport::Tcp);
    ASSERT_TRUE(peer.start());
    peer.answer(kSetKind, Channel::Replies, ret(0));
    LinkProxy link;
    ASSERT_TRUE(bringUp(link, peer));
    // The raw byte total is taken after the handshake. At the end it must have grown by exactly
    // the one message that fits, so even a partly sent failure would show.
    size_t bytesBefore = peer.requestBytes().size();
    // 56 bytes before the text's chunk and 12 of its header: 1979 characters and
    // one byte of padding fill the 2048 bytes.
    for (size_t length : {size_t{1980}, size_t{5000}}) {
        std::u16string text(length, u'x');
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(text.c_str());
        EXPECT_EQ(E_FAIL, link.SendSet(1, 0, 0x170048, -1, v)) << length;
        VariantClear(&v);
    }
    std::u16string fits(1979, u'x');
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(fits.c_str());
    EXPECT_EQ(S_OK, link.SendSet(1, 0, 0x170048, -1, v));
    VariantClear(&v);
    ASSERT_TRUE(peer.waitRequests(requestsAfterPowerUp(peer).size() + 1, 10000));
    auto sent = requestsAfterPowerUp(peer);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes.size(), 2048u);
    EXPECT_EQ(peer.requestBytes().size(), bytesBefore + 2048u);
}

// bringUp is not used here because it prepares the answer in advance. This test holds 'pwre' back
// until the third 'pwra', which makes the repeats and their spacing visible.
TEST_F(LinkProxyTest, PowerUpCarriesTheTimeAndTheBiasAndRepeatsEverySecondUntilItsAnswer)
{
    // Central European Summer Time: base bias -60, daylight 60 more.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    // SYSTEMTIME counts months from 1 and has the weekday before the day: July, Tuesday, the 15th.
    // The tm below counts months from 0, hence 6, and timegm reads it as UTC, as SetSystemTime
    // does.
    SYSTEMTIME summer{2031, 7, 2, 15, 12, 0, 0, 0};
    ASSERT_TRUE(SetSystemTime(&summer));
    std::tm t{};
    t.tm_year = 2031 - 1900;
    t.tm_mon = 6;
    t.tm_mday = 15;
    t.tm_hour = 12;
    const uint32_t expected = static_cast<uint32_t>(timegm(&t));

    linkpeer::ScriptedPeer peer(linkpeer::Transport::Tcp);
    ASSERT_TRUE(peer.start());
    setLinkAddress("127.0.0.1");
    LinkProxy link;
    link.Connect(peer.basePort());
    ASSERT_TRUE(pumpUntil([&] { return link.ChannelsConnected() == TRUE; }));
    // The third 'pwra' is answered; until then the handshake has not returned.
    std::atomic<bool> returned{false};
    std::atomic<bool> returnedBeforeAnswer{false};
    // IsLinkUp blocks this thread during the handshake, so the answer has to come from another
    // one. The flag is sampled just before the answer is played; if it were already set, the
    // handshake had ended without 'pwre'.
    std::thread answerer([&] {
        if (peer.waitRequests(3, 20000)) {
            returnedBeforeAnswer = returned.load();
            peer.play(Channel::Events, pwre());
        }
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(link.IsLinkUp());
    returned = true;
    auto took = std::chrono::steady_clock::now() - start;
    answerer.join();
    EXPECT_FALSE(returnedBeforeAnswer.load());
    // With one request at once and one after each second, the third leaves after two seconds.
    EXPECT_GE(took, std::chrono::milliseconds(2000));
    // A fourth may have gone out before the answer arrived.
    auto requests = peer.requests();
    ASSERT_GE(requests.size(), 3u);
    for (const auto& r : requests) {
        ASSERT_EQ(r.kind, kPwra);
        ASSERT_EQ(r.bytes.size(), 30u);   // body 22: 'uw' time, 'ix' of size 2
        EXPECT_EQ(Bytes(r.bytes.begin(), r.bytes.begin() + 8), be32(kPwra) + be32(22));
        EXPECT_EQ(Bytes(r.bytes.begin() + 8, r.bytes.begin() + 16), be32(linkchunk::kUw) + be32(4));
        // The time follows 8 bytes of message header and 8 of chunk header, most significant byte
        // first. The clock runs on after it was set, so up to 60 seconds more are accepted.
        uint32_t seconds = (uint32_t(r.bytes[16]) << 24) | (uint32_t(r.bytes[17]) << 16) |
                           (uint32_t(r.bytes[18]) << 8) | r.bytes[19];
        EXPECT_GE(seconds, expected);
        EXPECT_LE(seconds, expected + 60);
        // The bias is the sum of both parts in minutes, -60 and -60, in the 10 bytes left of the
        // 30.
        EXPECT_EQ(Bytes(r.bytes.begin() + 20, r.bytes.end()), ixChunk2(-120));
    }
    unsetenv("TZ");
    tzset();
}

// GetAll returns S_OK in each of these cases, even for a refused read, so a caller has to look at
// the record's type to learn whether it got a value. The same id is requested each time while some
// replies carry another; the text is accepted all the same.
TEST_F(LinkProxyTest, GetAllFillsTheRecordOrLeavesItZeroed)
{
    linkpeer::ScriptedPeer peer(linkpeer::Transport::Tcp);
    ASSERT_TRUE(peer.start());
    LinkProxy link;
    ASSERT_TRUE(bringUp(link, peer));
    struct Case {
        const char* what;
        Bytes reply;
        int type;
    } cases[] = {
        {"a long", retv(0x158054, -1, lifo(7, 0, 30, 1, "")), PARAM_RECORD_LONG},
        {"a refused read ('ret' with status 5)", ret(5), PARAM_RECORD_NONE},
        {"a block parameter", retv(0x170048, -1, linkpeer::chunk(linkchunk::kBlk, linkpeer::be32(4) + Bytes{1, 2, 3, 4, 0, 0, 0, 0})),
         PARAM_RECORD_NONE},
        {"a block that fails part-way (units of 12 characters)", retv(0x158054, -1, lifo(7, 0, 30, 1, "abcdefghijkl")),
         PARAM_RECORD_NONE},
        // Larger than the other requests' 10,240 bytes: 'gall' has 65,536.
        {"a text of 20,000 characters", retv(0x1700C8, -1, linkpeer::strChunk(std::string(20000, 't'))),
         PARAM_RECORD_STRING},
    };
    for (const Case& c : cases) {
        size_t before = peer.requests().size();
        peer.answer(kGall, Channel::Replies, c.reply, true);
        ParamInfoRecord record;
        // The fill pattern makes a field that GetAll leaves untouched differ from zero. In the
        // part-way case the value 7 precedes the units that fail, and it must not remain in the
        // record either.
        std::memset(&record, 0x5A, sizeof record);
        EXPECT_EQ(S_OK, link.GetAll(0x158054, -1, record)) << c.what;
        EXPECT_EQ(record.type, c.type) << c.what;
        if (c.type == PARAM_RECORD_LONG) {
            EXPECT_EQ(record.longInfo.value, 7);
            EXPECT_EQ(record.longInfo.maximum, 30);
        } else if (c.type == PARAM_RECORD_STRING) {
            // The 20,000 characters are cut to the size of the field less one for the terminator,
            // which is looked for first so that building the string cannot run past the array.
            ASSERT_NE(std::memchr(record.text, '\0', sizeof record.text), nullptr);
            EXPECT_EQ(std::string(record.text), std::string(sizeof record.text - 1, 't'));
        } else {
            ParamInfoRecord zero;
            std::memset(&zero, 0, sizeof zero);
            EXPECT_EQ(0, std::memcmp(&record, &zero, sizeof record)) << c.what;
        }
        ASSERT_TRUE(peer.waitRequests(before + 1, 10000));
        EXPECT_EQ(peer.requests().back().bytes, message(kGall, uw(0x158054) + uw(0xFFFFFFFFu))) << c.what;
    }
}

TEST_F(LinkProxyTest, GetObjectReadsTheOutlineOrReportsNothing)
{
    linkpeer::ScriptedPeer peer(linkpeer::Transport::Tcp);
    ASSERT_TRUE(peer.start());
    LinkProxy link;
    ASSERT_TRUE(bringUp(link, peer));
    constexpr uint32_t kGobj = tag('g', 'o', 'b', 'j');

    // After the status come the update rate, the rectangle, the point count 2 with its pairs (1,2)
    // and (3,4), and seven more values, the last of which is read as knob2GetId.
    Bytes found = uw(0) + uw(50) + iw(10) + iw(20) + iw(110) + iw(220) + uw(2) + iw(1) + iw(2) + iw(3) + iw(4);
    for (int v : {1, 1, 0, 0x158054, 0x158058, 0x15805C, 0x158060}) found = found + iw(v);
    peer.answer(kGobj, Channel::Replies, message(linkchunk::kRetv, found), true);
    LinkObjectInfo info;
    CArray<CPoint> points;
    // A point already in the list must be replaced, not added to: two points are expected
    // afterwards, not three.
    points.Add(CPoint(99, 99));
    EXPECT_EQ(1, link.GetObject(4, POINT{33, -44}, info, points));
    EXPECT_EQ(requestsAfterPowerUp(peer).back().bytes, message(kGobj, uw(4) + iw(33) + iw(-44)));
    EXPECT_EQ(info.updateRate, 50);
    EXPECT_EQ(info.right, 110);
    EXPECT_EQ(info.bottom, 220);
    ASSERT_EQ(points.GetSize(), 2);
    EXPECT_EQ(points[1].x, 3);
    EXPECT_EQ(points[1].y, 4);
    EXPECT_EQ(info.direction, 1);
    EXPECT_EQ(info.knob2GetId, 0x158060);

    // Refused: nothing but an empty list.
    peer.answer(kGobj, Channel::Replies, ret(1), true);
    LinkObjectInfo untouched;
    // These values must survive the refusal, while the point list, which holds three entries by
    // then, must be emptied.
    untouched.updateRate = 77;
    untouched.left = 78;
    points.Add(CPoint(5, 5));
    EXPECT_EQ(0, link.GetObject(4, POINT{1, 1}, untouched, points));
    EXPECT_EQ(points.GetSize(), 0);
    EXPECT_EQ(untouched.updateRate, 77);
    EXPECT_EQ(untouched.left, 78);
}

// Connect is not called, so there are no channels. The calls report failure in their own ways,
// E_FAIL or 0, and all four together must take less than 500 ms, which rules out waiting for a
// reply.
TEST_F(LinkProxyTest, WithoutAReplyChannelARequestFailsAtOnce)
{
    LinkProxy link;
    ParamInfoRecord record;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(E_FAIL, link.GetAll(0x158054, -1, record));
    EXPECT_EQ(E_FAIL, link.BeginBatch());
    CArray<CPoint> points;
    LinkObjectInfo info;
    EXPECT_EQ(0, link.GetObject(1, POINT{0, 0}, info, points));
    EXPECT_EQ(0, link.SendShutdown());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_FALSE(link.IsLinkUp());
}
