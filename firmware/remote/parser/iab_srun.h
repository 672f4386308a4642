// Command attachments: what hangs on the keyword-tree node where a command's
// header ends. A plain attachment reads one command record of a command table
// (a mask word, then one 32-bit word per present attribute in attribute order)
// and calls the functions it names; package attachments combine the commands of
// several packages that define one header.
#pragma once
#include <cstdint>

#include "remote/parser/bool_srun.h"
#include "remote/parser/crr_srun.h"
#include "remote/parser/dto_node_helper_srun.h"
#include "remote/parser/kw_def_srun.h"

class CPSrun;
class CommandIABSrun;
class DTOListSrun;
class DTOPoolSrun;
class GenericDriverSrun;
class HeaderSrun;
class PTErrorSrun;
class ParseStatusSrun;
class ParseTreeNodeSrun;
struct CommandRecordSrun;

// Attribute numbers of a command record (the bit in the mask word).
enum IABAttributeSrun : int32_t {
    IAB_MINATTRIB_SRUN = 0,
    IAB_CDTO_SRUN = 1,    // command argument grammar
    IAB_QDTO_SRUN = 2,    // query argument grammar
    IAB_CA_SRUN = 3,      // command action
    IAB_CV_SRUN = 4,      // command value
    IAB_QA_SRUN = 5,      // query action
    IAB_QV_SRUN = 6,      // query value
    IAB_CCA_SRUN = 7,     // coupled action
    IAB_CEH_SRUN = 8,     // command error handler
    IAB_HSG_SRUN = 9,     // header suffix generator
    IAB_HSV_SRUN = 10,    // header suffix validator
    IAB_BQ_SRUN = 11,     // branch-query selector
    IAB_LRN_SRUN = 12,    // learn selector
    IAB_HELPA_SRUN = 13,  // help action
    IAB_MAXATTRIB_SRUN = 13,
    IAB_GLOBAL_SRUN = 14,       // flag
    IAB_BQ_FIXED_SRUN = 15,     // flag: branch-query membership fixed
    IAB_BQ_VALUE_SRUN = 16,     // flag: its value
    IAB_LRN_FIXED_SRUN = 17,    // flag: learn membership fixed
    IAB_LRN_VALUE_SRUN = 18,    // flag: its value
};

// The functions a record names.
typedef void (*IABCommandActionSrun)(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                                     HeaderSrun* header, ParseStatusSrun& status);
typedef void (*IABQueryActionSrun)(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* results,
                                   GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status);
typedef void (*IABCoupledActionSrun)(ParseStatusSrun& status, BoolSrun execute);
typedef void (*IABErrorHandlerSrun)(CPSrun* processor, DTOListSrun* arguments, HeaderSrun* header);
typedef void (*IABSuffixGeneratorSrun)(HeaderSrun* header, int32_t& countOrIndex, BoolSrun first,
                                       ParseStatusSrun& status);
typedef void (*IABSuffixValidatorSrun)(HeaderSrun* header, ParseStatusSrun& status);
typedef BoolSrun (*IABSelectorSrun)(HeaderSrun* header, CPSrun* processor);
typedef void (*IABHelpActionSrun)(HeaderSrun* header, char* text1, char* text2, char* text3, int32_t n);

// Record words are 32 bits; pointers and functions travel in them as handles of
// this table (never 0). Handing in the same address twice gives the same handle.
// Entries are never removed.
uint32_t iabHandleSrun(const void* address);
template <typename F>
uint32_t iabFunctionHandleSrun(F function)
{
    return iabHandleSrun(reinterpret_cast<const void*>(function));
}
// The address of a handle; null for 0, an unknown handle is an assertion.
const void* iabAddressSrun(uint32_t handle);

