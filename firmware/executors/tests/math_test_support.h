// Test support for the math block: the environment the start-up sets up, the
// math net manager started through its three phases on a mapper list of the
// test's own (the math block's items, written by "mapping runs" of the test),
// and programs registered as the compiler registers them.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "copy_source_code.h"
#include "kept_for_good.h"
#include "mapping_run.h"
#include "executive/signal_ids.h"
#include "executive/tests/exec_test_support.h"
#include "executors/math/math_net_mgr_process.h"
#include "mapper/rtl_data.h"
#include "mathmeas/compiler/mathmeas_environment_records.h"
#include "mathmeas/runtime/math_cpp_net_mgr.h"
#include "mathmeas/runtime/math_program_handles.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/math_runtime.h"
#include "platform/dl_lib.h"
#include "platform/tests/run_in_task.h"

namespace mathtest {

// The math block's items on the mapper side, as the math area lays them out.
struct MapperItems {
    MathMeas_RTL_Data_Pointer programs[MATHMEAS_TARGETS] = {};
    MathMeas_RTL_KillRequests kills{};
    MathMeas_RTL_UpMapRequests upMap{};
    MathMeas_RTL_Environment global{};
    MathMeas_RTL_MathEnvironment globalMath{};
    MathMeas_RTL_MeasEnvironment globalMeas{};
    MathMeas_RTL_HistogramEnvironment histogram{};
    MathMeas_RTL_MathSpecificEnvironment math[4] = {};
    MathMeas_RTL_MeasSpecificEnvironment meas[MATHMEAS_MEAS_SLOTS] = {};
};

inline int32_t programItem(int32_t target)
{
    return target < 4 ? 100 + target : target < 13 ? 200 + target - 4 : 300;
}

// A program registered in the handle table, as the compiler leaves it.
inline uint32_t newProgram(const char* text, int32_t codeBlocks = 1)
{
    MathMeasProgramShape shape = mathMeasShapeOfText(text);
    shape.codeBlockCount = codeBlocks;
    auto* program = new MathMeas_RTL_Data();
    mathMeasFillProgram(*program, shape);
    if (codeBlocks > 0)
        giveCopyCode(*program);
    return mathProgramRegister(program);
}

class MathBlock {
public:
    // Starts the environment once per program, then a net manager of the
    // real type on this block's list.
    MathBlock()
    {
        static exectest::Environment environment;   // its tasks run on for the whole program
        (void)environment;
        if (dlopen("Rtl_Dll", _Vx_usr_arg_t{0}) == nullptr)
            dlReg("Rtl_Dll", 4);
        list = fwtest::keptForGood(new MapperRtlDataList());   // never freed, as in the firmware
        auto add = [this](int32_t id, void* record, int32_t size, uint32_t* changeWord = nullptr) {
            if (changeWord != nullptr)
                list->addRtlData(*new MapperRtlDataWRtlHnsk(id, record, size, changeWord));
            else
                list->addRtlData(*new MapperRtlData(id, record, size));
        };
        for (int32_t t = 0; t < MATHMEAS_TARGETS; ++t)
            add(programItem(t), &items.programs[t], sizeof items.programs[t], &items.programs[t].program);
        add(MATHMEAS_KILL_ITEM, &items.kills, sizeof items.kills, reinterpret_cast<uint32_t*>(&items.kills));
        add(MATHMEAS_UPMAP_ITEM, &items.upMap, sizeof items.upMap);
        add(800, &items.global, sizeof items.global);
        add(801, &items.globalMath, sizeof items.globalMath);
        add(802, &items.globalMeas, sizeof items.globalMeas);
        add(803, &items.histogram, sizeof items.histogram);
        for (int32_t m = 0; m < 4; ++m)
            add(900 + m, &items.math[m], sizeof items.math[m]);
        for (int32_t k = 0; k < MATHMEAS_MEAS_SLOTS; ++k)
            add(1000 + k, &items.meas[k], sizeof items.meas[k]);
    }

    // Creates the net manager and takes it through its phases; returns once the
    // up-mapper is born (startup done) and a first transaction has let math run.
    void start(const std::function<bool()>& upMapperBorn)
    {
        netMgr = xCreate(nullptr, &aMathNetMgrSet);
        exectest::sendFromEnv(netMgr, sig::systemInit);
        exectest::sendFromEnv(netMgr, sig::systemHookup);
        exectest::sendFromEnv(netMgr, sig::systemStartup);
        ASSERT_TRUE(upMapperBorn());
        // The block's list is the test's from here on; math may run.
        TheMathCppNetMgr.hookupCppNetMgr(list);
        list->registerCppNetMgr(&TheMathCppNetMgr);
        run({MATHMEAS_ENVIRONMENT_ITEM}, [this] { items.global.mathMayRun = 1; });
    }

    // One mapping run: the writes change items (each written item is sent), then
    // the net manager is notified; returns once it has fetched them.
    void run(const std::vector<int32_t>& changed, const std::function<void()>& write = {})
    {
        ASSERT_TRUE(exectest::mappingRun(*list, ++transactionId, changed, write));
    }

    MapperItems items;
    MapperRtlDataList* list = nullptr;
    SDL_PId netMgr = SDL_NULL;
    uint64_t transactionId = 0x100000000ull;   // both halves count
};

}  // namespace mathtest
