// Batches, the redirection slots with their knob events, the object requests,
// shutdown and the version, the object's link up against the scripted board end.
#include "database_fixture.h"
#include "kernel/thread.h"
#include "server_busy.h"

// The platform's GDI names GetObject GetObjectA; the object's method keeps its name.
#undef GetObject

namespace dbtest {
namespace {

using linkchunk::tag;
// The tags of the requests these tests expect. A message begins with its tag, so its first four
// bytes read as text, such as "batb".
constexpr uint32_t kBatb = tag('b', 'a', 't', 'b');
constexpr uint32_t kBata = tag('b', 'a', 't', 'a');
constexpr uint32_t kBatc = tag('b', 'a', 't', 'c');
constexpr uint32_t kGobj = tag('g', 'o', 'b', 'j');
constexpr uint32_t kStdn = tag('s', 't', 'd', 'n');

constexpr int32_t kQ = kBandwidth;   // an array: its elements are distinct elements
constexpr int32_t kP = kRecLength;

// How many busy brackets are open. The fixture installs the two functions below as the server's
// handlers, and KnobSink prints the depth it finds during an event.
int busyDepth = 0;
void enterBusy() { ++busyDepth; }
void leaveBusy() { --busyDepth; }

// Every knob event as "ID INDEX FLAGS data ID INDEX busy DEPTH".
class KnobSink : public IISDBParamsChangeEvent {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IISDBParamsChangeEvent) {
            *ppv = static_cast<IISDBParamsChangeEvent*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts are enough, since the fixture owns the sink as a member and no count ever
    // deletes it. For the same reason QueryInterface does not call AddRef.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT ISDBChangeNotify(BSTR, ISDBPARAM_TYPE id, LONG index, ISDBCHGD_FIELDS_TYPE flags, IDispatch* data) override
    {
        CComPtr<IChgNotifyData> d;
        // The data object is read back next to the call's own arguments, so that a line shows
        // whether the two agree.
        data->QueryInterface(IID_IChgNotifyData, reinterpret_cast<void**>(&d));
        ISDBPARAM_TYPE dataId{};
        LONG dataIndex = 0, dataFlags = 0;
        d->get_ID(&dataId);
        d->get_Index(&dataIndex);
        d->get_ChgdAttrFlags(&dataFlags);
        char line[160];
        std::snprintf(line, sizeof line, "%#x %d %#x data %#x %d %#x busy %d", unsigned(id), int(index),
                      unsigned(flags), unsigned(dataId), int(dataIndex), unsigned(dataFlags), busyDepth);
        calls.push_back(line);
        return S_OK;
    }
    HRESULT ISDBChangeNotifyEx(LONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT GetSessionID(LONG*) override { return E_NOTIMPL; }
    std::vector<std::string> calls;
};

// The line KnobSink records for a proper event: both halves agree and exactly one busy bracket is
// open. ev(1, -1, 0x8000) gives "0x1 -1 0x8000 data 0x1 -1 0x8000 busy 1". The format has to stay
// the same as the sink's.
std::string ev(int32_t id, int32_t index, unsigned flags)
{
    char line[160];
    std::snprintf(line, sizeof line, "%#x %d %#x data %#x %d %#x busy 1", unsigned(id), int(index), flags,
                  unsigned(id), int(index), flags);
    return line;
}

class ObjectRequestsTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        osv::SetServerBusyHandlers(enterBusy, leaveBusy);
        busyDepth = 0;
        CComPtr<IConnectionPoint> cp;
        ASSERT_EQ(S_OK, db->FindConnectionPoint(IID_IISDBParamsChangeEvent, &cp));
        DWORD cookie = 0;
        // The same sink is handed over twice, to the connection point and to the session below.
        // The lists in the tests expect no doubling from that.
        ASSERT_EQ(S_OK, cp->Advise(&sink, &cookie));
        ASSERT_EQ(S_OK, db->OpenISDBSession(&sink, &session));
    }
    void TearDown() override
    {
        // The handlers are global to the process, so they are taken out before the base class
        // tears down and do not count for later tests.
        osv::SetServerBusyHandlers(nullptr, nullptr);
        DatabaseTest::TearDown();
    }
    osv::RedirectionSlot slot(int r)
    {
        ISDBPARAM_TYPE s{}, g{};
        // The indexes start at 7 so that a result left unwritten does not pass for index 0.
        LONG si = 7, gi = 7;
        EXPECT_EQ(S_OK, db->GetRedirectionEx(session, static_cast<ISDBPARAM_TYPE>(r), &s, &si, &g, &gi));
        return {int32_t(s), si, int32_t(g), gi};
    }
    HRESULT redirect(int r, int32_t setId, int32_t setIndex, int32_t getId, int32_t getIndex)
    {
        return db->SetRedirectionEx(session, static_cast<ISDBPARAM_TYPE>(r), static_cast<ISDBPARAM_TYPE>(setId),
                                    setIndex, static_cast<ISDBPARAM_TYPE>(getId), getIndex);
    }
    KnobSink sink;
    LONG session = 0;
};

TEST_F(ObjectRequestsTest, ANewKnobValueReleasesTheOldOneThenAssignsInOrder)
{
    ASSERT_EQ(S_OK, redirect(1, kQ, 0, 0, -1));
    // An assignment raises one event for the element and one for the slot, which appears as its
    // own number with index -1. For slot 1 the flags are 0x8000 for assigned and 0x20000 for
    // released; the tests of other slots expect 0x10000 and 0x40000.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{ev(kQ, 0, 0x8000), ev(1, -1, 0x8000)}));
    sink.calls.clear();
    ASSERT_EQ(S_OK, redirect(1, kP, 2, 0, 0));
    // Both events of the old value (Q, 0) come before those of the new value (P, 2).
    EXPECT_EQ(sink.calls, (std::vector<std::string>{ev(kQ, 0, 0x20000), ev(1, -1, 0x20000), ev(kP, 2, 0x8000),
                                                    ev(1, -1, 0x8000)}));
    EXPECT_EQ(busyDepth, 0);
    // A set identifier alone stands for reads and writes.
    EXPECT_EQ(slot(1), (osv::RedirectionSlot{kP, 2, kP, 2}));
    sink.calls.clear();
    // This spells out the value the slot already holds, so nothing is released or assigned.
    ASSERT_EQ(S_OK, redirect(1, kP, 2, kP, 2));
    EXPECT_TRUE(sink.calls.empty());

    // Identifier 1 now reads P's element 2, whatever index is asked for.
    nextRead(kP, 2, llif(2000, 0, 3, {500, 1000, 2000, 5000}, {1}, "pts"));
    CComVariant v;
    ASSERT_EQ(S_OK, db->GetISDBParamValue(session, static_cast<ISDBPARAM_TYPE>(1), 9, &v));
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 2000);
    // The request carries P and 2, neither the identifier 1 nor the index 9 that the caller
    // passed.
    EXPECT_EQ(requestsOf(linktest::kGall).back().bytes,
              linkpeer::message(linktest::kGall, uw(static_cast<uint32_t>(kP)) + uw(2)));
}

