// From the parsed IDL to the type library: names resolved, DISPIDs and vtable
// slots assigned, and the faults a build must stop on reported with their line.
#include "idl_compile.h"

#include <deque>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "com/guid.h"

namespace idlc {

namespace {

// VARTYPE values and type-library constants used here (the format stores numbers).
enum : uint16_t {
    // These numbers go into the type chains that chainOf builds, so they must keep the values of
    // the type-library format.
    VT_VOID_ = 24, VT_I2_ = 2, VT_I4_ = 3, VT_R4_ = 4, VT_R8_ = 5, VT_BSTR_ = 8, VT_DISPATCH_ = 9, VT_BOOL_ = 11,
    VT_VARIANT_ = 12, VT_UNKNOWN_ = 13, VT_UI1_ = 17, VT_UI4_ = 19, VT_INT_ = 22, VT_HRESULT_ = 25, VT_PTR_ = 26,
    VT_SAFEARRAY_ = 27, VT_USERDEFINED_ = 29
};
enum : uint8_t { TK_ENUM = 0, TK_INTERFACE = 3, TK_DISPATCH = 4, TK_COCLASS = 5, TK_ALIAS = 6 };
// Bits that are combined in a type's flags; the parameter flags below work the same way. The kinds
// (TK_, INV_, FK_) are single choices instead.
enum : uint16_t {
    TF_FCANCREATE = 0x2, TF_FHIDDEN = 0x10, TF_FDUAL = 0x40, TF_FNONEXTENSIBLE = 0x80, TF_FOLEAUTOMATION = 0x100,
    TF_FRESTRICTED = 0x200, TF_FDISPATCHABLE = 0x1000
};
enum : uint16_t { PF_IN = 1, PF_OUT = 2, PF_LCID = 4, PF_RETVAL = 8, PF_OPT = 0x10, PF_HASDEFAULT = 0x20 };
enum : uint8_t { INV_FUNC = 1, INV_GET = 2, INV_PUT = 4, INV_PUTREF = 8 };
enum : uint8_t { FK_PUREVIRTUAL = 1, FK_DISPATCH = 4 };
// Positions of IUnknown and IDispatch among the types of stdole. They fill the low 16 bits of a
// reference to import 0.
constexpr uint32_t kStdOleUnknown = 0;
constexpr uint32_t kStdOleDispatch = 1;

// Being listed here only gets an attribute past checkAttributes. It has an effect only where the
// code below asks for it by name, so a new attribute needs both.
const std::set<std::string> kKnownAttributes = {
    "uuid", "version", "helpstring", "helpcontext", "helpfile", "lcid", "object", "dual", "oleautomation", "hidden",
    "nonextensible", "restricted", "pointer_default", "local", "id", "propget", "propput", "propputref", "in", "out",
    "retval", "optional", "defaultvalue", "default", "source", "noncreatable", "appobject", "control", "licensed",
    "vararg", "bindable", "requestedit", "displaybind", "defaultbind", "string", "unique", "ptr", "ref", "custom",
    "public", "readonly", "immediatebind", "nonbrowsable", "defaultcollelem", "uidefault", "usesgetlasterror"};

// Thrown from any depth of the compiler to stop at the first fault; compile() turns it into an
// Error with the file name.
struct Fault {
    int line;
    std::string message;
};

bool parseGuidText(const std::string& text, GUID& g)
{
    // The IDL text carries the uuid without braces, and the parser is given the braced form.
    return win32::parseGuid("{" + text + "}", g);
}

// Fills one type library from one parsed IDL. run() is meant to be called once on an empty
// library: it sets up the imports, gives every name an index, then builds the types, and each
// stage relies on the one before. A fault leaves the library half filled, which is why compile()
// hands it a temporary one.
class Compiler {
public:
    Compiler(const Idl& idl, win32::typelib::Library& lib, const std::vector<std::string>& importDirs)
        : idl_(idl), lib_(lib), importDirs_(importDirs)
    {
    }

