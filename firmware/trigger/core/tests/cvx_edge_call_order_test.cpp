// The edge implementor's update programs its event in a fixed order: source,
// coupling, slope, then the aux input of the delayed trigger. The supervisor's
// routing calls are interposed by this program, so each call is recorded with
// its arguments before it reaches the simulated board.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kept_for_good.h"
#include "acqproc_sim.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "serial_trace.h"
#include "trigger/cvx_edge_implementor.h"
#include "trigger/trig_counters.h"
#include "trigger/trig_source.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trigger_codes.h"
#include "trigger/trigger_factory.h"
#include "trigger/trigger_system.h"

using namespace trigenum;

namespace {

// The log is a global because the interposed functions are free functions with the firmware's
// signatures and have no other way to reach the test.
std::vector<std::string> calls;

// The recorders and the expected lists both build their lines here, so equal calls give equal
// strings. Arguments beyond those the format uses are ignored, which lets one function serve two
// or three values.
std::string text(const char* format, long a = 0, long b = 0, long c = 0)
{
    char line[96];
    std::snprintf(line, sizeof line, format, a, b, c);
    return line;
}

}  // namespace

// The supervisor's calls, defined here: the program's definitions come before
// libinstfw.so's, so the implementor's calls land here; each is recorded, then
// handed on to the firmware's own definition.
namespace {

// RTLD_NEXT searches the libraries after this program, so the lookup skips the definitions below;
// finding those instead would make each of them call itself without end. A missing symbol aborts
// with its name rather than jumping through a null pointer.
template <typename Fn>
Fn firmwareDefinition(const char* symbol)
{
    void* fn = dlsym(RTLD_NEXT, symbol);
    if (fn == nullptr) {
        std::fprintf(stderr, "no firmware definition of %s\n", symbol);
        std::abort();
    }
    return reinterpret_cast<Fn>(fn);
}

}  // namespace

// The symbol is the mangled name, which encodes the name's length and the parameter types (iii for
// three ints). A change to the signature must be made in the string too, or the lookup aborts at
// the first call.
void selectSourceForTrigger(int32_t source, int32_t event, int32_t trigClass)
{
    static const auto real = firmwareDefinition<void (*)(int32_t, int32_t, int32_t)>("_Z22selectSourceForTriggeriii");
    calls.push_back(text("source %lx %ld %ld", source, event, trigClass));
    real(source, event, trigClass);
}
void selectCouplingForTrigger(int32_t coupling, int32_t event)
{
    static const auto real = firmwareDefinition<void (*)(int32_t, int32_t)>("_Z24selectCouplingForTriggerii");
    calls.push_back(text("coupling %lx %ld", coupling, event));
    real(coupling, event);
}
// Here the event comes first and the source last, unlike the two calls above, and the recorded
// line keeps that order.
void selectSlopeForTrigger(int32_t event, int32_t slope, int32_t source)
{
    static const auto real = firmwareDefinition<void (*)(int32_t, int32_t, int32_t)>("_Z21selectSlopeForTriggeriii");
    calls.push_back(text("slope %ld %lx %lx", event, slope, source));
    real(event, slope, source);
}
void clearAuxSourceOnBTrigger()
{
    static const auto real = firmwareDefinition<void (*)()>("_Z24clearAuxSourceOnBTriggerv");
    calls.push_back("clearAux");
    real();
}
void setupForAuxSourceOnBTrigger()
{
    static const auto real = firmwareDefinition<void (*)()>("_Z27setupForAuxSourceOnBTriggerv");
    calls.push_back("setupAux");
    real();
}

namespace {

// An edge-like type model with a fixed setting on one event.
class FixedEdge : public AbstractTriggerType, public virtual IEdgeTypeModel {
public:
    FixedEdge(int32_t event, uint32_t src, uint32_t cpl, uint32_t slp) : source(src), coupling(cpl), slope(slp)
    {
        // The owner supplies the event number that shows up in each recorded call.
        auto* owner = new TriggerEvent();   // models and events live on
        owner->setSequenceId(event);
        AbstractTriggerType::setOwner(owner);
    }
    void hookup() override {}
    void activate() override {}
    void deactivate() override {}
    int32_t getTypeId() override { return TRIG_TYPE_EDGE; }
    uint32_t getSlope() override { return slope; }
    uint32_t getSource() override { return source; }
    uint32_t getCoupling() override { return coupling; }
    double getTimeSkew() override { return 0.0; }
    AbstractTriggerType* asAbstractTriggerType() override { return this; }
    double timeSkew() override { return 0; }
    int32_t timeInterpolator() override { return 0; }
    void doInit50() override {}

