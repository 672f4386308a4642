// The up-data senders on their own: binding by name, what each typed send hands
// its receiver, and the faults that stop the task.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kept_for_good.h"
#include "mapper/mapper_up_data.h"
#include "mapper/up_data_sender.h"
#include "mapper_test_support.h"
#include "paramdb/dbms_records.h"
#include "platform/dl_lib.h"

namespace {

// Identifiers by type code (bits 2-6).
constexpr uint32_t idOfType(uint32_t type) { return 0x00100000u | (type << 2); }
constexpr uint32_t kShortId = idOfType(20), kLongId = idOfType(21), kLongLongId = idOfType(22),
                   kFloatId = idOfType(23), kDoubleId = idOfType(24), kStringId = idOfType(26),
                   kEnumId = idOfType(28), kLongListId = idOfType(29), kFloatListId = idOfType(30),
                   kDoubleListId = idOfType(31);

struct Sent {
    int32_t paramId, elem, size;
    std::vector<unsigned char> bytes;
};

// Stands in for a receiver: keeps what the sender hands it.
class RecordingReceiver : public MapperUpDataReceiver {
public:
    std::vector<Sent> sent;
    int eots = 0;
    void receiveData(int32_t paramId, int32_t elem, int32_t size, const void* data) override
    {
        auto* p = static_cast<const unsigned char*>(data);
        sent.push_back(Sent{paramId, elem, size, std::vector<unsigned char>(p, p + size)});
    }
    void endOfTransmission() override { ++eots; }
    void endOfTransaction() override {}
};

class SenderTest : public ::testing::Test {
protected:
    SenderTest()
    {
        dlLibInit();
        SYMTAB_ID map = dlReg("Map_Dll", 4);
        dlAdd(map, "rec", static_cast<MapperUpDataReceiver*>(receiver));
        dlAdd(map, "mapperUpDataReceiverReceiveData", reinterpret_cast<void*>(&mapperUpDataReceiverReceiveData));
        dlAdd(map, "mapperUpDataReceiverEndOfTransmission",
              reinterpret_cast<void*>(&mapperUpDataReceiverEndOfTransmission));
        sender->registerReceiver("Map_Dll", "rec");
    }
    template <class T>
    static T as(const Sent& s)
    {
        T v;
        std::memcpy(&v, s.bytes.data(), sizeof v);
        return v;
    }

    RecordingReceiver* receiver = fwtest::keptForGood(new RecordingReceiver());
    MapperUpDataSender* sender = fwtest::keptForGood(new MapperUpDataSender());   // never destroyed
};

}  // namespace

TEST_F(SenderTest, TypedSendsHandTheReceiverTheValueWithItsSizeAndElement)
{
    sender->sendLong(kLongId, -5);
    sender->sendLongAt(kLongListId, 2, 7);
    sender->sendLong(kEnumId, 0x2B4004);
    sender->sendShort(kShortId, -3);
    sender->sendShortAt(kEnumId, 1, 9);
    sender->sendLongLongAt(kLongLongId, 0, 1LL << 40);
    sender->sendFloat(kFloatListId, 1.5f);
    sender->sendFloatAt(kFloatId, 3, -2.25f);
    sender->sendDouble(kDoubleId, 1e-9);
    sender->sendDoubleAt(kDoubleListId, 0, 3.5);
    sender->sendEot();

    const std::vector<Sent>& s = receiver->sent;
    ASSERT_EQ(s.size(), 10u);
    const struct {
        uint32_t id;
        int32_t elem, size;
    } expected[] = {{kLongId, -1, 4},     {kLongListId, 2, 4},   {kEnumId, -1, 4},  {kShortId, -1, 2},
                    {kEnumId, 1, 2},      {kLongLongId, 0, 8},   {kFloatListId, -1, 4}, {kFloatId, 3, 4},
                    {kDoubleId, -1, 8},   {kDoubleListId, 0, 8}};
    for (size_t i = 0; i < s.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<uint32_t>(s[i].paramId), expected[i].id);
        EXPECT_EQ(s[i].elem, expected[i].elem);
        EXPECT_EQ(s[i].size, expected[i].size);
    }
    EXPECT_EQ(as<int32_t>(s[0]), -5);
    EXPECT_EQ(as<int32_t>(s[1]), 7);
    EXPECT_EQ(as<int16_t>(s[3]), -3);
    EXPECT_EQ(as<int16_t>(s[4]), 9);
    EXPECT_EQ(as<int64_t>(s[5]), 1LL << 40);
    EXPECT_EQ(as<float>(s[7]), -2.25f);
    EXPECT_EQ(as<double>(s[8]), 1e-9);
    EXPECT_EQ(receiver->eots, 1);
}

TEST_F(SenderTest, AStringTravelsCountedAndCutTo127Characters)
{
    const std::string longText(200, 'x');
    const std::string text = std::string(126, 'a') + "bc";   // 128 characters
    sender->sendString(kStringId, "probe");
    sender->sendStringAt(kStringId, 2, longText.c_str());
    sender->sendString(kStringId, text.c_str());

    ASSERT_EQ(receiver->sent.size(), 3u);
    const size_t want[] = {5, 127, 127};
    for (size_t i = 0; i < 3; ++i) {
        const Sent& s = receiver->sent[i];
        SCOPED_TRACE(i);
        ASSERT_EQ(s.size, static_cast<int32_t>(sizeof(dbmsNString)));
        ASSERT_EQ(s.size, 132);
        const auto value = as<dbmsNString>(s);
        EXPECT_EQ(value.numChars, static_cast<int32_t>(want[i]));
    }
    EXPECT_EQ(receiver->sent[1].elem, 2);
    const auto cut = as<dbmsNString>(receiver->sent[2]);
    EXPECT_EQ(std::string(cut.chars, 127), text.substr(0, 127));
    EXPECT_EQ(std::string(as<dbmsNString>(receiver->sent[0]).chars, 5), "probe");
}

