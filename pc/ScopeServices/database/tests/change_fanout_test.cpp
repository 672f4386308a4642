// The deferred delivery of changes and errors: change records from the scripted
// board end wait among the pending changes until an idle step fills the data
// object and fires it, inside the server's busy state, to the sessions that
// take it and again under every redirection slot that points at the element.
#include <functional>
#include <stdexcept>

#include "database_fixture.h"
#include "server_busy.h"

namespace dbtest {
namespace {

// Counts the nesting of the busy state: a sink should read 1 during a delivery, and the tests
// expect 0 again afterwards. It is shared by all tests of the file, so SetUp resets it.
int busyDepth = 0;
void enterBusy() { ++busyDepth; }
void leaveBusy() { --busyDepth; }

// One notification as the sink saw it: the arguments, the busy depth during the
// call and the data object's properties then.
struct Note {
    int32_t id = 0, index = 0, flags = 0, busy = 0;
    std::string host;
    int32_t dataId = 0, dataIndex = 0, dataFlags = 0;
    CComVariant value, resolution, maximum, minimum, valueList, resolutionList;
    std::string text, units, dataHost;
    LONG listSize = 0, resListSize = 0, enumMsw = 0, enumLsw = 0, grayMsw = 0, grayLsw = 0;
    SHORT listIndex = 0, valStart = 0, valEnd = 0, resStart = 0, resEnd = 0;
    ISDBPARAM_TYPE confirmerId{};
    LONG userId = 0;
};

// Each string getter hands out a string that the reader has to free; copying and freeing in one
// place lets the sink reuse one variable for several properties.
std::string take(BSTR b)
{
    std::string s = text(b);
    SysFreeString(b);
    return s;
}

// A client whose behaviour the test sets through three members: what it answers, whether it
// throws, and what it runs while being called. Release only counts and never deletes, so the notes
// can still be read after the server has let go of the sink.
class Sink : public IISDBParamsChangeEvent {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IISDBParamsChangeEvent) {
            *ppv = static_cast<IISDBParamsChangeEvent*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT ISDBChangeNotify(BSTR host, ISDBPARAM_TYPE id, LONG index, ISDBCHGD_FIELDS_TYPE flags, IDispatch* data) override
    {
        Note n;
        n.id = id;
        n.index = index;
        n.flags = flags;
        n.busy = busyDepth;
        n.host = text(host);
        CComPtr<IChgNotifyData> d;
        // Without a data object, or one lacking this interface, the note keeps its defaults for
        // everything read from it. The properties are copied during the call because the same
        // object is filled again for the next delivery.
        if (data) data->QueryInterface(IID_IChgNotifyData, reinterpret_cast<void**>(&d));
        if (d) {
            ISDBPARAM_TYPE dataId{};
            BSTR b = nullptr;
            d->get_ID(&dataId);
            n.dataId = dataId;
            d->get_Index(reinterpret_cast<LONG*>(&n.dataIndex));
            d->get_ChgdAttrFlags(reinterpret_cast<LONG*>(&n.dataFlags));
            d->get_CurrentValue(&n.value);
            d->get_Resolution(&n.resolution);
            d->get_MaxValue(&n.maximum);
            d->get_MinValue(&n.minimum);
            d->get_ValueList(&n.valueList);
            d->get_ResolutionList(&n.resolutionList);
            d->get_CurrentStringValue(&b);
            n.text = take(b);
            d->get_Units(&b);
            n.units = take(b);
            d->get_LocalHostName(&b);
            n.dataHost = take(b);
            d->get_ListSize(&n.listSize);
            d->get_ResolutionListSize(&n.resListSize);
            d->get_ListValidEnumMaskMSW(&n.enumMsw);
            d->get_ListValidEnumMaskLSW(&n.enumLsw);
            d->get_ListValidGrayMaskMSW(&n.grayMsw);
            d->get_ListValidGrayMaskLSW(&n.grayLsw);
            d->get_ListIndex(&n.listIndex);
            d->get_ListValueRangeStart(&n.valStart);
            d->get_ListValueRangeEnd(&n.valEnd);
            d->get_ListResolutionRangeStart(&n.resStart);
            d->get_ListResolutionRangeEnd(&n.resEnd);
            d->get_ConfirmerID(&n.confirmerId);
            d->get_UserID(&n.userId);
        }
        // Recorded before the hook, the exception and the result, so a failed call still counts as
        // a call. A test can therefore tell a sink that failed from one that was never reached.
        notes.push_back(n);
        // Runs while the server is still inside its delivery, which is how the tests bring about
        // messages and new connections at that moment.
        if (during) during();
        if (throws) throw std::runtime_error("sink failed");
        return result;
    }
    HRESULT ISDBChangeNotifyEx(LONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT GetSessionID(LONG*) override { return E_NOTIMPL; }

    ULONG refs = 1;
    HRESULT result = S_OK;
    bool throws = false;
    std::function<void()> during;
    std::vector<Note> notes;
};

// A data object whose every query throws: the session filter fails on it.
class ThrowingData : public IDispatch {
public:
    HRESULT QueryInterface(REFIID, void**) override { throw std::runtime_error("no interface"); }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

template <class T>
std::vector<T> elements(const VARIANT& v)
{
    std::vector<T> out;
    // Anything but an array gives an empty vector, so a missing list shows up as a failed
    // comparison. T has to match the array's element type, since SafeArrayGetElement copies that
    // many bytes into e.
    if (!(v.vt & VT_ARRAY) || !v.parray) return out;
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(v.parray, 1, &lo);
    SafeArrayGetUBound(v.parray, 1, &hi);
    // Both bounds are inclusive: 0 and 3 give four elements. The initial -1 for the upper bound
    // makes the loop empty if the bounds cannot be read.
    for (LONG k = lo; k <= hi; ++k) {
        T e{};
        SafeArrayGetElement(v.parray, &k, &e);
        out.push_back(e);
    }
    return out;
}

// An enumeration block with all six mask words: valid and gray masks of positions
// 0-63, 64-127, 128-191.
Bytes enumBlock(int32_t value, const uint64_t (&valid)[3], const uint64_t (&gray)[3], const std::vector<uint32_t>& entries)
{
    using blocks::u64;
    // The three valid words come first, then the three gray ones, each lowest positions first. The
    // block itself is the value, this mask chunk and the array of entries.
    Bytes masks = u64(valid[0]) + u64(valid[1]) + u64(valid[2]) + u64(gray[0]) + u64(gray[1]) + u64(gray[2]);
    return linkpeer::chunk(linkchunk::kEifo, iw(value) + linkpeer::chunk(linkchunk::kElfo, masks) +
                                                  blocks::array32(linkchunk::kLa, entries));
}

class FanOutTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        busyDepth = 0;
        // Installed for the whole process, so TearDown has to take them out again, or later tests
        // would still be counting here.
        osv::SetServerBusyHandlers(enterBusy, leaveBusy);
        // After the object: once this listener has a record, the object has it too.
        link->AddListener(&records);
    }
    void TearDown() override
    {
        // The listener is a member of this fixture, so it leaves the link before the base class
        // takes its own parts down.
        link->RemoveListener(&records);
        osv::SetServerBusyHandlers(nullptr, nullptr);
        DatabaseTest::TearDown();
    }

