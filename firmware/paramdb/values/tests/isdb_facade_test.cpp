// The database facade: typed getters of one value area, the type assertions, the
// three error behaviours, strings, units and blocks, and the isdbGetParam command.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>

#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "typed_definition.h"

using namespace typedtest;

namespace {

class Facade : public TypedStore {
protected:
    void SetUp() override
    {
        TypedStore::SetUp();
        dirty.reset(IsdbFacade::createDirtyFacade(store.get()));
        checkPoint.reset(IsdbFacade::createCheckPointFacade(store.get()));
        factory.reset(IsdbFacade::createFactoryFacade(store.get()));
        dbDirty = dirty.get();
        dbCheckPoint = checkPoint.get();
        dbFactory = factory.get();
        DbmsInterfaceLibPtr = store.get();
    }
    void TearDown() override
    {
        dbDirty = dbCheckPoint = dbFactory = nullptr;
        DbmsInterfaceLibPtr = nullptr;
    }

    std::unique_ptr<IsdbFacade> dirty, checkPoint, factory;
};

}  // namespace

TEST_F(Facade, EachViewReadsItsArea)
{
    EXPECT_EQ(dirty->getclientId(), 40u);
    EXPECT_EQ(checkPoint->getclientId(), 36u);
    EXPECT_EQ(factory->getclientId(), 44u);

    int32_t l = 9;
    double d = 0.25;
    ASSERT_EQ(store->dbmsSetCurrentValue(0, kLong, &l, -1), 0);
    ASSERT_EQ(store->dbmsSetCurrentValue(0, kDouble, &d, -1), 0);
    EXPECT_EQ(dirty->getLong(kLong, dbErrorAssert, 0), 9);
    EXPECT_EQ(checkPoint->getLong(kLong, dbErrorAssert, 0), 5);
    EXPECT_EQ(dirty->getDouble(kDouble, dbErrorAssert, 0), 0.25);
    commitWorkingArea();
    EXPECT_EQ(checkPoint->getLong(kLong, dbErrorAssert, 0), 9);
    EXPECT_EQ(factory->getLong(kLong, dbErrorAssert, 0), 5);

    EXPECT_EQ(checkPoint->getShort(kShort, dbErrorAssert, 1), 0);
    EXPECT_EQ(checkPoint->getLongLong(kLLong, dbErrorAssert, 1), 0);
    EXPECT_EQ(checkPoint->getFloat(kFloat, dbErrorAssert, 0), 1.5f);
    EXPECT_EQ(checkPoint->getEnum(kEnum, dbErrorAssert, 0), kMid);
    EXPECT_EQ(checkPoint->getLong(kSnapList, dbErrorAssert, 0), 2);
    EXPECT_EQ(checkPoint->getDouble(kDownList, dbErrorAssert, 0), 10.0);
    EXPECT_EQ(checkPoint->getFloat(kFloatList, dbErrorAssert, 0), 1.0f);
    EXPECT_EQ(checkPoint->getLongAt(kArray, 2, dbErrorAssert, 0), 3);
}

TEST_F(Facade, WrongTypeIsAnAssertion)
{
    storetest::LogCapture log;
    EXPECT_EQ(storetest::runInTask([&] { checkPoint->getLong(kDouble, dbErrorSilent, 0); }), 1);
    // The failed condition is the type check for a long or a long list.
    std::vector<std::string> lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("Assertion failed:", 0) == 0 && l.find("== evalLong)") != std::string::npos &&
               l.find("== evalLongList") != std::string::npos;
    }));
    EXPECT_EQ(storetest::runInTask([&] { checkPoint->getEnumAt(kLong, 0, dbErrorSilent, 0); }), 1);
    EXPECT_EQ(storetest::runInTask([&] { checkPoint->getFloat(kDouble, dbErrorSilent, 0); }), 1);
}

