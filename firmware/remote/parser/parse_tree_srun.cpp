#include "remote/parser/parse_tree_srun.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sys_assert.h"
#include "remote/parser/buffer_stream_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"

// ---- construction errors

const char* PTErrorSrun::codeText(PTErrSrun code)
{
    static const char* const texts[] = {
        nullptr,
        "Conflicting command",
        "This command has a conflicting keyword",
        "This command is conflicting with a promoted keyword",
        "Conflicting default nodes",
        "Illegal keyword definition",
        "Too many keywords in header definition",
        "System not configured for packages",
        "Can not modified a command with a FIXED CCR",
        "Both conflicting commands are specified with an INHERIT CCR rule",
        "Package conflict rule are not compatible",
        "Package ID conflicts - are you trying to load the same package twice?",
        "Too many requests occurred for loading/unloading packages",
    };
    if (code <= 0 || code >= static_cast<PTErrSrun>(sizeof texts / sizeof texts[0]))
        return "Unknown parse tree error (call 555-1212)";
    return texts[code];
}

void PTErrorSrun::init(PTErrSrun errorCode, const char* detailText)
{
    code = errorCode;
    setDetail(detailText);
}

void PTErrorSrun::init(PTErrSrun errorCode, BufferStreamSrun& stream)
{
    char read[PT_MAX_DETAIL_SRUN + 1];
    char unread[PT_MAX_DETAIL_SRUN + 1];
    stream.copyReadPart(read, sizeof read);
    stream.copyUnreadPart(unread, sizeof unread);
    code = errorCode;
    std::string detail = std::string(read) + "^" + unread;
    setDetail(detail.c_str());
}

void PTErrorSrun::setDetail(const char* detailText)
{
    std::snprintf(text, sizeof text, "%s", detailText != nullptr ? detailText : "");
}

const char* PTErrorSrun::getErrorString(char* buffer) const
{
    if (buffer != nullptr)
        std::snprintf(buffer, 256, "%s%s\n", codeText(code), text);
    return buffer;
}

// ---- nodes

ParseTreeNodeSrun::~ParseTreeNodeSrun()
{
    for (int i = 0; i < subnodesCount; ++i)
        delete subnodes[i];
    delete[] subnodes;
    delete iab;
    delete kwDef;
}

IABSrun* ParseTreeNodeSrun::findVisibleIAB() const
{
    if (iab != nullptr)
        return iab;
    for (int i = 0; i < subnodesCount; ++i)
        if (subnodes[i]->isDefaultNode() == TrueSrun)
            return subnodes[i]->findVisibleIAB();
    return nullptr;
}

BoolSrun ParseTreeNodeSrun::hasDefaultChild() const { return defaultChild() != nullptr ? TrueSrun : FalseSrun; }

ParseTreeNodeSrun* ParseTreeNodeSrun::defaultChild() const
{
    for (int i = subnodesCount - 1; i >= 0; --i)
        if (subnodes[i]->isDefaultNode() == TrueSrun)
            return subnodes[i];
    return nullptr;
}

BoolSrun ParseTreeNodeSrun::isMatchWithSubNode(const KWDefSrun& def, ParseTreeNodeSrun*& child) const
{
    for (int i = 0; i < subnodesCount; ++i) {
        if (*subnodes[i] == def) {
            child = subnodes[i];
            return TrueSrun;
        }
    }
    child = nullptr;
    return FalseSrun;
}

int ParseTreeNodeSrun::hasVisibilityOfHelper(const KWDefSrun& def) const
{
    int found = 0;
    for (int i = 0; i < subnodesCount && found < 2; ++i) {
        const KWDefSrun& other = *subnodes[i]->kwDef;
        if (other.isEqual(def) == TrueSrun)
            found = 2;
        else if (other.isConflictingWith(def) == TrueSrun || def.isConflictingWith(other) == TrueSrun)
            found = 1;
        if (subnodes[i]->isDefaultNode() == TrueSrun) {
            const int below = subnodes[i]->hasVisibilityOfHelper(def);
            found = below > found ? below : found;
        }
    }
    return found;
}

int ParseTreeNodeSrun::hasVisibilityOfConflictingOrEqual(const KWDefSrun& def) const
{
    // Keywords of a default node's children may be typed straight after its
    // parent's, so they meet the parent's other children.
    if (isDefaultNode() == TrueSrun && parent != nullptr)
        return parent->hasVisibilityOfConflictingOrEqual(def);
    return hasVisibilityOfHelper(def);
}

ParseTreeNodeSrun* ParseTreeNodeSrun::createSubNode(const KWDefSrun& def)
{
    KWDefSrun* copy = def.isAliasedKWDef() == TrueSrun ? new AliasedKWDefSrun : new KWDefSrun;
    copy->ROMClone(&def);
    return new ParseTreeNodeSrun(copy, this);
}