    void run()
    {
        if (!idl_.hasLibrary) throw Fault{1, "no library block"};
        checkAttributes(idl_.libraryAttrs, idl_.libraryLine);
        lib_.name = idl_.libraryName;
        lib_.libid = requireUuid(idl_.libraryAttrs, "library", idl_.libraryName, idl_.libraryLine);
        version(idl_.libraryAttrs, idl_.libraryLine, lib_.major, lib_.minor);
        if (const std::string* doc = findAttribute(idl_.libraryAttrs, "helpstring")) lib_.doc = *doc;
        if (const std::string* help = findAttribute(idl_.libraryAttrs, "helpfile")) lib_.helpFile = *help;
        // Base 0 accepts decimal as well as prefixed hex: \"0x409\" gives 1033.
        if (const std::string* lcid = findAttribute(idl_.libraryAttrs, "lcid")) lib_.lcid = std::stoul(*lcid, nullptr, 0);
        // stdole is always import 0: every interface derives from its IUnknown.
        lib_.imports.push_back({IID_StdOle(), 2, 0, "stdole"});
        // The stdole libraries are skipped under either name, in any letter case, because import 0
        // already stands for them. The others are numbered from 1 in source order.
        for (const std::string& f : idl_.importlibs)
            if (!sameText(f, "stdole2.tlb") && !sameText(f, "stdole32.tlb"))
                importLibrary(f);

        // First every name gets its index, so that types may refer forward.
        for (const Item& item : idl_.items) {
            const std::string& name = itemName(item);
            int line = itemLine(item);
            auto it = index_.find(name);
            if (it != index_.end()) {
                // A repeated name is accepted when this item is a forward declaration, or when
                // only forward declarations came before it. Two full definitions of an interface
                // fail on the second one.
                bool forward = item.kind == Item::InterfaceItem
                               && (idl_.interfaces[item.index].forwardOnly || forwardOnly_.count(name));
                if (!forward) throw Fault{line, "'" + name + "' is declared twice"};
                // The definition replaces the forward item but keeps its index. With \"interface
                // A; interface B {...}; interface A {...}\" A stays 0 and B stays 1, although B is
                // built first.
                if (!idl_.interfaces[item.index].forwardOnly) {
                    forwardOnly_.erase(name);
                    definition_[name] = item;
                }
                continue;
            }
            index_[name] = static_cast<uint32_t>(lib_.types.size());
            definition_[name] = item;
            if (item.kind == Item::InterfaceItem && idl_.interfaces[item.index].forwardOnly) forwardOnly_.insert(name);
            lib_.types.emplace_back();
        }
        // Throws on the first name left, so the loop body runs at most once. The set is sorted, so
        // the alphabetically first one is reported.
        for (const std::string& name : forwardOnly_)
            throw Fault{itemLine(definition_[name]), "interface '" + name + "' is declared but never defined"};
        // Then each type in source order (a base interface is complete before its derived ones).
        std::set<std::string> done;
        for (const Item& item : idl_.items) {
            const std::string& name = itemName(item);
            // Forward declarations are passed over, so an interface is built where its body
            // stands. The done set keeps a name from being built twice into the same entry.
            if (done.count(name) || (item.kind == Item::InterfaceItem && idl_.interfaces[item.index].forwardOnly))
                continue;
            done.insert(name);
            // The list of types no longer grows at this stage, so the reference to the entry stays
            // valid while it is filled, and so do references to base entries.
            build(item, lib_.types[index_[name]]);
        }
    }

private:
    static GUID IID_StdOle() { return {0x00020430, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}; }

    static bool sameText(const std::string& a, const std::string& b)
    {
        if (a.size() != b.size()) return false;
        // The casts matter: std::tolower is undefined for negative values, which a plain char may
        // hold for bytes above 127.
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }

    const std::string& itemName(const Item& i) const
    {
        switch (i.kind) {
        case Item::InterfaceItem:
            return idl_.interfaces[i.index].name;
        case Item::CoclassItem:
            return idl_.coclasses[i.index].name;
        case Item::EnumItem:
            return idl_.enums[i.index].name;
        default:
            return idl_.aliases[i.index].name;
        }
    }

