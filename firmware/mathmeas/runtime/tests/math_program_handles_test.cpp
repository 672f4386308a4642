#include "mathmeas/runtime/math_program_handles.h"

#include <gtest/gtest.h>

#include <vector>

#include "mathmeas/runtime/math_rtl_data.h"

namespace {

// A program that counts its destruction, so a double or missing delete shows.
struct CountedProgram : MathMeas_RTL_Data {
    explicit CountedProgram(int* deaths) : deaths_(deaths) {}
    ~CountedProgram() override { ++*deaths_; }
    int* deaths_;
};

TEST(MathProgramHandles, RegisteredProgramIsFoundUntilDestroyedAndItsHandleThenGoesStale)
{
    int deaths = 0;
    auto* p = new CountedProgram(&deaths);
    const uint32_t h = mathProgramRegister(p);
    ASSERT_NE(h, 0u);
    EXPECT_LE(h, 0x7FFFFFFFu);   // fits the signed 32-bit program parameter
    EXPECT_EQ(mathProgramFind(h), p);

    EXPECT_TRUE(mathProgramDestroy(h));
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(mathProgramFind(h), nullptr);
    EXPECT_FALSE(mathProgramDestroy(h));   // stale: nothing destroyed twice
    EXPECT_EQ(mathProgramAdopt(h), nullptr);

    // The freed entry is reused under a new handle; the old one stays stale.
    auto* q = new CountedProgram(&deaths);
    const uint32_t h2 = mathProgramRegister(q);
    ASSERT_NE(h2, 0u);
    EXPECT_NE(h2, h);
    EXPECT_EQ(mathProgramFind(h), nullptr);
    EXPECT_TRUE(mathProgramDestroy(h2));
    EXPECT_EQ(deaths, 2);
}

TEST(MathProgramHandles, UnknownHandlesFindAndDestroyNothing)
{
    int deaths = 0;
    const uint32_t live = mathProgramRegister(new CountedProgram(&deaths));
    ASSERT_NE(live, 0u);
    // Values a client could write into a program parameter.
    for (uint32_t h : {0u, 1u, 0xFFFFFFFFu, 0x7FFFFFFFu, live ^ 0x10000u, live + 0x10000u,
                       static_cast<uint32_t>(MATH_PROGRAM_HANDLE_CAPACITY) + 1u, live & 0xFFFFu}) {
        if (h == live)
            continue;
        SCOPED_TRACE(h);
        EXPECT_EQ(mathProgramFind(h), nullptr);
        EXPECT_FALSE(mathProgramDestroy(h));
        EXPECT_EQ(mathProgramAdopt(h), nullptr);
        EXPECT_FALSE(mathProgramRelease(h));
    }
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(mathProgramDestroy(live));
    EXPECT_EQ(deaths, 1);
}

// A delivered math that is deactivated and activated again is handed over with
// the same handle: neither side may delete it or take it twice.
TEST(MathProgramHandles, AdoptedProgramSurvivesRedeliveryAndSupersedingUntilReleased)
{
    int deaths = 0;
    auto* p = new CountedProgram(&deaths);
    const uint32_t h = mathProgramRegister(p);
    ASSERT_NE(h, 0u);
    EXPECT_FALSE(mathProgramRelease(h));   // not the block's yet

    EXPECT_EQ(mathProgramAdopt(h), p);
    EXPECT_TRUE(mathProgramIsAdopted(h));
    EXPECT_EQ(mathProgramAdopt(h), p);      // second hand-over of the same handle
    EXPECT_FALSE(mathProgramDestroy(h));   // the mapper's or compiler's replacement
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(mathProgramFind(h), p);

    EXPECT_TRUE(mathProgramRelease(h));
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(mathProgramRelease(h));
    EXPECT_FALSE(mathProgramIsAdopted(h));
}

TEST(MathProgramHandles, FullTableRefusesAndDestroysTheNewProgram)
{
    int deaths = 0;
    const int32_t before = mathProgramCount();
    std::vector<uint32_t> handles;
    for (;;) {
        const uint32_t h = mathProgramRegister(new CountedProgram(&deaths));
        if (h == 0)
            break;
        handles.push_back(h);
        ASSERT_LE(handles.size(), static_cast<size_t>(MATH_PROGRAM_HANDLE_CAPACITY));
    }
    EXPECT_EQ(before + static_cast<int32_t>(handles.size()), MATH_PROGRAM_HANDLE_CAPACITY);
    EXPECT_EQ(deaths, 1);   // the one that found no room
    EXPECT_EQ(mathProgramRegister(nullptr), 0u);
    for (uint32_t h : handles)
        EXPECT_TRUE(mathProgramDestroy(h));
    EXPECT_EQ(mathProgramCount(), before);
    EXPECT_EQ(deaths, 1 + static_cast<int>(handles.size()));
}

}  // namespace