TEST_F(SenderTest, AWrongTypeOrQueueIndexStopsTheTaskWithItsText)
{
    for (int32_t q = 0; q < QUEUEQTY; ++q)
        UpMapperQueues[q] = sender;
    const struct {
        const char* text;
        std::function<void()> call;
    } cases[] = {
        {"Assertion failed: (DBMS_GET_ID_TYPE(pID) == evalShort) || (DBMS_GET_ID_TYPE(pID) == evalEnumList ), "
         "file ../src/mapperRtlClasses.cpp, line 790\n",
         [this] { sender->sendShort(kLongId, 1); }},
        {"Assertion failed: (DBMS_GET_ID_TYPE(pID) == evalShort) || (DBMS_GET_ID_TYPE(pID) == evalEnumList ), "
         "file ../src/mapperRtlClasses.cpp, line 821\n",
         [this] { sender->sendShortAt(kLongId, 0, 1); }},
        {"Assertion failed: (DBMS_GET_ID_TYPE(pID) == evalLong) || (DBMS_GET_ID_TYPE(pID) == evalLongList) || "
         "(DBMS_GET_ID_TYPE(pID) == evalEnumList ), file ../src/mapperRtlClasses.cpp, line 548\n",
         [this] { sender->sendLong(kFloatId, 1); }},
        {"Assertion failed: DBMS_GET_ID_TYPE(pID) == evalLongLong, file ../src/mapperRtlClasses.cpp, line 642\n",
         [this] { sender->sendLongLongAt(kLongId, 0, 1); }},
        {"Assertion failed: (DBMS_GET_ID_TYPE(pID) == evalFloatList) || (DBMS_GET_ID_TYPE(pID) == evalFloat), "
         "file ../src/mapperRtlClasses.cpp, line 674\n",
         [this] { sender->sendFloat(kDoubleId, 1); }},
        {"Assertion failed: (DBMS_GET_ID_TYPE(pID) == evalDoubleList) || (DBMS_GET_ID_TYPE(pID) == evalDouble), "
         "file ../src/mapperRtlClasses.cpp, line 760\n",
         [this] { sender->sendDoubleAt(kFloatId, 0, 1); }},
        {"Assertion failed: (DBMS_GET_ID_TYPE(pID) == evalNString), file ../src/mapperRtlClasses.cpp, line 1357\n",
         [this] { sender->sendStringAt(kLongId, 0, "x"); }},
        {"Assertion failed: QUEUEQTY > whichQ, file ../src/mapperRtlClasses.cpp, line 1045\n",
         [] { upQueueLong(3, kLongId, 1); }},
        {"Assertion failed: QUEUEQTY > whichQ, file ../src/mapperRtlClasses.cpp, line 941\n",
         [] { upQueueLock(-1); }},
        {"Assertion failed: QUEUEQTY > whichQ, file ../src/mapperRtlClasses.cpp, line 1341\n",
         [] { upQueueStringAt(3, kStringId, 0, "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(maptest::assertsWith(c.text, c.call));
    }
    EXPECT_TRUE(receiver->sent.empty());   // nothing reached the receiver
}

TEST_F(SenderTest, BindingByNameStopsOnEachMissingName)
{
    const struct {
        const char* table;
        const char* receiverName;
        const char* missingFunction;   // removed from a table of its own
        const char* text;
    } cases[] = {
        {"Nowhere", "rec", nullptr, "Assertion failed: modid, file ../src/mapperRtlClasses.cpp, line 504\n"},
        {"Map_Dll", "nobody", nullptr, "Assertion failed: rec, file ../src/mapperRtlClasses.cpp, line 507\n"},
        {"Partial", "rec", "mapperUpDataReceiverReceiveData",
         "Assertion failed: recv, file ../src/mapperRtlClasses.cpp, line 511\n"},
        {"Partial2", "rec", "mapperUpDataReceiverEndOfTransmission",
         "Assertion failed: eot, file ../src/mapperRtlClasses.cpp, line 517\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.missingFunction != nullptr) {
            SYMTAB_ID t = dlReg(c.table, 2);
            dlAdd(t, "rec", static_cast<MapperUpDataReceiver*>(receiver));
            for (const char* name : {"mapperUpDataReceiverReceiveData", "mapperUpDataReceiverEndOfTransmission"})
                if (std::strcmp(name, c.missingFunction) != 0)
                    dlAdd(t, name, reinterpret_cast<void*>(&mapperUpDataReceiverEndOfTransmission));
        }
        auto* other = fwtest::keptForGood(new MapperUpDataSender());   // senders are never destroyed
        EXPECT_TRUE(maptest::assertsWith(c.text, [&] { other->registerReceiver(c.table, c.receiverName); }));
    }
}
