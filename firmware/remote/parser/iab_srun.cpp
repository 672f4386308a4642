#include "remote/parser/iab_srun.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "platform/sys_assert.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_node_helper_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/host_services_srun.h"
#include "remote/parser/pt_error_srun.h"

namespace {

// Handles of record words: index + 1 into a fixed table, so that readers need
// no lock once a record is built.
constexpr uint32_t kMaxHandles = 1u << 16;
std::atomic<const void*> handleTable[kMaxHandles];
std::atomic<uint32_t> handleCount{0};
std::mutex handleMutex;
std::unordered_map<const void*, uint32_t>& handleIndex()
{
    static std::unordered_map<const void*, uint32_t> index;
    return index;
}

const uint32_t kZeroWord = 0;

template <typename F>
F functionAt(uint32_t word)
{
    return reinterpret_cast<F>(const_cast<void*>(iabAddressSrun(word)));
}

}  // namespace

uint32_t iabHandleSrun(const void* address)
{
    if (address == nullptr)
        return 0;
    std::lock_guard<std::mutex> guard(handleMutex);
    auto it = handleIndex().find(address);
    if (it != handleIndex().end())
        return it->second;
    const uint32_t n = handleCount.load();
    SYS_ASSERT(n < kMaxHandles);
    handleTable[n].store(address);
    handleCount.store(n + 1);
    handleIndex()[address] = n + 1;
    return n + 1;
}

const void* iabAddressSrun(uint32_t handle)
{
    if (handle == 0)
        return nullptr;
    SYS_ASSERT(handle <= handleCount.load());
    return handleTable[handle - 1].load();
}

// ---- plain attachment

CommandIABSrun::CommandIABSrun(const uint32_t* record, CRRSrun rule, int32_t packageId)
    : record(record), rule(rule), package(packageId)
{
    SYS_ASSERT(record != nullptr);
    for (int n = 1; n <= IAB_MAXATTRIB_SRUN; ++n)
        if (hasBit(n) == TrueSrun)
            SYS_ASSERT(getAttribute(n) != 0);
}

CommandIABSrun::~CommandIABSrun() { delete canonical; }

const uint32_t& CommandIABSrun::getAttribute(int n) const
{
    SYS_ASSERT(n >= IAB_MINATTRIB_SRUN && n <= IAB_MAXATTRIB_SRUN);
    if (hasBit(n) == FalseSrun)
        return kZeroWord;
    int word = 1;
    for (int below = 1; below < n; ++below)
        if (hasBit(below) == TrueSrun)
            ++word;
    return record[word];
}

BoolSrun CommandIABSrun::hasCommandAction(const HeaderSrun*) const
{
    return hasBit(IAB_CA_SRUN) == TrueSrun || hasBit(IAB_CV_SRUN) == TrueSrun ? TrueSrun : FalseSrun;
}

BoolSrun CommandIABSrun::hasQueryAction(const HeaderSrun*) const
{
    return hasBit(IAB_QA_SRUN) == TrueSrun || hasBit(IAB_QV_SRUN) == TrueSrun ? TrueSrun : FalseSrun;
}

BoolSrun CommandIABSrun::hasCoupledCommand(const HeaderSrun*) const { return hasBit(IAB_CCA_SRUN); }
BoolSrun CommandIABSrun::hasHSGAction(const HeaderSrun*) const { return hasBit(IAB_HSG_SRUN); }
BoolSrun CommandIABSrun::hasHelpAction(const HeaderSrun*) const { return hasBit(IAB_HELPA_SRUN); }
BoolSrun CommandIABSrun::isGlobal(const HeaderSrun*) const { return hasBit(IAB_GLOBAL_SRUN); }

const GrammarWordSrun* CommandIABSrun::cdto() const { return getDTONodePtr(IAB_CDTO_SRUN); }
const GrammarWordSrun* CommandIABSrun::qdto() const { return getDTONodePtr(IAB_QDTO_SRUN); }

IABCoupledActionSrun CommandIABSrun::coupledCommandFunction(const HeaderSrun*) const
{
    return functionAt<IABCoupledActionSrun>(cca());
}

void CommandIABSrun::addCoupledCommands(CPSrun* processor, HeaderSrun*, ParseStatusSrun& status) const
{
    // Collected by the processor and run at the next message start.
    status.setSuccess();
    if (IABCoupledActionSrun f = coupledCommandFunction(nullptr))
        processor->addCoupledIA(f, status);
}