    int itemLine(const Item& i) const
    {
        switch (i.kind) {
        case Item::InterfaceItem:
            return idl_.interfaces[i.index].line;
        case Item::CoclassItem:
            return idl_.coclasses[i.index].line;
        case Item::EnumItem:
            return idl_.enums[i.index].line;
        default:
            return idl_.aliases[i.index].line;
        }
    }

    static void checkAttributes(const Attributes& attrs, int line)
    {
        // A misspelt attribute stops the build instead of being silently ignored. The value is not
        // examined here.
        for (const auto& [name, value] : attrs)
            if (!kKnownAttributes.count(name)) throw Fault{line, "unknown attribute '" + name + "'"};
    }

    static GUID requireUuid(const Attributes& attrs, const char* what, const std::string& name, int line)
    {
        const std::string* text = findAttribute(attrs, "uuid");
        if (!text) throw Fault{line, std::string(what) + " '" + name + "' has no uuid"};
        GUID g;
        if (!parseGuidText(*text, g)) throw Fault{line, "bad uuid '" + *text + "'"};
        return g;
    }

    // A missing uuid is accepted for enums and aliases, but one that is present and malformed
    // still stops the build.
    static GUID optionalUuid(const Attributes& attrs, int line)
    {
        GUID g{};
        if (const std::string* text = findAttribute(attrs, "uuid"))
            if (!parseGuidText(*text, g)) throw Fault{line, "bad uuid '" + *text + "'"};
        return g;
    }

    static void version(const Attributes& attrs, int line, uint16_t& major, uint16_t& minor)
    {
        major = 1;
        minor = 0;
        const std::string* v = findAttribute(attrs, "version");
        if (!v) return;
        unsigned a = 0, b = 0;
        char tail;
        // The extra %c exists to catch trailing text. \"2.5\" converts two fields and \"2\" one,
        // leaving the minor at 0, while \"1.2.3\" converts three and is refused.
        int n = std::sscanf(v->c_str(), "%u.%u%c", &a, &b, &tail);
        if (n < 1 || n > 2 || a > 0xFFFF || b > 0xFFFF) throw Fault{line, "bad version '" + *v + "'"};
        major = static_cast<uint16_t>(a);
        minor = static_cast<uint16_t>(b);
    }

    static std::string doc(const Attributes& attrs)
    {
        const std::string* d = findAttribute(attrs, "helpstring");
        return d ? *d : std::string();
    }

    // The kind of a named type: 'i'nterface, 'd'ispinterface, 'e'num, 'a'lias, 'c'oclass, 0 unknown.
    // The library of the build named by an importlib: its types become known by
    // name (the library's own ones win over them).
    void importLibrary(const std::string& file)
    {
        // The directory comes from importDirs_ alone, so a path in the IDL is refused with either
        // kind of separator.
        if (file.find('/') != std::string::npos || file.find('\\') != std::string::npos)
            throw Fault{idl_.libraryLine, "cannot import '" + file + "': a library is named by its file name"};
        // Directories are tried in order and the first file that opens decides. If it cannot be
        // read as a type library the build stops; later directories are not tried.
        for (const std::string& dir : importDirs_) {
            std::ifstream in(dir + "/" + file, std::ios::binary);
            if (!in) continue;
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            win32::typelib::Library other;
            std::string why;
            if (!win32::typelib::read(bytes.data(), bytes.size(), other, why))
                throw Fault{idl_.libraryLine, "cannot import '" + file + "': " + why};
            // The number is taken before the push, so it is the position of the new entry. It
            // differs from the position in imported_, which has no entry for stdole; ImportedType
            // therefore keeps both.
            uint32_t imp = static_cast<uint32_t>(lib_.imports.size());
            lib_.imports.push_back({other.libid, other.major, other.minor, other.name});
            imported_.push_back(std::move(other));
            const win32::typelib::Library& l = imported_.back();
            // A reference packs the import flag, the import number from bit 16 and the type's
            // position in the low 16 bits: type 5 of import 1 is the flag | 0x10005. emplace keeps
            // an existing entry, so on equal names the library imported first wins.
            for (size_t k = 0; k < l.types.size(); ++k)
                importedTypes_.emplace(l.types[k].name,
                                       ImportedType{win32::typelib::kImportedRef | imp << 16 | static_cast<uint32_t>(k),
                                                    imported_.size() - 1, k});
            return;
        }
        throw Fault{idl_.libraryLine, "cannot import '" + file + "': not found"};
    }

