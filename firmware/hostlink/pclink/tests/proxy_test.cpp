// The host-link proxy serving a PC: gets, sets, batches, the notify list, change
// and error events, the power-up handshake and requests that break the format.
#include <random>
#include <thread>

#include "hostlink/pclink/proxy_move.h"
#include "proxy_test_support.h"

using namespace proxytest;

namespace {

// What an area selection reads, for a store without the instrument's settings:
// every value its default, math waveforms in the time domain.
class DefaultSettings : public IsdbFacadeInterface {
public:
    // The scalar getters hand back the caller's default unchanged, so code that reads a setting
    // through this class sees exactly the fallback it passed in, whatever the identifier or error
    // behaviour.
    double getDouble(uint32_t, dbErrorBehavior, double d) override { return d; }
    float getFloat(uint32_t, dbErrorBehavior, float d) override { return d; }
    uint32_t getEnum(uint32_t, dbErrorBehavior, uint32_t d) override { return d; }
    int16_t getShort(uint32_t, dbErrorBehavior, int16_t d) override { return d; }
    int32_t getLong(uint32_t, dbErrorBehavior, int32_t d) override { return d; }
    int64_t getLongLong(uint32_t, dbErrorBehavior, int64_t d) override { return d; }
    // The string and block-data getters write nothing. The caller's buffer keeps whatever it held
    // before the call, and the default text is not copied in either.
    void getString(uint32_t, char*, uint32_t, dbErrorBehavior, const char*) override {}
    void getUnitsString(uint32_t, char*, uint32_t, dbErrorBehavior, const char*) override {}
    // A block read answers -1 and leaves the dbmsBlock untouched, unlike the scalar getters, which
    // have a default to return.
    int32_t getBlock(uint32_t, dbmsBlock*, dbErrorBehavior) override { return -1; }
    void getBlockData(uint32_t, uint8_t*, uint32_t, dbErrorBehavior) override {}
    double getDoubleAt(uint32_t, uint32_t, dbErrorBehavior, double d) override { return d; }
    float getFloatAt(uint32_t, uint32_t, dbErrorBehavior, float d) override { return d; }
    uint32_t getEnumAt(uint32_t id, uint32_t, dbErrorBehavior, uint32_t d) override
    {
        // The element index is ignored, so each math waveform gets the same base type. This is the
        // one identifier whose answer differs from the caller's default.
        return id == 0x01398070 ? 0x00AF0004 : d;   // mathMgr_baseType: BASEtime
    }
    int16_t getShortAt(uint32_t, uint32_t, dbErrorBehavior, int16_t d) override { return d; }
    int32_t getLongAt(uint32_t, uint32_t, dbErrorBehavior, int32_t d) override { return d; }
    int64_t getLongLongAt(uint32_t, uint32_t, dbErrorBehavior, int64_t d) override { return d; }
    void getStringAt(uint32_t, uint32_t, char*, uint32_t, dbErrorBehavior, const char*) override {}
    int32_t getBlockAt(uint32_t, uint32_t, dbmsBlock*, dbErrorBehavior) override { return -1; }
    void getBlockDataAt(uint32_t, uint32_t, uint8_t*, uint32_t, dbErrorBehavior) override {}
    uint32_t getclientId() override { return 0; }
};

// Takes the sets of an area selection and discards them. The fuzz test installs it with
// DefaultSettings, so a mutated selection request can run without storing anything through this
// path.
void dropSet(uint32_t, int32_t, uint32_t, void*) {}

}  // namespace

