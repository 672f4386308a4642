// Code generators: identifiers in creation order, the variants of one body in
// its depth chain, look-ups by identifier and depth and their faults, the parent
// element along a chain and the shell's display of a generator.
#include "mathmeas/compiler/mathmeas_code_generators.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <string>

#include "mathmeas/compiler/mathmeas_elements.h"
#include "mathmeas/runtime/mathmeas_code.h"
#include "run_in_task.h"

namespace codegen_test {

// A body that knows the variant it was made for.
class VariantBody : public MathMeasTokenCodeBody {
public:
    // Passes both capability flags to the base; the look-up test expects ulCapabilityListGet() to
    // answer exactly this pair for a generator holding such a body, and 0 for one without a body.
    explicit VariantBody(uintptr_t variant) : MathMeasTokenCodeBody(THREADED_CODE | UNIVERSAL_CODE), variant_(variant)
    {
    }
    // clone() keeps the variant of this body, while create() below takes the requested one and
    // ignores its own. A body of variant 3 therefore clones to 3, but create(5) on it gives 5.
    MathMeasTokenCodeBody* clone() override { return new VariantBody(variant_); }
    MathMeasTokenCodeBody* create(uintptr_t variant) override { return new VariantBody(variant); }
    // The size differs per variant, so a reported size tells which body was measured: variant 0
    // answers 100, variant 40 answers 140.
    size_t howbig() override { return 100 + variant_; }
    uintptr_t variant() const { return variant_; }

private:
    uintptr_t variant_;
};

// Generators live until power-off, as the libraries' do.
MathMeasCodeBodyGenerator* makeGenerator(const char* name, uint16_t variants)
{
    // The prototype carries variant 0. The tests expect the generator at depth i to hold the body
    // that create(i) makes from it.
    return new MathMeasCodeBodyGenerator(name, new VariantBody(0), variants);
}

// Runs body in a task of its own and returns how often text was logged meanwhile. The capture is
// opened before the task starts, so the message of the stop is caught. A body that runs to its end
// fails the expectation of status 1, even if the count fits.
int assertionsOf(const char* text, std::function<void()> body)
{
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState(std::move(body))) << "the task stops";
    return log.count(text);
}

// Supplies just the two overrides and leaves construction to the base's default constructor, so a
// test can look at a generator that was given neither a name nor a body.
class NoBody : public MathMeasCodeGenerator {
public:
    size_t MathMeasFetchCodeSize() override { return 0; }
    MathMeasTokenCodeBody* mathmeasCopyCode() override { return nullptr; }
};