void CommandIABSrun::dispatchCA(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                                HeaderSrun* header, ParseStatusSrun& status) const
{
    if (IABCommandActionSrun f = functionAt<IABCommandActionSrun>(ca())) {
        f(processor, arguments, driver, header, status);
        return;
    }
    status.setSuccess();
}

void CommandIABSrun::dispatchQA(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* results,
                                GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status) const
{
    if (IABQueryActionSrun f = functionAt<IABQueryActionSrun>(qa())) {
        f(processor, arguments, results, driver, header, status);
        return;
    }
    status.setSuccess();
}

void CommandIABSrun::dispatchCEH(CPSrun* processor, HeaderSrun* header, DTOListSrun* arguments) const
{
    if (IABErrorHandlerSrun f = functionAt<IABErrorHandlerSrun>(ceh()))
        f(processor, arguments, header);
}

void CommandIABSrun::dispatchHSG(CPSrun*, HeaderSrun* header, int32_t& countOrIndex, BoolSrun first,
                                 ParseStatusSrun& status) const
{
    if (IABSuffixGeneratorSrun f = functionAt<IABSuffixGeneratorSrun>(hsg())) {
        f(header, countOrIndex, first, status);
        return;
    }
    status.setSuccess();
}

void CommandIABSrun::dispatchHSV(CPSrun*, HeaderSrun* header, ParseStatusSrun& status) const
{
    if (IABSuffixValidatorSrun f = functionAt<IABSuffixValidatorSrun>(hsv())) {
        f(header, status);
        return;
    }
    status.setSuccess();
}

BoolSrun CommandIABSrun::defaultBranchQuery(const HeaderSrun*) const
{
    return hasBit(IAB_BQ_SRUN) == FalseSrun && hasBit(IAB_BQ_FIXED_SRUN) == FalseSrun ? TrueSrun : FalseSrun;
}

BoolSrun CommandIABSrun::inBranchQuery(HeaderSrun* header, CPSrun* processor) const
{
    if (IABSelectorSrun f = functionAt<IABSelectorSrun>(bq()))
        return f(header, processor);
    if (hasBit(IAB_BQ_FIXED_SRUN) == TrueSrun)
        return hasBit(IAB_BQ_VALUE_SRUN);
    return TrueSrun;
}

BoolSrun CommandIABSrun::defaultStarLrn(const HeaderSrun*) const
{
    return hasBit(IAB_LRN_SRUN) == FalseSrun && hasBit(IAB_LRN_FIXED_SRUN) == FalseSrun ? TrueSrun : FalseSrun;
}

BoolSrun CommandIABSrun::inStarLrn(HeaderSrun* header, CPSrun* processor) const
{
    if (IABSelectorSrun f = functionAt<IABSelectorSrun>(lrn()))
        return f(header, processor);
    if (hasBit(IAB_LRN_FIXED_SRUN) == TrueSrun)
        return hasBit(IAB_LRN_VALUE_SRUN);
    return TrueSrun;
}

void CommandIABSrun::dispatchHELPA(CPSrun*, HeaderSrun* header, char* text1, char* text2, char* text3,
                                   int32_t n) const
{
    if (IABHelpActionSrun f = functionAt<IABHelpActionSrun>(helpa()))
        f(header, text1, text2, text3, n);
}

void CommandIABSrun::selfCheck() const
{
    SYS_ASSERT(record != nullptr);
    SYS_ASSERT((mask() & 1u) == 0);
    SYS_ASSERT(!(hasBit(IAB_CCA_SRUN) == TrueSrun && hasBit(IAB_GLOBAL_SRUN) == TrueSrun));
    for (int n = 1; n <= IAB_MAXATTRIB_SRUN; ++n)
        if (hasBit(n) == TrueSrun)
            SYS_ASSERT(getAttribute(n) != 0);
}

void CommandIABSrun::buildDTOPool(DTOPoolSrun* pool) const
{
    if (const GrammarWordSrun* g = cdto())
        DTONodeHelperSrun::buildDTOPool(g, pool);
    if (const GrammarWordSrun* g = qdto())
        DTONodeHelperSrun::buildDTOPool(g, pool);
}

