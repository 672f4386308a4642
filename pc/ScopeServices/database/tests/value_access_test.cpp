// The value and dictionary methods: identifier checks and their texts, cached
// and fresh reads, and the results per record kind.
#include "database_fixture.h"

namespace dbtest {
namespace {

// Drops the calling thread's COM error object. Without this, one left by an earlier call could be
// taken for the result of the call under test.
void clearError() { SetErrorInfo(0, nullptr); }

TEST_F(DatabaseTest, AnIdentifierOfAnotherRowFailsBeforeAnyRequest)
{
    // It differs from kAddress, 0x158054, by 8 alone. The row matches and the type bits do not, so
    // a check of the row by itself would let it through.
    const int32_t wrongType = 0x15805C;   // gpibMgr_address's row, a float's type bits
    clearError();
    CComVariant v;
    EXPECT_EQ(E_INVALIDARG, db->GetISDBParamValue(1, ISDBPARAM_TYPE(wrongType), -1, &v));
    // This failure leaves its text in LastErrorText and sets no COM error information, unlike the
    // null output and the wrong kind further down.
    EXPECT_FALSE(takeError().present);
    EXPECT_EQ(osv::LastErrorText(),
              "IDS_INVALID_ISDB_ID_ERROR(732): ISDB parameter id '15805c' does not exist in database.");
    BSTR b = nullptr;
    // The text is the same as before except for the number in brackets, which tells the failing
    // check of one method from that of another.
    EXPECT_EQ(E_INVALIDARG, db->GetISDBParamAsciiValue(1, ISDBPARAM_TYPE(wrongType), -1, &b));
    EXPECT_EQ(osv::LastErrorText(),
              "IDS_INVALID_ISDB_ID_ERROR(810): ISDB parameter id '15805c' does not exist in database.");
    LONG tag = 0;
    EXPECT_EQ(E_INVALIDARG, db->GetParamIdHashTag(ISDBPARAM_TYPE(wrongType), &tag));
    EXPECT_TRUE(linktest::LinkProxyTest::requestsAfterPowerUp(*peer).empty());
    // A null output is reported with error information.
    EXPECT_EQ(E_INVALIDARG, db->GetISDBParamValue(1, ISDBPARAM_TYPE(kAddress), -1, nullptr));
    EXPECT_EQ(takeError().description, "Invalid argument pointer.");
    // A type the method does not take, after the identifier passed.
    LONG length = -7;
    // The identifier is valid here, but the parameter is no list. The message is still the one
    // about a missing identifier, this time as error information.
    EXPECT_EQ(E_INVALIDARG, db->GetISDBParamListLength(1, ISDBPARAM_TYPE(kAddress), -1, &length));
    EXPECT_EQ(takeError().description,
              "IDS_INVALID_ISDB_ID_ERROR(1609): ISDB parameter id '158054' does not exist in database.");
    // A failed call leaves the output alone: the -7 set beforehand is still there.
    EXPECT_EQ(length, -7);
}

TEST_F(DatabaseTest, AFailedReadReportsItsCheckNumber)
{
    LinkProxy& down = keep<LinkProxy>();   // no channels: every request fails at once
    // Replaces the link the services use, so the object made next works without channels. It has
    // to be put back before the second half, which talks to the board end again.
    osv::SetServicesLink(&down);
    CISDBParams* offline = make();
    CComVariant v;
    // The number is E_INVALIDARG written out.
    EXPECT_EQ(HRESULT(0x80070057), offline->GetISDBParamValue(1, ISDBPARAM_TYPE(kAddress), -1, &v));
    ErrorSeen e = takeError();
    EXPECT_EQ(e.description, "IDS_INVALID_ISDB_ID_ERROR(749): ISDB parameter id '158054' does not exist in database.");
    EXPECT_EQ(e.source, "ISDBParams.ISDBParams.1");
    EXPECT_TRUE(e.iid == IID_IISDBParams);
    // An empty knob slot stands for identifier 0, index -1.
    EXPECT_EQ(E_INVALIDARG, offline->GetISDBParamValue(1, ISDBPARAM_TYPE(1), 5, &v));
    EXPECT_EQ(takeError().description, "IDS_INVALID_ISDB_ID_ERROR(749): ISDB parameter id '0' does not exist in database.");
    // The string read answers S_OK and leaves its output as it was.
    BSTR untouched = reinterpret_cast<BSTR>(0x1234);
    EXPECT_EQ(S_OK, offline->GetISDBParamString(1, ISDBPARAM_TYPE(kTimeUnits), -1, &untouched));
    EXPECT_EQ(untouched, reinterpret_cast<BSTR>(0x1234));
    osv::SetServicesLink(link);
    // Ends the worker of the offline object, so that it does not run on beside the second half of
    // the test.
    offline->StopWorker();

    // On the link: identifier 1 reads identifier 0, index -1; a reply without a record is E_FAIL.
    peer->answer(linktest::kGall, Channel::Replies, linktest::ret(5), true);
    // A reply that carries no record gives E_FAIL, whereas a request that could not be made gave
    // E_INVALIDARG above.
    EXPECT_EQ(E_FAIL, db->GetISDBParamValue(1, ISDBPARAM_TYPE(1), 5, &v));
    auto reads = requestsOf(linktest::kGall);
    ASSERT_EQ(reads.size(), 1u);
    // The second word is -1 as unsigned. The caller's index 5 does not reach the request; the
    // slot's own index does.
    EXPECT_EQ(reads[0].bytes, linkpeer::message(linktest::kGall, uw(0) + uw(0xFFFFFFFFu)));
    // With the slot set, identifier 1 is that parameter.
    ASSERT_EQ(S_OK, db->SetRedirectionEx(1, ISDBPARAM_TYPE(1), ISDBPARAM_TYPE(kAddress), -1, ISDBPARAM_TYPE(0), 0));
    nextRead(kAddress, -1, linktest::lifo(-1, -1, 30, 1, ""));
    EXPECT_EQ(S_OK, db->GetISDBParamValue(1, ISDBPARAM_TYPE(1), 5, &v));
    EXPECT_EQ(v.lVal, -1);
    BSTR name = nullptr;
    // The name follows the slot as well; while the slot is empty the same call returns an empty
    // string.
    EXPECT_EQ(S_OK, db->GetParamNameFromId(ISDBPARAM_TYPE(1), &name));
    EXPECT_EQ(text(name), "gpibMgr_address");
    SysFreeString(name);
}

TEST_F(DatabaseTest, CachedReadsKeepTheFirstRecordFreshReadsAskAgain)
{
    // Two replies wait in order, 7 and then 8. If the second plain read went to the instrument, it
    // would use up the 8 and the request count below would be 2.
    nextRead(kAddress, -1, linktest::lifo(7, -1, 30, 1, ""));
    nextRead(kAddress, -1, linktest::lifo(8, -1, 30, 1, ""));
    CComVariant v;
    ASSERT_EQ(S_OK, db->GetISDBParamValue(1, ISDBPARAM_TYPE(kAddress), -1, &v));
    EXPECT_EQ(v.lVal, 7);
    ASSERT_EQ(S_OK, db->GetISDBParamValue(1, ISDBPARAM_TYPE(kAddress), -1, &v));
    EXPECT_EQ(requestsOf(linktest::kGall).size(), 1u);
    ASSERT_EQ(S_OK, db->SyncGetISDBParamValue(1, ISDBPARAM_TYPE(kAddress), -1, &v));
    EXPECT_EQ(v.lVal, 8);
    EXPECT_EQ(requestsOf(linktest::kGall).size(), 2u);
    // The forced read left the cache to the change records.
    ASSERT_EQ(S_OK, db->GetISDBParamValue(1, ISDBPARAM_TYPE(kAddress), -1, &v));
    // The forced read returned 8 to its caller, but the cached record still holds 7.
    EXPECT_EQ(v.lVal, 7);
}

TEST_F(DatabaseTest, ResultsPerRecordKind)
{
    // A long list: values 0, 0, 3, 9, 4, 0 with the range 2 ... 4 (then 2 ... 5).
    nextRead(kRecLength, -1, llif(9, 2, 4, {0, 0, 3, 9, 4, 0}, {1, 2, 3, 4, 5, 6}, "pts"));
    CComVariant v;
    // The limits come from the values inside the range alone. Positions 2 to 4 hold 3, 9 and 4, so
    // the maximum is 9 and the minimum 3; the zeros lie outside and do not count. One prepared
    // reply serves all the reads of this parameter, since the element stays cached.
    ASSERT_EQ(S_OK, db->GetISDBParamMaxLimit(1, ISDBPARAM_TYPE(kRecLength), -1, &v));
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 9);
    ASSERT_EQ(S_OK, db->GetISDBParamMinLimit(1, ISDBPARAM_TYPE(kRecLength), -1, &v));
    EXPECT_EQ(v.lVal, 3);
    ASSERT_EQ(S_OK, db->GetISDBParamResolution(1, ISDBPARAM_TYPE(kRecLength), -1, &v));
    EXPECT_EQ(v.lVal, 4);   // the resolution where 9 first occurs
    LONG masks[12] = {}, start = 0, end = 0;
    ASSERT_EQ(S_OK, db->GetISDBParamListValidity(1, ISDBPARAM_TYPE(kRecLength), -1, &masks[0], &masks[1], &masks[2],
                                                 &masks[3], &masks[4], &masks[5], &masks[6], &masks[7], &masks[8],
                                                 &masks[9], &masks[10], &masks[11], &start, &end));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 4);
    BSTR units = nullptr;
    ASSERT_EQ(S_OK, db->GetISDBParamUnits(1, ISDBPARAM_TYPE(kRecLength), -1, &units));
    EXPECT_EQ(text(units), "pts");
    SysFreeString(units);