TEST_F(ObjectRequestsTest, SplitPairsAndOtherSlotsHoldingThemAreNotifiedToo)
{
    // Slot 3 already holds what slot 2 is given: both slots' events follow it.
    ASSERT_EQ(S_OK, redirect(3, kP, 1, 0, -1));
    // Drops the events of slot 3's own assignment, so that the next list holds only what the
    // change of slot 2 raises.
    sink.calls.clear();
    ASSERT_EQ(S_OK, redirect(2, kP, 1, kQ, 3));
    EXPECT_EQ(slot(2), (osv::RedirectionSlot{kP, 1, kQ, 3}));
    // The set pair (P, 1) goes first: the element, then each slot holding it in rising order, 2
    // and 3. The get pair (Q, 3) follows in the same way, so slot 2 appears once for each pair.
    // Slot 2 is found among the holders because its new value is already stored when the
    // assignment is announced.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{ev(kP, 1, 0x10000), ev(2, -1, 0x10000), ev(3, -1, 0x10000),
                                                    ev(kQ, 3, 0x10000), ev(2, -1, 0x10000)}));
    sink.calls.clear();
    // Released against the slots as they were: slot 3 still holds (P, 1).
    ASSERT_EQ(S_OK, redirect(2, kQ, 0, 0, -1));
    // Five events release the two old pairs. Only two assign the new value, because set and get
    // are now the same pair (Q, 0) and that pair is announced once.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{ev(kP, 1, 0x40000), ev(2, -1, 0x40000), ev(3, -1, 0x40000),
                                                    ev(kQ, 3, 0x40000), ev(2, -1, 0x40000), ev(kQ, 0, 0x10000),
                                                    ev(2, -1, 0x10000)}));
    sink.calls.clear();
    // Only a get identifier: both pairs are it.
    ASSERT_EQ(S_OK, redirect(4, 0, 5, kQ, 2));
    // The set index 5 is given up along with its zero identifier, and the get pair (Q, 2) fills
    // both. Slot 2 holds (Q, 0), a different element, so it gets no event.
    EXPECT_EQ(slot(4), (osv::RedirectionSlot{kQ, 2, kQ, 2}));
    EXPECT_EQ(sink.calls, (std::vector<std::string>{ev(kQ, 2, 0x10000), ev(4, -1, 0x10000)}));
}