TEST_F(Facade, ErrorBehaviours)
{
    const uint32_t unknown = id(99, 24);
    {
        storetest::LogCapture log;
        EXPECT_EQ(checkPoint->getDouble(unknown, dbErrorSilent, 2.5), 2.5);
        EXPECT_EQ(checkPoint->getShortAt(kShort, 4, dbErrorSilent, 7), 7);   // element of a scalar
        std::vector<std::string> lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);   // only the store's own line on the element
        EXPECT_TRUE(hasLine(lines, "is not a legal full-meal deal combo"));
    }
    {
        storetest::LogCapture log;
        EXPECT_EQ(checkPoint->getDouble(unknown, dbErrorLog, 3.5), 3.5);
        std::vector<std::string> lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], ">> IsdbFacade::handleError got an error for db...->get...()\n");
    }
    {
        storetest::LogCapture log;
        EXPECT_EQ(storetest::runInTask([&] { checkPoint->getDouble(unknown, dbErrorAssert, 0); }), 1);
        std::vector<std::string> lines = log.lines();
        EXPECT_TRUE(hasLine(lines, ">> IsdbFacade::handleError got an error from DBMS(-111)\n"));
        EXPECT_TRUE(hasLine(lines, "Assertion failed: EXIT_SUCCESS == dbReturnStatus"));
    }
    EXPECT_EQ(storetest::runInTask([&] {
                  checkPoint->getDouble(unknown, static_cast<dbErrorBehavior>(3), 0);
              }),
              1);
}

TEST_F(Facade, StringsFitTheCallersBuffer)
{
    char buf[16];
    dbmsNString text;
    text.fillWith("seven!!");
    ASSERT_EQ(store->dbmsSetCurrentValue(0, kLongString, &text, -1), 0);
    std::memset(buf, 'x', sizeof buf);
    dirty->getString(kLongString, buf, 8, dbErrorAssert, "");
    EXPECT_STREQ(buf, "seven!!");
    EXPECT_EQ(buf[8], 'x');   // 8 bytes written: 7 characters and the zero

    text.fillWith("eight!!!");
    ASSERT_EQ(store->dbmsSetCurrentValue(0, kLongString, &text, -1), 0);
    EXPECT_EQ(storetest::runInTask([&] { dirty->getString(kLongString, buf, 8, dbErrorAssert, ""); }), 1);

    // On an error the default is copied, and it must fit too.
    dirty->getStringAt(kString, 3, buf, sizeof buf, dbErrorSilent, "none");
    EXPECT_STREQ(buf, "none");
    EXPECT_EQ(storetest::runInTask([&] {
                  dirty->getStringAt(kString, 3, buf, 4, dbErrorSilent, "none");
              }),
              1);
    factory->getString(kString, buf, sizeof buf, dbErrorAssert, "");
    EXPECT_STREQ(buf, "hello");
}

TEST_F(Facade, UnitsOfTheViewsArea)
{
    const unsigned char newUnits[] = "mV";
    ASSERT_EQ(store->dbmsSetUnits(0, kFloat, newUnits, -1), 0);
    char buf[16];
    dirty->getUnitsString(kFloat, buf, sizeof buf, dbErrorAssert, "?");
    EXPECT_STREQ(buf, "mV");
    checkPoint->getUnitsString(kFloat, buf, sizeof buf, dbErrorAssert, "?");
    EXPECT_STREQ(buf, "s");
    factory->getUnitsString(kLong, buf, 4, dbErrorAssert, "?");
    EXPECT_STREQ(buf, "VOL");   // cut to the buffer
    checkPoint->getUnitsString(kString, buf, sizeof buf, dbErrorSilent, "none");
    EXPECT_STREQ(buf, "none");

    // Views are told apart by access word only.
    IsdbFacade other(nullptr, 40);
    IsdbFacade stray(store.get(), 48);
    EXPECT_EQ(storetest::runInTask([&] { stray.getUnitsString(kFloat, buf, sizeof buf, dbErrorSilent, ""); }),
              1);
    IsdbFacade sameWord(store.get(), 40);
    dbDirty = &other;
    sameWord.getUnitsString(kFloat, buf, sizeof buf, dbErrorAssert, "?");
    EXPECT_STREQ(buf, "mV");
}