    uint32_t source, coupling, slope;
};

class TestableEdge : public CvxEdgeImplementor {
public:
    void runUpdate() { doUpdate(); }
    void runDeactivate() { doDeactivate(); }
};

}  // namespace

TEST(CvxEdgeCallOrderTest, SourceCouplingAndSlopeComeBeforeTheAuxInput)
{
    hwtest::prepareBoard();
    acqprocSimInstall();
    acqprocSimReset();
    for (const RaxDevice* device : {&GTL, &BTL, &DTC, &Preamp, &DAC})
        raxRequireInitOf(device);
    trigHardwareReady = true;
    initializeDtcState(0);
    // Read through the stored address at each update, so it has to outlast the call and can be
    // changed between cases.
    static uint32_t delayBy = trigcode::TRIGdelayByEvents;
    CvxEdgeImplementor::useDelayBy(&delayBy);

    struct Case {
        const char* what;
        int32_t event;
        uint32_t source, coupling, slope;
        uint32_t delayBy;
        // The numbers are written out: 45 is the main event, 46 the delayed one and 47 the edge
        // class. The main case runs with delay by events and still wants clearAux, which shows
        // that the delay mode alone does not set the aux input up.
        std::vector<std::string> want;
    } cases[] = {
        {"main edge on channel 2, positive, DC", TRIG_SEQ_MAIN, WFMch2, TRIGdc, TRIGslopePositive,
         static_cast<uint32_t>(trigcode::TRIGdelayByEvents),
         {text("source %lx %ld %ld", WFMch2, 45, 47), text("coupling %lx %ld", TRIGdc, 45),
          text("slope %ld %lx %lx", 45, TRIGslopePositive, WFMch2), "clearAux"}},
        {"delayed edge on aux by events", TRIG_SEQ_DELAYED, AUXtrigSrc, TRIGac, TRIGslopeNegative,
         static_cast<uint32_t>(trigcode::TRIGdelayByEvents),
         {text("source %lx %ld %ld", AUXtrigSrc, 46, 47), text("coupling %lx %ld", TRIGac, 46),
          text("slope %ld %lx %lx", 46, TRIGslopeNegative, AUXtrigSrc), "setupAux"}},
        {"delayed edge on aux by time", TRIG_SEQ_DELAYED, AUXtrigSrc, TRIGdc, TRIGslopePositive,
         static_cast<uint32_t>(trigcode::TRIGdelayByTime),
         {text("source %lx %ld %ld", AUXtrigSrc, 46, 47), text("coupling %lx %ld", TRIGdc, 46),
          text("slope %ld %lx %lx", 46, TRIGslopePositive, AUXtrigSrc), "clearAux"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delayBy = c.delayBy;
        TestableEdge& edge = *fwtest::keptForGood(new TestableEdge());   // implementors and models live on
        edge.attachToEdgeModel(fwtest::keptForGood(new FixedEdge(c.event, c.source, c.coupling, c.slope)));
        // Emptied after the model is attached, so the list holds only what the update itself
        // calls.
        calls.clear();
        edge.runUpdate();
        // Comparing whole lists checks the order, the arguments and the number of calls together;
        // a repeated or additional routing call fails as well.
        EXPECT_EQ(calls, c.want);
        // Deactivation only returns the event's coupling to DC.
        calls.clear();
        edge.runDeactivate();
        // The single entry also shows that deactivation leaves the source, the slope and the aux
        // input alone, even after the case that set the aux input up.
        EXPECT_EQ(calls, (std::vector<std::string>{text("coupling %lx %ld", TRIGdc, c.event)}));
    }
    // The pointer is shared by all edge implementors, so it is cleared once the cases are done.
    CvxEdgeImplementor::useDelayBy(nullptr);
}