    // A session of its own for the sink, advised on the connection point.
    LONG open(Sink& sink, CISDBParams* on = nullptr)
    {
        CISDBParams* o = on ? on : db;
        LONG s = 0;
        // Opening a session does not yet make the sink a receiver; the Advise below does. The
        // firing test relies on this: its late sink has a session from the start but is first
        // called after being advised.
        EXPECT_EQ(S_OK, o->OpenISDBSession(&sink, &s));
        CComPtr<IConnectionPoint> cp;
        EXPECT_EQ(S_OK, o->FindConnectionPoint(IID_IISDBParamsChangeEvent, &cp));
        DWORD cookie = 0;
        EXPECT_EQ(S_OK, cp->Advise(&sink, &cookie));
        return s;
    }
    // Subscribes, the fresh read of the element answered with block.
    void subscribe(LONG session, int32_t id, const Bytes& block)
    {
        // The answer has to be in place before the subscription asks for it. It also fills the
        // cache, and the first change record is compared with that value to find out which fields
        // changed.
        nextRead(id, -1, block);
        ASSERT_EQ(S_OK, db->AddISDBParamNotification(session, 0, id));
    }
    // The board sends change records of (id, -1); returns once all were dispatched.
    void play(int32_t id, const std::vector<Bytes>& blocks)
    {
        // Hides the fixture's listener of the same name inside this method. changesSeen still
        // counts the listener's records, not these.
        std::vector<Bytes> records;
        for (const Bytes& b : blocks) records.push_back(linktest::retv(static_cast<uint32_t>(id), -1, b));
        // Taken before the records are sent, so that none is missed. With 3 seen and two blocks
        // played, the wait ends at 5. The wait also pumps messages, so the object has queued its
        // changes when this returns.
        const size_t before = changesSeen();
        peer->play(Channel::Events, linktest::change(records));
        ASSERT_TRUE(pumpUntil([&] { return changesSeen() >= before + blocks.size(); }, 20000));
    }
    size_t changesSeen() const { return records.records.size(); }
    // Idle steps until none is left to do (at most ten).
    void idle()
    {
        // The bound matters: a pending error that nobody can take keeps IdleStep answering
        // nonzero, and an open loop would never end.
        for (int k = 0; k < 10 && db->IdleStep() != 0; ++k) {
        }
    }

