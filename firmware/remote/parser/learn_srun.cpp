// The learn string and branch queries: answered by walking the keyword tree and
// running the query of every command that takes part, once per numeric-suffix
// combination, as one response message whose headers are relative to the
// previous unit's path where they share it.
#include <cstring>

#include "platform/sys_assert.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/iab_srun.h"
#include "remote/parser/kw_def_srun.h"
#include "remote/parser/parse_tree_srun.h"

namespace {

// The suffix values a walk enumerates for a keyword: its range, one for an
// indefinite suffix or none.
uint32_t walkMaximum(const KWDefSrun* def)
{
    // An indefinite suffix has no upper bound to walk, so it counts as one value, the same as no
    // suffix. standardHSG multiplies and divides by this result, so it must not be zero.
    if (def == nullptr || def->hasIndefSuffix() == TrueSrun || def->hasSuffix() == FalseSrun)
        return 1;
    return def->suffixRange();
}

// Unlike walkMaximum, this separates an indefinite suffix from no suffix: both give one value
// there, but only the first needs its keyword fixed before the walk goes down.
bool takesSuffix(const KWDefSrun* def)
{
    return def != nullptr && (def->hasSuffix() == TrueSrun || def->hasIndefSuffix() == TrueSrun);
}

// The node's keyword with a suffix the walk has fixed.
KeywordSrun fixedKeyword(const KWDefSrun* def, uint32_t suffix)
{
    KeywordSrun k;
    k.setTo(*def, suffix, FalseSrun);
    // standardHSG varies only keywords flagged as system-created. Clearing the flag keeps this
    // suffix as set while a command further down is run.
    k.setSystemCreated(FalseSrun);
    return k;
}

// Whether the command's record lets it take part in this kind of walk.
bool takesPart(CPSrun* processor, IABSrun* iab, HeaderSrun* header, LrnOrBQSrun kind)
{
    // The walk runs queries with an empty parameter list, so by default a query with a DTO node of
    // its own is left out.
    const bool plainQuery =
        iab->hasQueryAction(header) == TrueSrun && iab->queryDTONode(header) == nullptr;
    if (kind == LrnSrun) {
        // The default rule for the learn string also wants a command action, since a unit without
        // one could not be sent back as a setting. Without the default, the record's own answer
        // decides alone and plainQuery is ignored.
        if (iab->defaultStarLrn(header) == TrueSrun)
            return plainQuery && iab->hasCommandAction(header) == TrueSrun;
        return iab->inStarLrn(header, processor) == TrueSrun;
    }
    if (iab->defaultBranchQuery(header) == TrueSrun)
        return plainQuery;
    return iab->inBranchQuery(header, processor) == TrueSrun;
}

}  // namespace

void CPSrun::doStarLRN(HeaderSrun*, GenericDriverSrun* driver, ParseStatusSrun& status)
{
    resetLearnHeader();
    status.setSuccess();
    if (tree != nullptr)
        tree->doStarLRN(this, driver, status);
}

// Works in two phases. With first set, it stores the number of suffix combinations in
// countOrIndex; otherwise it reads a 1-based index from there and writes that combination into the
// header. The index is split into mixed-radix digits, the last keyword changing fastest. With two
// system-created keywords of ranges 2 and 3 the count is 6, and index 5 gives digits 1 and 1, so
// both suffixes become 2.
void CPSrun::standardHSG(CPSrun*, const CanonicalHeaderDefSrun* def, HeaderSrun* header, int32_t& countOrIndex,
                         BoolSrun first, ParseStatusSrun& status)
{
    SYS_ASSERT(def != nullptr && header != nullptr);
    SYS_ASSERT(header->numKeywords() == def->size() && "one keyword per level of the definition");
    status.setSuccess();
    if (first == TrueSrun) {
        // Starting from 1 means a header with nothing to vary still yields one combination, so its
        // query runs once.
        int32_t count = 1;
        for (int i = 0; i < def->size(); ++i)
            if (header->keyword(i)->systemCreated() == TrueSrun)
                count *= static_cast<int32_t>(walkMaximum(def->ithKWDef(i)));
        countOrIndex = count;
        return;
    }
    SYS_ASSERT(countOrIndex >= 1);
    int32_t place = 1;
    for (int i = def->size() - 1; i >= 0; --i) {
        KeywordSrun* k = header->keyword(i);
        if (k->systemCreated() == FalseSrun)
            continue;
        const int32_t m = static_cast<int32_t>(walkMaximum(def->ithKWDef(i)));
        const int32_t digit = ((countOrIndex - 1) / place) % m;
        // Digits are one less than the suffix. Digit 0 must be written too, because the same
        // header is reused for every index and would otherwise keep the suffix of the previous
        // one.
        if (digit == 0)
            k->setDefaultSuffix();
        else
            k->setSuffix(static_cast<uint32_t>(digit + 1));
        place *= m;
    }
}

