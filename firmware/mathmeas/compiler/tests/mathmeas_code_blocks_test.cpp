// Code blocks and token code generators: what each list accepts by the block's
// capability, the generators' capability bits and the addressing, the limit of
// 80 entries, moving lists between blocks, identifiers for the program, block
// sizes and the dump; the token code generators' flags and fetches.
#include "mathmeas/compiler/mathmeas_code_blocks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mathmeas_test_vocabulary.h"
#include "run_in_task.h"

namespace code_blocks_test {

using vocab::Body;

// Generators live until power-off; these are made once for the whole run.
MathMeasTokenCodeGenerator* generator(const char* name, uint32_t capabilities, uint16_t variants = 4,
                                      size_t size = 8)
{
    // The size is what the body reports as its code size, and the variants are the generators that
    // the relative index of a fetch or of a handle later selects.
    return new MathMeasTokenCodeVectorGen(name, new Body(capabilities, size), variants);
}

// The code sizes 10, 20, 40, 80 and 1 are all different, so the sum of a block's size shows which
// of its entries were counted.
struct Generators {
    MathMeasTokenCodeGenerator* threaded = generator("T", THREADED_CODE, 4, 10);
    MathMeasTokenCodeGenerator* nonThreaded = generator("N", NONTHREADED_CODE, 4, 20);
    MathMeasTokenCodeGenerator* universal = generator("U", UNIVERSAL_CODE, 4, 40);
    // Reference code for both lists, but with no normal code: a list takes it under REFERENCE
    // addressing and refuses it under NORMAL.
    MathMeasTokenCodeGenerator* reference = generator("R", THREADED_REFERENCE_CODE | NONTHREADED_REFERENCE_CODE, 4, 80);
    MathMeasTokenCodeGenerator* all =
        generator("A", UNIVERSAL_CODE | THREADED_CODE | NONTHREADED_CODE | THREADED_REFERENCE_CODE |
                           NONTHREADED_REFERENCE_CODE | INITIALIZE_CODE | APPLY_CODE, 4, 1);
};

Generators& gens()
{
    // Built on the first call and held by pointer, so no destructor runs for it at exit and the
    // tests share the same generators.
    static Generators* g = new Generators;
    return *g;
}

// The same text is reported for a list that cannot take a generator and for a full one. The tests
// tell the two apart by whether the status is non-recoverable.
const char* const kRefused = "Semantic analysis failure, unable to generate code for this expression";

TEST(MathMeasTokenCodeGenerators, FlagsKeepTheCompilersBitsAndFetchesFollowThem)
{
    MathMeasTokenCodeGenerator* all = gens().all;
    // 0x1F0 has five bits set, one for each of the five code kinds this generator was made with.
    // INITIALIZE_CODE and APPLY_CODE were passed too and must not show up.
    EXPECT_EQ(all->fetchCapabilityFlags(), 0x1F0u) << "the run time's phase bits are masked off";
    MathMeasTokenCodeGenerator* threaded = gens().threaded;
    EXPECT_EQ(threaded->fetchCapabilityFlags(), THREADED_CODE);
    EXPECT_TRUE(threaded->hasThreadedCodeGenerators());
    EXPECT_FALSE(threaded->hasUniversalCodeGenerators());
    EXPECT_FALSE(threaded->hasNonThreadedCodeGenerators());
    EXPECT_FALSE(threaded->hasRefThreadedCodeGenerators());
    EXPECT_FALSE(threaded->hasRefNonThreadedCodeGenerators());

    MathMeasCodeGenerator* root = threaded->pcgCodeGenGet();
    EXPECT_EQ(threaded->fetchThreadedCG(0), root);
    // The variants of one generator have consecutive identifiers, so variant 3 is the root's
    // identifier plus 3. A program that stores identifiers can rely on that order.
    EXPECT_EQ(threaded->fetchCodeGenerator(3, MATHMEAS_THREADED_CODE_TYPE)->MathMeasFetchId(), root->MathMeasFetchId() + 3);
    // The second argument may be a code type or a capability mask, and both have to lead to the
    // same variant.
    EXPECT_EQ(threaded->fetchCodeGenerator(2, THREADED_CODE), threaded->fetchThreadedCG(2)) << "a mask above 10";
    // Asking for a kind the generator lacks gives null and not the body of another kind, so a
    // caller has to check the capability or the pointer.
    EXPECT_EQ(threaded->fetchNonThreadedCG(0), nullptr);
    EXPECT_EQ(threaded->fetchUniversalCG(0), nullptr);
    EXPECT_EQ(threaded->fetchRefThreadedCG(0), nullptr);
    EXPECT_EQ(gens().reference->fetchRefNonThreadedCG(1)->MathMeasFindRelativeDepth(), 1);
    EXPECT_FALSE(threaded->isDeletable());

    // One variant of a body, or the body its prototype makes for a variant.
    struct Variant : MathMeasTokenCodeBody {
        // TERMINATE_CODE is passed as well, and the flags check on the first generator below
        // expects it to be dropped.
        explicit Variant(uintptr_t v) : MathMeasTokenCodeBody(NONTHREADED_CODE | TERMINATE_CODE), v(v) {}
        MathMeasTokenCodeBody* clone() override { return new Variant(v); }
        MathMeasTokenCodeBody* create(uintptr_t p) override { return new Variant(p); }
        // The size carries the variant's number, so the code size read back through a generator
        // tells which body it holds: 1000 for variant 0 and 1007 for variant 7.
        size_t howbig() override { return 1000 + v; }
        uintptr_t v;
    };
    auto* one = new MathMeasTokenCodeGenerator("ONE", new Variant(0));
    // The prototype stays the caller's, as the libraries' prototypes do.
    Variant* prototype = vocab::keep(new Variant(0));
    // With a third argument the generator's body comes from the prototype's create(7), hence the
    // size of 1007 below although the prototype itself has v = 0.
    auto* seventh = new MathMeasTokenCodeGenerator("SEVENTH", prototype, 7);
    EXPECT_EQ(one->fetchCapabilityFlags(), NONTHREADED_CODE);
    EXPECT_EQ(one->fetchNonThreadedCG(0)->MathMeasFetchCodeSize(), 1000u);
    EXPECT_EQ(seventh->fetchNonThreadedCG(0)->MathMeasFetchCodeSize(), 1007u);

    // A generator set later or-s its mask in; the same one may be set again.
    auto* later = new MathMeasTokenCodeGenerator(false, nullptr);
    EXPECT_EQ(later->fetchCapabilityFlags(), 0u);
    EXPECT_EQ(later->fetchThreadedCG(0), nullptr) << "no generator yet";
    // A null generator is accepted without a fault, but its mask is dropped too: otherwise the
    // flags would promise threaded code with nothing behind it.
    later->setCodeGen(nullptr, THREADED_CODE);
    EXPECT_EQ(later->fetchCapabilityFlags(), 0u) << "nothing to or the mask for";
    MathMeasCodeGenerator* body = gens().universal->pcgCodeGenGet();
    later->setCodeGen(body, UNIVERSAL_CODE);
    // The same body is set a second time, which is allowed and adds its bit to the mask. Setting a
    // different body stops the task, as the next test shows.
    later->setCodeGen(body, THREADED_CODE);
    EXPECT_EQ(later->fetchCapabilityFlags(), UNIVERSAL_CODE | THREADED_CODE);
    EXPECT_EQ(later->fetchUniversalCG(2), body->MathMeasFindCodeGeneratorAtRelativeDepth(2));
    // The static array keeps these generators reachable after the test has returned, since they
    // are not to be deleted.
    static MathMeasTokenCodeGenerator* kept[] = {one, seventh, later};
    (void)kept;
}

TEST(MathMeasTokenCodeGenerators, ReplacingTheGeneratorOrDestroyingALibrarysStopsTheTask)
{
    // Static, so that the lambdas below can use it without a capture. It already holds a
    // generator, so setting another one is a replacement.
    static MathMeasTokenCodeGenerator* subject = new MathMeasTokenCodeGenerator(gens().threaded->pcgCodeGenGet(), false, nullptr);
    const std::function<void()> faults[] = {
        [] { subject->setCodeGen(gens().nonThreaded->pcgCodeGenGet(), NONTHREADED_CODE); },
        [] { delete new MathMeasTokenCodeGenerator(false, nullptr); },
    };
    for (const auto& fault : faults) {
        // A fresh capture for each fault, opened before the task runs, so the count of 1 below
        // belongs to this fault alone.
        fwtest::LogCapture log;
        EXPECT_EQ(1, fwtest::runInTaskState(fault));
        EXPECT_EQ(log.count("file mathmeas/mathmeas_code_block"), 1);
    }
    // The refused call must stop before it stores anything: the subject still has the generator it
    // was made with.
    EXPECT_EQ(subject->pcgCodeGenGet(), gens().threaded->pcgCodeGenGet()) << "the first stays";
}

TEST(MathMeasCodeBlocks, EightyGeneratorsFitAListAndTheEightyFirstEndsTheCompile)
{
    // The limit applies to each list by itself, so both are filled in turn, each in a block of its
    // own.
    for (bool threaded : {true, false}) {
        MathMeasCodeBlock block;
        MathMeasStatus status;
        // Universal code is accepted by either list, so nothing but the number of entries can
        // cause a refusal here.
        for (int i = 0; i < 80; ++i) {
            if (threaded)
                block.addThreadedCodeGenerator(gens().universal, &status, 1, NORMAL, THREADABLE);
            else
                block.addNonThreadedCodeGenerator(gens().universal, &status, 1, NORMAL, NONTHREADABLE);
        }
        // The one status went through all 80 additions, so this check covers them together: the
        // eightieth still fits.
        ASSERT_FALSE(status.MathMeasIsError());
        if (threaded)
            block.addThreadedCodeGenerator(gens().universal, &status, 1, NORMAL, THREADABLE);
        else
            block.addNonThreadedCodeGenerator(gens().universal, &status, 1, NORMAL, NONTHREADABLE);
        EXPECT_EQ(threaded ? block.fetchThreadedCodeGeneratorCount() : block.fetchNonThreadedCodeGeneratorCount(), 80);
        // A full list is not something another analyzer could get round, so this error is
        // non-recoverable, unlike the refusals by capability in the next test.
        EXPECT_TRUE(status.MathMeasIsNonRecoverable());
        EXPECT_STREQ(status.MathMeasFetchErrorMessage(0), kRefused);
        EXPECT_EQ(status.MathMeasFetchErrorPosition(0), 0);
        EXPECT_STREQ(status.MathMeasFetchSourceString(0), "");
    }
}

TEST(MathMeasCodeBlocks, AListTakesOnlyTheGeneratorsItsBlockAndAddressingAllow)
{
    struct Case {
        const char* name;
        MathMeasCodeCapabilities first;      // the capability the block takes first (a threaded-list entry
                                             // for THREADABLE, non-threaded for NONTHREADABLE)
        bool threadedList;
        MathMeasTokenCodeGenerator* generator;
        MathMeasAddressType address;
        bool taken;
        // The rows that are refused leave the loop before this is compared, so the UNIVERSAL in
        // them has no meaning.
        MathMeasCodeCapabilities entry;      // the handle's capability when taken
    };
    Generators& g = gens();
    const Case cases[] = {
        {"a threaded block refuses non-threaded code", THREADABLE, false, g.nonThreaded, NORMAL, false, UNIVERSAL},
        {"a threaded block refuses even universal code for its other list", THREADABLE, false, g.universal, NORMAL,
         false, UNIVERSAL},
        {"a non-threaded block refuses threaded code", NONTHREADABLE, true, g.threaded, NORMAL, false, UNIVERSAL},
        {"a threaded block takes threaded code", THREADABLE, true, g.threaded, NORMAL, true, THREADABLE},
        {"universal code in a threaded list", THREADABLE, true, g.universal, NORMAL, true, UNIVERSAL},
        {"universal code in a non-threaded list", NONTHREADABLE, false, g.universal, NORMAL, true, UNIVERSAL},
        {"a list needs code of its kind", UNKNOWN_CODE_CAPABILITIES, false, g.threaded, NORMAL, false, UNIVERSAL},
        {"reference addressing needs reference code", UNKNOWN_CODE_CAPABILITIES, true, g.universal, REFERENCE,
         false, UNIVERSAL},
        {"reference code in a threaded list", UNKNOWN_CODE_CAPABILITIES, true, g.reference, REFERENCE, true,
         THREADABLE},
        {"reference code in a non-threaded list", UNKNOWN_CODE_CAPABILITIES, false, g.reference, REFERENCE, true,
         NONTHREADABLE},
        {"normal addressing does not take reference code", UNKNOWN_CODE_CAPABILITIES, true, g.reference, NORMAL,
         false, UNIVERSAL},
    };
    for (const Case& c : cases) {
        MathMeasCodeBlock block;
        MathMeasStatus status;
        // Brings the block to the capability of the case by a first entry in the matching list.
        // For UNKNOWN_CODE_CAPABILITIES nothing is added and the block stays as constructed.
        if (c.first == THREADABLE)
            block.addThreadedCodeGenerator(g.threaded, &status, 0, NORMAL, THREADABLE);
        else if (c.first == NONTHREADABLE)
            block.addNonThreadedCodeGenerator(g.nonThreaded, &status, 0, NORMAL, NONTHREADABLE);
        ASSERT_FALSE(status.MathMeasIsError()) << c.name;
        ASSERT_EQ(block.fetchBlockCapability(), c.first) << c.name;
        // The count before the addition is also the index at which a new entry will land, 1 if the
        // first entry went into the same list and otherwise 0. It is used below to fetch the
        // handle.
        const uint16_t before =
            c.threadedList ? block.fetchThreadedCodeGeneratorCount() : block.fetchNonThreadedCodeGeneratorCount();
        if (c.threadedList)
            block.addThreadedCodeGenerator(c.generator, &status, 2, c.address, UNKNOWN_CODE_CAPABILITIES);
        else
            block.addNonThreadedCodeGenerator(c.generator, &status, 2, c.address, UNKNOWN_CODE_CAPABILITIES);
        const uint16_t after =
            c.threadedList ? block.fetchThreadedCodeGeneratorCount() : block.fetchNonThreadedCodeGeneratorCount();
        EXPECT_EQ(block.fetchBlockCapability(), c.first) << c.name << ": an unknown capability changes nothing";
        if (!c.taken) {
            EXPECT_EQ(after, before) << c.name;
            ASSERT_TRUE(status.MathMeasIsError()) << c.name;
            // A recoverable error lets the caller clear the status and try something else, as
            // addCodeGenerators does with the two lists of an operand.
            EXPECT_FALSE(status.MathMeasIsNonRecoverable()) << c.name << ": another list or analyzer may take it";
            EXPECT_STREQ(status.MathMeasFetchErrorMessage(0), kRefused) << c.name;
            continue;
        }
        EXPECT_FALSE(status.MathMeasIsError()) << c.name;
        ASSERT_EQ(after, before + 1) << c.name;
        const CodeGeneratorHandle* h =
            c.threadedList ? block.fetchThreadedHandle(before) : block.fetchNonThreadedHandle(before);
        EXPECT_EQ(h->usRelativeCodeGenerator, 2) << c.name;
        EXPECT_EQ(h->eAddressType, c.address) << c.name;
        // Universal code stays marked UNIVERSAL whatever list holds it, while other code gets the
        // kind of its list.
        EXPECT_EQ(h->eCodeCapability, c.entry) << c.name;
        EXPECT_EQ(h->ptcgTokenCodeGenerator, c.generator) << c.name;
    }
}

TEST(MathMeasCodeBlocks, AnUnknownOrUniversalBlockTakesTheFirstKnownCapability)
{
    Generators& g = gens();
    MathMeasStatus status;
    MathMeasCodeBlock block;
    EXPECT_EQ(block.fetchBlockCapability(), UNKNOWN_CODE_CAPABILITIES);
    block.addThreadedCodeGenerator(g.universal, &status, 0, NORMAL, UNIVERSAL);
    // UNIVERSAL does not settle the block. The next addition can still make it NONTHREADABLE, and
    // from then on UNIVERSAL no longer changes it.
    EXPECT_EQ(block.fetchBlockCapability(), UNIVERSAL);
    block.addNonThreadedCodeGenerator(g.universal, &status, 0, NORMAL, NONTHREADABLE);
    EXPECT_EQ(block.fetchBlockCapability(), NONTHREADABLE);
    block.addNonThreadedCodeGenerator(g.universal, &status, 0, NORMAL, UNIVERSAL);
    EXPECT_EQ(block.fetchBlockCapability(), NONTHREADABLE) << "a known capability stays";
    EXPECT_FALSE(status.MathMeasIsError());

    // The capability is taken even by an addition the full list refuses.
    MathMeasCodeBlock full;
    // The 80 entries are added with an unknown capability, so the block is full but still
    // undecided when the next addition arrives.
    for (int i = 0; i < 80; ++i)
        full.addThreadedCodeGenerator(g.universal, &status, 0, NORMAL, UNKNOWN_CODE_CAPABILITIES);
    full.addThreadedCodeGenerator(g.threaded, &status, 0, NORMAL, THREADABLE);
    // The capability is set before the check for room, so an addition that fails can still change
    // what the block accepts.
    EXPECT_EQ(full.fetchBlockCapability(), THREADABLE);
    EXPECT_TRUE(status.MathMeasIsNonRecoverable());
}

TEST(MathMeasCodeBlocks, MovingAListTakesItWholeOrLeavesItWhereItWas)
{
    Generators& g = gens();
    MathMeasStatus status;
    // The block named into is used again further down: a refused move must leave it empty and
    // undecided, or the later move of the threaded list would fail.
    MathMeasCodeBlock empty, into;
    into.addThreadedCodeGenerators(&empty, &status);
    EXPECT_TRUE(status.MathMeasIsError()) << "nothing to move";
    EXPECT_FALSE(status.MathMeasIsNonRecoverable());
    // The status keeps its error until it is cleared, and the checks after this would otherwise
    // see the old one.
    status.MathMeasClearError();

    // The operand holds code in both lists, which works because unknown capabilities leave its
    // block undecided: two entries in the threaded list and one in the other.
    MathMeasCodeBlock operand;
    operand.addThreadedCodeGenerator(g.universal, &status, 1, NORMAL, UNKNOWN_CODE_CAPABILITIES);
    operand.addThreadedCodeGenerator(g.reference, &status, 2, REFERENCE, UNKNOWN_CODE_CAPABILITIES);
    operand.addNonThreadedCodeGenerator(g.universal, &status, 1, NORMAL, UNKNOWN_CODE_CAPABILITIES);
    ASSERT_FALSE(status.MathMeasIsError());

    // A non-threaded block refuses the threaded list: it stays with the operand.
    MathMeasCodeBlock nonThreaded;
    nonThreaded.addNonThreadedCodeGenerator(g.nonThreaded, &status, 0, NORMAL, NONTHREADABLE);
    nonThreaded.addThreadedCodeGenerators(&operand, &status);
    EXPECT_TRUE(status.MathMeasIsError());
    // The list moves whole or not at all: both entries are still with the operand, although the
    // first is universal code.
    EXPECT_EQ(operand.fetchThreadedCodeGeneratorCount(), 2);
    EXPECT_EQ(nonThreaded.fetchThreadedCodeGeneratorCount(), 0);
    status.MathMeasClearError();

    // Both lists move in order, the refused one cleared from the status.
    nonThreaded.addCodeGenerators(&operand, &status);
    EXPECT_FALSE(status.MathMeasIsError());
    EXPECT_EQ(operand.fetchThreadedCodeGeneratorCount(), 2) << "refused, kept";
    EXPECT_EQ(operand.fetchNonThreadedCodeGeneratorCount(), 0);
    // The block's own entry stays at index 0 and the one moved in follows at index 1, so the order
    // of the generated code is kept.
    ASSERT_EQ(nonThreaded.fetchNonThreadedCodeGeneratorCount(), 2);
    EXPECT_EQ(nonThreaded.fetchNonThreadedHandle(1)->ptcgTokenCodeGenerator, g.universal);
    EXPECT_EQ(nonThreaded.fetchNonThreadedHandle(1)->usRelativeCodeGenerator, 1);

    // The operand has its threaded list left and an empty other one. The empty list alone would be
    // an error, but the move as a whole succeeds.
    into.addCodeGenerators(&operand, &status);
    EXPECT_FALSE(status.MathMeasIsError());
    ASSERT_EQ(into.fetchThreadedCodeGeneratorCount(), 2);
    EXPECT_EQ(into.fetchThreadedHandle(0)->ptcgTokenCodeGenerator, g.universal);
    EXPECT_EQ(into.fetchThreadedHandle(1)->ptcgTokenCodeGenerator, g.reference);
    EXPECT_EQ(into.fetchThreadedHandle(1)->eAddressType, REFERENCE);
    EXPECT_EQ(into.fetchThreadedHandle(1)->usRelativeCodeGenerator, 2);
    EXPECT_EQ(operand.fetchThreadedCodeGeneratorCount(), 0);
    // The source gives its entries up, so the same code cannot be placed twice. Fetching a handle
    // beyond the end of a list gives null.
    EXPECT_EQ(operand.fetchThreadedHandle(0), nullptr);

    // A block that became non-threaded after taking universal code offers no
    // threaded list: its result comes from the other one.
    MathMeasCodeBlock stale, reader;
    stale.addThreadedCodeGenerator(g.universal, &status, 0, NORMAL, UNKNOWN_CODE_CAPABILITIES);
    // This turns the block non-threaded while its threaded list still has the universal entry, so
    // a list's count alone does not say that the list may be used.
    stale.addNonThreadedCodeGenerator(g.nonThreaded, &status, 0, NORMAL, NONTHREADABLE);
    ASSERT_FALSE(status.MathMeasIsError());
    reader.addThreadedCodeGenerators(&stale, &status);
    EXPECT_TRUE(status.MathMeasIsError());
    EXPECT_FALSE(status.MathMeasIsNonRecoverable());
    EXPECT_EQ(reader.fetchThreadedCodeGeneratorCount(), 0);
    // The reader must not inherit the capability of a block whose list it did not get, or it would
    // refuse threaded code later.
    EXPECT_EQ(reader.fetchBlockCapability(), UNKNOWN_CODE_CAPABILITIES);
    EXPECT_EQ(stale.fetchThreadedCodeGeneratorCount(), 1);
    status.MathMeasClearError();

    // A full target ends the move non-recoverably.
    MathMeasCodeBlock full, more;
    for (int i = 0; i < 80; ++i)
        full.addThreadedCodeGenerator(g.universal, &status, 0, NORMAL, UNKNOWN_CODE_CAPABILITIES);
    more.addThreadedCodeGenerator(g.threaded, &status, 0, NORMAL, THREADABLE);
    full.addCodeGenerators(&more, &status);
    EXPECT_TRUE(status.MathMeasIsNonRecoverable());
    // 80 + 1 entries do not fit, and the source keeps its entry even though the compile ends here.
    EXPECT_EQ(more.fetchThreadedCodeGeneratorCount(), 1);
}

TEST(MathMeasCodeBlocks, IdentifiersNameTheGeneratorEachHandlePlaced)
{
    Generators& g = gens();
    MathMeasStatus status;
    MathMeasCodeBlock block;
    // The relative indices run 3, 2, 1, 0 against the entries' positions 0 to 3, so a mix-up of
    // position and variant would not go unnoticed.
    block.addThreadedCodeGenerator(g.threaded, &status, 3, NORMAL, THREADABLE);
    block.addThreadedCodeGenerator(g.universal, &status, 2, NORMAL, THREADABLE);
    block.addThreadedCodeGenerator(g.reference, &status, 1, REFERENCE, THREADABLE);
    block.addThreadedCodeGenerator(g.all, &status, 0, NORMAL, THREADABLE);
    MathMeasCodeBlock other;
    other.addNonThreadedCodeGenerator(g.nonThreaded, &status, 1, NORMAL, NONTHREADABLE);
    other.addNonThreadedCodeGenerator(g.reference, &status, 3, REFERENCE, NONTHREADABLE);
    ASSERT_FALSE(status.MathMeasIsError());

    const MathMeasCodeGenerator* expected[] = {g.threaded->fetchThreadedCG(3), g.universal->fetchUniversalCG(2),
                                               g.reference->fetchRefThreadedCG(1), g.all->fetchThreadedCG(0)};
    for (uint16_t i = 0; i < 4; ++i) {
        // The identifier is unsigned in the block and signed in the lookup, hence the cast below.
        // Finding the very same object again proves that the identifier is enough for the program
        // to reach its code.
        const uint16_t id = block.getThreadedCodeGeneratorId(i);
        EXPECT_EQ(MathMeasCodeGenerator::MathMeasFindCodeGeneratorWithId(static_cast<int16_t>(id)), expected[i]) << i;
    }
    EXPECT_EQ(other.getNonThreadedCodeGeneratorId(0), g.nonThreaded->fetchNonThreadedCG(1)->MathMeasFetchId());
    EXPECT_EQ(other.getNonThreadedCodeGeneratorId(1), g.reference->fetchRefNonThreadedCG(3)->MathMeasFetchId());

    // Sizes by the entry's list and addressing; universal code has no threaded
    // size of its own.
    EXPECT_EQ(block.MathMeasFetchCodeBlockSize(), 10u + 0u + 80u + 1u);
    EXPECT_EQ(other.MathMeasFetchCodeBlockSize(), 20u + 80u);

    block.clearThreadedCodeGenerators();
    EXPECT_EQ(block.fetchThreadedCodeGeneratorCount(), 0);
    // The size is worked out from the entries in the lists, so clearing the threaded list of this
    // block brings it back to 0.
    EXPECT_EQ(block.MathMeasFetchCodeBlockSize(), 0u);
}

TEST(MathMeasCodeBlocks, TheDumpListsEveryHandle)
{
    Generators& g = gens();
    MathMeasStatus status;
    MathMeasCodeBlock block;
    block.addThreadedCodeGenerator(g.threaded, &status, 1, NORMAL, THREADABLE);
    block.addThreadedCodeGenerator(g.reference, &status, 2, REFERENCE, THREADABLE);
    // Opened after the additions, so the counts below cover what the dump itself writes.
    fwtest::LogCapture log;
    block.MathMeasCodeBlockDisplay();
    // The identifiers depend on the generators made earlier in the run, so the expected lines are
    // put together from the generators and not written as numbers.
    const std::string threadedId = "        Threaded ID = " + std::to_string(g.threaded->fetchThreadedCG(1)->MathMeasFetchId());
    const std::string refId = "        Ref Threaded ID = " + std::to_string(g.reference->fetchRefThreadedCG(2)->MathMeasFetchId());
    EXPECT_EQ(log.count("CODE BLOCK SUMMARY:"), 1);
    EXPECT_EQ(log.count("    Code Generators have THREADABLE CODE_CAPABILITIES"), 1);
    EXPECT_EQ(log.count("    ThreadedCodeGeneratorCount = 2"), 1);
    EXPECT_EQ(log.count("    NonThreadedCodeGeneratorCount = 0"), 1);
    // The mapping printed is the entry's position in the list, 0 and 1, and not the relative
    // generator: the two handles were added with 1 and 2.
    EXPECT_EQ(log.count("        Relative Mapping = 0"), 1);
    EXPECT_EQ(log.count("        Relative Mapping = 1"), 1);
    EXPECT_EQ(log.count("        Address Mode is NORMAL"), 1);
    EXPECT_EQ(log.count("        Address Mode is REFERENCE"), 1);
    // The eight leading spaces matter: they keep this text from matching inside the line of the
    // reference entry, where Ref comes between the spaces and Threaded.
    EXPECT_EQ(log.count(threadedId), 1);
    EXPECT_EQ(log.count(refId), 1);
    EXPECT_EQ(log.count("-------------------------------------"), 2);
}

}  // namespace code_blocks_test