IABSrun* CommandIABSrun::resolveConflictingIAB(CommandIABSrun* newIAB, PTErrorSrun* error)
{
    SYS_ASSERT(newIAB != nullptr && error != nullptr);
    if (newIAB->packageID() == package) {
        error->init(PT_PACKAGE_ID_CONFLICT_SRUN);
        return nullptr;
    }
    if (rule == FIXED_CRR_SRUN || newIAB->conflictRule() == FIXED_CRR_SRUN) {
        error->init(PT_FIXED_CRR_SRUN);
        return nullptr;
    }
    if (newIAB->conflictRule() == INHERIT_CRR_SRUN) {
        error->init(PT_BOTH_INHERIT_SRUN);
        return nullptr;
    }
    const CRRSrun packageRule = rule == INHERIT_CRR_SRUN ? newIAB->conflictRule() : rule;
    if (newIAB->conflictRule() != packageRule) {
        error->init(PT_RULES_INCOMPATIBLE_SRUN);
        return nullptr;
    }
    switch (packageRule) {
    case OVERRIDE_CRR_SRUN: return new OverrideIABSrun(this, newIAB);
    case SUPPLEMENT_CRR_SRUN: return new SupplementIABSrun(this, newIAB);
    case MULTIPLEX_CRR_SRUN: return new MultiplexIABSrun(this, newIAB);
    default: break;
    }
    error->init(PT_RULES_INCOMPATIBLE_SRUN);
    return nullptr;
}

BoolSrun CommandIABSrun::hasConflictingPackageID(int32_t packageId) const
{
    return packageId == package ? TrueSrun : FalseSrun;
}

IABSrun* CommandIABSrun::unLoadPackage(int32_t)
{
    // The tree deletes a plain attachment itself.
    SYS_ASSERT(!"CommandIABSrun::unLoadPackage");
    return nullptr;
}

void CommandIABSrun::setLeaf(const ParseTreeNodeSrun* leaf)
{
    delete canonical;
    canonical = new CanonicalHeaderDefSrun(leaf);
}

uint32_t CommandIABSrun::maskValue(const BoolSrun flags[18])
{
    uint32_t value = 0;
    for (int n = 1; n <= 18; ++n)
        if (flags[n - 1] == TrueSrun)
            value |= 1u << n;
    SYS_ASSERT(!((value >> IAB_CCA_SRUN) & 1u && (value >> IAB_GLOBAL_SRUN) & 1u));
    return value;
}

int32_t CommandIABSrun::size(const BoolSrun flags[18])
{
    int32_t words = 1;
    for (int n = 1; n <= IAB_MAXATTRIB_SRUN; ++n)
        if (flags[n - 1] == TrueSrun)
            ++words;
    SYS_ASSERT(!(flags[IAB_CCA_SRUN - 1] == TrueSrun && flags[IAB_GLOBAL_SRUN - 1] == TrueSrun));
    return words;
}

// ---- package attachments

PackageIABSrun::PackageIABSrun(CommandIABSrun* first, CommandIABSrun* second)
{
    SYS_ASSERT(first != nullptr && second != nullptr);
    iabs = new CommandIABSrun*[2]{first, second};
    iabCount = 2;
}

PackageIABSrun::~PackageIABSrun()
{
    for (int i = 0; i < iabCount; ++i)
        delete iabs[i];
    delete[] iabs;
}

const CommandIABSrun* PackageIABSrun::currentIAB(const HeaderSrun* header) const
{
    const int32_t active = CurrentInstrumentPackage(header);
    for (int i = 0; i < iabCount; ++i)
        if (iabs[i]->packageID() == active)
            return iabs[i];
    return nullptr;
}

const CommandIABSrun* OverrideIABSrun::currentIAB(const HeaderSrun*) const
{
    return iabCount > 0 ? iabs[iabCount - 1] : nullptr;
}

const CommandIABSrun& PackageIABSrun::requireCurrent(const HeaderSrun* header) const
{
    const CommandIABSrun* current = currentIAB(header);
    SYS_ASSERT(current != nullptr);
    return *current;
}

namespace {
template <typename F>
BoolSrun ask(const CommandIABSrun* current, F f)
{
    return current != nullptr ? f(*current) : FalseSrun;
}
}  // namespace