TEST_F(ObjectRequestsTest, SlotZeroIsWrittenButNeverReadOrAssigned)
{
    ASSERT_EQ(S_OK, redirect(0, kP, 0, 0, -1));
    EXPECT_TRUE(sink.calls.empty());
    // Four distinct start values show that these reads return S_OK and leave each result as it
    // was.
    ISDBPARAM_TYPE s = static_cast<ISDBPARAM_TYPE>(11), g = static_cast<ISDBPARAM_TYPE>(12);
    LONG si = 13, gi = 14;
    for (int r : {0, 10, -1}) {
        EXPECT_EQ(S_OK, db->GetRedirectionEx(session, static_cast<ISDBPARAM_TYPE>(r), &s, &si, &g, &gi));
        EXPECT_EQ(int(s), 11);
        EXPECT_EQ(si, 13);
        EXPECT_EQ(int(g), 12);
        EXPECT_EQ(gi, 14);
    }
    // Its old value is released like any other (and slot 0 lists itself).
    ASSERT_EQ(S_OK, redirect(0, kQ, 0, 0, -1));
    // Only the release of (P, 0) is announced, which proves that the first call did store its
    // value. The assignment of (Q, 0) stays silent.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{ev(kP, 0, 0x40000), ev(0, -1, 0x40000)}));
    sink.calls.clear();
    // Slot number 10 is accepted with S_OK but raises no event.
    EXPECT_EQ(S_OK, redirect(10, kP, 0, 0, -1));
    EXPECT_TRUE(sink.calls.empty());
    // Both identifiers 0: the indexes stay, and the empty value is assigned
    // like any other.
    ASSERT_EQ(S_OK, redirect(5, 0, 3, 0, 4));
    EXPECT_EQ(slot(5), (osv::RedirectionSlot{0, 3, 0, 4}));
    // The pairs (0, 3) and (0, 4) differ in their index, so each is announced. The slot was empty
    // before, and no release comes first.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{ev(0, 3, 0x10000), ev(5, -1, 0x10000), ev(0, 4, 0x10000),
                                                    ev(5, -1, 0x10000)}));
}