// TrueSrun tells the caller to stop the walk, because of an error, another non-success status or
// an event; the reason is in status. FalseSrun means carry on, and is returned both when the
// command takes no part and when all its combinations were answered.
BoolSrun CPSrun::executeLrnOrBQ(GenericDriverSrun* driver, IABSrun* iab, HeaderSrun* header,
                                ParseStatusSrun& status, LrnOrBQSrun kind)
{
    SYS_ASSERT(iab != nullptr && header != nullptr);
    status.setSuccess();
    const CanonicalHeaderDefSrun* def = iab->headerDef();
    HeaderSrun command;
    // The canonical header supplies the one keyword per level that standardHSG asserts, whatever
    // form the incoming header has.
    def->buildCanonicalHeader(command, *header, TrueSrun);
    if (!takesPart(this, iab, &command, kind))
        return FalseSrun;

    // A command's own generator follows the same two-phase protocol as standardHSG: first the
    // count, then one call per index. A count below 1 skips the loop and writes nothing.
    const bool ownGenerator = iab->hasHSGAction(&command) == TrueSrun;
    int32_t count = 0;
    if (ownGenerator)
        iab->dispatchHSG(this, &command, count, TrueSrun, status);
    else
        standardHSG(this, def, &command, count, TrueSrun, status);
    if (!status.isSuccess())
        return TrueSrun;

    for (int32_t index = 1; index <= count; ++index) {
        // The generator takes the index by reference, so it gets a copy and cannot disturb the
        // loop counter.
        int32_t n = index;
        if (ownGenerator)
            iab->dispatchHSG(this, &command, n, FalseSrun, status);
        else
            standardHSG(this, def, &command, n, FalseSrun, status);
        if (!status.isSuccess()) {
            // Only real errors are replaced by the internal one; any other non-success status goes
            // up unchanged.
            if (status.isError())
                status.setError(286, "Internal header suffix error", nullptr);
            return TrueSrun;
        }

        setCurrentIAB(iab);
        // Cleared before each query so that a non-zero value afterwards can only come from this
        // one.
        answerSent = 0;
        DTOListSrun none;
        DTOListSrun results;
        iab->dispatchQA(this, &none, &results, driver, &command, status);
        if (!status.isSuccess()) {
            // The query's error code is kept, but its text is replaced to show which walk failed.
            if (status.isError())
                status.setError(status.errorCode(), kind == LrnSrun ? "*LRN query failed" : "Branch query failed",
                                nullptr);
            return TrueSrun;
        }
        if (answerSent != 0) {
            // The action wrote its own unit, under a header of its own: the next
            // unit's header is absolute.
            answerSent = 0;
            getLearnHeader().init();
        } else if (kind == LrnSrun && results.size() == 0) {
            // A setting that answered nothing takes no unit: its forced header
            // alone would read back as a command without its value.
        } else {
            if (driver->okToOutputData() == FalseSrun) {
                status.setError(440, "No further parameters allowed following output of arbitrary data", nullptr);
                return TrueSrun;
            }
            // The header is made only for a unit that is written: the next one is
            // relative to it.
            uint32_t suffixes[MAX_KW_IN_HEADER_SRUN];
            for (int i = 0; i < def->size(); ++i) {
                const KeywordSrun* k = command.keyword(i);
                suffixes[i] = k != nullptr ? k->getSuffix() : 1;
            }
            HeaderSrun response;
            // The learn header is passed as the previous header and updated in place, so this call
            // must be made exactly once for each unit written, in output order.
            def->buildRTWHeader(response, getLearnHeader(), suffixes, verboseFlag != 0 ? TrueSrun : FalseSrun);
            outputHeaderAndParameters(&response, &none, &results, driver, status,
                                      kind == LrnSrun ? TrueSrun : FalseSrun);
            if (!status.isSuccess())
                return TrueSrun;
        }
        results.freeDTOs();

        // Events are polled after each combination, so a long walk can be interrupted between
        // units but not within one.
        DriverMsgSrun event;
        if (driver->checkForHighPriorityEvent(event) == TrueSrun) {
            status.setEvent(event);
            if (event.getType() == DCLMsgSrun) {
                // The answer so far ends here; the next message starts afresh.
                if (responsePending == TrueSrun)
                    driver->putRMT();
                responsePending = FalseSrun;
                driver->clearHistory();
                driver->parserIsReady();
                getPathHeader().init();
            }
            return TrueSrun;
        }
    }
    return FalseSrun;
}