TEST_F(Facade, BlocksGoToTheCaller)
{
    dbmsBlock block = {0, nullptr};
    EXPECT_EQ(checkPoint->getBlock(kBlock, &block, dbErrorAssert), 0);
    ASSERT_EQ(block.length, 5);
    EXPECT_EQ(block.data[4], 5);
    std::free(block.data);

    uint8_t bytes[8] = {};
    checkPoint->getBlockData(kBlock, bytes, 3, dbErrorAssert);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(storetest::runInTask([&] { checkPoint->getBlockData(kBlock, bytes, 6, dbErrorAssert); }), 1);
    // A read error is an assertion whatever the behaviour.
    EXPECT_EQ(storetest::runInTask([&] { checkPoint->getBlockAt(kBlock, 1, &block, dbErrorSilent); }), 1);
}

TEST_F(Facade, IsdbGetParamPrintsElementsAndDumpsBlocks)
{
    vxsimLogSetStream(stderr);   // the element lines alone on the standard output
    testing::internal::CaptureStdout();
    isdbGetParam(static_cast<int32_t>(kArray), 0, 2, 0);
    isdbGetParam(static_cast<int32_t>(kShort), 0, -5, 0);
    isdbGetParam(static_cast<int32_t>(kFloat), -1, -1, 1);
    std::string out = testing::internal::GetCapturedStdout();
    vxsimLogFlush();
    vxsimLogSetStream(stdout);
    EXPECT_EQ(out,
              "ParamID = 0x18054, index = 0, value = 1\n"
              "ParamID = 0x18054, index = 1, value = 2\n"
              "ParamID = 0x18054, index = 2, value = 3\n"
              "ParamID = 0x4050, index = -1, value = 0\n"
              "ParamID = 0x1005c, index = -1, value = 1.5000e+00\n");

    // 100 bytes: four dump lines, logged after the third and at the end.
    storetest::LogCapture log;
    testing::internal::CaptureStdout();
    isdbGetParam(static_cast<int32_t>(kBigBlock), -1, -1, 0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ParamID = 0x4006c, index = -1, BLOCK length 100, dbmsBlock ptr "),
              std::string::npos);
    std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], ">> \n");
    EXPECT_EQ(lines[1], ">> \n\t00000: 00010203 04050607 08090a0b 0c0d0e0f 10111213 14151617 18191a1b 1c1d1e1f"
                        "\n\t0x020: 20212223 24252627 28292a2b 2c2d2e2f 30313233 34353637 38393a3b 3c3d3e3f"
                        "\n\t0x040: 40414243 44454647 48494a4b 4c4d4e4f 50515253 54555657 58595a5b 5c5d5e5f"
                        "\n");
    EXPECT_EQ(lines[2], ">> \n\t0x060: 60616263\n");
}

TEST_F(Facade, IsdbGetParamChecksTheWholeRangeBeforeReadingAny)
{
    struct Case {
        uint32_t id;
        int32_t first, last;
        const char* line;
    } cases[] = {
        {kArray, 0, 0x7fffffff, "isdbGetParam: parameter 0x18054 has elements 0 to 2\n"},
        {kArray, 0, 3, "isdbGetParam: parameter 0x18054 has elements 0 to 2\n"},
        {kArray, -1, -1, "isdbGetParam: parameter 0x18054 has elements 0 to 2\n"},
        {kShort, 0, 0, "isdbGetParam: parameter 0x4050 is a scalar, element -1 only\n"},
        {0xffffffffu, -1, -1, "isdbGetParam: no parameter 0xffffffff (exitStatus -111)\n"},
        {kShort | 1u, -1, -1, "isdbGetParam: no parameter 0x4051 (exitStatus -111)\n"},
        {0x00ff4050u, -1, -1, "isdbGetParam: no parameter 0xff4050 (exitStatus -111)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        testing::internal::CaptureStdout();
        // In a task of its own, so that a loop that never ends fails the test.
        int ended = storetest::runInTask(
            [&] { isdbGetParam(static_cast<int32_t>(c.id), c.first, c.last, 0); });
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(out, c.line);
    }
}