TEST_F(ProxyFixture, GetsAnswerTheValueAndRegisterTheElement)
{
    auto r = serve({getMsg(PROXY_MSG_GET, kLevel, -1)});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, PROXY_MSG_RETV);
    // status 0, identifier, element, then iw 3.
    Bytes expected = Msg().uw(0).uw(kLevel).uw(0xFFFFFFFF).word(UIPROXY_INT32_ID).word(4).word(3).bytes;
    EXPECT_EQ(r[0].body, expected);
    EXPECT_TRUE(uiRegistered(kLevel, -1));

    // A string answers its text, a get-all the attribute record with units.
    r = serve({getMsg(PROXY_MSG_GET, kName, -1), getMsg(PROXY_MSG_GALL, kLevel, -1)});
    ASSERT_EQ(r.size(), 2u);
    // A retv body opens with three chunks of 12 bytes (status, identifier, element), so the value
    // chunk starts at 36: tag at 36, length at 40, and for a string the character count at 44 and
    // the text from 48.
    EXPECT_EQ(r[0].word(36), UIPROXY_STRING_ID);
    EXPECT_EQ(r[0].word(44), 3u);
    EXPECT_EQ(std::string(r[0].body.begin() + 48, r[0].body.begin() + 51), "abc");
    EXPECT_EQ(r[1].word(36), UIPROXY_LONG_INFO_ID);
    // The attribute record has its own 8-byte header at 36, so its first nested chunk is at 44 and
    // chunk(44) reads the number at byte 52. The numeric chunks follow in steps of 12, and the
    // units string at 92 has its first character at 92 + 12 = 104.
    EXPECT_EQ(r[1].chunk(44), 3u);                  // value
    EXPECT_EQ(int32_t(r[1].chunk(56)), -10);        // minimum
    EXPECT_EQ(r[1].chunk(68), 10u);                 // maximum
    EXPECT_EQ(r[1].word(92), UIPROXY_STRING_ID);    // units "V"
    EXPECT_EQ(r[1].body[104], 'V');

    // A parameter that does not exist answers the store's status and stays unregistered;
    // an aggregate's get-all has no record and is refused.
    EXPECT_NE(status(getMsg(PROXY_MSG_GET, 0x7FFF8054, -1)), 0u);
    EXPECT_FALSE(uiRegistered(0x7FFF8054, -1));
    EXPECT_EQ(status(getMsg(PROXY_MSG_GALL, kGroup, -1)), PROXY_STATUS_MALFORMED);
}

TEST_F(ProxyFixture, SetsAreAppliedInHostOrderAndAnswerZeroEvenWhenRejected)
{
    EXPECT_EQ(status(setMsg(7, kLevel, -1, iw(7))), 0u);
    EXPECT_EQ(checkpoint(kLevel), 7);
    // A short arrives as two bytes.
    Bytes ix = Msg().word(UIPROXY_INT16_ID).word(2).bytes;
    ix.push_back(0xFF);
    // The two bytes FF FE are read high byte first as 0xFFFE, which is -2 as a signed short. They
    // are not padded to a whole word, so the request ends on an odd half word.
    ix.push_back(0xFE);
    EXPECT_EQ(status(setMsg(7, kShort, -1, ix)), 0u);
    dbmsInOutCurrValueDataType v{};
    ASSERT_EQ(DbmsInterfaceLibPtr->dbmsGet(0x14000, kShort, &v, -1), 0);
    EXPECT_EQ(v.shortValue, -2);
    // A relative set: one click up (read in the wrong order it would be 2^24).
    EXPECT_EQ(status(setMsg(7, kArray, 2, iw(1), 1)), 0u);
    EXPECT_GT(checkpoint(kArray, 2), 3);
    EXPECT_LT(checkpoint(kArray, 2), 100);

    // The forced failure lasts until it is reset to -1 below. The reply is still 0 and the level
    // keeps its 7, so a PC can't learn from the status of a set whether the value was taken.
    tmgr->forcedResult = TMGR_CMGR_FAIL;
    EXPECT_EQ(status(setMsg(7, kLevel, -1, iw(2))), 0u);
    EXPECT_EQ(checkpoint(kLevel), 7);
    tmgr->forcedResult = -1;

    // A value of the wrong width, or an increment type beyond 3, is refused unsent.
    int before = tmgr->evaluations.load();
    EXPECT_EQ(status(setMsg(7, kLevel, -1, ix)), PROXY_STATUS_MALFORMED);
    EXPECT_EQ(status(setMsg(7, kLevel, -1, iw(1), 4)), PROXY_STATUS_MALFORMED);
    EXPECT_EQ(tmgr->evaluations.load(), before);
}