ParseTreeNodeSrun* ParseTreeNodeSrun::addSubNode(const KWDefSrun& def)
{
    ParseTreeNodeSrun* child = createSubNode(def);
    auto** grown = new ParseTreeNodeSrun*[subnodesCount + 1];
    for (int i = 0; i < subnodesCount; ++i)
        grown[i] = subnodes[i];
    grown[subnodesCount] = child;
    delete[] subnodes;
    subnodes = grown;
    ++subnodesCount;
    return child;
}

void ParseTreeNodeSrun::addHeaderDef(const HeaderDefSrun& def, int level, IABSrun* newIAB, PTErrorSrun* error)
{
    SYS_ASSERT(newIAB != nullptr && newIAB->asCommandIAB() != nullptr && error != nullptr);
    CommandIABSrun* command = newIAB->asCommandIAB();
    const int n = def.size();
    if (level == n || def.isEndVisibleFromLevel(level) == TrueSrun) {
        if (const IABSrun* visible = findVisibleIAB()) {
            if (visible->hasConflictingPackageID(command->packageID()) == TrueSrun) {
                error->init(PT_PACKAGE_ID_CONFLICT_SRUN);
                return;
            }
            if ((iab != nullptr && level < n) || (iab == nullptr && level == n)) {
                error->init(PT_CONFLICTING_COMMAND_SRUN);
                return;
            }
        }
    }
    if (level == n) {
        if (iab != nullptr) {
            IABSrun* combined = iab->resolveConflictingIAB(command, error);
            if (combined == nullptr)
                return;
            iab = combined;
        } else {
            iab = command;
        }
        iab->setLeaf(this);
        return;
    }
    const KWDefSrun& kw = *def[level];
    ParseTreeNodeSrun* child = nullptr;
    if (isMatchWithSubNode(kw, child) == FalseSrun) {
        if (kw.isDefault() == TrueSrun && hasDefaultChild() == TrueSrun) {
            error->init(PT_CONFLICTING_DEFAULTS_SRUN);
            return;
        }
        const int seen = hasVisibilityOfConflictingOrEqual(kw);
        if (seen != 0) {
            error->init(seen == 2 ? PT_CONFLICTING_PROMOTED_SRUN : PT_CONFLICTING_KEYWORD_SRUN);
            return;
        }
        child = addSubNode(kw);
    }
    child->addHeaderDef(def, level + 1, command, error);
}

ParseTreeNodeSrun* ParseTreeNodeSrun::findVisSubNodeMatching(const KeywordSrun& keyword) const
{
    for (int i = 0; i < subnodesCount; ++i)
        if (subnodes[i]->kwDef->isMatch(keyword) == TrueSrun)
            return subnodes[i];
    if (ParseTreeNodeSrun* d = defaultChild())
        return d->findVisSubNodeMatching(keyword);
    return nullptr;
}

ParseTreeNodeSrun* ParseTreeNodeSrun::isMatch(const HeaderSrun& header, ParseTreeNodeSrun*& current, int level)
{
    if (level >= header.numKeywords())
        return this;
    ParseTreeNodeSrun* child = findVisSubNodeMatching(*header.keyword(level));
    if (child == nullptr)
        return nullptr;
    if (level < header.numKeywords() - 1)
        current = child;
    return child->isMatch(header, current, level + 1);
}

BoolSrun ParseTreeNodeSrun::checkForConflict(const KeywordSrun& keyword) const
{
    if (kwDef != nullptr && kwDef->isMatch(keyword) == TrueSrun)
        return TrueSrun;
    for (int i = 0; i < subnodesCount; ++i)
        if (subnodes[i]->checkForConflict(keyword) == TrueSrun)
            return TrueSrun;
    return FalseSrun;
}

void ParseTreeNodeSrun::buildDTOPool(DTOPoolSrun* pool) const
{
    if (iab != nullptr)
        iab->buildDTOPool(pool);
    for (int i = 0; i < subnodesCount; ++i)
        subnodes[i]->buildDTOPool(pool);
}

void ParseTreeNodeSrun::unLoadPackage(int32_t packageId)
{
    if (iab != nullptr) {
        if (iab->asCommandIAB() != nullptr) {
            if (iab->hasConflictingPackageID(packageId) == TrueSrun) {
                delete iab;
                iab = nullptr;
            }
        } else if (iab->hasConflictingPackageID(packageId) == TrueSrun) {
            if (IABSrun* last = iab->unLoadPackage(packageId)) {
                delete iab;
                iab = last;
            }
        }
    }
    for (int i = 0; i < subnodesCount; ++i)
        subnodes[i]->unLoadPackage(packageId);
}