class IABSrun {
public:
    virtual ~IABSrun() = default;
    virtual BoolSrun hasCommandAction(const HeaderSrun* header) const = 0;
    virtual BoolSrun hasQueryAction(const HeaderSrun* header) const = 0;
    virtual BoolSrun hasCoupledCommand(const HeaderSrun* header) const = 0;
    virtual BoolSrun hasHSGAction(const HeaderSrun* header) const = 0;
    virtual BoolSrun hasHelpAction(const HeaderSrun* header) const = 0;
    virtual BoolSrun isGlobal(const HeaderSrun* header) const = 0;
    virtual CanonicalHeaderDefSrun* headerDef() = 0;
    virtual const CanonicalHeaderDefSrun* headerDefConst() const = 0;
    virtual const ParseTreeNodeSrun* leafNode(const HeaderSrun* header) const = 0;
    virtual const GrammarWordSrun* commandDTONode(const HeaderSrun* header) const = 0;
    virtual const GrammarWordSrun* queryDTONode(const HeaderSrun* header) const = 0;
    virtual IABCoupledActionSrun coupledCommandFunction(const HeaderSrun* header) const = 0;
    virtual void addCoupledCommands(CPSrun* processor, HeaderSrun* header, ParseStatusSrun& status) const = 0;
    virtual void dispatchCA(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                            HeaderSrun* header, ParseStatusSrun& status) const = 0;
    virtual void dispatchQA(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* results,
                            GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status) const = 0;
    virtual void dispatchCEH(CPSrun* processor, HeaderSrun* header, DTOListSrun* arguments) const = 0;
    virtual void dispatchHSG(CPSrun* processor, HeaderSrun* header, int32_t& countOrIndex, BoolSrun first,
                             ParseStatusSrun& status) const = 0;
    virtual void dispatchHSV(CPSrun* processor, HeaderSrun* header, ParseStatusSrun& status) const = 0;
    virtual BoolSrun defaultBranchQuery(const HeaderSrun* header) const = 0;
    virtual BoolSrun inBranchQuery(HeaderSrun* header, CPSrun* processor) const = 0;
    virtual BoolSrun defaultStarLrn(const HeaderSrun* header) const = 0;
    virtual BoolSrun inStarLrn(HeaderSrun* header, CPSrun* processor) const = 0;
    virtual void dispatchHELPA(CPSrun* processor, HeaderSrun* header, char* text1, char* text2, char* text3,
                               int32_t n) const = 0;
    virtual void selfCheck() const = 0;
    virtual void buildDTOPool(DTOPoolSrun* pool) const = 0;
    virtual CommandIABSrun* asCommandIAB() { return nullptr; }
    virtual const CommandIABSrun* asCommandIAB() const { return nullptr; }
    virtual CRRSrun conflictRule() const = 0;
    // Combines this attachment with a new one for the same header: the attachment
    // that replaces this one (this one, or a new package attachment), or null with
    // the error set. On success the new attachment is owned by the result.
    virtual IABSrun* resolveConflictingIAB(CommandIABSrun* newIAB, PTErrorSrun* error) = 0;
    virtual BoolSrun hasConflictingPackageID(int32_t packageId) const = 0;
    // Package attachments only: drops the member of the package; when one member
    // is left it is returned (and no longer owned), else null.
    virtual IABSrun* unLoadPackage(int32_t packageId) = 0;
    // The plain attachment that answers for the header; null when none does.
    virtual const CommandIABSrun* currentIAB(const HeaderSrun* header) const = 0;
    // Points the command's header definition at the node where it ends.
    virtual void setLeaf(const ParseTreeNodeSrun* leaf) = 0;
};

// One command of one package over its read-only record.
class CommandIABSrun : public IABSrun {
public:
    // Every data word of the record must be present (non-zero).
    CommandIABSrun(const uint32_t* record, CRRSrun rule, int32_t packageId);
    ~CommandIABSrun() override;