TEST_F(ProxyFixture, BatchesGoAsOneTransactionAndRefuseWhatTheyCannotHold)
{
    EXPECT_EQ(status(emptyMsg(PROXY_MSG_BATC)), PROXY_STATUS_NO_BATCH);
    EXPECT_EQ(status(emptyMsg(PROXY_MSG_BATB)), 0u);
    // Committing a batch without sets answers the same status as committing with none open, and it
    // also closes the batch, as the next check shows.
    EXPECT_EQ(status(emptyMsg(PROXY_MSG_BATC)), PROXY_STATUS_NO_BATCH);
    EXPECT_FALSE(proxy->batchingActive());

    int before = tmgr->evaluations.load();
    EXPECT_EQ(status(emptyMsg(PROXY_MSG_BATB)), 0u);
    EXPECT_EQ(status(setMsg(3, kLevel, -1, iw(-4))), 0u);
    EXPECT_EQ(status(setMsg(3, kArray, 1, iw(9))), 0u);
    // A get in the open batch is refused and registers nothing.
    EXPECT_EQ(status(getMsg(PROXY_MSG_GET, kGain, -1)), PROXY_STATUS_BATCH_OPEN);
    EXPECT_FALSE(uiRegistered(kGain, -1));
    EXPECT_EQ(tmgr->evaluations.load(), before);
    EXPECT_EQ(status(emptyMsg(PROXY_MSG_BATC)), 0u);
    // Two sets were queued while the counter stood still, and the commit raises it by one: both
    // travel in a single transaction.
    EXPECT_EQ(tmgr->evaluations.load(), before + 1);
    EXPECT_EQ(checkpoint(kLevel), -4);
    EXPECT_EQ(checkpoint(kArray, 1), 9);
    // The values of queued sets live in the batch heap, and the commit has to give all of it back.
    // Otherwise later batches would have less room.
    EXPECT_EQ(proxy->getBatchHeap().bytesUsed(), 0u);

    // bata drops the sets.
    EXPECT_EQ(status(emptyMsg(PROXY_MSG_BATB)), 0u);
    EXPECT_EQ(status(setMsg(3, kLevel, -1, iw(5))), 0u);
    EXPECT_GT(proxy->getBatchHeap().bytesUsed(), 0u);
    EXPECT_EQ(status(emptyMsg(PROXY_MSG_BATA)), 0u);
    EXPECT_EQ(proxy->getBatchHeap().bytesUsed(), 0u);
    EXPECT_EQ(proxy->getRequestMessage()->getCurrentListSize(), 0);
    EXPECT_EQ(tmgr->evaluations.load(), before + 1);
    EXPECT_EQ(checkpoint(kLevel), -4);

    // A string of 200 characters goes as 127; the 26th set and a set beyond the
    // 735 heap bytes are refused.
    EXPECT_EQ(status(emptyMsg(PROXY_MSG_BATB)), 0u);
    EXPECT_EQ(status(setMsg(3, kName, -1, Msg().str(std::string(200, 'q')).bytes)), 0u);
    // The entry points into storage of the open batch, so it is read here, before bata empties the
    // heap and the list.
    const ParamIdAndDataType& text = proxy->getRequestMessage()->entry(0);
    EXPECT_EQ(static_cast<const dbmsNString*>(text.dataPtr)->numChars, 127);
    // The chunk length counts the size word as well as the data, hence 4 + 600. The resize then
    // appends the 600 data bytes as zeros.
    Bytes block = Msg().word(UIPROXY_BLOCK_ID).word(4 + 600).word(600).bytes;
    block.resize(block.size() + 600);
    EXPECT_EQ(status(setMsg(3, kBlob, -1, block)), PROXY_STATUS_MALFORMED);
    // The string already holds one place and the refused block took none, so k = 1 to 24 brings
    // the list to 1 + 24 = 25. The set of element 30 would be the 26th.
    for (int k = 1; k < 25; ++k)
        ASSERT_EQ(status(setMsg(3, kMany, k, iw(k))), 0u) << k;
    EXPECT_EQ(status(setMsg(3, kMany, 30, iw(1))), PROXY_STATUS_MALFORMED);
    EXPECT_EQ(proxy->getRequestMessage()->getCurrentListSize(), 25);
    EXPECT_EQ(status(emptyMsg(PROXY_MSG_BATA)), 0u);

    // A new PC's pwra ends the batch a vanished one left open.
    EXPECT_EQ(status(emptyMsg(PROXY_MSG_BATB)), 0u);
    EXPECT_EQ(status(setMsg(3, kLevel, -1, iw(1))), 0u);
    // Taking the events empties the stream, so that the single event expected below can come from
    // nothing but the pwra.
    comm->takeEvents();
    // A pwra gets no message on the reply channel, so it goes through serve. The status helper
    // expects exactly one reply and would report a failure here.
    EXPECT_TRUE(serve({Msg(PROXY_MSG_PWRA).uw(0).done()}).empty());
    auto events = comm->takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, PROXY_MSG_PWRE);
    EXPECT_FALSE(proxy->batchingActive());
    EXPECT_EQ(proxy->getRequestMessage()->getCurrentListSize(), 0);
}