void CanonicalHeaderDefSrun::buildRTWHeader(HeaderSrun& out, HeaderSrun& previous, const uint32_t* suffixes,
                                            BoolSrun longForm) const
{
    HeaderSrun full;
    for (int i = 0; i < count; ++i) {
        const KWDefSrun* def = levels[i];
        // Suffix 0 is treated as 1, so an optional level given as 0 is also dropped in the short
        // form.
        const uint32_t suffix = suffixes[i] != 0 ? suffixes[i] : 1;
        if (longForm == FalseSrun && def->isDefault() == TrueSrun && suffix == 1)
            continue;
        KeywordSrun k;
        k.setTo(*def, suffix, longForm);
        full.add(k);
    }
    const bool common = full.numKeywords() > 0 && full.keyword(0)->text()[0] == '*';
    full.setCommon(common ? TrueSrun : FalseSrun);
    full.setAbsolute(common ? FalseSrun : TrueSrun);

    // Relative when the new header extends the previous one's path.
    const int path = previous.numKeywords() - 1;
    bool relative = path >= 1 && full.numKeywords() > path && !common;
    for (int i = 0; relative && i < path; ++i) {
        const KeywordSrun* a = previous.keyword(i);
        const KeywordSrun* b = full.keyword(i);
        // The suffix is compared as well as the text, so the same keyword with suffix 1 and then 2
        // counts as a different path.
        relative = std::strcmp(a->text(), b->text()) == 0 && a->getSuffix() == b->getSuffix();
    }
    if (relative) {
        // Built afresh from the keywords alone, so the absolute flag set on the full header is not
        // carried over.
        HeaderSrun tail;
        for (int i = path; i < full.numKeywords(); ++i)
            tail.add(*full.keyword(i));
        out = tail;
    } else {
        out = full;
    }
    // The full form is stored even when only the tail was sent. Storing the tail D would lose the
    // path A, B, and the next header could no longer be matched against it.
    previous = full;
}

void ParseTreeSrun::doStarLRN(CPSrun* processor, GenericDriverSrun* driver, ParseStatusSrun& status)
{
    HeaderSrun empty;
    status.setSuccess();
    root->doStarLRN(processor, &empty, driver, status);
}

