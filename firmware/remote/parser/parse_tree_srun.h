// The keyword tree: one node per keyword position of the commands of a command
// processor, the command's attachment on the node of its last keyword. Command
// groups load into it once at start-up (with the conflict and combine rules);
// afterwards it is only read: headers are matched against it, argument pools are
// built from it and alias labels are checked against it.
#pragma once
#include <cstdint>

#include "remote/parser/bool_srun.h"
#include "remote/parser/crr_srun.h"
#include "remote/parser/iab_srun.h"
#include "remote/parser/kw_def_srun.h"
#include "remote/parser/pt_error_srun.h"

class DTOPoolSrun;
class HeaderSrun;
class KeywordSrun;
class ParseTreeSrun;
class CPSrun;
class GenericDriverSrun;
class ParseStatusSrun;

class ParseTreeNodeSrun {
public:
    // Takes kwDef (null at the root).
    ParseTreeNodeSrun(KWDefSrun* kwDef, ParseTreeNodeSrun* parent) : kwDef(kwDef), parent(parent) {}
    virtual ~ParseTreeNodeSrun();
    ParseTreeNodeSrun(const ParseTreeNodeSrun&) = delete;
    ParseTreeNodeSrun& operator=(const ParseTreeNodeSrun&) = delete;

    // Inserts a header definition from this node at level (0 at the root).
    void addHeaderDef(const HeaderDefSrun& def, int level, IABSrun* iab, PTErrorSrun* error);
    // Matches the keywords from level on; every node reached for a keyword other
    // than the last becomes current. The node of the last keyword or null.
    ParseTreeNodeSrun* isMatch(const HeaderSrun& header, ParseTreeNodeSrun*& current, int level);
    // The first child accepting the keyword, else one found under the last default
    // child; null when none.
    ParseTreeNodeSrun* findVisSubNodeMatching(const KeywordSrun& keyword) const;
    // The node's own attachment, or else that of its first default child (recursively).
    IABSrun* findVisibleIAB() const;
    BoolSrun isMatchWithSubNode(const KWDefSrun& def, ParseTreeNodeSrun*& child) const;
    BoolSrun hasDefaultChild() const;
    ParseTreeNodeSrun* defaultChild() const;   // the last default child, or null
    // A definition visible from here (a child's, or under a default child) that
    // equals def (2: set equal) or conflicts with it (1); 0 for none.
    int hasVisibilityOfConflictingOrEqual(const KWDefSrun& def) const;
    BoolSrun checkForConflict(const KeywordSrun& keyword) const;
    void buildDTOPool(DTOPoolSrun* pool) const;
    void unLoadPackage(int32_t packageId);
    void selfCheck() const;
    void prepareForClone() const;   // not supported: an assertion
    // Learn walk below this node, header: the keywords above it; true when the
    // walk must stop (an error or event in status).
    BoolSrun doStarLRN(CPSrun* processor, HeaderSrun* header, GenericDriverSrun* driver, ParseStatusSrun& status);
    // Answers a branch query below this node (header: the query's canonical
    // header); true when at least one command answered.
    BoolSrun doBranchQuery(CPSrun* processor, HeaderSrun* header, GenericDriverSrun* driver,
                           ParseStatusSrun& status);

    const KWDefSrun* getKWDef() const { return kwDef; }
    ParseTreeNodeSrun* getParent() const { return parent; }
    IABSrun* getIAB() const { return iab; }
    int32_t getSubnodesCount() const { return subnodesCount; }
    ParseTreeNodeSrun* subnode(int i) const { return i >= 0 && i < subnodesCount ? subnodes[i] : nullptr; }
    BoolSrun isRootNode() const { return kwDef == nullptr && parent == nullptr ? TrueSrun : FalseSrun; }
    BoolSrun isLeafNode() const { return subnodesCount == 0 ? TrueSrun : FalseSrun; }
    BoolSrun isDefaultNode() const { return kwDef != nullptr ? kwDef->isDefault() : FalseSrun; }
    bool operator==(const KWDefSrun& def) const { return kwDef != nullptr && kwDef->isEqual(def) == TrueSrun; }

private:
    int hasVisibilityOfHelper(const KWDefSrun& def) const;
    ParseTreeNodeSrun* addSubNode(const KWDefSrun& def);
    ParseTreeNodeSrun* createSubNode(const KWDefSrun& def);

    KWDefSrun* kwDef;
    IABSrun* iab = nullptr;
    ParseTreeNodeSrun* parent;
    int32_t subnodesCount = 0;
    ParseTreeNodeSrun** subnodes = nullptr;
};

struct CommandRecordSrun;
typedef void (*TextActionSrun)(CPSrun* processor, GenericDriverSrun* driver, const char* header,
                               const char* arguments, ParseStatusSrun& status);

// A command-group loader: adds its commands under the package number, stopping at
// the first error.
typedef void (*PackageLoaderSrun)(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);

class ParseTreeSrun {
public:
    typedef TextActionSrun ActionSrun;

    ParseTreeSrun();
    ~ParseTreeSrun();
    ParseTreeSrun(const ParseTreeSrun&) = delete;
    ParseTreeSrun& operator=(const ParseTreeSrun&) = delete;

    void loadPackage(PackageLoaderSrun loader, int32_t package, PTErrorSrun* error);
    // A command of a table: header text and record words. False with the error
    // set (its detail names the package and the header text).
    bool addCommand(const char* header, const uint32_t* record, CRRSrun rule, int32_t package,
                    PTErrorSrun* error);
    // A command of the remote command set's stand-in tables (cp_srun.h), loaded
    // with INHERIT under record.package.
    bool addCommand(const CommandRecordSrun& record, PTErrorSrun* error = nullptr);
    // A text action for one form of a header ("?" at its end: the query form).
    bool addHeader(const char* header, ActionSrun action);
    ActionSrun find(const char* header) const;   // null when undefined
    void unLoadPackage(int32_t packageId);

    // The node of a header matched from the root; null when none.
    ParseTreeNodeSrun* isMatch(const HeaderSrun& header) const;
    ParseTreeNodeSrun* isMatch(const HeaderSrun& header, ParseTreeNodeSrun*& current) const;
    // The visible attachment of the header's node, with canonical set to the
    // header in the definitions' long form with the input's suffixes and flags.
    IABSrun* match(const HeaderSrun& input, HeaderSrun& canonical) const;
    // The short canonical form; false when the header finds no command.
    bool shortHeader(const HeaderSrun& input, HeaderSrun& canonical) const;
    int numHeaders() const { return headerCount; }

    void buildDTOPool(DTOPoolSrun* pool) const;
    // The learn walk from the root.
    void doStarLRN(CPSrun* processor, GenericDriverSrun* driver, ParseStatusSrun& status);
    // Whether any keyword definition of the tree, at any level, accepts the keyword.
    BoolSrun checkForConflict(const KeywordSrun& keyword) const;
    BoolSrun checkForConflict(const char* label) const;
    void selfCheck() const;
    void prepareForClone() const;   // not supported: an assertion
    ParseTreeNodeSrun* getRoot() const { return root; }

private:
    bool insert(const char* text, CommandIABSrun* iab, int32_t package, PTErrorSrun* error);

    ParseTreeNodeSrun* root;
    int headerCount = 0;
};