    const int32_t other = 0x10c4074;   // saveRecallWfm_preOutBitNr, another long list
    nextRead(other, -1, llif(13, 2, 5, {10, 11, 12, 13, 14, 15, 16}, {1}, ""));
    for (LONG from : {0, 3, 100}) {
        CComVariant list;
        // The requested bounds make no difference for this list: starting at 0, 3 or 100, the
        // result is the record's own range 2 to 5, four values beginning with 12.
        ASSERT_EQ(S_OK, db->GetISDBParamList(1, ISDBPARAM_TYPE(other), -1, from, from + 1, &list));
        ASSERT_EQ(list.vt, VT_ARRAY | VT_I4);
        LONG lo = 0, hi = -1;
        SafeArrayGetLBound(list.parray, 1, &lo);
        SafeArrayGetUBound(list.parray, 1, &hi);
        EXPECT_EQ(hi - lo + 1, 4);
        LONG k = 0, first = 0;
        SafeArrayGetElement(list.parray, &k, &first);
        EXPECT_EQ(first, 12);
    }
    CComVariant texts;
    ASSERT_EQ(S_OK, db->GetISDBParamAsciiList(1, ISDBPARAM_TYPE(other), -1, 0, 0, &texts));
    LONG k = 3;
    BSTR last = nullptr;
    // SafeArrayGetElement returns a copy of a string element, so each one fetched has to be freed.
    SafeArrayGetElement(texts.parray, &k, &last);
    EXPECT_EQ(text(last), "15");
    SysFreeString(last);
    LONG position = -1;
    ASSERT_EQ(S_OK, db->GetISDBParamListIndex(1, ISDBPARAM_TYPE(other), -1, &position));
    // The position counts from the start of the range: 13 is at position 3 of the list, the range
    // starts at 2, which leaves 1.
    EXPECT_EQ(position, 1);

