// Sessions, private access, subscriptions and error events of the object, its
// link up against the scripted board end.
#include <cstdlib>

#include "database_fixture.h"

namespace dbtest {
namespace {

// A client's event sink: every notification as a line.
class Sink : public IISDBParamsChangeEvent {
public:
    // The sink answers for its event interface and both bases with one pointer. A successful query
    // also counts a reference, so refs shows what the object still holds on it.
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
    // Reaching 0 deletes nothing, so a test can still read refs, calls and texts after the object
    // has let go of the sink.
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    // One call adds one entry to calls and one to texts, so both share an index. A value that is
    // not VT_I4 prints as -999, which makes a wrong type show up in the comparison. The host is
    // reduced to none or named, so the expected line does not depend on the actual name.
    HRESULT ISDBChangeNotify(BSTR host, ISDBPARAM_TYPE id, LONG index, ISDBCHGD_FIELDS_TYPE flags, IDispatch* data) override
    {
        CComPtr<IChgNotifyData> d;
        data->QueryInterface(IID_IChgNotifyData, reinterpret_cast<void**>(&d));
        BSTR t = nullptr;
        LONG user = 0, type = 0;
        CComVariant value;
        d->get_CurrentStringValue(&t);
        d->get_UserID(&user);
        d->get_ErrorType(&type);
        d->get_CurrentValue(&value);
        char line[256];
        std::snprintf(line, sizeof line, "id %d index %d flags %#x user %d type %d value %d host %s", int(id),
                      int(index), unsigned(flags), int(user), int(type), value.vt == VT_I4 ? int(value.lVal) : -999,
                      text(host).empty() ? "none" : "named");
        calls.push_back(line);
        texts.push_back(text(t));
        // The getter handed over the string, so it is freed here once texts has its own copy.
        SysFreeString(t);
        return S_OK;
    }
    HRESULT ISDBChangeNotifyEx(LONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT GetSessionID(LONG*) override { return E_NOTIMPL; }

    // Starts at 1 for the test's own reference; a count of 2 therefore means the object holds one.
    ULONG refs = 1;
    std::vector<std::string> calls, texts;
};

// An object without the event interface.
class NotASink : public IUnknown {
public:
    // Knowing IUnknown alone, it fails the query for the event interface. That is what makes
    // opening a session or advising with it fail.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = riid == IID_IUnknown ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    // Both counts are fixed numbers and no reference governs the lifetime, so an instance may also
    // live on the stack.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

// Connects a sink for events and returns the cookie that Unadvise needs. This is independent of
// opening a session: a sink needs both before it gets an error event. The checks are EXPECT
// because gtest's ASSERT cannot be used in a function that returns a value.
DWORD advise(CISDBParams* db, IUnknown* sink)
{
    CComPtr<IConnectionPoint> cp;
    EXPECT_EQ(S_OK, db->FindConnectionPoint(IID_IISDBParamsChangeEvent, &cp));
    DWORD cookie = 0;
    EXPECT_EQ(S_OK, cp->Advise(sink, &cookie));
    return cookie;
}

TEST_F(DatabaseTest, SessionNumbersAreNeverReused)
{
    NotASink& bad = keep<NotASink>();
    Sink& good = keep<Sink>();
    LONG s = 0;
    EXPECT_EQ(E_INVALIDARG, db->OpenISDBSession(&bad, &s));
    EXPECT_EQ(takeError().description, "Invalid argument pointer.");
    EXPECT_EQ(s, 1);   // the failed open took its number
    ASSERT_EQ(S_OK, db->OpenISDBSession(&good, &s));
    EXPECT_EQ(s, 2);
    // One reference is the sink's own, the other belongs to the open session.
    EXPECT_EQ(good.refs, 2u);
    // A null argument is refused before a number is taken: the sink without the interface used 1,
    // the good one 2, and after these two calls the next open still gets 3.
    EXPECT_EQ(E_INVALIDARG, db->OpenISDBSession(nullptr, &s));
    EXPECT_EQ(E_INVALIDARG, db->OpenISDBSession(&good, nullptr));

    LONG valid = -1;
    EXPECT_EQ(S_OK, db->ValidateSession(2, &valid));
    EXPECT_EQ(valid, 1);
    // Closing gives back the session's reference, so refs drops from 2 to 1. The second close then
    // finds no session 2.
    EXPECT_EQ(S_OK, db->CloseISDBSession(2));
    EXPECT_EQ(good.refs, 1u);
    EXPECT_EQ(E_INVALIDARG, db->CloseISDBSession(2));
    ErrorSeen e = takeError();
    EXPECT_EQ(e.description, "Invalid session value.");
    EXPECT_EQ(e.source, "ISDBParams.ISDBParams.1");
    EXPECT_TRUE(e.iid == IID_IISDBParams);
    // An unknown number is no error for this method: it returns S_OK and the answer is in the
    // output alone.
    EXPECT_EQ(S_OK, db->ValidateSession(2, &valid));
    EXPECT_EQ(valid, 0);
    // Number 2 is free again but is not handed out, so a client still holding it cannot reach
    // someone else's session.
    ASSERT_EQ(S_OK, db->OpenISDBSession(&good, &s));
    EXPECT_EQ(s, 3);
    // A second object counts from 1 again.
    LONG other = 0;
    ASSERT_EQ(S_OK, make()->OpenISDBSession(&good, &other));
    EXPECT_EQ(other, 1);
}

TEST_F(DatabaseTest, PrivateAccessTakesTheWholePasswordOnly)
{
    Sink& sink = keep<Sink>();
    LONG s = 0;
    ASSERT_EQ(S_OK, db->OpenISDBSession(&sink, &s));
    // Different case, a missing letter, a trailing blank and nothing at all: the comparison is
    // exact, with no trimming.
    for (const char* wrong : {"Quokkas", "quokka", "quokkas ", ""}) {
        EXPECT_EQ(E_INVALIDARG, db->EnablePrivateISDBAccess(s, VARIANT_TRUE, CComBSTR(wrong))) << wrong;
        EXPECT_EQ(takeError().description, "Invalid password.");
        EXPECT_EQ(E_INVALIDARG, db->EnablePrivateISDBAccess(99, VARIANT_TRUE, CComBSTR(wrong))) << wrong;
    }
    EXPECT_EQ(E_INVALIDARG, db->EnablePrivateISDBAccess(s, VARIANT_TRUE, nullptr));
    EXPECT_EQ(db->Sessions()[0].privateAccess, 0);
    // Session 99 is not open. With the right password the call still returns S_OK, so the result
    // tells about the password and not about the session; the one open session keeps its 0.
    EXPECT_EQ(S_OK, db->EnablePrivateISDBAccess(99, VARIANT_TRUE, CComBSTR("quokkas")));
    EXPECT_EQ(db->Sessions()[0].privateAccess, 0);
    EXPECT_EQ(S_OK, db->EnablePrivateISDBAccess(s, VARIANT_TRUE, CComBSTR("quokkas")));
    // The flag keeps the VARIANT_BOOL as passed, and VARIANT_TRUE is -1, not 1.
    EXPECT_EQ(db->Sessions()[0].privateAccess, -1);

    // The setting replaces the password; empty, it lets nobody in.
    setenv("MVL_ISDB_PRIVATE_PASSWORD", "Wombat7", 1);
    // The same object sees the new setting at once, so it is looked up per call. Turning access
    // off needs the password just as turning it on does.
    EXPECT_EQ(E_INVALIDARG, db->EnablePrivateISDBAccess(s, VARIANT_FALSE, CComBSTR("quokkas")));
    EXPECT_EQ(S_OK, db->EnablePrivateISDBAccess(s, VARIANT_FALSE, CComBSTR("Wombat7")));
    EXPECT_EQ(db->Sessions()[0].privateAccess, 0);
    setenv("MVL_ISDB_PRIVATE_PASSWORD", "", 1);
    EXPECT_EQ(E_INVALIDARG, db->EnablePrivateISDBAccess(s, VARIANT_TRUE, CComBSTR("")));
    // The environment belongs to the whole process; left set, it would change the password for
    // tests that run later.
    unsetenv("MVL_ISDB_PRIVATE_PASSWORD");
}

TEST_F(DatabaseTest, EachSubscriptionNeedsItsOwnRemoval)
{
    peer->answer(linktest::kGall, Channel::Replies, linktest::retv(kAddress, -1, linktest::lifo(-1, -1, 30, 1, "")));
    Sink& sink = keep<Sink>();
    LONG s = 0;
    ASSERT_EQ(S_OK, db->OpenISDBSession(&sink, &s));
    // No row of the parameter table has this identifier, yet subscribing to it succeeds.
    const int32_t notInARow = 0x7FFFC054;
    EXPECT_EQ(S_OK, db->AddISDBParamNotification(s, 0, kAddress));
    EXPECT_EQ(S_OK, db->AddISDBParamNotification(s, 0, kAddress));
    EXPECT_EQ(S_OK, db->AddISDBParamNotification(s, 0, notInARow));
    // The row's element was read fresh each time; the identifier without a row not at all.
    EXPECT_EQ(requestsOf(linktest::kGall).size(), 2u);
    ASSERT_EQ(db->Subscriptions().size(), 2u);
    // Each pair is a session and its count. The two calls for kAddress share one entry with count
    // 2 instead of making two entries.
    EXPECT_EQ(db->Subscriptions()[0].sessions, (std::vector<std::pair<int32_t, int32_t>>{{s, 2}}));

    // A second argument of 1 addresses all entries, and the identifier is passed as 0. kAddress
    // goes from 2 to 1 and stays; the other goes from 1 to 0 and its entry disappears.
    EXPECT_EQ(S_OK, db->RemoveISDBParamNotification(s, 1, 0));   // one from each
    ASSERT_EQ(db->Subscriptions().size(), 1u);
    EXPECT_EQ(db->Subscriptions()[0].id, kAddress);
    EXPECT_EQ(S_OK, db->RemoveISDBParamNotification(s, 0, kAddress));
    EXPECT_TRUE(db->Subscriptions().empty());

    EXPECT_EQ(E_INVALIDARG, db->AddISDBParamNotification(s + 1, 0, kAddress));
    EXPECT_EQ(takeError().description, "Invalid session value.");
    EXPECT_EQ(E_INVALIDARG, db->RemoveISDBParamNotification(s + 1, 1, 0));

    // Closing takes one subscription of the session out of every entry.
    EXPECT_EQ(S_OK, db->AddISDBParamNotification(s, 0, notInARow));
    EXPECT_EQ(S_OK, db->AddISDBParamNotification(s, 0, notInARow));
    // Two subscriptions were added, so the count goes from 2 to 1 and the entry outlives its
    // session. An entry can therefore name a session that is no longer open.
    EXPECT_EQ(S_OK, db->CloseISDBSession(s));
    ASSERT_EQ(db->Subscriptions().size(), 1u);
    EXPECT_EQ(db->Subscriptions()[0].sessions, (std::vector<std::pair<int32_t, int32_t>>{{s, 1}}));
}

TEST_F(DatabaseTest, AnErrorEventReachesTheAdvisedOpenSessions)
{
    Sink& both = keep<Sink>();
    Sink& adviseOnly = keep<Sink>();
    Sink& sessionOnly = keep<Sink>();
    Sink& closed = keep<Sink>();
    LONG s = 0;
    // The sessions get the numbers 1, 2 and 3 in this order, and s ends up with the last one. The
    // close further down relies on that, as does the later CloseISDBSession(1), which means the
    // sink named both.
    ASSERT_EQ(S_OK, db->OpenISDBSession(&both, &s));
    ASSERT_EQ(S_OK, db->OpenISDBSession(&sessionOnly, &s));
    ASSERT_EQ(S_OK, db->OpenISDBSession(&closed, &s));
    advise(db, &adviseOnly);
    advise(db, &both);
    advise(db, &closed);
    // Closes session 3 while its sink stays advised, the case of a client that ended its session
    // but kept its connection.
    ASSERT_EQ(S_OK, db->CloseISDBSession(s));

    // error type 4 (a code with a text), error value 77, user 3, confirmer 0x158054 index -1
    auto eevt = [](uint32_t type) {
        // The words follow the order of the message: error type, error value, a 2, user, confirmer
        // and index.
        return linkpeer::message(linktest::kEevt, uw(type) + iw(77) + uw(2) + iw(3) + uw(0x158054) + iw(-1));
    };
    peer->play(Channel::Events, eevt(4));
    // The event comes in over the link asynchronously, so the test has to pump until the first
    // notification has arrived.
    ASSERT_TRUE(pumpUntil([&] { return !both.calls.empty(); }, 20000));
    // The two numbers change names on the way: the message's error type 4 arrives as the current
    // value, its error value 77 as the ErrorType. The confirmer does not come through; id and
    // index are 0.
    EXPECT_EQ(both.calls, (std::vector<std::string>{"id 0 index 0 flags 0x80000 user 3 type 77 value 4 host named"}));
    EXPECT_EQ(both.texts[0], osv::instrumentErrorText(4));
    // Without this check, two empty texts would pass the comparison above.
    EXPECT_FALSE(both.texts[0].empty());
    EXPECT_TRUE(adviseOnly.calls.empty());
    EXPECT_TRUE(sessionOnly.calls.empty());
    EXPECT_TRUE(closed.calls.empty());
    EXPECT_TRUE(db->PendingErrors().empty());

    // No session takes it: it waits among the pending errors.
    ASSERT_EQ(S_OK, db->CloseISDBSession(1));
    peer->play(Channel::Events, eevt(5));
    ASSERT_TRUE(pumpUntil([&] { return !db->PendingErrors().empty(); }, 20000));
    EXPECT_EQ(db->PendingErrors()[0].errorCode, 5);
    EXPECT_EQ(db->PendingErrors()[0].userId, 3);
    EXPECT_EQ(both.calls.size(), 1u);
}

}  // namespace
}  // namespace dbtest

namespace dbtest {
namespace {

TEST_F(DatabaseTest, TheObjectsInterfaces)
{
    for (const IID* iid : {&IID_IISDBParams, &IID__IISDBPrivateParams, &IID_IDispatch, &IID_ISupportErrorInfo,
                           &IID_IConnectionPointContainer, &IID_IUnknown}) {
        IUnknown* p = nullptr;
        // Each successful query adds a reference, which the loop gives back at once.
        EXPECT_EQ(S_OK, db->QueryInterface(*iid, reinterpret_cast<void**>(&p)));
        if (p) p->Release();
    }
    IUnknown* none = nullptr;
    EXPECT_EQ(E_NOINTERFACE, db->QueryInterface(IID_IChgNotifyData, reinterpret_cast<void**>(&none)));
    // IDispatch is the dispatch part of IISDBParams.
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(S_OK, db->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    EXPECT_EQ(dispatch, static_cast<IDispatch*>(static_cast<IISDBParams*>(db)));
    dispatch->Release();
    EXPECT_EQ(S_OK, db->InterfaceSupportsErrorInfo(IID_IISDBParams));
    // S_FALSE is a success code, so a SUCCEEDED test would not tell this answer from S_OK; callers
    // must compare the value.
    EXPECT_EQ(S_FALSE, db->InterfaceSupportsErrorInfo(IID__IISDBPrivateParams));

    NotASink outer;
    IUnknown* aggregated = nullptr;
    // A non-null outer object asks for aggregation, which the class refuses, leaving the output
    // null.
    EXPECT_EQ(CLASS_E_NOAGGREGATION,
              CISDBParams::_CreatorClass::CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&aggregated)));
    EXPECT_EQ(aggregated, nullptr);