TEST_F(ProxyFixture, TheNotifyListStaysSortedAndAnswersItsCodes)
{
    struct Step {
        uint32_t kind;
        std::vector<std::pair<uint32_t, int32_t>> pairs;
        uint32_t status;
    };
    // The steps work on one list, so their order matters. The first adds elements 3 and 2. The
    // second meets element 2 again but still adds kLevel and answers 3. The third removes kLevel,
    // finds no kGain and answers 2. An empty request answers 0, and the unknown parameter adds
    // nothing, which leaves the two kArray entries.
    const Step steps[] = {
        {PROXY_MSG_SNOT, {{kArray, 3}, {kArray, 2}}, 0},
        {PROXY_MSG_SNOT, {{kArray, 2}, {kLevel, -1}}, 3},
        {PROXY_MSG_DNOT, {{kLevel, -1}, {kGain, -1}}, 2},
        {PROXY_MSG_SNOT, {}, 0},
        {PROXY_MSG_SNOT, {{0x7FFF8054, -1}}, PROXY_STATUS_MALFORMED},   // names nothing
    };
    for (const Step& s : steps)
        EXPECT_EQ(status(notifyMsg(s.kind, s.pairs)), s.status);
    ASSERT_EQ(proxy->getNotifyCount(), 2);
    EXPECT_EQ(proxy->notifyEntry(0).arrayElement, 2);
    EXPECT_EQ(proxy->notifyEntry(1).arrayElement, 3);
    // -1 (all elements) sorts after every index of its parameter.
    NotifyElement two = {kArray, 2}, all = {kArray, -1}, next = {kArray + 4, 0};
    // The result tells where the second argument lies relative to the first: NewElemGreaterThan
    // means it belongs after it. Swapping the arguments, as in the third check, swaps the answer.
    EXPECT_EQ(paramIdArrayElemCompare(&two, &all), NewElemGreaterThan);
    EXPECT_EQ(paramIdArrayElemCompare(&all, &next), NewElemGreaterThan);
    EXPECT_EQ(paramIdArrayElemCompare(&next, &all), NewElemLessThan);

    // Up to 49 entries, then three more: the first fits, the list answers 1.
    std::vector<std::pair<uint32_t, int32_t>> fill;
    // Two entries are left from the steps above, and 2 + 47 = 49 leaves one free place below the
    // limit of 50.
    for (int k = 0; k < 47; ++k)
        fill.push_back({kMany, k});
    EXPECT_EQ(status(notifyMsg(PROXY_MSG_SNOT, fill)), 0u);
    ASSERT_EQ(proxy->getNotifyCount(), 49);
    // A full list does not undo the request: element 70 takes the last place and stays, while 71
    // is not entered. The caller gets 1 although part of its request was carried out.
    EXPECT_EQ(status(notifyMsg(PROXY_MSG_SNOT, {{kMany, 70}, {kMany, 71}, {kMany, 72}})), 1u);
    EXPECT_EQ(proxy->getNotifyCount(), 50);
    int32_t position = 0;
    NotifyElement first = {kMany, 70}, second = {kMany, 71};
    EXPECT_TRUE(proxy->elementInNotifyList(&first, &position));
    EXPECT_FALSE(proxy->elementInNotifyList(&second, &position));
    // Comparing each neighbouring pair checks the order of the whole list, including the entries
    // added in several requests.
    for (int32_t k = 1; k < proxy->getNotifyCount(); ++k) {
        NotifyElement a = proxy->notifyEntry(k - 1), b = proxy->notifyEntry(k);
        EXPECT_EQ(paramIdArrayElemCompare(&a, &b), NewElemGreaterThan) << k;
    }
}