TEST_F(ObjectRequestsTest, BatchBracketsNeedAnOpenSessionAndSendQueuedSetsFirst)
{
    peer->answer(kBatb, Channel::Replies, linktest::ret(0));
    peer->answer(kBata, Channel::Replies, linktest::ret(0));
    peer->answer(kBatc, Channel::Replies, linktest::ret(5));   // a refused batch: still S_OK
    // Closes the session SetUp opened, which leaves its number as one that was valid once; 99
    // below stands for one this test never opened.
    ASSERT_EQ(S_OK, db->CloseISDBSession(session));
    // Pointers to members run all three calls through the same checks, six cases with the two
    // session numbers.
    for (auto call : {&CISDBParams::BeginISDBBatchTransaction, &CISDBParams::AbortISDBBatchTransaction,
                      &CISDBParams::CommitISDBBatchTransaction}) {
        for (LONG s : {session, LONG(99)}) {
            EXPECT_EQ(E_INVALIDARG, (db->*call)(s));
            EXPECT_EQ(takeError().description, "Invalid session value.");
        }
    }
    // The session is checked before anything goes to the board: none of the six refused calls sent
    // a request.
    EXPECT_TRUE(linktest::LinkProxyTest::requestsAfterPowerUp(*peer).empty());

    ASSERT_EQ(S_OK, db->OpenISDBSession(&sink, &session));
    // The worker has not started sending (its first wait lasts): only the
    // brackets move the queue.
    ASSERT_EQ(S_OK, db->SetISDBParamValue(session, static_cast<ISDBPARAM_TYPE>(kAddress), -1, CComVariant(LONG(3))));
    ASSERT_EQ(S_OK, db->BeginISDBBatchTransaction(session));
    ASSERT_EQ(S_OK, db->SetISDBParamValue(session, static_cast<ISDBPARAM_TYPE>(kAddress), -1, CComVariant(LONG(4))));
    ASSERT_EQ(S_OK, db->CommitISDBBatchTransaction(session));
    ASSERT_EQ(S_OK, db->AbortISDBBatchTransaction(session));
    std::vector<std::string> order;
    for (auto& r : linktest::LinkProxyTest::requestsAfterPowerUp(*peer)) {
        // Sets are told apart by the value they carry, read as a big-endian word; the brackets are
        // named by their tag.
        if (r.kind == linktest::kSetKind)
            order.push_back("set " + std::to_string(be32at(parseSet(r.bytes).value, 0)));
        else
            order.push_back(std::string(reinterpret_cast<const char*>(r.bytes.data()), 4));
    }
    // Begin sends the waiting 3 before its own request and commit does the same with the 4. Abort
    // then finds the queue empty. Were the sets left to the worker, the 4 could reach the board
    // outside the batch.
    EXPECT_EQ(order, (std::vector<std::string>{"set 3", "batb", "set 4", "batc", "bata"}));
    EXPECT_EQ(osv::TheSetQueue().Size(), 0);
}

TEST_F(ObjectRequestsTest, GetObjectAndGetObjectExReadTheReplyInTheirOwnOrders)
{
    // status, first value, box, two points, value after the points, six knob values
    Bytes reply = uw(0) + iw(50) + iw(10) + iw(20) + iw(110) + iw(220) + uw(2) + iw(1) + iw(2) + iw(3) + iw(4) + iw(-1);
    // In the reply the knob index (7) comes second, right after the assign value (1). GetObjectEx
    // returns it after the four identifiers, so the order differs between message and argument
    // list.
    for (int v : {1, 7, 0x158054, 0x158058, 0x15805C, 0x158060}) reply = reply + iw(v);
    const Bytes gobj = linkpeer::message(linkchunk::kRetv, reply);

    peer->answer(kGobj, Channel::Replies, gobj, true);
    CComVariant outline;
    LONG l = 0, t = 0, r = 0, b = 0, rate = 0, dir = 0, assign = 0, s1 = 0, g1 = 0, s2 = 0, g2 = 0, index = 0, ok = 0;
    ASSERT_EQ(S_OK, db->GetObjectEx(session, 33, -44, &outline, &l, &t, &r, &b, &rate, &dir, &assign, &s1, &g1, &s2,
                                    &g2, &index, &ok));
    EXPECT_EQ(requestsOf(kGobj).back().bytes, linkpeer::message(kGobj, uw(uint32_t(session)) + iw(33) + iw(-44)));
    EXPECT_EQ(ok, 1);
    // Here rate is the reply's first value, 50, and dir is the value after the points, -1.
    EXPECT_EQ((std::vector<LONG>{l, t, r, b, rate, dir}), (std::vector<LONG>{10, 20, 110, 220, 50, -1}));
    EXPECT_EQ((std::vector<LONG>{assign, index, s1, g1, s2, g2}),
              (std::vector<LONG>{1, 7, 0x158054, 0x158058, 0x15805C, 0x158060}));
    ASSERT_EQ(outline.vt, VT_ARRAY | VT_I4);
    // The reply's count of 2 is in points, and each takes two numbers, so the array has four
    // elements in one dimension.
    ASSERT_EQ(outline.parray->rgsabound[0].cElements, 4u);
    EXPECT_EQ((std::vector<LONG>(static_cast<LONG*>(outline.parray->pvData), static_cast<LONG*>(outline.parray->pvData) + 4)),
              (std::vector<LONG>{1, 2, 3, 4}));

    peer->answer(kGobj, Channel::Replies, gobj, true);
    CComVariant outline2;
    ASSERT_EQ(S_OK, db->GetObject(session, 5, 6, &outline2, &l, &t, &r, &b, &rate, &dir, &ok));
    EXPECT_EQ(ok, 1);
    // The same reply bytes as before, but GetObject returns the two values the other way round:
    // rate is -1 and dir is 50.
    EXPECT_EQ(rate, -1);
    EXPECT_EQ(dir, 50);
    EXPECT_EQ(outline2.vt, VT_ARRAY | VT_I4);

    // A refusal: retval 0, the call itself succeeds.
    peer->answer(kGobj, Channel::Replies, linktest::ret(3), true);
    ASSERT_EQ(S_OK, db->GetObject(session, 5, 6, &outline2, &l, &t, &r, &b, &rate, &dir, &ok));
    // ok was 1 after the call before, so the 0 was written by this one.
    EXPECT_EQ(ok, 0);
}