TEST(MathMeasCodeGenerators, VariantsHaveConsecutiveIdentifiersFoundByIdentifierAndDepth)
{
    // The counter is shared by the whole process and other tests advance it, so the identifiers
    // below are checked relative to this reading and hold in whatever order the tests run.
    const uint16_t counterBefore = MathMeasCodeGenerator::sCodeGeneratorIdCounter;
    MathMeasCodeBodyGenerator* root = makeGenerator("FortyOne", 41);
    const int16_t first = root->MathMeasFetchId();
    // The counter is unsigned and the identifiers are signed 16-bit values, hence the cast before
    // comparing.
    EXPECT_EQ(first, static_cast<int16_t>(counterBefore));
    // Later roots head the identifier chain; the earlier identifiers stay found.
    MathMeasCodeBodyGenerator* later = makeGenerator("Later", 3);
    // With 41 variants before it, "Later" takes first + 41 to first + 43 and "Last" takes first +
    // 44. The counter ends 41 + 3 + 1 = 45 above its start.
    MathMeasCodeBodyGenerator* last = makeGenerator("Last", 1);
    EXPECT_EQ(MathMeasCodeGenerator::pcgBaseCodeGeneratorOfTheIdChain, last);
    EXPECT_EQ(later->MathMeasFetchId(), first + 41);
    EXPECT_EQ(last->MathMeasFetchId(), first + 44);
    EXPECT_EQ(MathMeasCodeGenerator::sCodeGeneratorIdCounter, counterBefore + 45);

    // Each of the 41 variants is fetched by identifier and then by depth; both ways must lead to
    // the same object, not merely to an equal one.
    for (int16_t i = 0; i < 41; ++i) {
        MathMeasCodeGenerator* found = MathMeasCodeGenerator::MathMeasFindCodeGeneratorWithId(first + i);
        ASSERT_EQ(found->MathMeasFetchId(), first + i);
        EXPECT_EQ(found, root->MathMeasFindCodeGeneratorAtRelativeDepth(static_cast<uint16_t>(i)));
        EXPECT_EQ(found, found->MathMeasFindCodeGeneratorAtRelativeDepth(static_cast<uint16_t>(i)))
            << "depths count from the root";
        EXPECT_EQ(found->MathMeasFindRelativeDepth(), i);
        EXPECT_STREQ(found->MathMeasFetchName(), "FortyOne");
        EXPECT_EQ(found->MathMeasFetchCodeSize(), 100u + static_cast<size_t>(i));
        EXPECT_EQ(found->ulCapabilityListGet(), THREADED_CODE | UNIVERSAL_CODE);
        MathMeasTokenCodeBody* code = found->MathMeasGenerateCode();
        // The cast proves that the generated code came from the prototype's own class; it must
        // succeed before variant() can be asked.
        auto* body = dynamic_cast<VariantBody*>(code);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->variant(), static_cast<uintptr_t>(i)) << "variant i is the prototype's create(i)";
        // Generated code belongs to the caller, who deletes it; the generator stays usable.
        delete code;
    }
    // Depth starts again at 0 for each root: first + 40 is the last variant of the 41, while first
    // + 42 is the second of "Later", whose root holds first + 41, so its depth is 1.
    EXPECT_EQ(MathMeasCodeGenerator::MathMeasFindCodeGeneratorWithId(first + 40)->MathMeasFindRelativeDepth(), 40);
    EXPECT_EQ(MathMeasCodeGenerator::MathMeasFindCodeGeneratorWithId(first + 42)->MathMeasFindRelativeDepth(), 1);

    // A generator made with a previous one joins its chain right after it.
    auto* extra = new MathMeasCodeBodyGenerator("Extra", new VariantBody(7), later);
    // Depth 1 of "Later" was its own variant first + 42 until now; the insertion gives that place
    // to the new generator.
    EXPECT_EQ(later->MathMeasFindCodeGeneratorAtRelativeDepth(1), extra);
    EXPECT_EQ(MathMeasCodeGenerator::pcgBaseCodeGeneratorOfTheIdChain, last) << "only roots head the chain";

    // A body-less generator has no code; a default one holds no identifier.
    auto* empty = new MathMeasCodeBodyGenerator("Empty", nullptr, static_cast<uint16_t>(5));
    EXPECT_EQ(empty->MathMeasFindCodeGeneratorAtRelativeDepth(0), empty);
    EXPECT_EQ(empty->MathMeasGenerateCode(), nullptr);
    EXPECT_EQ(empty->MathMeasFetchCodeSize(), 0u);
    EXPECT_EQ(empty->ulCapabilityListGet(), 0u);
    // Read after "Empty" has taken its identifiers, so that the comparison below covers the
    // scratch generator alone. Its block ends first, which shows that neither its construction nor
    // its destruction moves the counter.
    const uint16_t counter = MathMeasCodeGenerator::sCodeGeneratorIdCounter;
    {
        NoBody scratch;
        EXPECT_EQ(scratch.MathMeasFetchId(), -1);
        EXPECT_STREQ(scratch.MathMeasFetchName(), "");
    }
    EXPECT_EQ(MathMeasCodeGenerator::sCodeGeneratorIdCounter, counter);
}

TEST(MathMeasCodeGenerators, AnIteratorGeneratorClonesItsOneBody)
{
    // The prototype has variant 3 rather than 0, so a result of 3 shows that the body's own
    // variant was carried over and not replaced by the generator's depth.
    auto* iterator = new MathMeasIteratorCodeGenerator("Iterator", new VariantBody(3));
    EXPECT_EQ(MathMeasCodeGenerator::MathMeasFindCodeGeneratorWithId(iterator->MathMeasFetchId()), iterator);
    MathMeasTokenCodeBody* code = iterator->MathMeasGenerateCode();
    ASSERT_NE(dynamic_cast<VariantBody*>(code), nullptr);
    EXPECT_EQ(static_cast<VariantBody*>(code)->variant(), 3u);
    delete code;
    // The counter stands one past the iterator's identifier, so nothing else was numbered when it
    // was made.
    EXPECT_EQ(MathMeasCodeGenerator::sCodeGeneratorIdCounter, iterator->MathMeasFetchId() + 1) << "one variant";
}