TEST_F(ProxyFixture, GnlvSendsTheListedValuesAsOneNotification)
{
    // An empty list: xchg 0 and an xnot without records, then the reply.
    auto r = serve({emptyMsg(PROXY_MSG_GNLV)});
    // The reply and the events arrive on separate channels, so this sees the ret alone. The xchg
    // and xnot have to be fetched with takeEvents.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].chunk(0), 0u);
    auto events = comm->takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, PROXY_MSG_XCHG);
    EXPECT_EQ(events[0].chunk(0), 0u);
    EXPECT_EQ(events[1].kind, PROXY_MSG_XNOT);
    EXPECT_TRUE(events[1].body.empty());

    EXPECT_EQ(status(notifyMsg(PROXY_MSG_SNOT, {{kLevel, -1}, {kName, -1}})), 0u);
    serve({emptyMsg(PROXY_MSG_GNLV)});
    events = comm->takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].chunk(0), 2u);
    // Each record is a whole retv message of its own.
    std::vector<Received> records;
    // The xnot body is itself a run of messages with their own 8-byte headers, so the splitter
    // that parses the event stream can parse it again.
    ASSERT_TRUE(splitMessages(events[1].body, &records));
    ASSERT_EQ(records.size(), 2u);
    for (const Received& m : records) {
        EXPECT_EQ(m.kind, PROXY_MSG_RETV);
        EXPECT_EQ(m.chunk(0), 0u);
    }
    // Offset 12 is the identifier chunk, right behind the status chunk. A long arrives here as the
    // full attribute record, as a get-all would answer it, and not as the bare number of a plain
    // get.
    EXPECT_EQ(records[0].chunk(12), kLevel);
    EXPECT_EQ(records[0].word(36), UIPROXY_LONG_INFO_ID);
    EXPECT_EQ(records[1].chunk(12), kName);
    EXPECT_EQ(records[1].word(36), UIPROXY_STRING_ID);
}

TEST_F(ProxyFixture, ChangesOfATransactionBecomeXchgAndXnotOrSync)
{
    // A set of the PC: its change comes back as xchg 1 and one retv.
    serve({getMsg(PROXY_MSG_GET, kLevel, -1)});
    comm->takeEvents();
    EXPECT_EQ(status(setMsg(7, kLevel, -1, iw(6))), 0u);
    auto events = comm->takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, PROXY_MSG_XCHG);
    EXPECT_EQ(events[0].chunk(0), 1u);
    std::vector<Received> records;
    ASSERT_TRUE(splitMessages(events[1].body, &records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].chunk(12), kLevel);
    // The record starts at 36 and its header takes 8 bytes, so the nested value chunk lies at 44
    // and its number, the 6 just set, at byte 52.
    EXPECT_EQ(records[0].chunk(36 + 8), 6u);

    struct Case {
        const char* what;
        std::vector<CNotifyParamRecordType> changes;
        bool filter;
        std::vector<uint32_t> kinds;
        uint32_t xchgCount;
    };
    std::vector<CNotifyParamRecordType> many75, many76;
    // Indices 0 to 74 go to many75 and index 75 alone to many76. The insert below puts the other
    // 75 in front, so many76 ends up with the 76 indices in rising order.
    for (int k = 0; k < 76; ++k)
        (k < 75 ? many75 : many76).push_back({kMany, k});
    many76.insert(many76.begin(), many75.begin(), many75.end());
    // The first two cases sit on either side of the limit: 75 changes are still listed, while 76
    // give one sync without any values. A state change gives a sync when it is alone but counts as
    // an ordinary record beside another change. The filter case relies on the notify list being
    // empty in this test.
    const Case cases[] = {
        {"75 changes", many75, false, {PROXY_MSG_XCHG, PROXY_MSG_XNOT}, 75},
        {"76 changes", many76, false, {PROXY_MSG_SYNC}, 0},
        {"state change alone", {{kState, -1}}, false, {PROXY_MSG_SYNC}, 0},
        {"state change and another", {{kLevel, -1}, {kState, -1}}, false, {PROXY_MSG_XCHG, PROXY_MSG_XNOT}, 2},
        {"filter on, nothing listed", {{kLevel, -1}, {kGain, -1}}, true, {}, 0},
        {"an aggregate is left out", {{kGroup, -1}, {kLevel, -1}}, false, {PROXY_MSG_XCHG, PROXY_MSG_XNOT}, 1},
    };
    for (const Case& c : cases) {
        // The filter mode stays in the proxy between requests, so it is set anew for each case.
        // alln turns filtering by the notify list on and dall turns it off.
        serve({emptyMsg(c.filter ? PROXY_MSG_ALLN : PROXY_MSG_DALL)});
        // The handler is called directly on the test's thread, without a transaction, so its
        // events are complete when it returns and can be taken at once.
        proxy->processChangeNotification(proxy, int32_t(c.changes.size()), c.changes.data());
        auto got = comm->takeEvents();
        ASSERT_EQ(got.size(), c.kinds.size()) << c.what;
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_EQ(got[k].kind, c.kinds[k]) << c.what;
        if (!got.empty() && got[0].kind == PROXY_MSG_XCHG) {
            EXPECT_EQ(got[0].chunk(0), c.xchgCount) << c.what;
            std::vector<Received> recs;
            ASSERT_TRUE(splitMessages(got[1].body, &recs)) << c.what;
            // The count announced in the xchg must match the number of records in the xnot, since
            // a PC uses it to know how many to expect.
            EXPECT_EQ(recs.size(), c.xchgCount) << c.what;
        }
    }
}