    // Where an imported type is found: ref is what gets written into the output, while lib and
    // index locate the loaded entry in imported_.
    struct ImportedType {
        uint32_t ref;
        size_t lib;
        size_t index;
    };

    const ImportedType* importedType(const std::string& name) const
    {
        // A name declared in this IDL hides an imported one. definition_ is filled before any type
        // is built, so this also holds for types defined further down.
        if (definition_.count(name)) return nullptr;
        auto it = importedTypes_.find(name);
        return it == importedTypes_.end() ? nullptr : &it->second;
    }

    const win32::typelib::TypeEntry& importedEntry(const ImportedType& t) const
    {
        return imported_[t.lib].types[t.index];
    }

    // The base depth of an imported interface (IUnknown 1, IDispatch 2), for the
    // member ids of the interfaces derived from it.
    int importedDepth(const win32::typelib::Library& l, const win32::typelib::TypeEntry& e, int guard = 0) const
    {
        // The guard ends the recursion if the base references of a library form a loop. An entry
        // without a base counts as 0.
        if (e.impls.empty() || guard > 64) return 0;
        uint32_t r = e.impls[0].ref;
        if (r & win32::typelib::kImportedRef) {
            uint32_t imp = (r >> 16) & 0x7FFF;
            // Import numbers belong to the library that was read, not to the one being built, so
            // stdole is recognised by its libid and not by number 0.
            if (imp < l.imports.size() && l.imports[imp].libid == IID_StdOle())
                return (r & 0xFFFF) == kStdOleUnknown ? 1 : 2;
            // A base in yet another library is not followed; a fixed 3 is used, one more than for
            // a type directly on IDispatch.
            return 3;
        }
        // A local base adds one level: an interface on top of one derived from IDispatch gives 2 +
        // 1 = 3.
        return r < l.types.size() ? importedDepth(l, l.types[r], guard + 1) + 1 : 0;
    }

    // The name must be known: index_.at throws on an unknown one, and compile() catches only
    // Fault. Callers ask kindOf first and report the unknown name themselves.
    uint32_t refOf(const std::string& name) const
    {
        if (const ImportedType* t = importedType(name)) return t->ref;
        return index_.at(name);
    }

    // Answers with one letter: i interface, d dispinterface, e enum, a alias, c coclass, or 0 for
    // an unknown name, which callers turn into a fault with their own line. It reads declarations
    // and not built entries, so it works for types that come later in the source.
    char kindOf(const std::string& name) const
    {
        if (const ImportedType* t = importedType(name)) {
            switch (importedEntry(*t).kind) {
            case TK_INTERFACE: return 'i';
            // A dual interface can be stored in a library as a dispatch type with the dual flag.
            // It has a vtable, so it counts as an interface and may serve as a base.
            case TK_DISPATCH: return (importedEntry(*t).flags & TF_FDUAL) ? 'i' : 'd';
            case TK_COCLASS: return 'c';
            case TK_ENUM: return 'e';
            default: return 'a';
            }
        }
        auto it = definition_.find(name);
        if (it == definition_.end()) return 0;
        switch (it->second.kind) {
        case Item::InterfaceItem:
            return idl_.interfaces[it->second.index].dispinterface ? 'd' : 'i';
        case Item::CoclassItem:
            return 'c';
        case Item::EnumItem:
            return 'e';
        default:
            return 'a';
        }
    }

