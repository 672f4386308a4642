// The application-variable actions over the instrument's one set of variables:
// what a set announces to the other registered processors, the cut to 255
// characters, a set the variables refuse, removal and reset, and two channels
// setting at once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "hostlink/gpib/grammar_stubs.h"
#include "hostlink/gpib/variable_dictionary.h"
#include "remote/commands/app_menu_actions.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "remote/parser/stub_driver_srun.h"
#include "taskLib.h"
#include "vxsim.h"

namespace {

using Events = std::vector<std::pair<int32_t, std::string>>;

// A registered command channel without I/O.
struct Channel {
    StubDriverSrun driver;
    CPSrun processor{nullptr, 0, nullptr, nullptr, 0, 0};
    GpibParser* node = gpibRegisterParser(&processor, &driver);
    ~Channel() { gpibUnregisterParser(node); }

    // Queued events, oldest first; empties the queue.
    Events events()
    {
        Events all;
        StatusHandlerSrun* handler = processor.getStatusHandler();
        handler->syncQueueSESR(&driver);
        for (;;) {
            EEInfoSrun info;
            handler->getEvent(info, &driver);
            if (info.errorCode() == kEventQueueEmpty)
                return all;
            all.emplace_back(info.errorCode(), info.secondaryString() != nullptr ? info.secondaryString() : "");
        }
    }
};

// The actions' string arguments, freed with the list.
struct Arguments {
    DTOListSrun list;
    explicit Arguments(std::initializer_list<std::string> texts)
    {
        for (const std::string& t : texts) {
            auto* s = new StringBufDTO(t.c_str(), static_cast<int>(t.size()), TrueSrun, TrueSrun);
            s->makeDynamic();
            list.add(s);
        }
    }
    ~Arguments() { list.freeDTOs(); }
};

ParseStatusSrun set(Channel& ch, const std::string& name, const std::string& value)
{
    Arguments args{name, value};
    ParseStatusSrun status;
    gpibVariableValueSet(&ch.processor, &args.list, &ch.driver, nullptr, status);
    return status;
}

std::string get(Channel& ch, const std::string& name)
{
    Arguments args{name};
    DTOListSrun responses;
    ParseStatusSrun status;
    gpibVariableValueGet(&ch.processor, &args.list, &responses, &ch.driver, nullptr, status);
    EXPECT_TRUE(status.isSuccess());
    EXPECT_EQ(responses.count(), 1);
    StringBufDTO* answer = responses.count() == 1 ? responses.fetch(0)->asStringBufDTO() : nullptr;
    std::string text;
    if (answer != nullptr) {
        int length = 0;
        const char* chars = answer->value(length);
        text.assign(chars, static_cast<size_t>(length));
    }
    responses.freeDTOs();
    return text;
}

class VariableActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = AppsVarValueDictPtr;
        AppsVarValueDictPtr = &variables;
    }
    void TearDown() override { AppsVarValueDictPtr = saved; }

    VariableDictionary variables;
    VariableDictionary* saved = nullptr;
};

TEST_F(VariableActions, AChangeIsAnnouncedToEveryOtherProcessorOnlyOnce)
{
    Channel sender, other, third;
    struct Step {
        const char* name;
        std::string value;
        Events announced;   // on every processor but the sender
    } steps[] = {
        {"gain", "3.5", {{472, " - gain,,3.5"}}},
        {"gain", "3.5", {}},   // equal: no change
        {"gain", "4", {{472, " - gain,3.5,4"}}},
        {"Gain", "1", {{472, " - Gain,,1"}}},   // names keep their case
        {"gain", "", {{472, " - gain,4,"}}},
        {"gain", "", {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.name) + "=" + s.value);
        EXPECT_TRUE(set(sender, s.name, s.value).isSuccess());
        EXPECT_EQ(sender.events(), Events{});
        EXPECT_EQ(other.events(), s.announced);
        EXPECT_EQ(third.events(), s.announced);
        EXPECT_EQ(get(other, s.name), s.value);
    }
    EXPECT_EQ(get(sender, "Gain"), "1");
    EXPECT_EQ(get(sender, "unknown"), "");
}

TEST_F(VariableActions, NamesAndValuesAreCutTo255Characters)
{
    Channel sender, other;
    const std::string value(300, 'v');
    const std::string cut(255, 'v');
    ASSERT_TRUE(set(sender, "long", value).isSuccess());
    EXPECT_EQ(get(other, "long"), cut);
    EXPECT_EQ(other.events(), (Events{{472, " - long,," + cut}}));
    // The same first 255 characters are no change.
    ASSERT_TRUE(set(sender, "long", cut + "w").isSuccess());
    EXPECT_EQ(other.events(), Events{});
    // A query's name is cut as the set's was: 255 characters name the same variable.
    const std::string name(60, 'n');
    ASSERT_TRUE(set(sender, name, "x").isSuccess());
    EXPECT_EQ(get(other, name + std::string(200, 'm')), "");
    EXPECT_EQ(get(other, name), "x");
}