TEST_F(ProxyFixture, ErrorEventsCarryTheSessionOfThePcsSetAndTheConfirmer)
{
    // Error 100 (category 2) raised while the PC's set of session 7 is applied.
    tmgr->duringBatch = [] { ErrorReporterPtr->addError(100); };
    // This result makes the forced transaction report queued errors, so that the error added
    // during the batch is delivered. Both hooks are cleared after the set, or the later
    // transactions would raise it again.
    tmgr->forcedResult = TMGR_CMGR_ERRORS_QUEUED;
    EXPECT_EQ(status(setMsg(7, kLevel, -1, iw(1))), 0u);
    tmgr->duringBatch = nullptr;
    tmgr->forcedResult = -1;
    // The set may also produce change events, so the error events are picked out by kind before
    // they are counted.
    std::vector<Received> eevt;
    for (const Received& m : comm->takeEvents())
        if (m.kind == PROXY_MSG_EEVT)
            eevt.push_back(m);
    ASSERT_EQ(eevt.size(), 1u);
    // The event body is a row of 12-byte chunks: the error at 0, the category at 24, the session
    // at 36, the confirmer at 48 and its element at 60.
    EXPECT_EQ(eevt[0].chunk(0), 100u);
    EXPECT_EQ(eevt[0].chunk(24), 2u);                 // category
    EXPECT_EQ(int32_t(eevt[0].chunk(36)), 7);         // session
    EXPECT_EQ(eevt[0].chunk(48), 0x014C0070u);        // errorSys_confirmer
    EXPECT_EQ(int32_t(eevt[0].chunk(60)), -1);

    // After the transaction: -1. Error 96 names signalPathMgr_ac50; an identifier
    // missing from the error table is left out.
    proxy->processError(proxy, 100);
    proxy->processError(proxy, 96);
    proxy->processError(proxy, 0x7FFFFFF0);
    eevt = comm->takeEvents();
    ASSERT_EQ(eevt.size(), 2u);
    EXPECT_EQ(int32_t(eevt[0].chunk(36)), -1);
    EXPECT_EQ(eevt[1].chunk(0), 96u);
    EXPECT_EQ(eevt[1].chunk(48), 0x00830070u);
}