    // Writes a type as a list from the outside in: one VT_PTR per pointer level, then the base
    // type. BSTR* becomes {26, 8}, and SAFEARRAY(BSTR) becomes {27, 8}. For a user-defined type
    // the list ends in 29 and ref says which type is meant.
    win32::typelib::TypeChain chainOf(const Type& t) const
    {
        win32::typelib::TypeChain s;
        int pointers = t.pointers;
        uint16_t base;
        uint32_t ref = 0;
        // Looked up before the declared names, so a type in the IDL cannot redefine one of these.
        // BOOL is a 32-bit integer here, unlike VARIANT_BOOL.
        static const std::map<std::string, uint16_t> kSimple = {
            {"short", VT_I2_}, {"long", VT_I4_}, {"int", VT_INT_}, {"float", VT_R4_}, {"double", VT_R8_},
            {"BSTR", VT_BSTR_}, {"VARIANT", VT_VARIANT_}, {"VARIANT_BOOL", VT_BOOL_}, {"BOOL", VT_I4_},
            {"OLE_COLOR", VT_UI4_}, {"HRESULT", VT_HRESULT_}, {"void", VT_VOID_}, {"BYTE", VT_UI1_},
            {"unsigned char", VT_UI1_}, {"DWORD", VT_UI4_}, {"unsigned long", VT_UI4_}, {"char", 16},
            {"unsigned short", 18}, {"SCODE", 10}, {"DECIMAL", 14}};
        // The element type is resolved by recursion and appended after the array mark; its ref is
        // carried up, since an array of a user-defined type still needs it.
        if (t.name == "SAFEARRAY") {
            win32::typelib::TypeChain e = chainOf(*t.elem);
            s.chain.assign(pointers, VT_PTR_);
            s.chain.push_back(VT_SAFEARRAY_);
            s.chain.insert(s.chain.end(), e.chain.begin(), e.chain.end());
            s.ref = e.ref;
            return s;
        }
        if (auto it = kSimple.find(t.name); it != kSimple.end()) {
            base = it->second;
        } else if (t.name == "IUnknown" || t.name == "IDispatch") {
            if (pointers < 1) throw Fault{t.line, "'" + t.name + "' must be used through a pointer"};
            // VT_UNKNOWN and VT_DISPATCH already mean a pointer, so one level is used up:
            // IUnknown** becomes {26, 13}.
            --pointers;
            base = t.name == "IUnknown" ? VT_UNKNOWN_ : VT_DISPATCH_;
        } else {
            char k = kindOf(t.name);
            // A coclass is known by name but cannot be the type of a parameter or return value, so
            // it is reported like an unknown type.
            if (k == 0 || k == 'c') throw Fault{t.line, "unknown type '" + t.name + "'"};
            if ((k == 'i' || k == 'd') && pointers < 1)
                throw Fault{t.line, "interface '" + t.name + "' must be used through a pointer"};
            base = VT_USERDEFINED_;
            ref = refOf(t.name);
        }
        s.chain.assign(pointers, VT_PTR_);
        s.chain.push_back(base);
        s.ref = ref;
        return s;
    }

    void build(const Item& item, win32::typelib::TypeEntry& e)
    {
        switch (item.kind) {
        case Item::InterfaceItem:
            buildInterface(idl_.interfaces[item.index], e);
            break;
        case Item::CoclassItem:
            buildCoclass(idl_.coclasses[item.index], e);
            break;
        case Item::EnumItem: {
            const Enum& en = idl_.enums[item.index];
            checkAttributes(en.attrs, en.line);
            e.kind = TK_ENUM;
            e.name = en.name;
            e.doc = doc(en.attrs);
            e.guid = optionalUuid(en.attrs, en.line);
            if (hasAttribute(en.attrs, "hidden")) e.flags |= TF_FHIDDEN;
            std::set<std::string> seen;
            for (const EnumValue& v : en.values) {
                if (!seen.insert(v.name).second) throw Fault{en.line, "enumerator '" + v.name + "' is declared twice"};
                // Both signed and unsigned 32-bit notations are accepted, and the bits are stored
                // as signed: 0xFFFFFFFF becomes -1.
                if (v.value < INT32_MIN || v.value > UINT32_MAX)
                    throw Fault{en.line, "enumerator '" + v.name + "' does not fit 32 bits"};
                e.values.push_back({v.name, static_cast<int32_t>(v.value), v.doc});
            }
            break;
        }
        case Item::AliasItem: {
            const Alias& a = idl_.aliases[item.index];
            checkAttributes(a.attrs, a.line);
            e.kind = TK_ALIAS;
            e.name = a.name;
            e.doc = doc(a.attrs);
            e.guid = optionalUuid(a.attrs, a.line);
            e.alias = chainOf(a.type);
            if (hasAttribute(a.attrs, "hidden")) e.flags |= TF_FHIDDEN;
            break;
        }
        }
    }