    linktest::RecordingListener records;
};

TEST_F(FanOutTest, RecordsOfOneElementMergeIntoOneEventWithTheUnionMaskAndTheLastValues)
{
    Sink& subscribed = keep<Sink>();
    Sink& other = keep<Sink>();
    const LONG s = open(subscribed);
    // This one has a session and is advised but subscribes to nothing, so the change below must
    // pass it by.
    open(other);
    subscribe(s, kAddress, linktest::lifo(1, 0, 30, 1, ""));

    // The maximum changes, then the resolution.
    play(kAddress, {linktest::lifo(2, 0, 20, 1, ""), linktest::lifo(3, 0, 20, 2, "")});
    EXPECT_TRUE(subscribed.notes.empty());   // nothing during the dispatch
    ASSERT_EQ(db->PendingChanges().size(), 1u);
    EXPECT_EQ(db->PendingChanges()[0].mask, CHGDFIELDS_CURVAL | CHGDFIELDS_STRING | CHGDFIELDS_MAXVALUE |
                                                CHGDFIELDS_RESOLUTION);

    // The answer tells whether work is left, not whether something was sent: 0 here means that the
    // one change went out and the queue is empty.
    EXPECT_EQ(0, db->IdleStep());
    ASSERT_EQ(subscribed.notes.size(), 1u);
    const Note& n = subscribed.notes[0];
    EXPECT_EQ(n.id, kAddress);
    EXPECT_EQ(n.index, -1);
    // 0x11 is the value together with its text, as in the tests below; the maximum and the
    // resolution add the remaining 0x06.
    EXPECT_EQ(n.flags, 0x17);
    EXPECT_EQ(n.busy, 1);
    EXPECT_EQ(busyDepth, 0);
    EXPECT_EQ(n.dataId, kAddress);
    // The event's own arguments and the data object's heading are checked separately, since a
    // client may read either.
    EXPECT_EQ(n.dataIndex, -1);
    EXPECT_EQ(n.dataFlags, 0x17);
    EXPECT_FALSE(n.host.empty());
    EXPECT_EQ(n.host, osv::LocalHostName());
    EXPECT_EQ(n.dataHost, n.host);
    EXPECT_EQ(n.value.vt, VT_I4);
    EXPECT_EQ(n.value.lVal, 3);
    EXPECT_EQ(n.text, "3");
    EXPECT_EQ(n.maximum.lVal, 20);
    EXPECT_EQ(n.resolution.lVal, 2);
    EXPECT_EQ(n.minimum.vt, VT_I4);
    EXPECT_EQ(n.minimum.lVal, 0);
    EXPECT_TRUE(other.notes.empty());
    EXPECT_TRUE(db->PendingChanges().empty());

    // Delivered once; the cache holds the last record.
    EXPECT_EQ(0, db->IdleStep());
    EXPECT_EQ(subscribed.notes.size(), 1u);
    ParamInfoRecord cached;
    ASSERT_EQ(1, db->Cache().Lookup(kAddress, -1, cached));
    EXPECT_EQ(cached.longInfo.value, 3);
}

// A hand-shake over an enumeration (a request the instrument answers at once): each
// value it moved through is delivered in order, however late the idle steps, up to
// four waiting per element; a fifth value and a change of the masks alone merge
// into the last entry.
TEST_F(FanOutTest, AnEnumerationsValuesItMovedOnFromWhileWaitingAreStillDelivered)
{
    // Six records follow the cached 0x4004. The first four values fill the four places; 0x500004
    // then overwrites 0x4fc004 in the last one, and the narrower valid mask joins the same entry.
    // So 0x4fc004 is the one value that is never delivered.
    const std::vector<uint32_t> entries = {0x4004, 0x14004, 0x18004, 0x1c004, 0x4fc004, 0x500004};
    const uint64_t all[3] = {0x3f, 0, 0}, none[3] = {0, 0, 0}, three[3] = {0x7, 0, 0};
    Sink& sink = keep<Sink>();
    const LONG s = open(sink);
    subscribe(s, kRepet, enumBlock(0x4004, all, none, entries));

    play(kRepet, {enumBlock(0x14004, all, none, entries), enumBlock(0x18004, all, none, entries),
                  enumBlock(0x1c004, all, none, entries), enumBlock(0x4fc004, all, none, entries),
                  enumBlock(0x500004, all, none, entries), enumBlock(0x500004, three, none, entries)});
    ASSERT_EQ(db->PendingChanges().size(), 4u);
    const int32_t delivered[] = {0x14004, 0x18004, 0x1c004, 0x500004};
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(db->PendingChanges()[k].record.enumInfo.value, delivered[k]) << k;
    EXPECT_TRUE(db->PendingChanges()[3].mask & CHGDFIELDS_VALIDENUMMASK);

    // One entry leaves per step, so the answers are 1, 1, 1 and 0. Each note has to show the
    // entry's own value, not the newest.
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(k < 3 ? 1 : 0, db->IdleStep());
        ASSERT_EQ(sink.notes.size(), k + 1);
        EXPECT_EQ(sink.notes[k].value.lVal, delivered[k]) << k;
        // A read between the steps gets the newest value, not the one delivered.
        ParamInfoRecord cached;
        ASSERT_EQ(1, db->Cache().Lookup(kRepet, -1, cached));
        EXPECT_EQ(cached.enumInfo.value, 0x500004) << k;
    }
    // The last entry took over the narrowed mask along with the value: 0x7, the first three
    // positions.
    EXPECT_EQ(sink.notes[3].enumLsw, 0x7);
    EXPECT_TRUE(db->PendingChanges().empty());