// The header passed in is the path above this node, without its own keyword; doBranchQuery differs
// in expecting that keyword already at the end. TrueSrun stops the whole walk and is passed
// straight up through each level.
BoolSrun ParseTreeNodeSrun::doStarLRN(CPSrun* processor, HeaderSrun* header, GenericDriverSrun* driver,
                                      ParseStatusSrun& status)
{
    status.setSuccess();
    if (iab != nullptr) {
        HeaderSrun own = *header;
        if (own.numKeywords() > 0)
            own.addKeyword(kwDef);
        if (processor->executeLrnOrBQ(driver, iab, &own, status, LrnSrun) == TrueSrun)
            return TrueSrun;
    }
    // The root adds no keyword, so its children receive the header as it came.
    if (isRootNode() == TrueSrun) {
        for (int c = 0; c < subnodesCount; ++c)
            if (subnodes[c]->doStarLRN(processor, header, driver, status) == TrueSrun)
                return TrueSrun;
        return FalseSrun;
    }
    if (!takesSuffix(kwDef)) {
        HeaderSrun own = *header;
        own.addKeyword(kwDef);
        for (int c = 0; c < subnodesCount; ++c)
            if (subnodes[c]->doStarLRN(processor, &own, driver, status) == TrueSrun)
                return TrueSrun;
        return FalseSrun;
    }
    const uint32_t maximum = walkMaximum(kwDef);
    // The suffix is the outer loop, so all children are answered for one value before the next.
    // With range 2 and children X and Y the order is 1:X, 1:Y, 2:X, 2:Y, which lets neighbouring
    // units share a path and use relative headers.
    for (uint32_t v = 1; v <= maximum; ++v) {
        for (int c = 0; c < subnodesCount; ++c) {
            HeaderSrun own = *header;
            own.add(fixedKeyword(kwDef, v));
            if (subnodes[c]->doStarLRN(processor, &own, driver, status) == TrueSrun)
                return TrueSrun;
        }
    }
    return FalseSrun;
}

// Here the result says whether a command took part in this subtree, not whether to stop. Callers
// must check status to learn that the walk has ended.
BoolSrun ParseTreeNodeSrun::doBranchQuery(CPSrun* processor, HeaderSrun* header, GenericDriverSrun* driver,
                                          ParseStatusSrun& status)
{
    SYS_ASSERT(header != nullptr);
    status.setSuccess();
    BoolSrun answered = FalseSrun;
    if (iab != nullptr) {
        HeaderSrun command;
        iab->headerDef()->buildCanonicalHeader(command, *header, TrueSrun);
        // Worked out separately because executeLrnOrBQ returns FalseSrun both for a command that
        // took no part and for one that finished.
        const bool part = takesPart(processor, iab, &command, BQSrun);
        if (processor->executeLrnOrBQ(driver, iab, header, status, BQSrun) == TrueSrun || !status.isSuccess())
            return answered;
        if (part)
            answered = TrueSrun;
    }
    auto walkChildren = [&](const HeaderSrun& base) {
        for (int c = 0; c < subnodesCount; ++c) {
            HeaderSrun child = base;
            child.addKeyword(subnodes[c]->kwDef);
            if (subnodes[c]->doBranchQuery(processor, &child, driver, status) == TrueSrun)
                answered = TrueSrun;
            // Must be checked before the next child, whose call begins by setting status to
            // success and would wipe out the failure.
            if (!status.isSuccess())
                return false;
        }
        return true;
    };
    const KeywordSrun* last = header->keyword(header->numKeywords() - 1);
    // The range is walked only while the last keyword is still system-created. Otherwise its
    // suffix is already fixed and the children are visited once with it.
    if (takesSuffix(kwDef) && last != nullptr && last->systemCreated() == TrueSrun) {
        const uint32_t maximum = walkMaximum(kwDef);
        for (uint32_t v = 1; v <= maximum; ++v) {
            HeaderSrun own = *header;
            KeywordSrun* k = own.keyword(own.numKeywords() - 1);
            k->setSuffix(v);
            // Without clearing the flag, standardHSG would vary this suffix again for each command
            // below and repeat the answers for every pass of the loop.
            k->setSystemCreated(FalseSrun);
            if (!walkChildren(own))
                return answered;
        }
        return answered;
    }
    walkChildren(*header);
    return answered;
}