BoolSrun PackageIABSrun::hasCommandAction(const HeaderSrun* h) const
{
    return ask(currentIAB(h), [&](const CommandIABSrun& c) { return c.hasCommandAction(h); });
}
BoolSrun PackageIABSrun::hasQueryAction(const HeaderSrun* h) const
{
    return ask(currentIAB(h), [&](const CommandIABSrun& c) { return c.hasQueryAction(h); });
}
BoolSrun PackageIABSrun::hasCoupledCommand(const HeaderSrun* h) const
{
    return ask(currentIAB(h), [&](const CommandIABSrun& c) { return c.hasCoupledCommand(h); });
}
BoolSrun PackageIABSrun::hasHSGAction(const HeaderSrun* h) const
{
    return ask(currentIAB(h), [&](const CommandIABSrun& c) { return c.hasHSGAction(h); });
}
BoolSrun PackageIABSrun::hasHelpAction(const HeaderSrun* h) const
{
    return ask(currentIAB(h), [&](const CommandIABSrun& c) { return c.hasHelpAction(h); });
}
BoolSrun PackageIABSrun::isGlobal(const HeaderSrun* h) const
{
    return ask(currentIAB(h), [&](const CommandIABSrun& c) { return c.isGlobal(h); });
}
BoolSrun PackageIABSrun::defaultBranchQuery(const HeaderSrun* h) const
{
    return ask(currentIAB(h), [&](const CommandIABSrun& c) { return c.defaultBranchQuery(h); });
}
BoolSrun PackageIABSrun::inBranchQuery(HeaderSrun* h, CPSrun* p) const
{
    return ask(currentIAB(h), [&](const CommandIABSrun& c) { return c.inBranchQuery(h, p); });
}
BoolSrun PackageIABSrun::defaultStarLrn(const HeaderSrun* h) const
{
    return ask(currentIAB(h), [&](const CommandIABSrun& c) { return c.defaultStarLrn(h); });
}
BoolSrun PackageIABSrun::inStarLrn(HeaderSrun* h, CPSrun* p) const
{
    return ask(currentIAB(h), [&](const CommandIABSrun& c) { return c.inStarLrn(h, p); });
}

CanonicalHeaderDefSrun* PackageIABSrun::headerDef() { return iabs[0]->headerDef(); }
const CanonicalHeaderDefSrun* PackageIABSrun::headerDefConst() const { return iabs[0]->headerDefConst(); }

const ParseTreeNodeSrun* PackageIABSrun::leafNode(const HeaderSrun* h) const
{
    const CommandIABSrun* c = currentIAB(h);
    return c != nullptr ? c->leafNode(h) : nullptr;
}
const GrammarWordSrun* PackageIABSrun::commandDTONode(const HeaderSrun* h) const
{
    const CommandIABSrun* c = currentIAB(h);
    return c != nullptr ? c->commandDTONode(h) : nullptr;
}
const GrammarWordSrun* PackageIABSrun::queryDTONode(const HeaderSrun* h) const
{
    const CommandIABSrun* c = currentIAB(h);
    return c != nullptr ? c->queryDTONode(h) : nullptr;
}
IABCoupledActionSrun PackageIABSrun::coupledCommandFunction(const HeaderSrun* h) const
{
    const CommandIABSrun* c = currentIAB(h);
    return c != nullptr ? c->coupledCommandFunction(h) : nullptr;
}

void PackageIABSrun::addCoupledCommands(CPSrun* p, HeaderSrun* h, ParseStatusSrun& s) const
{
    requireCurrent(h).addCoupledCommands(p, h, s);
}
void PackageIABSrun::dispatchCA(CPSrun* p, DTOListSrun* a, GenericDriverSrun* d, HeaderSrun* h,
                                ParseStatusSrun& s) const
{
    requireCurrent(h).dispatchCA(p, a, d, h, s);
}
void PackageIABSrun::dispatchQA(CPSrun* p, DTOListSrun* a, DTOListSrun* r, GenericDriverSrun* d, HeaderSrun* h,
                                ParseStatusSrun& s) const
{
    requireCurrent(h).dispatchQA(p, a, r, d, h, s);
}
// A supplemented header may have no member for the active package: its
// members still run, with neither error handler nor suffix check.
void PackageIABSrun::dispatchCEH(CPSrun* p, HeaderSrun* h, DTOListSrun* a) const
{
    if (const CommandIABSrun* current = currentIAB(h))
        current->dispatchCEH(p, h, a);
}
void PackageIABSrun::dispatchHSG(CPSrun* p, HeaderSrun* h, int32_t& n, BoolSrun first, ParseStatusSrun& s) const
{
    requireCurrent(h).dispatchHSG(p, h, n, first, s);
}
void PackageIABSrun::dispatchHSV(CPSrun* p, HeaderSrun* h, ParseStatusSrun& s) const
{
    s.setSuccess();
    if (const CommandIABSrun* current = currentIAB(h))
        current->dispatchHSV(p, h, s);
}
void PackageIABSrun::dispatchHELPA(CPSrun* p, HeaderSrun* h, char* t1, char* t2, char* t3, int32_t n) const
{
    requireCurrent(h).dispatchHELPA(p, h, t1, t2, t3, n);
}