    BoolSrun hasCommandAction(const HeaderSrun* header) const override;
    BoolSrun hasQueryAction(const HeaderSrun* header) const override;
    BoolSrun hasCoupledCommand(const HeaderSrun* header) const override;
    BoolSrun hasHSGAction(const HeaderSrun* header) const override;
    BoolSrun hasHelpAction(const HeaderSrun* header) const override;
    BoolSrun isGlobal(const HeaderSrun* header) const override;
    BoolSrun isGlobalIAB() const { return isGlobal(nullptr); }
    CanonicalHeaderDefSrun* headerDef() override { return canonical; }
    const CanonicalHeaderDefSrun* headerDefConst() const override { return canonical; }
    const ParseTreeNodeSrun* leafNode(const HeaderSrun*) const override { return nullptr; }
    const ParseTreeNodeSrun* leafPTN() const { return nullptr; }
    const GrammarWordSrun* commandDTONode(const HeaderSrun*) const override { return cdto(); }
    const GrammarWordSrun* queryDTONode(const HeaderSrun*) const override { return qdto(); }
    IABCoupledActionSrun coupledCommandFunction(const HeaderSrun* header) const override;
    void addCoupledCommands(CPSrun* processor, HeaderSrun* header, ParseStatusSrun& status) const override;
    void dispatchCA(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                    ParseStatusSrun& status) const override;
    void dispatchQA(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* results, GenericDriverSrun* driver,
                    HeaderSrun* header, ParseStatusSrun& status) const override;
    void dispatchCEH(CPSrun* processor, HeaderSrun* header, DTOListSrun* arguments) const override;
    void dispatchHSG(CPSrun* processor, HeaderSrun* header, int32_t& countOrIndex, BoolSrun first,
                     ParseStatusSrun& status) const override;
    void dispatchHSV(CPSrun* processor, HeaderSrun* header, ParseStatusSrun& status) const override;
    BoolSrun defaultBranchQuery(const HeaderSrun* header) const override;
    BoolSrun inBranchQuery(HeaderSrun* header, CPSrun* processor) const override;
    BoolSrun defaultStarLrn(const HeaderSrun* header) const override;
    BoolSrun inStarLrn(HeaderSrun* header, CPSrun* processor) const override;
    void dispatchHELPA(CPSrun* processor, HeaderSrun* header, char* text1, char* text2, char* text3,
                       int32_t n) const override;
    void selfCheck() const override;
    void buildDTOPool(DTOPoolSrun* pool) const override;
    CommandIABSrun* asCommandIAB() override { return this; }
    const CommandIABSrun* asCommandIAB() const override { return this; }
    CRRSrun conflictRule() const override { return rule; }
    IABSrun* resolveConflictingIAB(CommandIABSrun* newIAB, PTErrorSrun* error) override;
    BoolSrun hasConflictingPackageID(int32_t packageId) const override;
    IABSrun* unLoadPackage(int32_t packageId) override;
    const CommandIABSrun* currentIAB(const HeaderSrun*) const override { return this; }
    void setLeaf(const ParseTreeNodeSrun* leaf) override;

    int32_t packageID() const { return package; }
    // A package takes over the member's rule.
    void setConflictRule(CRRSrun r) { rule = r; }
    const GrammarWordSrun* cdto() const;
    const GrammarWordSrun* qdto() const;
    // The record word of attribute n; the shared zero word when bit n is clear.
    const uint32_t& getAttribute(int n) const;
    uint32_t mask() const { return record[0]; }
    uint32_t ca() const { return getAttribute(IAB_CA_SRUN); }
    uint32_t cv() const { return getAttribute(IAB_CV_SRUN); }
    uint32_t qa() const { return getAttribute(IAB_QA_SRUN); }
    uint32_t qv() const { return getAttribute(IAB_QV_SRUN); }
    uint32_t cca() const { return getAttribute(IAB_CCA_SRUN); }
    uint32_t ceh() const { return getAttribute(IAB_CEH_SRUN); }
    uint32_t hsg() const { return getAttribute(IAB_HSG_SRUN); }
    uint32_t hsv() const { return getAttribute(IAB_HSV_SRUN); }
    uint32_t bq() const { return getAttribute(IAB_BQ_SRUN); }
    uint32_t lrn() const { return getAttribute(IAB_LRN_SRUN); }
    uint32_t helpa() const { return getAttribute(IAB_HELPA_SRUN); }
    int32_t getLong(int n) const { return static_cast<int32_t>(getAttribute(n)); }
    const void* getFuncPtr(int n) const { return iabAddressSrun(getAttribute(n)); }
    const GrammarWordSrun* getDTONodePtr(int n) const
    {
        return static_cast<const GrammarWordSrun*>(iabAddressSrun(getAttribute(n)));
    }
    BoolSrun hasBit(int n) const { return (record[0] >> n) & 1u ? TrueSrun : FalseSrun; }

    // Table building: one flag per attribute 1 to 18 in attribute order; the mask
    // and the record length in words. A coupled and global record is refused.
    static uint32_t maskValue(const BoolSrun flags[18]);
    static int32_t size(const BoolSrun flags[18]);

    // The stand-in tables of the remote command set (cp_srun.h): the record the
    // attachment carries instead of words, or null.
    virtual const CommandRecordSrun* legacyRecord() const { return nullptr; }

protected:
    const uint32_t* record;
    CRRSrun rule;
    int32_t package;
    CanonicalHeaderDefSrun* canonical = nullptr;   // owned; set once placed
};

// The commands of several packages for one header.
class PackageIABSrun : public IABSrun {
public:
    // Takes both attachments; the first keeps the package rule or INHERIT, the
    // second takes the package rule.
    PackageIABSrun(CommandIABSrun* first, CommandIABSrun* second);
    ~PackageIABSrun() override;