    // Only the masks change while the change waits: one entry.
    play(kRepet, {enumBlock(0x1c004, all, none, entries), enumBlock(0x1c004, three, none, entries)});
    // Both records carry the same value 0x1c004, so there is no value that a merge could swallow.
    EXPECT_EQ(db->PendingChanges().size(), 1u);
}

// The mask comes from comparing a record with the cached one. Without a cached record there is
// nothing to compare, so the first record only fills the cache.
TEST_F(FanOutTest, TheFirstRecordOfAnElementNeverReadIsCachedNotFired)
{
    Sink& sink = keep<Sink>();
    const LONG s = open(sink);
    peer->answer(linktest::kGall, Channel::Replies, linktest::ret(5));   // no record to cache
    // The subscription succeeds even though its read brought no record; the next line makes sure
    // that the cache really is empty, or the test would prove nothing.
    ASSERT_EQ(S_OK, db->AddISDBParamNotification(s, 0, kAddress));
    ASSERT_FALSE(db->Cache().Holds(kAddress, -1));

    play(kAddress, {linktest::lifo(4, 0, 30, 1, "")});
    ASSERT_EQ(db->PendingChanges().size(), 1u);
    // The change is queued all the same, with an empty mask, and the idle step takes it off
    // without calling the sink.
    EXPECT_EQ(db->PendingChanges()[0].mask, 0);
    EXPECT_EQ(0, db->IdleStep());
    EXPECT_TRUE(sink.notes.empty());
    EXPECT_TRUE(db->PendingChanges().empty());
    ParamInfoRecord cached;
    ASSERT_EQ(1, db->Cache().Lookup(kAddress, -1, cached));
    EXPECT_EQ(cached.longInfo.value, 4);

    // Now 5 is compared with the cached 4, which gives the value and text flags and the first
    // event.
    play(kAddress, {linktest::lifo(5, 0, 30, 1, "")});
    EXPECT_EQ(0, db->IdleStep());
    ASSERT_EQ(sink.notes.size(), 1u);
    EXPECT_EQ(sink.notes[0].flags, 0x11);
    EXPECT_EQ(sink.notes[0].value.lVal, 5);
}

// Merging keeps an entry's place: the second persistence record updates the entry at the front
// instead of going behind the address. The first event therefore carries 0.125, and 0.25 is never
// seen, since only enumerations keep values they moved on from.
TEST_F(FanOutTest, OneChangePerIdleStepInTheOrderTheyCame)
{
    Sink& sink = keep<Sink>();
    const LONG s = open(sink);
    subscribe(s, kAddress, linktest::lifo(1, 0, 30, 1, ""));
    subscribe(s, kPersistence, fifo(0.5f, "s"));
    play(kPersistence, {fifo(0.25f, "s")});
    play(kAddress, {linktest::lifo(2, 0, 30, 1, "")});
    play(kPersistence, {fifo(0.125f, "s")});   // merges into the first entry

    // Persistence goes out and the address is left, hence 1; the next step empties the queue and
    // answers 0.
    EXPECT_EQ(1, db->IdleStep());
    ASSERT_EQ(sink.notes.size(), 1u);
    EXPECT_EQ(sink.notes[0].id, kPersistence);
    EXPECT_FLOAT_EQ(sink.notes[0].value.fltVal, 0.125f);
    EXPECT_EQ(0, db->IdleStep());
    ASSERT_EQ(sink.notes.size(), 2u);
    EXPECT_EQ(sink.notes[1].id, kAddress);
}

TEST_F(FanOutTest, MessagesRunDuringADeliveryNeitherReenterTheStepNorLoseAChange)
{
    Sink& sink = keep<Sink>();
    const LONG s = open(sink);
    subscribe(s, kAddress, linktest::lifo(1, 0, 30, 1, ""));
    subscribe(s, kPersistence, fifo(0.5f, "s"));
    // Subscribed in advance, so that the record arriving during the delivery has a cached value to
    // differ from and is fired later.
    subscribe(s, kAcqCount, llio(1));
    play(kAddress, {linktest::lifo(2, 0, 30, 1, "")});
    play(kPersistence, {fifo(0.25f, "s")});
    // While the first event is with the client, a change record arrives and an
    // idle pass runs from a message (as the server's loop may): it steps nothing.
    sink.during = [&] {
        sink.during = nullptr;
        play(kAcqCount, {llio(2)});
        EXPECT_TRUE(link->IsLinkUp());
        EXPECT_EQ(0, link->IdleStep());
    };
    // Only the address is delivered in this step. The inner step answers 0 although changes are
    // waiting, because a delivery is already under way; the single note below shows that it sent
    // nothing.
    EXPECT_EQ(1, link->IdleStep());
    ASSERT_EQ(sink.notes.size(), 1u);
    EXPECT_EQ(sink.notes[0].id, kAddress);
    // The delivered entry is gone and the record that arrived meanwhile stands behind the older
    // one, so the order of arrival survives the interruption.
    ASSERT_EQ(db->PendingChanges().size(), 2u);
    EXPECT_EQ(db->PendingChanges()[0].id, kPersistence);
    EXPECT_EQ(db->PendingChanges()[1].id, kAcqCount);
    EXPECT_EQ(1, link->IdleStep());
    EXPECT_EQ(0, link->IdleStep());
    ASSERT_EQ(sink.notes.size(), 3u);
    EXPECT_EQ(sink.notes[1].id, kPersistence);
    EXPECT_EQ(sink.notes[2].id, kAcqCount);
    EXPECT_EQ(sink.notes[2].value.decVal.Lo64, 2u);
}

// The properties each record kind puts, with a check of what the sink saw.
TEST_F(FanOutTest, PropertiesPerRecordKind)
{
    // ACQbuttonStop, ACQsingleSeq, ALL and seven more enumerators
    const std::vector<uint32_t> entries = {0x4004, 0x14004, 0x18004, 0x1c004, 0x4fc004,
                                           0x500004, 0x504004, 0x660004, 0x664004, 0x6b0004};
    // The first block is cached by the subscription and the second is played as a change, so the
    // flags each check expects are the differences between the two.
    struct Case {
        const char* name;
        int32_t id;
        Bytes first, second;
        std::function<void(const Note&)> check;
    };
    const Case cases[] = {
        {"64-bit -1 as a decimal of all ones", kAcqCount, llio(7), llio(-1),
         [](const Note& n) {
             // A decimal has its sign apart from its 64 value bits, and the bits are copied as
             // they are with sign 0. So -1 shows as all ones and the minimum -5 as 2^64 - 5, while
             // the text still reads "-1".
             ASSERT_EQ(n.value.vt, VT_DECIMAL);
             EXPECT_EQ(n.value.decVal.Lo64, ~0ULL);
             EXPECT_EQ(n.value.decVal.Hi32, 0u);
             EXPECT_EQ(n.value.decVal.sign, 0);
             EXPECT_EQ(n.value.decVal.scale, 0);
             EXPECT_EQ(n.minimum.vt, VT_DECIMAL);
             EXPECT_EQ(n.minimum.decVal.Lo64, static_cast<uint64_t>(-5));
             EXPECT_EQ(n.maximum.decVal.Lo64, 1ULL << 40);
             EXPECT_EQ(n.resolution.decVal.Lo64, 1u);
             EXPECT_EQ(n.text, "-1");
             EXPECT_EQ(n.flags, 0x11);
         }},
        {"float with units", kPersistence, fifo(0.5f, "s"), fifo(2.5e-3f, "V"),
         [](const Note& n) {
             // The value changes to 0.0025 and the unit from s to V, so the units flag joins the
             // usual two. The text scales the number and takes the prefix: 2.5mV.
             ASSERT_EQ(n.value.vt, VT_R4);
             EXPECT_FLOAT_EQ(n.value.fltVal, 2.5e-3f);
             EXPECT_EQ(n.maximum.vt, VT_R4);
             EXPECT_FLOAT_EQ(n.maximum.fltVal, 10.0f);
             EXPECT_FLOAT_EQ(n.resolution.fltVal, 0.5f);
             EXPECT_EQ(n.text, "2.5mV");
             EXPECT_EQ(n.units, "V");
             EXPECT_EQ(n.flags, 0x11 | CHGDFIELDS_UNITS);
         }},
        {"string", kTimeUnits, linkpeer::strChunk("s"), linkpeer::strChunk("div"),
         [](const Note& n) {
             // A string record has the same content in both the value and the text property.
             ASSERT_EQ(n.value.vt, VT_BSTR);
             EXPECT_EQ(text(n.value.bstrVal), "div");
             EXPECT_EQ(n.text, "div");
         }},
        {"enumeration: the valid enumerators and every entry's count", kRepet,
         enumBlock(0x4004, {0x1, 0, 0}, {0, 0, 0}, entries),
         enumBlock(0x18004, {0x25, 0x3ULL << 33, 0}, {0x2, 0x5ULL << 32, 0}, entries),
         [&](const Note& n) {
             EXPECT_EQ(n.value.vt, VT_I4);
             EXPECT_EQ(n.value.lVal, 0x18004);
             EXPECT_EQ(n.text, osv::isdbDictionary().enumText(0x18004));
             EXPECT_EQ(n.valueList.vt, VT_ARRAY | VT_I4);
             // Mask 0x25 has bits 0, 2 and 5 set, which picks the entries at those positions out
             // of the ten. The set positions 97 and 98 lie beyond the entries and add nothing.
             EXPECT_EQ(elements<LONG>(n.valueList), (std::vector<LONG>{0x4004, 0x18004, 0x500004}));
             EXPECT_EQ(n.listSize, 10);
             // Counted within the filtered list: 0x18004 is at position 2 of the entries but at 1
             // among the valid ones. The list size, by contrast, counts all ten entries.
             EXPECT_EQ(n.listIndex, 1);
             EXPECT_EQ(n.enumLsw, 0x25);
             EXPECT_EQ(n.enumMsw, 0x6);   // positions 97 and 98
             EXPECT_EQ(n.grayLsw, 0x2);
             EXPECT_EQ(n.grayMsw, 0x5);
             EXPECT_EQ(n.flags, 0x11 | CHGDFIELDS_VALIDENUMMASK | CHGDFIELDS_VALIDGRAYMASK | CHGDFIELDS_LISTINDEX);
         }},
        {"long list: the range's values, zero beyond the count", kRecLength,
         llif(10, 0, 2, {10, 20, 30}, {1, 2}, "pts"), llif(20, 1, 4, {10, 20, 30}, {1, 2}, "pts"),
         [](const Note& n) {
             EXPECT_EQ(n.value.vt, VT_I4);
             EXPECT_EQ(n.value.lVal, 20);
             EXPECT_EQ(n.text, "20pts");
             EXPECT_EQ(n.valueList.vt, VT_ARRAY | VT_I4);
             // Positions 1 to 4 of three values: 20 and 30 exist, positions 3 and 4 are filled
             // with zero, so the array is always as long as the range says.
             EXPECT_EQ(elements<LONG>(n.valueList), (std::vector<LONG>{20, 30, 0, 0}));
             EXPECT_EQ(n.listSize, 3);
             // Relative to the range's start, so 20, at position 1 of the whole list, has index 0.
             EXPECT_EQ(n.listIndex, 0);
             EXPECT_EQ(n.valStart, 1);
             EXPECT_EQ(n.valEnd, 4);
             EXPECT_EQ(n.resStart, 0);
             EXPECT_EQ(n.resEnd, 1);
             EXPECT_EQ(elements<LONG>(n.resolutionList), (std::vector<LONG>{1, 2}));
             EXPECT_EQ(n.resListSize, 2);
             EXPECT_EQ(n.units, "pts");
             // The first block's range was 0 to 2 and this one is 1 to 4, so both ends are flagged
             // along with the value.
             EXPECT_EQ(n.flags, 0x11 | CHGDFIELDS_VALRANGESTART | CHGDFIELDS_VALRANGEEND);
         }},
        {"double list", kTimePerDiv, blocks::dlif(12, 12), blocks::dlif(8, 12),
         [](const Note& n) {
             EXPECT_EQ(n.value.vt, VT_R8);
             EXPECT_DOUBLE_EQ(n.value.dblVal, 2.5e-6);
             EXPECT_EQ(n.valueList.vt, VT_ARRAY | VT_R8);
             // positions 7 and 8 of 8 values
             const std::vector<double> values = elements<double>(n.valueList);
             ASSERT_EQ(values.size(), 2u);
             EXPECT_DOUBLE_EQ(values[0], 7e-9);
             EXPECT_EQ(values[1], 0.0);
             EXPECT_EQ(n.listSize, 8);
             // The value 2.5e-6 is not among the two values shown for the range, and -1 says so.
             EXPECT_EQ(n.listIndex, -1);
             EXPECT_EQ(n.resolutionList.vt, VT_ARRAY | VT_R8);
             const std::vector<double> resolutions = elements<double>(n.resolutionList);
             ASSERT_EQ(resolutions.size(), 2u);
             EXPECT_DOUBLE_EQ(resolutions[0], 10e-3);
             EXPECT_DOUBLE_EQ(resolutions[1], 11e-3);
             EXPECT_EQ(n.resListSize, 12);
             EXPECT_EQ(n.flags, 0x11 | CHGDFIELDS_VALLIST);
         }},
    };
    Sink& sink = keep<Sink>();
    const LONG s = open(sink);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One sink and session serve all the cases, so the notes of the previous one have to go.
        // Earlier subscriptions stay in force, but only this case's element is played.
        sink.notes.clear();
        subscribe(s, c.id, c.first);
        play(c.id, {c.second});
        idle();
        ASSERT_EQ(sink.notes.size(), 1u);
        EXPECT_EQ(sink.notes[0].id, c.id);
        c.check(sink.notes[0]);
    }
}