    void buildCoclass(const Coclass& c, win32::typelib::TypeEntry& e)
    {
        checkAttributes(c.attrs, c.line);
        e.kind = TK_COCLASS;
        e.name = c.name;
        e.doc = doc(c.attrs);
        e.guid = requireUuid(c.attrs, "coclass", c.name, c.line);
        version(c.attrs, c.line, e.major, e.minor);
        // Creatable is the normal case and needs no attribute; only noncreatable removes the flag.
        if (!hasAttribute(c.attrs, "noncreatable")) e.flags |= TF_FCANCREATE;
        if (hasAttribute(c.attrs, "hidden")) e.flags |= TF_FHIDDEN;
        for (const CoclassMember& m : c.members) {
            checkAttributes(m.attrs, m.line);
            uint32_t ref;
            // These two are not declared in the IDL, so kindOf would not know them. They refer to
            // stdole, whose import number 0 leaves the bits from 16 up empty apart from the import
            // flag.
            if (m.name == "IUnknown" || m.name == "IDispatch")
                ref = win32::typelib::kImportedRef | (m.name == "IUnknown" ? kStdOleUnknown : kStdOleDispatch);
            else if (char k = kindOf(m.name); k == 'i' || k == 'd')
                ref = refOf(m.name);
            else
                throw Fault{m.line, "unknown interface '" + m.name + "'"};
            // The flags describe how the coclass uses the interface, so they belong to this entry
            // and not to the interface: a default event interface gets 1 | 2 = 3.
            int32_t flags = 0;
            if (hasAttribute(m.attrs, "default")) flags |= 1;
            if (hasAttribute(m.attrs, "source")) flags |= 2;
            if (hasAttribute(m.attrs, "restricted")) flags |= 4;
            e.impls.push_back({ref, flags});
        }
    }