TEST_F(ObjectRequestsTest, ShutdownSendsStdnAndPostsTheShutdownMessageToTheServerThread)
{
    // Shutdown posts to the thread named here. Making it the test's own thread lets PeekMessageA
    // below find the message.
    _Module.dwThreadID = GetCurrentThreadId();
    // The same text gives the same message number everywhere in the session, so the test needs no
    // constant shared with the server.
    const UINT message = RegisterWindowMessageA("Osv_SHUTDOWN");
    MSG m;
    // Removes messages left from earlier, so that the one found after Shutdown is its own. Peeking
    // also makes sure that the thread has a message queue, without which a post to it fails.
    while (PeekMessageA(&m, nullptr, message, message, PM_REMOVE)) {
    }
    peer->answer(kStdn, Channel::Replies, linktest::ret(0), true);
    LONG connected = 0;
    ASSERT_EQ(S_OK, db->get_IsConnected(&connected));
    EXPECT_EQ(connected, 1);
    LONG retval = 0;
    ASSERT_EQ(S_OK, db->Shutdown(&retval));
    EXPECT_EQ(retval, 1);
    EXPECT_EQ(requestsOf(kStdn).size(), 1u);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, message, message, PM_REMOVE));
    // A message posted to a thread belongs to no window.
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.wParam, 0u);
    EXPECT_EQ(m.lParam, 0);

    // What the server does on the message: the link reads as down.
    link->DeleteChannels();
    EXPECT_EQ(link->RequestChannel(), nullptr);
    EXPECT_EQ(link->ReplyChannel(), nullptr);
    EXPECT_EQ(link->EventChannel(), nullptr);
    ASSERT_EQ(S_OK, db->get_IsConnected(&connected));
    EXPECT_EQ(connected, 0);
    // Nothing answers any more.
    ASSERT_EQ(S_OK, db->Shutdown(&retval));
    // The call still returns S_OK; the failure shows only in retval, which was 1 from the first
    // Shutdown.
    EXPECT_EQ(retval, 0);
    // Clears the queue again, whether or not the second Shutdown posted, so that nothing is left
    // for a later test on this thread.
    while (PeekMessageA(&m, nullptr, message, message, PM_REMOVE)) {
    }

    BSTR version = nullptr;
    // The version is asked for while the link is down, so the answer cannot come from the board.
    ASSERT_EQ(S_OK, db->GetScopeVersion(&version));
    EXPECT_EQ(text(version), "1.1.0");
    SysFreeString(version);
    // The start values show that GetScopeModel leaves both results alone when it returns
    // E_NOTIMPL.
    LONG options = 41, channels = 42;
    EXPECT_EQ(E_NOTIMPL, db->GetScopeModel(&options, &channels));
    EXPECT_EQ(options, 41);
    EXPECT_EQ(channels, 42);
}

}  // namespace
}  // namespace dbtest