TEST_F(FanOutTest, ARecordKindOutsideOneToTenFillsOnlyTheHeadingAndIsNotFired)
{
    Sink& sink = keep<Sink>();
    const LONG s = open(sink);
    subscribe(s, kAddress, linktest::lifo(1, 0, 30, 1, ""));
    // An ordinary change first, so that the data object holds a value, 9, which the odd record
    // could be seen to overwrite.
    play(kAddress, {linktest::lifo(9, 0, 30, 1, "")});
    idle();
    ASSERT_EQ(sink.notes.size(), 1u);

    ParamInfoRecord odd{};
    odd.type = 11;
    // Called directly, since this record does not come from the board. It must neither reach the
    // sink nor enter the cache, yet the identifier, index and flags are already in the data object
    // afterwards.
    db->DeliverChange(0x15805c, 2, odd, 0x11);
    EXPECT_EQ(sink.notes.size(), 1u);
    ParamInfoRecord cached;
    EXPECT_EQ(0, db->Cache().Lookup(0x15805c, 2, cached));
    IChgNotifyData* d = db->NotifyData();
    ISDBPARAM_TYPE id{};
    LONG index = 0, flags = 0;
    CComVariant value;
    d->get_ID(&id);
    d->get_Index(&index);
    d->get_ChgdAttrFlags(&flags);
    d->get_CurrentValue(&value);
    EXPECT_EQ(id, 0x15805c);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(flags, 0x11);
    EXPECT_EQ(value.lVal, 9);   // the last change's
}