    // Works in two parts: the base decides the first free vtable slot and the depth, then each
    // method gets its slot, its member id and its parameters. The base must already be built,
    // because its slot count is where this interface starts.
    void buildInterface(const Interface& itf, win32::typelib::TypeEntry& e)
    {
        checkAttributes(itf.attrs, itf.line);
        const char* what = itf.dispinterface ? "dispinterface" : "interface";
        e.kind = itf.dispinterface ? TK_DISPATCH : TK_INTERFACE;
        e.name = itf.name;
        e.doc = doc(itf.attrs);
        e.guid = requireUuid(itf.attrs, what, itf.name, itf.line);
        version(itf.attrs, itf.line, e.major, e.minor);
        if (hasAttribute(itf.attrs, "hidden")) e.flags |= TF_FHIDDEN;
        if (hasAttribute(itf.attrs, "nonextensible")) e.flags |= TF_FNONEXTENSIBLE;
        if (hasAttribute(itf.attrs, "restricted")) e.flags |= TF_FRESTRICTED;
        if (hasAttribute(itf.attrs, "oleautomation")) e.flags |= TF_FOLEAUTOMATION;
        // dual implies oleautomation, whether or not the source says so.
        if (hasAttribute(itf.attrs, "dual")) e.flags |= TF_FDUAL | TF_FOLEAUTOMATION;

        uint16_t baseSlots;
        int depth;
        if (itf.dispinterface) {
            e.impls.push_back({win32::typelib::kImportedRef | kStdOleDispatch, 0});
            e.flags |= TF_FDISPATCHABLE;
            // Seven slots are the three of IUnknown and the four of IDispatch. The methods of a
            // dispinterface are called through Invoke and add none. The depth of 0 is never used
            // for an id, since such methods must state theirs.
            baseSlots = 7;
            depth = 0;
        } else if (itf.base == "IUnknown") {
            e.impls.push_back({win32::typelib::kImportedRef | kStdOleUnknown, 0});
            baseSlots = 3;
            depth = 1;
        } else if (itf.base == "IDispatch") {
            e.impls.push_back({win32::typelib::kImportedRef | kStdOleDispatch, 0});
            e.flags |= TF_FDISPATCHABLE;
            baseSlots = 7;
            depth = 2;
        } else {
            if (kindOf(itf.base) != 'i') throw Fault{itf.line, "unknown base interface '" + itf.base + "'"};
            const ImportedType* outside = importedType(itf.base);
            const win32::typelib::TypeEntry& base =
                outside ? importedEntry(*outside) : lib_.types[index_.at(itf.base)];
            // Every built interface has at least three slots, so 0 marks one that has not been
            // built yet. This also catches an interface that names itself as its base.
            if (base.vtableSlots == 0)
                throw Fault{itf.line, "base interface '" + itf.base + "' must be defined before '" + itf.name + "'"};
            e.impls.push_back({refOf(itf.base), 0});
            // Only the dispatch flag passes down from the base; dual, hidden and the others must
            // be stated on each interface.
            e.flags |= base.flags & TF_FDISPATCHABLE;
            baseSlots = base.vtableSlots;
            // Locally built bases have their depth recorded in depth_; for imported ones it is
            // worked out from their library.
            depth = (outside ? importedDepth(imported_[outside->lib], base) : depth_[itf.base]) + 1;
        }
        depth_[itf.name] = depth;
        // With base IDispatch and three methods, the slots are 7, 8 and 9 and the count is 10,
        // which is where a derived interface continues. Reordering or inserting methods therefore
        // moves the slots of all that follow.
        e.vtableSlots = static_cast<uint16_t>(baseSlots + (itf.dispinterface ? 0 : itf.methods.size()));

        // memid -> (invoke kind, name, line) of the methods so far.
        struct Seen {
            uint8_t invkind;
            std::string name;
            int line;
        };
        // A multimap, because the get and put forms of one property share a member id.
        std::multimap<int32_t, Seen> seen;
        for (size_t i = 0; i < itf.methods.size(); ++i) {
            const Method& m = itf.methods[i];
            checkAttributes(m.attrs, m.line);
            win32::typelib::Func f;
            f.name = m.name;
            f.doc = doc(m.attrs);
            f.invkind = hasAttribute(m.attrs, "propget")      ? INV_GET
                        : hasAttribute(m.attrs, "propput")    ? INV_PUT
                        : hasAttribute(m.attrs, "propputref") ? INV_PUTREF
                                                              : INV_FUNC;
            f.funckind = itf.dispinterface ? FK_DISPATCH : FK_PUREVIRTUAL;
            f.slot = static_cast<uint16_t>(itf.dispinterface ? 0 : baseSlots + i);
            if (hasAttribute(m.attrs, "hidden")) f.flags |= 0x40;
            if (hasAttribute(m.attrs, "restricted")) f.flags |= 0x1;
            if (const std::string* id = findAttribute(m.attrs, "id")) {
                try {
                    std::string joined;  // "-4" arrives as the tokens "- 4"
                    for (char c : *id)
                        if (c != ' ') joined += c;
                    size_t used = 0;
                    // Base 0 accepts decimal and hex. stoll stops quietly at the first character
                    // it cannot use, so the count of used characters is compared to refuse text
                    // such as \"12abc\". Its own exceptions end in the same fault.
                    f.memid = static_cast<int32_t>(std::stoll(joined, &used, 0));
                    if (used != joined.size()) throw std::invalid_argument(joined);
                } catch (const std::exception&) {
                    throw Fault{m.line, "bad id '" + *id + "'"};
                }
            } else if (itf.dispinterface) {
                throw Fault{m.line, "dispinterface method '" + m.name + "' has no id"};
            } else {
                // Without an id, the number is made from the depth and the position in the
                // interface: depth 2 and the fourth method give 0x60020003. The depth keeps these
                // ids apart from those of the base interfaces.
                f.memid = static_cast<int32_t>(0x60000000 | depth << 16 | static_cast<int>(i));
            }
            auto range = seen.equal_range(f.memid);
            for (auto it = range.first; it != range.second; ++it) {
                // Sharing an id is allowed only between different accessors of the same property.
                // Each earlier holder is compared, so after a get and a put, a second get still
                // fails against the first.
                bool propertyPair = it->second.name == m.name && it->second.invkind != f.invkind
                                    && (it->second.invkind != INV_FUNC && f.invkind != INV_FUNC);
                if (!propertyPair)
                    throw Fault{m.line, "duplicate DISPID " + std::to_string(f.memid) + " of '" + m.name
                                            + "' (also used by '" + it->second.name + "' on line "
                                            + std::to_string(it->second.line) + ")"};
            }
            seen.insert({f.memid, {f.invkind, m.name, m.line}});
            f.ret = chainOf(m.ret);
            // The whole chain is compared, so a pointer to HRESULT is refused as well.
            // Dispinterface methods may return other types.
            if (!itf.dispinterface && f.ret.chain != std::vector<uint16_t>{VT_HRESULT_})
                throw Fault{m.line, "method '" + m.name + "' of an interface must return HRESULT"};
            for (size_t k = 0; k < m.params.size(); ++k) {
                const Param& p = m.params[k];
                checkAttributes(p.attrs, p.line);
                win32::typelib::Param q;
                q.name = p.name;
                q.type = chainOf(p.type);
                if (hasAttribute(p.attrs, "in")) q.flags |= PF_IN;
                if (hasAttribute(p.attrs, "out")) q.flags |= PF_OUT;
                if (hasAttribute(p.attrs, "lcid")) q.flags |= PF_LCID;
                if (hasAttribute(p.attrs, "optional")) q.flags |= PF_OPT;
                // A default value makes the parameter optional even if optional is not written.
                if (hasAttribute(p.attrs, "defaultvalue")) q.flags |= PF_OPT | PF_HASDEFAULT;
                if (hasAttribute(p.attrs, "retval")) {
                    q.flags |= PF_RETVAL;
                    if (k + 1 != m.params.size())
                        throw Fault{p.line, "[retval] parameter '" + p.name + "' is not the last parameter"};
                    // Runs after the other attributes have been read, so the order of in, out and
                    // retval in the source does not matter. The chain is never empty, which makes
                    // front() valid.
                    if (!(q.flags & PF_OUT) || q.type.chain.front() != VT_PTR_)
                        throw Fault{p.line, "[retval] parameter '" + p.name + "' must be an [out] pointer"};
                }
                if ((q.flags & PF_OUT) && q.type.chain.front() != VT_PTR_)
                    throw Fault{p.line, "[out] parameter '" + p.name + "' must be a pointer"};
                f.params.push_back(std::move(q));
            }
            e.funcs.push_back(std::move(f));
        }
    }