    // A float list whose value is its first element still has a resolution.
    nextRead(kVertScale, 0, flif(0.5f, 0, 2, {0.5f, 1.0f, 2.0f}, {0.05f, 0.1f, 0.2f}, "V"));
    ASSERT_EQ(S_OK, db->GetISDBParamResolution(1, ISDBPARAM_TYPE(kVertScale), 0, &v));
    EXPECT_EQ(v.vt, VT_R4);
    // The value 0.5 is at position 0, and the resolution at that position is 0.05. Position 0 must
    // not be taken for not found.
    EXPECT_FLOAT_EQ(v.fltVal, 0.05f);
    CComVariant floatTexts;
    ASSERT_EQ(S_OK, db->GetISDBParamAsciiList(1, ISDBPARAM_TYPE(kVertScale), 0, 0, 0, &floatTexts));
    k = 0;
    BSTR firstText = nullptr;
    SafeArrayGetElement(floatTexts.parray, &k, &firstText);
    // Texts in a list carry the prefix but not the unit, so 0.5 V is 500.0m; the text of a single
    // value, further down, does end in its unit.
    EXPECT_EQ(text(firstText), "500.0m");
    SysFreeString(firstText);

    // 64 bits: -1 as a VT_DECIMAL of all ones in the low 64 bits, sign 0.
    nextRead(kAcqCount, -1, llio(-1));
    ASSERT_EQ(S_OK, db->GetISDBParamValue(1, ISDBPARAM_TYPE(kAcqCount), -1, &v));
    ASSERT_EQ(v.vt, VT_DECIMAL);
    EXPECT_EQ(v.decVal.Lo64, ~0ULL);
    EXPECT_EQ(v.decVal.Hi32, 0u);
    EXPECT_EQ(v.decVal.sign, 0);
    EXPECT_EQ(v.decVal.scale, 0);
    BSTR t = nullptr;
    ASSERT_EQ(S_OK, db->GetISDBParamAsciiValue(1, ISDBPARAM_TYPE(kAcqCount), -1, &t));
    // With its sign at 0, the DECIMAL above reads as 18446744073709551615, while the text shows
    // the signed value. A caller of the value method has to take the low 64 bits as signed.
    EXPECT_EQ(text(t), "-1");
    SysFreeString(t);
    ASSERT_EQ(S_OK, db->GetISDBParamMaxLimit(1, ISDBPARAM_TYPE(kAcqCount), -1, &v));
    // This limit does not fit in 32 bits, so limits of such a parameter come as a DECIMAL too.
    EXPECT_EQ(v.decVal.Lo64, 1ULL << 40);

