// The per-sample path allocates nothing: a threaded run over a hundred times
// more samples makes as many allocations as the short one. The binary counts
// every operator new of its own and keeps the latest addresses in order, which
// shows the order in which the libraries' start-up makes its prototypes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "mathmeas/compiler/mathmeas_code_generators.h"
#include "mathmeas/compiler/mathmeas_libraries.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_runtime_support.h"
#include "mathmeas/runtime/bodies/mathmeas_math_bodies.h"
#include "mathmeas/runtime/bodies/mathmeas_template_bodies.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/mathmeas_rtl_code.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "waveform/wfm_facade.h"

namespace {
std::atomic<long> allocations{0};
constexpr long kRecent = 1 << 17;   // the whole library build stays in view
std::atomic<void*> recent[kRecent];

// The allocation number of the latest allocation at p, or -1.
long allocationOf(const void* p)
{
    const long last = allocations.load();
    for (long n = last - 1; n >= 0 && n >= last - kRecent; --n)
        if (recent[n % kRecent].load() == p)
            return n;
    return -1;
}
}  // namespace

void* operator new(size_t size)
{
    const long n = allocations++;
    if (void* p = std::malloc(size != 0 ? size : 1)) {
        recent[n % kRecent] = p;
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
// The nothrow forms too: their blocks come back through the delete above.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    ++allocations;
    return std::malloc(size != 0 ? size : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// Pushes two values and pops the operator's result.
class Feed : public MathMeasTokenCodeBody {
public:
    Feed() : MathMeasTokenCodeBody(THREADED_CODE) {}
    MathMeasTokenCodeBody* clone() override { return new Feed(); }
    size_t howbig() override { return sizeof(Feed); }
    SnipletContext& scThreaded(SnipletContext& c) override
    {
        c.pExecutionStack->push(static_cast<double>(c.ulSampleIndex));
        c.pExecutionStack->push(3.0);
        return c;
    }
};
class Drain : public MathMeasTokenCodeBody {
public:
    Drain() : MathMeasTokenCodeBody(THREADED_CODE) {}
    MathMeasTokenCodeBody* clone() override { return new Drain(); }
    size_t howbig() override { return sizeof(Drain); }
    SnipletContext& scThreaded(SnipletContext& c) override
    {
        sum += c.pExecutionStack->dPop();
        return c;
    }
    static double sum;
};
double Drain::sum = 0;

class ScalarHeader : public WfmFacade {
public:
    WfmDataType getWaveformDataType(uint32_t) const override { return WFMDATA_SCALAR_CONST; }
    double getManifestConstantValue() const override { return 0.0; }
};

TEST(MathMeasLibraries, TheTemplatePrototypesAreMadeFirstInTheirOrder)
{
    ASSERT_EQ(ptcbMathMeasNullOp, nullptr);
    MathMeasCreateTheMathandMeasurementLibraries();
    const long generic = allocationOf(ptcbMathMeasGenericSource), scalar = allocationOf(ptcbMathMeasFloatScalarSrc),
               apply = allocationOf(ptcbMathMeasApply), applyEnd = allocationOf(ptcbMathMeasApplyEnd),
               main = allocationOf(ptcbMathMeasIteratorMain), nullOp = allocationOf(ptcbMathMeasNullOp);
    ASSERT_GE(generic, 0);
    EXPECT_LT(generic, scalar);
    EXPECT_LT(scalar, apply);
    EXPECT_LT(apply, applyEnd);
    EXPECT_LT(applyEnd, main);
    EXPECT_LT(main, nullOp) << "the templates come before the operators";
}

TEST(MathMeasSamplePath, ALongRunAllocatesAsMuchAsAShortOne)
{
    if (ptcbMathMeasVectorMult == nullptr)
        MathMeasCreateMathTemplateCB();
    // Generators own their bodies and live on, as the libraries' do.
    auto generator = [](MathMeasTokenCodeBody* body) {
        return static_cast<uint16_t>(
            (new MathMeasCodeBodyGenerator("test", body, static_cast<uint16_t>(1)))->MathMeasFetchId());
    };
    const uint16_t ids[] = {generator(new Feed), generator(ptcbMathMeasVectorMult->clone()), generator(new Drain)};
    const uint16_t sizes[] = {3};
    MathMeasCodeBlockSet* block = MathMeasCodeBlockMgr::generateASetOfCodeBlocks(nullptr, sizes, 1);
    block->generateCode(ids, 3, 1, ~0u);
    auto program = std::make_unique<MathMeas_RTL_Data>();
    program->MathMeas_SetTargetNumberOfDimensions(1);
    MathMeas_Environment_Manager manager;
    ScalarHeader target;
    MathMeasSources none;
    // Both runs compute, whatever their sources say.
    mathmeasSetCharacterizers([](SnipletContext&) { return 0u; }, [](SnipletContext&, uint32_t) {});
    const long start = allocations.load();
    manager.executeCode(&target, &none, nullptr, program.get(), block, 5);   // the context and stack exist
    EXPECT_GT(allocations.load() - start, 0) << "the counter sees the context the first run makes";

    long counts[2];
    const uint32_t lengths[2] = {1000, 100000};
    for (int k = 0; k < 2; ++k) {
        program->MathMeas_SetTargetRecordLength(lengths[k], 0);
        Drain::sum = 0;
        const long before = allocations.load();
        manager.executeCode(&target, &none, nullptr, program.get(), block, 0);
        counts[k] = allocations.load() - before;
        const double n = lengths[k];
        EXPECT_EQ(Drain::sum, 3.0 * n * (n - 1) / 2) << "every sample ran";
    }
    EXPECT_EQ(counts[0], 0) << "a run takes its objects from the pool, which a reset reuses";
    EXPECT_EQ(counts[1], counts[0]);
    mathmeasSetCharacterizers(nullptr, nullptr);
    block->throwawayCode();
    MathMeasCodeBlockMgr::deleteASetOfCodeBlocks(block);
}

}  // namespace