void PackageIABSrun::selfCheck() const
{
    SYS_ASSERT(iabs != nullptr && iabCount >= 2);
    for (int i = 0; i < iabCount; ++i) {
        iabs[i]->selfCheck();
        const CRRSrun r = iabs[i]->conflictRule();
        SYS_ASSERT(r == conflictRule() || (i == 0 && r == INHERIT_CRR_SRUN));
    }
}

void PackageIABSrun::buildDTOPool(DTOPoolSrun* pool) const
{
    for (int i = 0; i < iabCount; ++i)
        iabs[i]->buildDTOPool(pool);
}

IABSrun* PackageIABSrun::resolveConflictingIAB(CommandIABSrun* newIAB, PTErrorSrun* error)
{
    SYS_ASSERT(newIAB != nullptr && error != nullptr);
    if (newIAB->conflictRule() != conflictRule()) {
        error->init(PT_RULES_INCOMPATIBLE_SRUN);
        return nullptr;
    }
    if (hasConflictingPackageID(newIAB->packageID()) == TrueSrun) {
        error->init(PT_PACKAGE_ID_CONFLICT_SRUN);
        return nullptr;
    }
    addIAB(newIAB);
    return this;
}

BoolSrun PackageIABSrun::hasConflictingPackageID(int32_t packageId) const
{
    for (int i = 0; i < iabCount; ++i)
        if (iabs[i]->packageID() == packageId)
            return TrueSrun;
    return FalseSrun;
}

void PackageIABSrun::addIAB(CommandIABSrun* iab)
{
    auto** grown = new CommandIABSrun*[iabCount + 1];
    for (int i = 0; i < iabCount; ++i)
        grown[i] = iabs[i];
    grown[iabCount] = iab;
    delete[] iabs;
    iabs = grown;
    ++iabCount;
}

IABSrun* PackageIABSrun::unLoadPackage(int32_t packageId)
{
    SYS_ASSERT(iabCount >= 2);
    for (int i = 0; i < iabCount; ++i) {
        if (iabs[i]->packageID() != packageId)
            continue;
        delete iabs[i];
        for (int k = i + 1; k < iabCount; ++k)
            iabs[k - 1] = iabs[k];
        --iabCount;
        break;
    }
    if (iabCount != 1)
        return nullptr;
    CommandIABSrun* last = iabs[0];
    iabCount = 0;
    return last;
}

void PackageIABSrun::setLeaf(const ParseTreeNodeSrun* leaf)
{
    for (int i = 0; i < iabCount; ++i)
        iabs[i]->setLeaf(leaf);
}

BoolSrun SupplementIABSrun::hasCommandAction(const HeaderSrun* h) const
{
    for (int i = 0; i < iabCount; ++i)
        if (iabs[i]->hasCommandAction(h) == TrueSrun)
            return TrueSrun;
    return FalseSrun;
}

BoolSrun SupplementIABSrun::hasCoupledCommand(const HeaderSrun* h) const
{
    for (int i = 0; i < iabCount; ++i)
        if (iabs[i]->hasCoupledCommand(h) == TrueSrun)
            return TrueSrun;
    return FalseSrun;
}

BoolSrun SupplementIABSrun::isGlobal(const HeaderSrun* h) const
{
    for (int i = 0; i < iabCount; ++i)
        if (iabs[i]->isGlobal(h) == TrueSrun)
            return TrueSrun;
    return FalseSrun;
}

void SupplementIABSrun::dispatchCA(CPSrun* p, DTOListSrun* a, GenericDriverSrun* d, HeaderSrun* h,
                                   ParseStatusSrun& s) const
{
    s.setSuccess();
    for (int i = 0; i < iabCount; ++i) {
        iabs[i]->dispatchCA(p, a, d, h, s);
        if (!s.isSuccess())
            return;
    }
}

void SupplementIABSrun::addCoupledCommands(CPSrun* p, HeaderSrun* h, ParseStatusSrun& s) const
{
    s.setSuccess();
    for (int i = 0; i < iabCount; ++i) {
        iabs[i]->addCoupledCommands(p, h, s);
        if (!s.isSuccess())
            return;
    }
}