void ParseTreeNodeSrun::selfCheck() const
{
    SYS_ASSERT((kwDef == nullptr) == (parent == nullptr));
    if (kwDef != nullptr)
        kwDef->selfCheck();
    if (iab != nullptr)
        iab->selfCheck();
    int defaults = 0;
    for (int i = 0; i < subnodesCount; ++i) {
        SYS_ASSERT(subnodes[i] != nullptr && subnodes[i]->parent == this);
        defaults += subnodes[i]->isDefaultNode() == TrueSrun ? 1 : 0;
        subnodes[i]->selfCheck();
    }
    SYS_ASSERT(defaults <= 1);
}

void ParseTreeNodeSrun::prepareForClone() const { SYS_ASSERT(!"ParseTreeNodeSrun::prepareForClone"); }

// ---- tree

ParseTreeSrun::ParseTreeSrun() : root(new ParseTreeNodeSrun(nullptr, nullptr)) {}

ParseTreeSrun::~ParseTreeSrun() { delete root; }

void ParseTreeSrun::loadPackage(PackageLoaderSrun loader, int32_t package, PTErrorSrun* error)
{
    SYS_ASSERT(loader != nullptr);
    loader(this, package, error);
}

bool ParseTreeSrun::insert(const char* text, CommandIABSrun* iab, int32_t package, PTErrorSrun* error)
{
    PTErrorSrun local;
    PTErrorSrun& e = error != nullptr ? *error : local;
    HeaderDefSrun def;
    if (def.init(text, e) == TrueSrun) {
        e.init(PT_NO_ERROR_SRUN);
        root->addHeaderDef(def, 0, iab, &e);
    } else if (!e.hasError()) {
        e.init(PT_ILLEGAL_KWDEF_SRUN);
    }
    if (e.hasError()) {
        delete iab;
        char detail[PT_MAX_DETAIL_SRUN + 1];
        std::snprintf(detail, sizeof detail, " - In Package %d,  at  %s", static_cast<int>(package), text);
        e.setDetail(detail);
        return false;
    }
    ++headerCount;
    return true;
}

bool ParseTreeSrun::addCommand(const char* header, const uint32_t* record, CRRSrun rule, int32_t package,
                               PTErrorSrun* error)
{
    SYS_ASSERT(header != nullptr);
    return insert(header, new CommandIABSrun(record, rule, package), package, error);
}

void ParseTreeSrun::unLoadPackage(int32_t packageId) { root->unLoadPackage(packageId); }

ParseTreeNodeSrun* ParseTreeSrun::isMatch(const HeaderSrun& header) const
{
    ParseTreeNodeSrun* current = nullptr;
    return isMatch(header, current);
}

ParseTreeNodeSrun* ParseTreeSrun::isMatch(const HeaderSrun& header, ParseTreeNodeSrun*& current) const
{
    current = nullptr;
    if (header.numKeywords() == 0)
        return nullptr;
    return root->isMatch(header, current, 0);
}

IABSrun* ParseTreeSrun::match(const HeaderSrun& input, HeaderSrun& canonical) const
{
    const ParseTreeNodeSrun* node = isMatch(input);
    IABSrun* iab = node != nullptr ? node->findVisibleIAB() : nullptr;
    if (iab == nullptr || iab->headerDefConst() == nullptr)
        return nullptr;
    iab->headerDefConst()->buildCanonicalHeader(canonical, input, TrueSrun);
    return iab;
}

bool ParseTreeSrun::shortHeader(const HeaderSrun& input, HeaderSrun& canonical) const
{
    const ParseTreeNodeSrun* node = isMatch(input);
    const IABSrun* iab = node != nullptr ? node->findVisibleIAB() : nullptr;
    if (iab == nullptr || iab->headerDefConst() == nullptr)
        return false;
    iab->headerDefConst()->buildCanonicalHeader(canonical, input, FalseSrun);
    return true;
}

void ParseTreeSrun::buildDTOPool(DTOPoolSrun* pool) const { root->buildDTOPool(pool); }

BoolSrun ParseTreeSrun::checkForConflict(const KeywordSrun& keyword) const { return root->checkForConflict(keyword); }

BoolSrun ParseTreeSrun::checkForConflict(const char* label) const
{
    if (label == nullptr)
        return FalseSrun;
    KeywordSrun keyword;
    ParseStatusSrun status;
    keyword.parse(label, static_cast<int>(std::strlen(label)), status);
    if (!status.isSuccess())
        return FalseSrun;
    return checkForConflict(keyword);
}

void ParseTreeSrun::selfCheck() const
{
    SYS_ASSERT(root != nullptr && root->isRootNode() == TrueSrun);
    root->selfCheck();
}

void ParseTreeSrun::prepareForClone() const { SYS_ASSERT(!"ParseTreeSrun::prepareForClone"); }
