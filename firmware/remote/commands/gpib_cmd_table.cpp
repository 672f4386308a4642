#include "remote/commands/gpib_cmd_table.h"

#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sys_assert.h"
#include "remote/parser/arguments/curve_dto.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/enum_list_srun.h"
#include "remote/parser/parse_tree_srun.h"
#include "remote/parser/pt_error_srun.h"

namespace {

// A grammar vector as the parser reads it (program text, then one factory per
// leaf), preceded by a word pointing back here so that a factory finds its leaf.
struct BuiltGrammar {
    const GpibArgSpec* args = nullptr;
    std::vector<EnumListSrun*> lists;        // per leaf; owned keyword lists
    std::vector<GrammarWordSrun> words;      // [this][program][factories...]
    const GrammarWordSrun* vector() const { return words.data() + 1; }
};

struct BuiltTable {
    std::vector<std::unique_ptr<BuiltGrammar>> grammars;
    std::vector<std::vector<uint32_t>> records;
};

const GpibLeafSpec& leafOf(const GrammarWordSrun* vector, int slot, const BuiltGrammar** grammar = nullptr)
{
    const auto* g = reinterpret_cast<const BuiltGrammar*>(vector[-1]);
    SYS_ASSERT(g != nullptr && slot >= 1 && slot <= g->args->leafCount);
    if (grammar != nullptr)
        *grammar = g;
    return g->args->leaves[slot - 1];
}

// One factory per kind of leaf; the leaf's size and keywords come from the table.
DTO* makeNrf(const GrammarWordSrun*, CPSrun*, char, int) { return new NrfDTO(); }
DTO* makeNumeric(const GrammarWordSrun*, CPSrun*, char, int) { return new NumericDTO(); }
DTO* makeBool(const GrammarWordSrun*, CPSrun*, char, int) { return new BoolDTO(FalseSrun); }

DTO* makeString(const GrammarWordSrun* vector, CPSrun*, char, int slot)
{
    return new StringBufDTO(leafOf(vector, slot).size, TrueSrun);
}

DTO* makeBlock(const GrammarWordSrun* vector, CPSrun*, char, int slot)
{
    return new BlockDTO(nullptr, leafOf(vector, slot).size, FalseSrun, FalseSrun);
}

DTO* makeKeywords(const GrammarWordSrun* vector, CPSrun*, char, int slot)
{
    const BuiltGrammar* g = nullptr;
    leafOf(vector, slot, &g);
    return new EnumDTO(g->lists[static_cast<size_t>(slot - 1)]);
}

DTO* makeShared(const GrammarWordSrun* vector, CPSrun*, char, int slot)
{
    const GpibLeafSpec& leaf = leafOf(vector, slot);
    SYS_ASSERT(leaf.shared != nullptr && *leaf.shared != nullptr);   // lists are built before the groups
    return new EnumDTO(*leaf.shared);
}

DTO* makeNrfArray(const GrammarWordSrun* vector, CPSrun*, char, int slot)
{
    return new NrfArrayDTO(leafOf(vector, slot).size, EngineeringOutputSrun);
}

DTO* makeCurveBlock(const GrammarWordSrun* vector, CPSrun*, char, int slot)
{
    return new BlockWfmInDTO(leafOf(vector, slot).size);
}

// Kept by the processor (code s), so that a repetition collects into one object.
DTO* makeCurveNumbers(const GrammarWordSrun* vector, CPSrun*, char, int slot)
{
    return new NrfWfmInDTO(leafOf(vector, slot).size, EngineeringOutputSrun);
}

DTOFactorySrun factoryOf(GpibLeafKind kind)
{
    switch (kind) {
    case GpibLeafKind::Nrf: return &makeNrf;
    case GpibLeafKind::Numeric: return &makeNumeric;
    case GpibLeafKind::Boolean: return &makeBool;
    case GpibLeafKind::String: return &makeString;
    case GpibLeafKind::Block: return &makeBlock;
    case GpibLeafKind::Keywords: return &makeKeywords;
    case GpibLeafKind::SharedList: return &makeShared;
    case GpibLeafKind::NrfArray: return &makeNrfArray;
    case GpibLeafKind::CurveBlock: return &makeCurveBlock;
    case GpibLeafKind::CurveNumbers: return &makeCurveNumbers;
    }
    SYS_ASSERT(!"leaf kind");
    return nullptr;
}

BuiltGrammar* buildGrammar(const GpibArgSpec& args)
{
    auto* g = new BuiltGrammar;
    g->args = &args;
    g->lists.assign(static_cast<size_t>(args.leafCount), nullptr);
    g->words.push_back(reinterpret_cast<GrammarWordSrun>(g));
    g->words.push_back(reinterpret_cast<GrammarWordSrun>(args.code));
    for (int32_t i = 0; i < args.leafCount; ++i) {
        const GpibLeafSpec& leaf = args.leaves[i];
        if (leaf.kind == GpibLeafKind::Keywords) {
            auto* list = new EnumListSrun();
            for (const char* const* k = leaf.keywords; k != nullptr && *k != nullptr; ++k)
                list->addEnum(*k);
            g->lists[static_cast<size_t>(i)] = list;
        }
        g->words.push_back(reinterpret_cast<GrammarWordSrun>(factoryOf(leaf.kind)));
    }
    return g;
}

// Flag word, then one word per attribute bit 1 to 13 that is set, in bit order.
std::vector<uint32_t> buildRecord(const GpibCmdRow& row, BuiltTable& built)
{
    uint32_t words[IAB_MAXATTRIB_SRUN + 1] = {};
    auto grammarWord = [&](const GpibArgSpec* args) -> uint32_t {
        if (args == nullptr)
            return 0;
        built.grammars.emplace_back(buildGrammar(*args));
        return iabHandleSrun(built.grammars.back()->vector());
    };
    words[IAB_CDTO_SRUN] = grammarWord(row.setArgs);
    words[IAB_QDTO_SRUN] = grammarWord(row.queryArgs);
    words[IAB_CA_SRUN] = iabFunctionHandleSrun(row.set);
    words[IAB_QA_SRUN] = iabFunctionHandleSrun(row.query);
    words[IAB_HSG_SRUN] = iabFunctionHandleSrun(row.generator);
    words[IAB_HSV_SRUN] = iabFunctionHandleSrun(row.check);
    words[IAB_BQ_SRUN] = iabFunctionHandleSrun(row.branchQuery);
    words[IAB_LRN_SRUN] = iabFunctionHandleSrun(row.learn);
    // Arguments belong to a form that exists.
    SYS_ASSERT(row.set != nullptr || row.setArgs == nullptr);
    SYS_ASSERT(row.query != nullptr || row.queryArgs == nullptr);

    constexpr uint32_t kMembershipBits = (1u << IAB_BQ_FIXED_SRUN) | (1u << IAB_BQ_VALUE_SRUN) |
                                         (1u << IAB_LRN_FIXED_SRUN) | (1u << IAB_LRN_VALUE_SRUN);
    SYS_ASSERT((row.membership & ~kMembershipBits) == 0);
    std::vector<uint32_t> record(1, row.membership);
    for (int bit = 1; bit <= IAB_MAXATTRIB_SRUN; ++bit) {
        if (words[bit] == 0)
            continue;
        record[0] |= 1u << bit;
        record.push_back(words[bit]);
    }
    return record;
}

std::mutex builtLock;
std::map<const GpibCmdTable*, std::unique_ptr<BuiltTable>>& builtTables()
{
    static auto* tables = new std::map<const GpibCmdTable*, std::unique_ptr<BuiltTable>>;
    return *tables;
}

// The records of a table, built at its first load; the trees keep pointers into
// them, so they are never freed.
const BuiltTable& built(const GpibCmdTable& table)
{
    std::lock_guard<std::mutex> hold(builtLock);
    std::unique_ptr<BuiltTable>& entry = builtTables()[&table];
    if (!entry) {
        entry = std::make_unique<BuiltTable>();
        entry->records.reserve(static_cast<size_t>(table.count));
        for (int32_t i = 0; i < table.count; ++i)
            entry->records.push_back(buildRecord(table.rows[i], *entry));
    }
    return *entry;
}

}  // namespace

const uint32_t* gpibCmdRecord(const GpibCmdTable& table, int32_t row)
{
    SYS_ASSERT(row >= 0 && row < table.count);
    return built(table).records[static_cast<size_t>(row)].data();
}

bool gpibLoadCmdTable(const GpibCmdTable& table, ParseTreeSrun* tree, int32_t package, PTErrorSrun* error)
{
    SYS_ASSERT(tree != nullptr && error != nullptr);
    const BuiltTable& records = built(table);
    for (int32_t i = 0; i < table.count && !error->hasError(); ++i)
        tree->addCommand(table.rows[i].header, records.records[static_cast<size_t>(i)].data(), INHERIT_CRR_SRUN,
                         package, error);
    return error->hasError();
}