TEST_F(FanOutTest, AChangeAfterAKnobReleaseKeepsWhatItDoesNotSet)
{
    Sink& sink = keep<Sink>();
    const LONG s = open(sink);
    const std::vector<uint32_t> entries = {0x4004, 0x14004, 0x18004};
    subscribe(s, kRepet, enumBlock(0x4004, {0x7, 0, 0}, {0, 0, 0}, entries));
    subscribe(s, kAddress, linktest::lifo(1, 0, 30, 1, ""));
    // Narrows the valid mask from 0x7 to 0x3 and so leaves a list of two entries in the data
    // object, which the later events are measured against.
    play(kRepet, {enumBlock(0x14004, {0x3, 0, 0}, {0, 0, 0}, entries)});
    idle();
    ASSERT_EQ(sink.notes.size(), 1u);

    // A release of knob 1 from kPersistence, filled and fired as the release does.
    IChgNotifyData* d = db->NotifyData();
    d->put_ID(ISDBPARAM_TYPE(kPersistence));
    d->put_Index(-1);
    // A host name other than the local one, so that the change afterwards can be seen to write its
    // own.
    d->put_LocalHostName(CComBSTR("elsewhere"));
    d->put_ChgdAttrFlags(CHGDFIELDS_MPK_TOP_DEASSIGN);
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(S_OK, d->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    {
        osv::ServerBusyScope busy;
        // The session has no subscription to kPersistence, yet the event arrives: knob flags get
        // past the session filter without one.
        EXPECT_EQ(S_OK, db->FireToSinks(CComBSTR("elsewhere"), kPersistence, -1, CHGDFIELDS_MPK_TOP_DEASSIGN, dispatch));
    }
    ASSERT_EQ(sink.notes.size(), 2u);

    play(kAddress, {linktest::lifo(6, 0, 30, 1, "")});
    idle();
    ASSERT_EQ(sink.notes.size(), 3u);
    const Note& release = sink.notes[1];
    const Note& change = sink.notes[2];
    EXPECT_EQ(change.dataId, kAddress);
    EXPECT_EQ(change.dataIndex, -1);
    EXPECT_EQ(change.dataFlags, 0x11);
    EXPECT_EQ(change.dataHost, osv::LocalHostName());
    EXPECT_EQ(change.value.lVal, 6);
    // A long sets neither the list nor the masks: they are what the release showed.
    EXPECT_EQ(elements<LONG>(change.valueList), elements<LONG>(release.valueList));
    EXPECT_EQ(elements<LONG>(change.valueList), (std::vector<LONG>{0x4004, 0x14004}));
    EXPECT_EQ(change.listSize, release.listSize);
    // The size still counts the enumeration's three entries, although two of them are in the list;
    // the long change that follows has no list of its own to put there.
    EXPECT_EQ(change.listSize, 3);
    EXPECT_EQ(change.enumLsw, 0x3);
    EXPECT_EQ(change.listIndex, 1);
}

TEST_F(FanOutTest, AChangeIsFiredAgainUnderEverySlotThatPointsAtIt)
{
    Sink& subscribed = keep<Sink>();
    Sink& everyone = keep<Sink>();
    const LONG s = open(subscribed);
    open(everyone);
    subscribe(s, kAddress, linktest::lifo(1, 0, 30, 1, ""));
    // Slot 0 and slot 1 set the element, slot 3 reads it; slot 2 sets another index.
    ASSERT_EQ(S_OK, db->SetRedirectionEx(s, ISDBPARAM_TYPE(1), ISDBPARAM_TYPE(kAddress), -1, ISDBPARAM_TYPE(0), -1));
    ASSERT_EQ(S_OK, db->SetRedirectionEx(s, ISDBPARAM_TYPE(0), ISDBPARAM_TYPE(kAddress), -1, ISDBPARAM_TYPE(0), -1));
    ASSERT_EQ(S_OK, db->SetRedirectionEx(s, ISDBPARAM_TYPE(3), ISDBPARAM_TYPE(kPersistence), -1, ISDBPARAM_TYPE(kAddress), -1));
    // Same identifier but index 0, so it must not match a change of index -1. The pair is compared
    // as a whole.
    ASSERT_EQ(S_OK, db->SetRedirectionEx(s, ISDBPARAM_TYPE(2), ISDBPARAM_TYPE(kAddress), 0, ISDBPARAM_TYPE(0), -1));
    subscribed.notes.clear();   // what the assignments themselves sent
    everyone.notes.clear();

    play(kAddress, {linktest::lifo(8, 0, 30, 1, "")});
    idle();
    // The element's set identifier is a slot's: the session without a subscription gets it too.
    for (Sink* sink : {&subscribed, &everyone}) {
        // The element itself and slots 0, 1 and 3. Slots 0 and 1 were given only a set identifier,
        // which Assign also stores as the get pair, and still each is announced once. Slot 3
        // matches through its get pair alone.
        ASSERT_EQ(sink->notes.size(), 4u);
        // The element's own event comes first, then the slots in ascending number, each with index
        // -1.
        const std::pair<int32_t, int32_t> expected[] = {{kAddress, -1}, {0, -1}, {1, -1}, {3, -1}};
        for (size_t k = 0; k < 4; ++k) {
            const Note& n = sink->notes[k];
            EXPECT_EQ(std::make_pair(n.id, n.index), expected[k]) << k;
            EXPECT_EQ(n.flags, 0x11) << k;
            EXPECT_EQ(n.dataId, kAddress) << k;   // the data object keeps the real identifier
            EXPECT_EQ(n.value.lVal, 8) << k;
            EXPECT_EQ(n.busy, 1) << k;
        }
    }
    EXPECT_EQ(busyDepth, 0);
}

TEST_F(FanOutTest, PendingErrorsWaitForASubscriptionAndAreDeliveredOnce)
{
    // error type 4, value 77, user 3, confirmer 0x158054 -1: no sink is advised yet
    peer->play(Channel::Events, linkpeer::message(linktest::kEevt, uw(4) + iw(77) + uw(2) + iw(3) + uw(0x158054) + iw(-1)));
    // The error has to be waiting before the sink connects, so that the steps below show it being
    // kept rather than arriving late.
    ASSERT_TRUE(pumpUntil([&] { return !db->PendingErrors().empty(); }, 20000));

    Sink& sink = keep<Sink>();
    const LONG s = open(sink);
    // An advised sink is not enough. The error stays queued, and the step answers 1 each time
    // because work is still left.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(1, db->IdleStep());   // nobody subscribes: it stays
    EXPECT_TRUE(sink.notes.empty());
    ASSERT_EQ(db->PendingErrors().size(), 1u);

    // A failed delivery keeps it for the next step.
    subscribe(s, kAddress, linktest::lifo(1, 0, 30, 1, ""));
    // The sink is called and notes the event, but its failure result keeps the error queued. That
    // is why two notes exist in the end for an error delivered once.
    sink.result = E_FAIL;
    EXPECT_EQ(1, db->IdleStep());
    ASSERT_EQ(sink.notes.size(), 1u);
    ASSERT_EQ(db->PendingErrors().size(), 1u);
    sink.result = S_OK;
    EXPECT_EQ(0, db->IdleStep());
    ASSERT_EQ(sink.notes.size(), 2u);
    EXPECT_TRUE(db->PendingErrors().empty());
    const Note& n = sink.notes[1];
    EXPECT_EQ(n.flags, CHGDFIELDS_ERROR);
    // The value property carries the error's type, 4, and not its value of 77; the user and the
    // confirmer have properties of their own.
    EXPECT_EQ(n.value.lVal, 4);
    EXPECT_EQ(n.userId, 3);
    EXPECT_EQ(n.confirmerId, 0x158054);
    EXPECT_EQ(n.busy, 1);
    EXPECT_EQ(0, db->IdleStep());
    EXPECT_EQ(sink.notes.size(), 2u);
}

// No session subscribes here, yet FireToSinks calls the advised sinks. Waiting for a subscription
// is therefore the idle step's doing, not part of firing.
TEST_F(FanOutTest, FiringSkipsFailingSinksAndAnswersTheLastCall)
{
    Sink& thrower = keep<Sink>();
    Sink& fine = keep<Sink>();
    Sink& failing = keep<Sink>();
    Sink& late = keep<Sink>();
    thrower.throws = true;
    failing.result = E_ABORT;
    open(thrower);
    open(fine);
    const LONG f = open(failing);
    // A sink advised while the first one is called waits for the next event.
    CComPtr<IConnectionPoint> cp;
    ASSERT_EQ(S_OK, db->FindConnectionPoint(IID_IISDBParamsChangeEvent, &cp));
    LONG lateSession = 0;
    ASSERT_EQ(S_OK, db->OpenISDBSession(&late, &lateSession));
    DWORD lateCookie = 0;
    // Advised only once, since the cookie is set from then on and the later firings run this hook
    // again.
    thrower.during = [&] {
        if (!lateCookie) cp->Advise(&late, &lateCookie);
    };

    IChgNotifyData* d = db->NotifyData();
    d->put_ChgdAttrFlags(CHGDFIELDS_ERROR);
    CComPtr<IDispatch> data;
    ASSERT_EQ(S_OK, d->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&data)));
    CComBSTR host("h");
    // The exception is skipped, the second sink answers S_OK and the third E_ABORT. The last
    // answer is returned, whatever came before it.
    EXPECT_EQ(E_ABORT, db->FireToSinks(host, 0, 0, CHGDFIELDS_ERROR, data));
    EXPECT_EQ(thrower.notes.size(), 1u);
    EXPECT_EQ(fine.notes.size(), 1u);
    EXPECT_EQ(failing.notes.size(), 1u);
    EXPECT_TRUE(late.notes.empty());
    ASSERT_NE(lateCookie, 0u);

    // Without the failing one the last call is the late sink's.
    late.result = S_FALSE;
    // Closing the session also ends the calls to its sink, although it was never unadvised; its
    // count stays at 1 below.
    ASSERT_EQ(S_OK, db->CloseISDBSession(f));
    EXPECT_EQ(S_FALSE, db->FireToSinks(host, 0, 0, CHGDFIELDS_ERROR, data));
    EXPECT_EQ(late.notes.size(), 1u);
    EXPECT_EQ(failing.notes.size(), 1u);

    // Only a sink that throws, or a filter that throws: none was called.
    for (Sink* s : {&fine, &late}) s->throws = true;
    // With the failing sink gone and the other three throwing, no call gives an answer, so the
    // result is E_FAIL.
    EXPECT_EQ(E_FAIL, db->FireToSinks(host, 0, 0, CHGDFIELDS_ERROR, data));
    ThrowingData broken;
    const size_t before = thrower.notes.size();
    // The data object throws when the filter queries it, before any sink is reached, so the
    // unchanged count tells this E_FAIL from the one above.
    EXPECT_EQ(E_FAIL, db->FireToSinks(host, 0, 0, CHGDFIELDS_ERROR, &broken));
    EXPECT_EQ(thrower.notes.size(), before);
}

}  // namespace
}  // namespace dbtest