    CComPtr<IConnectionPoint> cp;
    EXPECT_EQ(CONNECT_E_NOCONNECTION, db->FindConnectionPoint(IID_IChgNotifyData, &cp));
    ASSERT_EQ(S_OK, db->FindConnectionPoint(IID_IISDBParamsChangeEvent, &cp));
    DWORD cookie = 0;
    // The sink lacks the event interface. Advise reports that with its own code, where
    // OpenISDBSession answers E_INVALIDARG for the same kind of object.
    EXPECT_EQ(CONNECT_E_CANNOTCONNECT, cp->Advise(&keep<NotASink>(), &cookie));
    cookie = advise(db, &keep<Sink>());
    EXPECT_EQ(S_OK, cp->Unadvise(cookie));
    // A cookie is good for one Unadvise; the second finds no connection under it.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, cp->Unadvise(cookie));
}

TEST_F(DatabaseTest, ARefreshRereadsSubscribedAndCachedElements)
{
    Sink& sink = keep<Sink>();
    LONG s = 0;
    ASSERT_EQ(S_OK, db->OpenISDBSession(&sink, &s));
    nextRead(kAddress, -1, linktest::lifo(1, -1, 30, 1, ""));
    // Subscribing itself reads the element and so uses up the reply with value 1. That first
    // record is the base for later comparisons and is not a change, as the empty pending list
    // below shows.
    ASSERT_EQ(S_OK, db->AddISDBParamNotification(s, 0, kAddress));
    nextRead(kPersistence, -1, fifo(0.5f, "s"));
    CComVariant v;
    ASSERT_EQ(S_OK, db->GetISDBParamValue(s, ISDBPARAM_TYPE(kPersistence), -1, &v));
    ASSERT_EQ(requestsOf(linktest::kGall).size(), 2u);
    EXPECT_TRUE(db->PendingChanges().empty());

    // Both change on the instrument: the subscribed one is noted as a change, the
    // one only cached is stored quietly.
    nextRead(kAddress, -1, linktest::lifo(4, -1, 30, 1, ""));
    nextRead(kPersistence, -1, fifo(0.75f, "s"));
    ASSERT_EQ(S_OK, db->ISDBParamRefresh());
    // Two reads came before the refresh, and it adds one for each of the two known elements.
    ASSERT_EQ(requestsOf(linktest::kGall).size(), 4u);
    ASSERT_EQ(db->PendingChanges().size(), 1u);
    EXPECT_EQ(db->PendingChanges()[0].id, kAddress);
    EXPECT_TRUE(db->PendingChanges()[0].mask & CHGDFIELDS_CURVAL);
    ASSERT_EQ(S_OK, db->GetISDBParamValue(s, ISDBPARAM_TYPE(kPersistence), -1, &v));
    // The first read gave 0.5, so the refresh did replace the cached record although it noted no
    // change for it.
    EXPECT_FLOAT_EQ(v.fltVal, 0.75f);

    // A change record of the same element merges into the pending entry.
    peer->play(Channel::Events, linktest::change({linktest::retv(kAddress, -1, linktest::lifo(4, -1, 20, 1, ""))}));
    // The record repeats the value 4 and lowers the maximum from 30 to 20, so the maximum's bit is
    // the new one. Indexing entry 0 while waiting relies on the size asserted above.
    ASSERT_TRUE(pumpUntil([&] { return db->PendingChanges()[0].mask & CHGDFIELDS_MAXVALUE; }, 20000));
    EXPECT_EQ(db->PendingChanges().size(), 1u);
    // Merging keeps the bits already set and takes over the newer record: the value's bit from the
    // refresh is still there next to the maximum of 20.
    EXPECT_TRUE(db->PendingChanges()[0].mask & CHGDFIELDS_CURVAL);
    EXPECT_EQ(db->PendingChanges()[0].record.longInfo.maximum, 20);
}

}  // namespace
}  // namespace dbtest

namespace dbtest {
namespace {

TEST_F(DatabaseTest, SubscribingToEverythingReadsEveryElementOfEveryRow)
{
    peer->answer(linktest::kGall, Channel::Replies, linktest::ret(5));   // no record: nothing to cache
    Sink& sink = keep<Sink>();
    LONG s = 0;
    ASSERT_EQ(S_OK, db->OpenISDBSession(&sink, &s));
    // With 1 as the second argument the call covers the whole table; the identifier 0 selects
    // nothing.
    ASSERT_EQ(S_OK, db->AddISDBParamNotification(s, 1, 0));
    size_t elements = 0, rows = 0;
    bool negative = false;
    for (int row = 1; row < osv::kIsdbParamRows; ++row) {
        const auto& r = osv::kIsdbParamTable[row];
        if (r.id == 0) continue;
        ++rows;
        // A scalar has no array length but still costs one read, while a parameter with four
        // channels costs four.
        elements += r.arrayLength > 0 ? r.arrayLength : 1;
        negative = negative || r.id < 0;
    }
    EXPECT_TRUE(negative);   // the rows of the negative identifiers are read too
    EXPECT_EQ(requestsOf(linktest::kGall).size(), elements);
    // Entries are counted per row, not per element, so a four-channel parameter adds four reads
    // but one entry.
    EXPECT_EQ(db->Subscriptions().size(), rows);
    // The fixed number guards the loop itself: if the table lost rows, the loop and the object
    // would still agree with each other. QueryISDBParams is expected to report the same 1055.
    EXPECT_EQ(rows, 1055u);
    EXPECT_EQ(db->Subscriptions().back().sessions, (std::vector<std::pair<int32_t, int32_t>>{{s, 1}}));
}

}  // namespace
}  // namespace dbtest
