// Models and implementors in the acquisition executor's pass: what a model does
// with data and refreshes, the order in which implementors are switched off, on
// and updated, requests undone before the pass, and the dispatched implementor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapper/cpp_net_mgr.h"
#include "mapper/dispatched_implementor.h"
#include "mapper/implementor.h"
#include "mapper/rtl_mapper_helper.h"
#include "mapper/rtl_model.h"
#include "mapper_test_support.h"

namespace {

std::vector<std::string>& events()
{
    static std::vector<std::string> e;
    return e;
}

class Hardware : public Implementor {
public:
    explicit Hardware(std::string n) : name(std::move(n)) {}

protected:
    void doDeactivate() override { events().push_back(name + ":off"); }
    void doActivate() override { events().push_back(name + ":on"); }
    void doUpdate() override { events().push_back(name + ":update"); }

private:
    std::string name;
};

class Forwarder : public DispatchedImplementor {
public:
    explicit Forwarder(IImplementor* target) : DispatchedImplementor(target) {}

protected:
    void doEarlyActivate() override { events().push_back("fwd:early-activate"); }
    void doEarlyDeactivate() override { events().push_back("fwd:early-deactivate"); }
    void doEarlyUpdate() override { events().push_back("fwd:early-update"); }
};

// Reacts to its datum by switching one implementor off, one on and telling a third.
class SwitchModel : public RtlModel {
public:
    void activate() override
    {
        events().push_back("model:activate");
        RtlModel::activate();
    }
    void deactivate() override
    {
        events().push_back("model:deactivate");
        RtlModel::deactivate();
    }
    Implementor* goesOff = nullptr;
    Implementor* comesOn = nullptr;
    Implementor* stays = nullptr;

protected:
    void doDataChanged() override
    {
        events().push_back("model:changed");
        if (goesOff)
            goesOff->deactivate();
        if (comesOn)
            comesOn->activate();
        if (stays)
            stays->modelChanged();
    }
    void doEarlyActivate() override {}
    void doEarlyDeactivate() override {}
};

class ModelsTest : public ::testing::Test {
protected:
    ModelsTest()
    {
        events().clear();
        acqCppNetMgrInit(nullptr);
        acqModelSupportInit();
    }
    // The acquisition executor's pass; what the hardware saw in it.
    std::vector<std::string> pass()
    {
        events().clear();
        acqProcessChanges();
        return events();
    }
    void receive(int32_t identifier, int32_t value) { TheAcqCppNetMgr.handleDataElementSent(identifier, 4, &value); }
};

using Events = std::vector<std::string>;

}  // namespace

TEST_F(ModelsTest, AModelReactsOnlyWhileActiveAndRefreshesOnlyWhenActive)
{
    static int32_t record;
    auto* model = new SwitchModel();
    rtlMapperHelper->receiveDataInto(0x300001, &record, sizeof record, RTL_RESET_ACQ);
    model->hookup();
    model->subscribeToData(&record);
    static int32_t nobodyReceivesThis;
    EXPECT_FALSE(model->subscribeIfData(&nobodyReceivesThis));
    acqCppNetMgrStartup();

    model->refresh();
    EXPECT_TRUE(events().empty());
    receive(0x300001, 7);
    EXPECT_EQ(record, 7);
    EXPECT_EQ(pass(), Events{});   // inactive: the change is ignored

    model->activate();
    EXPECT_TRUE(model->isActive());
    events().clear();
    model->refresh();
    EXPECT_EQ(events(), (Events{"model:deactivate", "model:activate"}));
    EXPECT_TRUE(model->isActive());
    receive(0x300001, 8);
    EXPECT_EQ(pass(), Events{"model:changed"});
    EXPECT_EQ(pass(), Events{});   // one change, one reaction
}

TEST_F(ModelsTest, RequestsReachTheHardwareInThePassOffThenOnThenUpdate)
{
    auto* hw = new Hardware("hw");
    hw->hookup();
    acqCppNetMgrStartup();

    struct Case {
        const char* what;
        bool startsOn;
        void (*requests)(Implementor*);
        Events inPass;
        bool endsOn;
    } cases[] = {
        {"activate", false, [](Implementor* i) { i->activate(); }, {"hw:on", "hw:update"}, true},
        {"activate, deactivate", false, [](Implementor* i) { i->activate(); i->deactivate(); }, {}, false},
        {"deactivate, activate", true, [](Implementor* i) { i->deactivate(); i->activate(); },
         {"hw:off", "hw:on", "hw:update"}, true},
        {"deactivate", true, [](Implementor* i) { i->deactivate(); }, {"hw:off"}, false},
        {"update while off", false, [](Implementor* i) { i->update(); }, {}, false},
        {"model changed while on", true, [](Implementor* i) { i->modelChanged(); }, {"hw:update"}, true},
        {"activate while on", true, [](Implementor* i) { i->activate(); }, {"hw:update"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bring the hardware to the starting state in a pass of its own.
        if (c.startsOn)
            hw->activate();
        else
            hw->deactivate();
        pass();
        ASSERT_EQ(hw->isActive(), c.startsOn);
        c.requests(hw);
        EXPECT_EQ(pass(), c.inPass);
        EXPECT_EQ(hw->isActive(), c.endsOn);
        EXPECT_EQ(pass(), Events{});   // nothing stays queued
    }
}

TEST_F(ModelsTest, AModelsReactionOrdersItsImplementorsByPriorityNotByHookup)
{
    static int32_t record;
    // Hooked up in the reverse of the order in which the pass must act on them.
    auto* stays = new Hardware("stays");
    auto* comesOn = new Hardware("comesOn");
    auto* goesOff = new Hardware("goesOff");
    auto* model = new SwitchModel();
    stays->hookup();
    comesOn->hookup();
    goesOff->hookup();
    rtlMapperHelper->receiveDataInto(0x300002, &record, sizeof record, RTL_RESET_ASYNC);
    model->hookup();
    model->subscribeToData(&record);
    acqCppNetMgrStartup();
    goesOff->activate();
    stays->activate();
    model->activate();
    pass();

    model->goesOff = goesOff;
    model->comesOn = comesOn;
    model->stays = stays;
    receive(0x300002, 1);
    // Priority first; within the updates (5), the order of hookup.
    EXPECT_EQ(pass(), (Events{"model:changed", "goesOff:off", "comesOn:on", "stays:update", "comesOn:update"}));
}

TEST_F(ModelsTest, ADispatchedImplementorDrivesItsTargetInTheSamePass)
{
    auto* target = new Hardware("target");
    auto* fwd = new Forwarder(target);
    fwd->hookup();   // hooks up the target after its own callers
    acqCppNetMgrStartup();

    fwd->update();   // off: nothing at all
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(pass(), Events{});

    fwd->activate();
    EXPECT_EQ(events(), Events{"fwd:early-activate"});   // at once, before the pass
    EXPECT_EQ(pass(), (Events{"target:on", "target:update"}));
    EXPECT_TRUE(fwd->isActive());
    EXPECT_TRUE(target->isActive());
    EXPECT_EQ(pass(), Events{});

    events().clear();
    fwd->modelChanged();
    EXPECT_EQ(events(), Events{"fwd:early-update"});
    EXPECT_EQ(pass(), Events{"target:update"});

    events().clear();
    fwd->deactivate();
    EXPECT_EQ(events(), Events{"fwd:early-deactivate"});
    EXPECT_EQ(pass(), Events{"target:off"});
    EXPECT_TRUE(fwd->notActive());
    EXPECT_FALSE(target->isActive());
}