    // A float as engineering text with its units.
    nextRead(kPersistence, -1, fifo(2.5e-3f, "s"));
    ASSERT_EQ(S_OK, db->GetISDBParamAsciiValue(1, ISDBPARAM_TYPE(kPersistence), -1, &t));
    EXPECT_EQ(text(t), "2.5ms");
    SysFreeString(t);

    // An enumeration: the valid enumerators, their texts, and no units.
    // ACQbuttonStop, ACQsingleSeq and ALL
    const uint32_t A = 0x4004, B = 0x14004, C = 0x18004;
    const int32_t store = 0x7c054;   // calMgr_store, type 21
    nextRead(store, -1, eifo(int32_t(C), 0x5, {A, B, C}));
    // Having no units is a success with an empty string, not an error.
    ASSERT_EQ(S_OK, db->GetISDBParamUnits(1, ISDBPARAM_TYPE(store), -1, &units));
    EXPECT_EQ(text(units), "");
    SysFreeString(units);
    CComVariant valid;
    // The mask 0x5 has bits 0 and 2 set, so A and C are valid and B is left out. Element 1 of the
    // result is therefore C, the third enumerator of the record.
    ASSERT_EQ(S_OK, db->GetISDBParamList(1, ISDBPARAM_TYPE(store), -1, 0, 0, &valid));
    LONG second = 0;
    k = 1;
    SafeArrayGetElement(valid.parray, &k, &second);
    EXPECT_EQ(second, LONG(C));
    ASSERT_EQ(S_OK, db->GetISDBParamAsciiValue(1, ISDBPARAM_TYPE(store), -1, &t));
    EXPECT_EQ(text(t), osv::isdbDictionary().enumText(int32_t(C)));
    EXPECT_FALSE(text(t).empty());
    SysFreeString(t);
    // Limits of an enumeration: the last check number.
    EXPECT_EQ(E_INVALIDARG, db->GetISDBParamMaxLimit(1, ISDBPARAM_TYPE(store), -1, &v));
    EXPECT_EQ(takeError().description,
              "IDS_INVALID_ISDB_ID_ERROR(1933): ISDB parameter id '7c054' does not exist in database.");
}