    // Held by reference, like the library and the import directories, so all three must outlive
    // the compiler object.
    const Idl& idl_;
    win32::typelib::Library& lib_;
    std::map<std::string, uint32_t> index_;
    // The item to build for each name: the full definition as soon as one has been seen, until
    // then the forward declaration.
    std::map<std::string, Item> definition_;
    // Names still waiting for a body. Anything left after the first pass is a fault, so this is
    // empty while types are built.
    std::set<std::string> forwardOnly_;
    std::map<std::string, int> depth_;
    const std::vector<std::string>& importDirs_;
    // Keeps the imported libraries loaded for the whole run, since base interfaces are read from
    // them while types are built.
    std::deque<win32::typelib::Library> imported_;
    std::map<std::string, ImportedType> importedTypes_;
};

}  // namespace

// Works on a local library and moves it out only on success, so the caller's lib is unchanged
// after a fault. Error gets the file recorded in the IDL and the line carried by the fault.
bool compile(const Idl& idl, win32::typelib::Library& lib, Error& error, const std::vector<std::string>& importDirs)
{
    try {
        win32::typelib::Library out;
        Compiler(idl, out, importDirs).run();
        lib = std::move(out);
        return true;
    } catch (const Fault& f) {
        error = {idl.file, f.line, f.message};
        return false;
    }
}

bool compileFile(const std::string& path, Idl& idl, win32::typelib::Library& lib, Error& error,
                 const std::vector<std::string>& importDirs)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = {path, 0, "cannot read the file"};
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // A parse fault ends here with error already set by the parser; the compiler runs only on a
    // complete parse. The parsed IDL stays with the caller.
    return parse(path, text.str(), idl, error) && compile(idl, lib, error, importDirs);
}

}  // namespace idlc