TEST(MathMeasCodeGenerators, MissingDepthsAndIdentifiersAndDestroyingAHeldIdentifierStopTheTask)
{
    MathMeasCodeBodyGenerator* root = makeGenerator("Three", 3);
    // Three variants have depths 0, 1 and 2. This is the last of them, and depth 3 is the first
    // that fails, whether asked of the root or of this variant.
    MathMeasCodeGenerator* variant = root->MathMeasFindCodeGeneratorAtRelativeDepth(2);
    // The stringized NULL appears as __null, as GCC expands it. The text ends within the file
    // name, so what follows it in the log is not compared.
    const char* missing = "Assertion failed: pcg != (MathMeasCodeGenerator *)__null, file mathmeas/mathmeas_codegen";
    EXPECT_EQ(assertionsOf(missing, [&] { root->MathMeasFindCodeGeneratorAtRelativeDepth(3); }), 1);
    EXPECT_EQ(assertionsOf(missing, [&] { variant->MathMeasFindCodeGeneratorAtRelativeDepth(3); }), 1);
    // The counter holds the next identifier to be given out, so no generator has it yet. The other
    // missing identifier, -1, is what a default generator answers.
    const int16_t unused = static_cast<int16_t>(MathMeasCodeGenerator::sCodeGeneratorIdCounter);
    EXPECT_EQ(assertionsOf(missing, [&] { MathMeasCodeGenerator::MathMeasFindCodeGeneratorWithId(unused); }), 1);
    EXPECT_EQ(assertionsOf(missing, [&] { MathMeasCodeGenerator::MathMeasFindCodeGeneratorWithId(-1); }), 1);

    // The stopped task is unwound through the destructor, which leaves a dead
    // generator in its chain: it is the last variant of a root of its own, kept in
    // storage of its own, where no look-up of another identifier passes it.
    MathMeasCodeBodyGenerator* keeper = makeGenerator("Keeper", 1);
    // Static, because the chain of "Keeper" still points into this memory after the test has
    // returned; the alignment is needed for the placement new.
    alignas(MathMeasCodeBodyGenerator) static unsigned char storage[sizeof(MathMeasCodeBodyGenerator)];
    // Joining a chain gives "Doomed" an identifier of 0 or more, and the destructor asserts that
    // the identifier is negative. The scratch generator of the first test, with -1, passes that
    // same check.
    auto* doomed = new (storage) MathMeasCodeBodyGenerator("Doomed", new VariantBody(0), keeper);
    EXPECT_EQ(assertionsOf("Assertion failed: sId < 0, file mathmeas/mathmeas_codegen",
                           [&] { doomed->~MathMeasCodeBodyGenerator(); }),
              1);
    EXPECT_EQ(MathMeasCodeGenerator::MathMeasFindCodeGeneratorWithId(keeper->MathMeasFetchId()), keeper);
}

TEST(MathMeasCodeGenerators, TheParentElementMarksTheRestOfTheDepthChain)
{
    // Generators outlive the test: so do their elements.
    static MathMeasElement first("FIRST", "LIB", nullptr, nullptr);
    static MathMeasElement second("SECOND", "LIB", nullptr, nullptr);
    MathMeasCodeBodyGenerator* root = makeGenerator("Five", 5);
    EXPECT_EQ(root->MathMeasFetchParentElement(), nullptr);
    // The element is set on the generator itself and on those after it in the depth chain;
    // starting at the root, that covers all five.
    root->MathMeasSetParentElement(&first);
    for (uint16_t d = 0; d < 5; ++d)
        EXPECT_EQ(root->MathMeasFindCodeGeneratorAtRelativeDepth(d)->MathMeasFetchParentElement(), &first) << d;
    // Setting from depth 3 changes depths 3 and 4 and leaves 0 to 2 with the first element, which
    // gives the table below.
    root->MathMeasFindCodeGeneratorAtRelativeDepth(3)->MathMeasSetParentElement(&second);
    const MathMeasElement* expected[] = {&first, &first, &first, &second, &second};
    for (uint16_t d = 0; d < 5; ++d)
        EXPECT_EQ(root->MathMeasFindCodeGeneratorAtRelativeDepth(d)->MathMeasFetchParentElement(), expected[d]) << d;
    auto* chained = new MathMeasCodeBodyGenerator("Chained", new VariantBody(9), root);
    EXPECT_EQ(chained->MathMeasFetchParentElement(), &first) << "taken from the previous generator";
}

TEST(MathMeasCodeGenerators, TheDisplayShowsTheParentElementOrUnknownElement)
{
    static MathMeasElement element("CH1", "LIB", nullptr, nullptr);
    MathMeasCodeBodyGenerator* orphan = makeGenerator("Orphan", 1);
    MathMeasCodeBodyGenerator* owned = makeGenerator("Owned", 2);
    // Set on the root, the element also reaches the second variant, whose identifier is one higher
    // and which is the one displayed below.
    owned->MathMeasSetParentElement(&element);
    fwtest::LogCapture log;
    MathMeasDisplayCodeGenerator(orphan->MathMeasFetchId());
    EXPECT_EQ(log.count("Unknown Element\n"), 1);
    // Without clearing, the line logged for the orphan would still be counted when the absence of
    // "Unknown Element" is checked for the owned generator.
    log.clear();
    MathMeasDisplayCodeGenerator(static_cast<int16_t>(owned->MathMeasFetchId() + 1));
    EXPECT_EQ(log.count("   ELEMENT NAME - CH1, LIB  - LIB"), 1);
    EXPECT_EQ(log.count("Unknown Element"), 0);
    EXPECT_EQ(log.count("ELEMENT SEMANTIC ANALYZIER - 0, NEXT - 0"), 1);
}

}  // namespace codegen_test