TEST_F(DatabaseTest, TheDictionaryAnswersWithoutTheInstrument)
{
    LONG count = 0;
    CComVariant ids, names;
    ASSERT_EQ(S_OK, db->QueryISDBParams(1, &count, &ids, &names));
    EXPECT_EQ(count, 1055);
    ASSERT_EQ(names.vt, VT_ARRAY | VT_BSTR);
    ASSERT_EQ(ids.vt, VT_ARRAY | VT_I4);
    LONG k = 0, id = 0;
    BSTR name = nullptr;
    SafeArrayGetElement(names.parray, &k, &name);
    SafeArrayGetElement(ids.parray, &k, &id);
    EXPECT_EQ(text(name), "acqMgr_acqCount");
    EXPECT_EQ(id, 0x4058);
    SysFreeString(name);
    int32_t previousRow = 0;
    for (k = 0; k < count; ++k) {
        SafeArrayGetElement(names.parray, &k, &name);
        SafeArrayGetElement(ids.parray, &k, &id);
        EXPECT_NE(text(name), "mpk_top");
        EXPECT_NE(text(name), "mpk_bottom");
        if (id > 0) {
            // The strict comparison also rules out a row listed twice. Entries with negative
            // identifiers are left out of it and do not move previousRow.
            EXPECT_GT(osv::isdbRow(id), previousRow) << text(name);   // row order
            previousRow = osv::isdbRow(id);
        }
        SysFreeString(name);
    }
    ISDBPARAM_TYPE knob{};
    // The knob slots are missing from the list checked above, but can still be looked up by name.
    ASSERT_EQ(S_OK, db->GetParamIdFromName(CComBSTR("mpk_top"), &knob));
    EXPECT_EQ(knob, 1);
    BSTR empty = nullptr;
    ASSERT_EQ(S_OK, db->GetParamNameFromId(ISDBPARAM_TYPE(1), &empty));
    EXPECT_EQ(text(empty), "");
    SysFreeString(empty);
    LONG length = 0;
    ASSERT_EQ(S_OK, db->GetISDBParamArrayLength(1, ISDBPARAM_TYPE(kBandwidth), &length));
    EXPECT_EQ(length, 4);
    ASSERT_EQ(S_OK, db->GetISDBParamArrayLength(1, ISDBPARAM_TYPE(kAddress), &length));
    // A scalar reports length 0, not 1, although it has one element to read, at index -1.
    EXPECT_EQ(length, 0);
    BSTR enumName = nullptr;
    // Enumerations have a message of their own, without a check number.
    EXPECT_EQ(E_INVALIDARG, db->GetEnumNameFromId(ISDBENUM_TYPE(0), &enumName));
    EXPECT_EQ(takeError().description, "IDS_INVALID_ISDBENUM_ID_ERROR: ISDB enum id '0' does not exist in database.");
    // All of the answers above came from the built-in table; not one request went out.
    EXPECT_TRUE(linktest::LinkProxyTest::requestsAfterPowerUp(*peer).empty());
}

}  // namespace
}  // namespace dbtest