// The variables hold names up to 64 characters, values up to 1024 and at most
// 256 variables: a set beyond that is an error, never success, and nothing is
// announced.
TEST_F(VariableActions, ASetTheVariablesRefuseIsError280AndAnnouncesNothing)
{
    Channel sender, other;
    ASSERT_TRUE(set(sender, "kept", "1").isSuccess());
    other.events();

    const std::string longName(65, 'n');
    for (const std::string& value : {std::string("x"), std::string()}) {
        SCOPED_TRACE("value \"" + value + "\"");
        const ParseStatusSrun status = set(sender, longName, value);
        EXPECT_TRUE(status.isErrorType(280));
        EXPECT_NE(std::string(status.secondaryString() != nullptr ? status.secondaryString() : ""), "");
        EXPECT_EQ(other.events(), Events{});
        EXPECT_EQ(variables.entries(), 1u);
    }
    EXPECT_TRUE(set(sender, std::string(64, 'n'), "x").isSuccess());
    other.events();

    for (size_t k = variables.entries(); k < VariableDictionary::kMaxVariables; ++k)
        ASSERT_TRUE(set(sender, "v" + std::to_string(k), "1").isSuccess());
    other.events();
    EXPECT_TRUE(set(sender, "oneTooMany", "1").isErrorType(280));
    EXPECT_EQ(get(sender, "oneTooMany"), "");
    EXPECT_EQ(other.events(), Events{});
    // A full set of variables still takes changes of existing ones.
    EXPECT_TRUE(set(sender, "kept", "2").isSuccess());
    EXPECT_EQ(other.events(), (Events{{472, " - kept,1,2"}}));
}

TEST_F(VariableActions, RemoveTakesOneNameQuietlyAndResetAllEmpties)
{
    Channel sender, other;
    ASSERT_TRUE(set(sender, "a", "1").isSuccess());
    ASSERT_TRUE(set(sender, "b", "2").isSuccess());
    other.events();

    ParseStatusSrun status;
    {
        Arguments unknown{"none"};
        gpibVariableValueRemove(&sender.processor, &unknown.list, &sender.driver, nullptr, status);
    }
    EXPECT_TRUE(status.isSuccess());
    {
        Arguments a{"a"};
        gpibVariableValueRemove(&sender.processor, &a.list, &sender.driver, nullptr, status);
    }
    EXPECT_TRUE(status.isSuccess());
    EXPECT_EQ(get(other, "a"), "");
    EXPECT_EQ(get(other, "b"), "2");
    // Setting a removed name again is new: its old value is empty.
    ASSERT_TRUE(set(sender, "a", "1").isSuccess());
    EXPECT_EQ(other.events(), (Events{{472, " - a,,1"}}));

    gpibVariableValueReset(&sender.processor, nullptr, &sender.driver, nullptr, status);
    EXPECT_TRUE(status.isSuccess());
    EXPECT_EQ(variables.entries(), 0u);
    EXPECT_EQ(get(other, "b"), "");
    EXPECT_EQ(other.events(), Events{});
}

constexpr int kSetsPerChannel = 40;   // the observer's queue holds both channels' events
constexpr int kBoundMs = 20000;

struct Setter {
    Channel* channel;
    const char* tag;
    std::atomic<int>* go;
    std::atomic<int> failures{0};
};

void setMany(Setter* s)
{
    while (s->go->load() == 0)
        taskDelay(0);
    for (int k = 0; k < kSetsPerChannel; ++k)
        if (!set(*s->channel, "shared", std::string(s->tag) + std::to_string(k)).isSuccess())
            ++s->failures;
}

// Both channels change one variable at once: every change reaches each other
// processor exactly once, and in one order, so each event's old value is the
// new value of the event before it.
TEST_F(VariableActions, TwoChannelsSettingAtOnceAnnounceEachChangeOnceInOneOrder)
{
    Channel first, second, observer;
    std::atomic<int> go{0};
    Setter a{&first, "a", &go}, b{&second, "b", &go};
    const TASK_ID ta = taskSpawn("tVarA", 100, 0, 0, setMany, reinterpret_cast<intptr_t>(&a));
    const TASK_ID tb = taskSpawn("tVarB", 100, 0, 0, setMany, reinterpret_cast<intptr_t>(&b));
    go = 1;
    ASSERT_EQ(vxsimTaskWait(ta, kBoundMs), 0);
    ASSERT_EQ(vxsimTaskWait(tb, kBoundMs), 0);
    EXPECT_EQ(a.failures.load(), 0);
    EXPECT_EQ(b.failures.load(), 0);

    const Events seen = observer.events();
    ASSERT_EQ(seen.size(), static_cast<size_t>(2 * kSetsPerChannel));
    std::string last;
    int fromA = 0;
    for (const auto& [code, text] : seen) {
        ASSERT_EQ(code, 472);
        const std::string prefix = " - shared," + last + ",";
        ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << text << " after " << last;
        last = text.substr(prefix.size());
        fromA += last[0] == 'a';
    }
    EXPECT_EQ(fromA, kSetsPerChannel);
    EXPECT_EQ(get(observer, "shared"), last);

    // Each setter hears exactly the other's changes.
    for (auto [ch, other] : {std::pair{&first, 'b'}, std::pair{&second, 'a'}}) {
        const Events heard = ch->events();
        EXPECT_EQ(heard.size(), static_cast<size_t>(kSetsPerChannel));
        for (const auto& [code, text] : heard)
            EXPECT_EQ(text[text.rfind(',') + 1], other) << text;
    }
}

}  // namespace