TEST_F(ProxyFixture, RequestsBeforePwraAreDroppedAndPwraIsAnsweredOnTheEventChannel)
{
    // All three requests are queued before the wait begins. It must consume the first two without
    // acting on them and return at the pwra.
    comm->push(getMsg(PROXY_MSG_GET, kLevel, -1));
    comm->push(emptyMsg(PROXY_MSG_STDN));
    comm->push(Msg(PROXY_MSG_PWRA).uw(1700000000).word(UIPROXY_INT16_ID).word(2).word(0).done());
    proxy->waitForPowerUp();
    EXPECT_TRUE(comm->takeReplies().empty());
    // The shutdown request came before the pwra, so it must have no effect. Acting on it would
    // leave an exit request behind.
    EXPECT_FALSE(TmgrPtr->getExitRequestReceived());
    auto events = comm->takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, PROXY_MSG_PWRE);
    EXPECT_TRUE(events[0].body.empty());
}

TEST_F(ProxyFixture, MalformedRequestsAreRefusedAndServingGoesOn)
{
    Bytes truncatedSet = setMsg(7, kLevel, -1, iw(1));
    truncatedSet.resize(truncatedSet.size() - 2);
    // The header length is adjusted to the shortened body, 60 - 2 = 58, which fits in its lowest
    // byte. The message is whole as a frame and just its last chunk is cut, so the refusal has to
    // come from parsing the chunks.
    truncatedSet[7] = uint8_t(truncatedSet.size() - 8);
    Bytes lyingList = notifyMsg(PROXY_MSG_SNOT, {{kLevel, -1}});
    // Skipping the 8-byte header, byte 11 of the body is the lowest byte of the count, behind the
    // chunk's tag and length. The array chunk still holds 8 bytes for one pair.
    lyingList[8 + 11] = 5;   // count 5 for one pair
    const Bytes bad[] = {
        emptyMsg(proxyTag("zzzz")),
        Msg(PROXY_MSG_GET).uw(kLevel).done(),
        truncatedSet,
        lyingList,
        Msg(PROXY_MSG_GET).uw(kLevel).word(UIPROXY_SFLT_ID).word(4).word(0).done(),
    };
    for (const Bytes& b : bad)
        EXPECT_EQ(status(b), PROXY_STATUS_MALFORMED);
    // The level still has its starting value and the notify list is empty, so no refused request
    // was carried out in part.
    EXPECT_EQ(checkpoint(kLevel), 3);
    EXPECT_EQ(proxy->getNotifyCount(), 0);
    EXPECT_EQ(serve({getMsg(PROXY_MSG_GET, kLevel, -1)})[0].kind, PROXY_MSG_RETV);
}

TEST_F(ProxyFixture, FuzzedRequestsAlwaysGetAWholeAnswer)
{
    const Bytes seeds[] = {
        getMsg(PROXY_MSG_GET, kLevel, -1),
        getMsg(PROXY_MSG_GALL, kState, -1),
        setMsg(7, kArray, 1, iw(2)),
        setMsg(7, kName, -1, Msg().str("hello").bytes),
        notifyMsg(PROXY_MSG_SNOT, {{kLevel, -1}, {kArray, 1}}),
        notifyMsg(PROXY_MSG_DNOT, {{kLevel, -1}}),
        Msg(PROXY_MSG_ASEL).uw(0).uw(1).uw(2).uw(3).uw(4).uw(5).done(),
        emptyMsg(PROXY_MSG_BATB),
        emptyMsg(PROXY_MSG_BATC),
    };
    // This store has none of the settings an area selection reads or sets.
    DefaultSettings settings;
    proxyMoveUseAccess(&settings, &dropSet);
    // A fixed seed gives the same sequence of requests on each run, so the round number printed by
    // a failed check is enough to find the request again.
    std::mt19937 random(75);
    for (int round = 0; round < 600; ++round) {
        Bytes m = seeds[random() % std::size(seeds)];
        int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // Edits start at byte 8, so the kind in the header stays one of the seeded kinds. For
            // a message without a body the position comes out as 8, which the next test rejects.
            size_t at = 8 + random() % (m.size() > 8 ? m.size() - 8 : 1);
            if (at < m.size())
                m[at] = uint8_t(random());
        }
        if (random() % 4 == 0 && m.size() > 8)
            m.resize(8 + random() % (m.size() - 8));
        // The length is written again after edits and cuts, high byte first, so the frame stays
        // consistent and the damage is confined to the body.
        uint32_t n = uint32_t(m.size() - 8);
        for (int k = 0; k < 4; ++k)
            m[4 + k] = uint8_t(n >> (24 - 8 * k));
        auto replies = serve({m});
        // One answer, a whole message, for every request but pwra (none is seeded).
        ASSERT_EQ(replies.size(), 1u) << round;
        EXPECT_TRUE(replies[0].kind == PROXY_MSG_RET || replies[0].kind == PROXY_MSG_RETV) << round;
        comm->takeEvents();
    }
    // A seeded batb can leave a batch open at the end of the loop, and a get is refused inside a
    // batch. Ending it first lets the last check expect a retv.
    serve({emptyMsg(PROXY_MSG_BATA)});
    EXPECT_EQ(serve({getMsg(PROXY_MSG_GET, kLevel, -1)})[0].kind, PROXY_MSG_RETV);
    // The settings object is local to this test, so the access pointer has to be withdrawn before
    // it goes out of scope.
    proxyMoveUseAccess(nullptr, nullptr);
}