    BoolSrun hasCommandAction(const HeaderSrun* header) const override;
    BoolSrun hasQueryAction(const HeaderSrun* header) const override;
    BoolSrun hasCoupledCommand(const HeaderSrun* header) const override;
    BoolSrun hasHSGAction(const HeaderSrun* header) const override;
    BoolSrun hasHelpAction(const HeaderSrun* header) const override;
    BoolSrun isGlobal(const HeaderSrun* header) const override;
    CanonicalHeaderDefSrun* headerDef() override;
    const CanonicalHeaderDefSrun* headerDefConst() const override;
    const ParseTreeNodeSrun* leafNode(const HeaderSrun* header) const override;
    const GrammarWordSrun* commandDTONode(const HeaderSrun* header) const override;
    const GrammarWordSrun* queryDTONode(const HeaderSrun* header) const override;
    IABCoupledActionSrun coupledCommandFunction(const HeaderSrun* header) const override;
    void addCoupledCommands(CPSrun* processor, HeaderSrun* header, ParseStatusSrun& status) const override;
    void dispatchCA(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                    ParseStatusSrun& status) const override;
    void dispatchQA(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* results, GenericDriverSrun* driver,
                    HeaderSrun* header, ParseStatusSrun& status) const override;
    void dispatchCEH(CPSrun* processor, HeaderSrun* header, DTOListSrun* arguments) const override;
    void dispatchHSG(CPSrun* processor, HeaderSrun* header, int32_t& countOrIndex, BoolSrun first,
                     ParseStatusSrun& status) const override;
    void dispatchHSV(CPSrun* processor, HeaderSrun* header, ParseStatusSrun& status) const override;
    BoolSrun defaultBranchQuery(const HeaderSrun* header) const override;
    BoolSrun inBranchQuery(HeaderSrun* header, CPSrun* processor) const override;
    BoolSrun defaultStarLrn(const HeaderSrun* header) const override;
    BoolSrun inStarLrn(HeaderSrun* header, CPSrun* processor) const override;
    void dispatchHELPA(CPSrun* processor, HeaderSrun* header, char* text1, char* text2, char* text3,
                       int32_t n) const override;
    void selfCheck() const override;
    void buildDTOPool(DTOPoolSrun* pool) const override;
    CRRSrun conflictRule() const override { return MULTIPLEX_CRR_SRUN; }
    IABSrun* resolveConflictingIAB(CommandIABSrun* newIAB, PTErrorSrun* error) override;
    BoolSrun hasConflictingPackageID(int32_t packageId) const override;
    IABSrun* unLoadPackage(int32_t packageId) override;
    // The member of the active instrument package (CurrentInstrumentPackage).
    const CommandIABSrun* currentIAB(const HeaderSrun* header) const override;
    void setLeaf(const ParseTreeNodeSrun* leaf) override;

    void addIAB(CommandIABSrun* iab);
    int32_t count() const { return iabCount; }
    const CommandIABSrun* member(int i) const { return i >= 0 && i < iabCount ? iabs[i] : nullptr; }

protected:
    const CommandIABSrun& requireCurrent(const HeaderSrun* header) const;

    CommandIABSrun** iabs = nullptr;
    int32_t iabCount = 0;
};

// The most recently loaded package answers.
class OverrideIABSrun : public PackageIABSrun {
public:
    using PackageIABSrun::PackageIABSrun;
    CRRSrun conflictRule() const override { return OVERRIDE_CRR_SRUN; }
    const CommandIABSrun* currentIAB(const HeaderSrun* header) const override;
};

// Every package's command action runs, in loading order.
class SupplementIABSrun : public PackageIABSrun {
public:
    using PackageIABSrun::PackageIABSrun;
    CRRSrun conflictRule() const override { return SUPPLEMENT_CRR_SRUN; }
    BoolSrun hasCommandAction(const HeaderSrun* header) const override;
    BoolSrun hasCoupledCommand(const HeaderSrun* header) const override;
    BoolSrun isGlobal(const HeaderSrun* header) const override;
    void dispatchCA(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                    ParseStatusSrun& status) const override;
    void addCoupledCommands(CPSrun* processor, HeaderSrun* header, ParseStatusSrun& status) const override;
};

// The active instrument package answers.
class MultiplexIABSrun : public PackageIABSrun {
public:
    using PackageIABSrun::PackageIABSrun;
    CRRSrun conflictRule() const override { return MULTIPLEX_CRR_SRUN; }
};