TEST_F(ProxyFixture, EventsStayWholeWhileTmgrNotifiesAndTheReaderAnswers)
{
    serve({getMsg(PROXY_MSG_GET, kLevel, -1), getMsg(PROXY_MSG_GET, kArray, 1)});
    EXPECT_EQ(status(notifyMsg(PROXY_MSG_SNOT, {{kLevel, -1}, {kArray, 1}})), 0u);
    comm->takeEvents();
    Client other;
    other.create(DBMS_CLIENT_GPIB, 25);
    // Each batch of the other client also reports error 10, which goes to every
    // external receiver.
    tmgr->duringBatch = [] { ErrorReporterPtr->addError(10); };
    tmgr->forcedResult = TMGR_CMGR_ERRORS_QUEUED;
    std::atomic<bool> stop{false};
    // The reader serves requests while transactions of the other client produce notifications, so
    // two sources write to the event channel at once. A read gives up after 200 ms without a
    // request, which lets the loop notice the stop flag.
    std::thread reader([&] {
        while (!stop.load())
            proxy->serveOneRequest();
    });
    int sent = 0;
    for (int k = 0; k < 40; ++k) {
        comm->push(emptyMsg(PROXY_MSG_GNLV));
        comm->push(Msg(PROXY_MSG_PWRA).uw(0).done());
        other.send({{kLevel, -1, k % 10}, {kArray, 1, k}});
        ASSERT_TRUE(other.waitDone());
        ++sent;
    }
    // An empty queue means the last request was picked up, not that it was answered. The join
    // below waits for that, so the events are taken when the reader can write no more.
    while (!comm->idle())
        taskDelay(1);
    stop = true;
    reader.join();
    tmgr->duringBatch = nullptr;
    tmgr->forcedResult = -1;
    auto events = comm->takeEvents();   // fails on a cut message
    int xchg = 0, pwre = 0, eevt = 0;
    for (size_t k = 0; k < events.size(); ++k) {
        if (events[k].kind == PROXY_MSG_XCHG) {
            ++xchg;
            ASSERT_LT(k + 1, events.size());
            // The xnot must be the very next message. A pwre or an error event between the two
            // would mean that another writer got in between the halves of a pair.
            EXPECT_EQ(events[k + 1].kind, PROXY_MSG_XNOT) << k;
        }
        pwre += events[k].kind == PROXY_MSG_PWRE;
        eevt += events[k].kind == PROXY_MSG_EEVT;
    }
    // Both counts are exact: 40 rounds each push one pwra and run one batch that reports one
    // error, so a lost or doubled event shows up.
    EXPECT_EQ(pwre, 40);
    EXPECT_EQ(eevt, 40);
    // A gnlv sends its xchg even for an empty list, so the 40 do not depend on what the list holds
    // at that moment. The number of change notifications can vary, hence a lower bound.
    EXPECT_GE(xchg, 40 + 1);   // every gnlv and the changes that were not filtered
}
