// Loading type libraries (files, modules' TYPELIB resources, the platform's
// stdole) and their registration under HKEY_CLASSES_ROOT.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/errors.h"
#include "base/text.h"
#include "kernel/module.h"
#include "kernel/resource.h"
#include "registry/registry.h"
#include "typelib_internal.h"

namespace win32::com {

namespace {

// The chain has a single element, which is enough for the plain return types used in the stdole
// table.
typelib::TypeChain simple(uint16_t vt)
{
    return {{vt}, 0};
}

// Describes one method of the built-in library. The slot is the method's place in the whole
// vtable, inherited methods included, so IDispatch's own methods start at 3, after IUnknown's 0 to
// 2.
typelib::Func stdFunc(const char* name, uint16_t slot, MEMBERID memid, uint16_t ret,
                      std::vector<typelib::Param> params = {})
{
    typelib::Func f;
    f.memid = memid;
    f.funckind = FUNC_PUREVIRTUAL;
    f.flags = FUNCFLAG_FRESTRICTED;
    f.slot = slot;
    f.name = name;
    f.ret = simple(ret);
    f.params = std::move(params);
    return f;
}

// The chain reads from the outside in: {VT_PTR, VT_PTR, VT_VOID} is a pointer to a pointer to
// void.
typelib::Param param(const char* name, uint16_t flags, std::vector<uint16_t> chain)
{
    return {name, flags, {std::move(chain), 0}};
}

// Builds the model of stdole by hand, so that IUnknown and IDispatch can be described without
// reading a file or the registry.
typelib::Library stdOleModel()
{
    typelib::Library lib;
    lib.libid = LIBID_StdOle;
    lib.name = "stdole";
    lib.doc = "OLE Automation";
    lib.major = 2;
    typelib::TypeEntry unk;
    unk.kind = TKIND_INTERFACE;
    unk.guid = IID_IUnknown;
    unk.name = "IUnknown";
    unk.flags = TYPEFLAG_FHIDDEN;
    // Counts the whole vtable: QueryInterface, AddRef and Release.
    unk.vtableSlots = 3;
    unk.funcs = {
        stdFunc("QueryInterface", 0, 0x60000000, VT_HRESULT,
                {param("riid", PARAMFLAG_FIN, {VT_PTR, VT_VOID}), param("ppvObj", PARAMFLAG_FOUT, {VT_PTR, VT_PTR, VT_VOID})}),
        stdFunc("AddRef", 1, 0x60000001, VT_UI4),
        stdFunc("Release", 2, 0x60000002, VT_UI4),
    };
    typelib::TypeEntry disp;
    disp.kind = TKIND_INTERFACE;
    disp.guid = IID_IDispatch;
    disp.name = "IDispatch";
    disp.flags = TYPEFLAG_FHIDDEN;
    // Three inherited slots plus the four listed below, which take slots 3 to 6. The count must
    // change together with the functions.
    disp.vtableSlots = 7;
    disp.impls = {{0, 0}};
    disp.funcs = {
        stdFunc("GetTypeInfoCount", 3, 0x60010000, VT_HRESULT, {param("pctinfo", PARAMFLAG_FOUT, {VT_PTR, VT_UINT})}),
        stdFunc("GetTypeInfo", 4, 0x60010001, VT_HRESULT,
                {param("itinfo", PARAMFLAG_FIN, {VT_UINT}), param("lcid", PARAMFLAG_FIN, {VT_UI4}),
                 param("pptinfo", PARAMFLAG_FOUT, {VT_PTR, VT_PTR, VT_VOID})}),
        stdFunc("GetIDsOfNames", 5, 0x60010002, VT_HRESULT,
                {param("riid", PARAMFLAG_FIN, {VT_PTR, VT_VOID}), param("rgszNames", PARAMFLAG_FIN, {VT_PTR, VT_PTR, VT_I1}),
                 param("cNames", PARAMFLAG_FIN, {VT_UINT}), param("lcid", PARAMFLAG_FIN, {VT_UI4}),
                 param("rgdispid", PARAMFLAG_FOUT, {VT_PTR, VT_I4})}),
        stdFunc("Invoke", 6, 0x60010003, VT_HRESULT,
                {param("dispidMember", PARAMFLAG_FIN, {VT_I4}), param("riid", PARAMFLAG_FIN, {VT_PTR, VT_VOID}),
                 param("lcid", PARAMFLAG_FIN, {VT_UI4}), param("wFlags", PARAMFLAG_FIN, {VT_UI2}),
                 param("pdispparams", PARAMFLAG_FIN, {VT_PTR, VT_VOID}), param("pvarResult", PARAMFLAG_FOUT, {VT_PTR, VT_VARIANT}),
                 param("pexcepinfo", PARAMFLAG_FOUT, {VT_PTR, VT_VOID}), param("puArgErr", PARAMFLAG_FOUT, {VT_PTR, VT_UINT})}),
    };
    // IUnknown goes first and IDispatch second; keep this order, since types are addressed by
    // index.
    lib.types = {std::move(unk), std::move(disp)};
    return lib;
}

// Tells whether a path is that of the running executable. The comparison is exact, so the path
// must be spelled just as GetModuleFileNameA reports it.
bool isOwnProgram(const std::string& path)
{
    char self[4096];
    DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    // A result of 0 is a failure and a result equal to the buffer size means the path was cut off;
    // neither can be compared.
    return n > 0 && n < sizeof self && path == std::string(self, n);
}

// The bytes of a module's TYPELIB resource; the module is loaded for the read
// when it is not loaded already.
bool moduleTypeLibrary(const std::string& module, unsigned id, std::vector<uint8_t>& bytes)
{
    // A program (a local server registering itself) reads its own resources.
    bool self = isOwnProgram(module);
    // GetModuleHandleA takes no reference on the module while LoadLibraryA does, which is why only
    // the second case is paired with FreeLibrary below.
    HMODULE h = self ? GetModuleHandleA(nullptr) : LoadLibraryA(module.c_str());
    if (!h) return false;
    HRSRC r = FindResourceA(h, MAKEINTRESOURCEA(id), "TYPELIB");
    if (r) {
        auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(h, r)));
        // The resource lives in the module's image, so its bytes are copied out before the module
        // may be unloaded.
        bytes.assign(data, data + SizeofResource(h, r));
    }
    if (!self) FreeLibrary(h);
    // By now the module may be gone; r is only compared with null, not used. When there is no such
    // resource, bytes keeps what it held.
    return r != nullptr;
}

bool endsWithNoCase(std::string_view s, std::string_view suffix)
{
    // The length test comes first because the subtraction would wrap around for a text shorter
    // than the suffix.
    return s.size() >= suffix.size() && sameName(s.substr(s.size() - suffix.size()), suffix);
}

// Parses the bytes into a model and wraps it in a new object whose one reference goes to the
// caller. On failure the reason goes to stderr and *out is not written, so callers set it to null
// beforehand.
HRESULT fromBytes(const uint8_t* data, size_t size, ITypeLib** out)
{
    typelib::Library lib;
    std::string error;
    if (!typelib::read(data, size, lib, error)) {
        std::fprintf(stderr, "LoadTypeLib: %s\n", error.c_str());
        return TYPE_E_CANTLOADLIBRARY;
    }
    *out = TypeLibObject::create(std::move(lib));
    return S_OK;
}

// "X.dll", "X.exe", or either followed by "\N".
bool splitModule(const std::string& path, std::string& module, unsigned& id)
{
    module = path;
    // Without a trailing number, resource 1 is meant.
    id = 1;
    size_t slash = path.find_last_of('\\');
    // A number counts only when everything after the last backslash is digits and there is at
    // least one. "C:\a\srv.dll\2" gives module "C:\a\srv.dll" and id 2, while "C:\a\srv.dll\" is
    // left whole.
    if (slash != std::string::npos && slash + 1 < path.size()
        && path.find_first_not_of("0123456789", slash + 1) == std::string::npos) {
        module = path.substr(0, slash);
        id = static_cast<unsigned>(std::stoul(path.substr(slash + 1)));
    }
    // The running program counts as a module whatever its extension. On false the caller goes on
    // with the unsplit path, so a plain file named "C:\libs\7" is still found under its full name.
    return endsWithNoCase(module, ".dll") || endsWithNoCase(module, ".exe") || endsWithNoCase(module, ".so")
           || isOwnProgram(module);
}

// Both numbers are written in hexadecimal, as LoadRegTypeLib reads them: version 2.10 becomes
// "2.a". The longest result, "ffff.ffff", fits the buffer.
std::string versionKey(WORD major, WORD minor)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x.%x", major, minor);
    return buf;
}

// Reads a string value and gives an empty text for every failure: no key, no value, another type
// than REG_SZ, or data too long for the buffer. Callers therefore can't tell a missing value from
// an empty one.
std::string queryText(HKEY key, const char* sub, const char* value)
{
    HKEY k;
    if (RegOpenKeyExA(key, sub, 0, KEY_READ, &k) != 0) return {};
    char buf[1024];
    // One byte is held back for the terminator added below, since registry data need not end in a
    // null.
    DWORD size = sizeof buf - 1;
    DWORD type = 0;
    std::string out;
    if (RegQueryValueExA(k, value, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == 0 && type == REG_SZ) {
        buf[size] = 0;
        out = buf;
    }
    RegCloseKey(k);
    return out;
}

// Writes a string value, creating the key and any parents it lacks. An empty name sets the key's
// default value. The result is a registry error code, 0 for success.
LONG setText(HKEY root, const std::string& sub, const char* name, const std::string& text)
{
    HKEY k;
    LONG rc = RegCreateKeyExA(root, sub.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
    if (rc != 0) return rc;
    // The stored size of a REG_SZ includes the terminating null, hence the extra one.
    rc = RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1));
    RegCloseKey(k);
    return rc;
}

// Deletes a key and everything below it.
void deleteTree(HKEY root, const std::string& path)
{
    HKEY k;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &k) != 0) return;
    // The names are gathered before anything is deleted, because a deletion during the enumeration
    // would shift the indexes and skip keys.
    std::vector<std::string> subs;
    for (DWORD i = 0;; ++i) {
        char name[256];
        // The call replaces n with the length of the name, so it has to be set again on each turn.
        DWORD n = sizeof name;
        if (RegEnumKeyExA(k, i, name, &n, nullptr, nullptr, nullptr, nullptr) != 0) break;
        subs.emplace_back(name, n);
    }
    RegCloseKey(k);
    // Children go first: RegDeleteKeyA refuses a key that still has subkeys.
    for (const std::string& s : subs) deleteTree(root, path + "\\" + s);
    RegDeleteKeyA(root, path.c_str());
}

// Selects the types that get an Interface key: dispinterfaces, and interfaces marked dual or
// oleautomation. RegisterTypeLib and UnRegisterTypeLib share this test so that one removes what
// the other wrote.
bool registersInterface(const typelib::TypeEntry& t)
{
    return t.kind == TKIND_DISPATCH
           || (t.kind == TKIND_INTERFACE && (t.flags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION)));
}

}  // namespace

ITypeLib* stdOleLibrary()
{
    // The library is built on the first call. The static pointer holds the initial reference, so
    // callers that balance their own references can't bring the count to zero.
    static ITypeLib* lib = TypeLibObject::create(stdOleModel());
    lib->AddRef();
    return lib;
}

}  // namespace win32::com

using namespace win32::com;

// Tries the built-in library by name, then a module's resource, then a plain file. *pptlib is null
// after any failure past the argument check, and holds one reference for the caller on success.
HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib)
{
    if (!szFile || !pptlib) return E_INVALIDARG;
    *pptlib = nullptr;
    std::string path = win32::narrow(szFile);
    // Only the bare names match; a path with a folder in front goes on to the file cases.
    if (sameName(path, "stdole2.tlb") || sameName(path, "stdole32.tlb")) {
        *pptlib = stdOleLibrary();
        return S_OK;
    }
    std::string module;
    unsigned id;
    if (splitModule(path, module, id)) {
        std::vector<uint8_t> bytes;
        if (!moduleTypeLibrary(module, id, bytes)) return TYPE_E_CANTLOADLIBRARY;
        return fromBytes(bytes.data(), bytes.size(), pptlib);
    }
    // The narrowed path is in code page 1252, while the file stream wants UTF-8.
    std::ifstream in(win32::cp1252ToUtf8(path), std::ios::binary);
    if (!in) return TYPE_E_CANTLOADLIBRARY;
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return fromBytes(bytes.data(), bytes.size(), pptlib);
}

HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID, ITypeLib** pptlib)
{
    if (!pptlib) return E_INVALIDARG;
    *pptlib = nullptr;
    // The built-in library needs no registration, and the version asked for plays no part.
    if (rguid == LIBID_StdOle) {
        *pptlib = stdOleLibrary();
        return S_OK;
    }
    std::string base = "TypeLib\\" + win32::guidText(rguid);
    HKEY k;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, base.c_str(), 0, KEY_READ, &k) != 0) return TYPE_E_LIBNOTREGISTERED;
    // The highest minor version of the major asked for, at or above the minor asked for.
    int best = -1;
    std::string bestKey;
    for (DWORD i = 0;; ++i) {
        char name[64];
        DWORD n = sizeof name;
        if (RegEnumKeyExA(k, i, name, &n, nullptr, nullptr, nullptr, nullptr) != 0) break;
        unsigned major, minor;
        char tail;
        // The extra %c catches trailing characters: "1.a" yields two fields and is taken, "1.0x"
        // yields three and is skipped.
        if (std::sscanf(name, "%x.%x%c", &major, &minor, &tail) != 2) continue;
        // Asked for 1.2 with 1.1, 1.3 and 1.a registered, this passes over 1.1, takes 3 and then
        // 10, and ends with key "1.a".
        if (major == wVerMajor && minor >= wVerMinor && static_cast<int>(minor) > best) {
            best = static_cast<int>(minor);
            // The name is kept as the registry spells it, since that is the key opened below.
            bestKey = name;
        }
    }
    RegCloseKey(k);
    if (best < 0) return TYPE_E_LIBNOTREGISTERED;
    std::string path = queryText(HKEY_CLASSES_ROOT, (base + "\\" + bestKey + "\\0\\win32").c_str(), "");
    if (path.empty()) return TYPE_E_LIBNOTREGISTERED;
    std::u16string wide = win32::widen(path);
    return LoadTypeLib(wide.c_str(), pptlib);
}

HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir)
{
    // The model is read directly, so only this implementation's own objects are accepted. A null
    // ptlib also gives a null cast and ends here.
    auto* lib = dynamic_cast<TypeLibObject*>(ptlib);
    if (!lib || !szFullPath) return E_INVALIDARG;
    const win32::typelib::Library& m = lib->model();
    std::string libid = win32::guidText(m.libid);
    std::string key = "TypeLib\\" + libid + "\\" + versionKey(m.major, m.minor);
    std::string version = versionKey(m.major, m.minor);
    std::string path = win32::narrow(szFullPath);
    if (isOwnProgram(path)) {
        // Other processes cannot load a program to read its resources: a program
        // registering itself leaves its type library as a file beside the registry.
        std::vector<uint8_t> bytes;
        // Resource 1 is the same default that splitModule uses for a path without a number.
        if (!moduleTypeLibrary(path, 1, bytes)) return TYPE_E_CANTLOADLIBRARY;
        std::string dir = win32::registryFolderPath() + "/typelibs";
        std::error_code ec;
        // The error code overload doesn't throw. If the folder can't be made, the stream below
        // fails to open and the test after the write reports it.
        std::filesystem::create_directories(dir, ec);
        path = dir + "/" + libid + "-" + version + ".tlb";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return TYPE_E_REGISTRYACCESS;
    }
    // The chain stops at the first write that fails, and the loop below then does nothing. Keys
    // written up to that point stay.
    bool ok = setText(HKEY_CLASSES_ROOT, key, "", m.doc.empty() ? m.name : m.doc) == 0
              && setText(HKEY_CLASSES_ROOT, key + "\\0\\win32", "", path) == 0
              && setText(HKEY_CLASSES_ROOT, key + "\\FLAGS", "", std::to_string(m.flags)) == 0
              && setText(HKEY_CLASSES_ROOT, key + "\\HELPDIR", "", szHelpDir ? win32::narrow(szHelpDir) : "") == 0;
    for (const win32::typelib::TypeEntry& t : m.types) {
        if (!ok) break;
        if (!registersInterface(t)) continue;
        std::string ikey = "Interface\\" + win32::guidText(t.guid);
        // The libid under the interface's TypeLib key is what UnRegisterTypeLib compares before it
        // removes the entry.
        ok = setText(HKEY_CLASSES_ROOT, ikey, "", t.name) == 0
             && setText(HKEY_CLASSES_ROOT, ikey + "\\TypeLib", "", libid) == 0
             && setText(HKEY_CLASSES_ROOT, ikey + "\\TypeLib", "Version", version) == 0;
    }
    return ok ? S_OK : TYPE_E_REGISTRYACCESS;
}

HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND)
{
    ITypeLib* tl = nullptr;
    // The library has to be loaded before its keys go, because its model supplies the list of
    // interfaces. If loading fails, the interface entries are left and only the version key is
    // removed.
    HRESULT hr = LoadRegTypeLib(libID, wVerMajor, wVerMinor, lcid, &tl);
    std::string libid = win32::guidText(libID);
    if (SUCCEEDED(hr)) {
        // LoadRegTypeLib hands out nothing but TypeLibObject instances, so the cast holds.
        auto* lib = dynamic_cast<TypeLibObject*>(tl);
        for (const win32::typelib::TypeEntry& t : lib->model().types) {
            if (!registersInterface(t)) continue;
            std::string ikey = "Interface\\" + win32::guidText(t.guid);
            // Only an entry that still points at this library.
            if (sameName(queryText(HKEY_CLASSES_ROOT, (ikey + "\\TypeLib").c_str(), ""), libid))
                deleteTree(HKEY_CLASSES_ROOT, ikey);
        }
        // Released only after the loop, whose entries are references into the library's model.
        tl->Release();
    }
    std::string base = "TypeLib\\" + libid;
    HKEY k;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, (base + "\\" + versionKey(wVerMajor, wVerMinor)).c_str(), 0, KEY_READ, &k)
        != 0)
        return TYPE_E_LIBNOTREGISTERED;
    RegCloseKey(k);
    deleteTree(HKEY_CLASSES_ROOT, base + "\\" + versionKey(wVerMajor, wVerMinor));
    // The library key goes with its last version.
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, base.c_str(), 0, KEY_READ, &k) == 0) {
        char name[64];
        DWORD n = sizeof name;
        // A failure to enumerate index 0 is taken to mean that no version is left.
        bool empty = RegEnumKeyExA(k, 0, name, &n, nullptr, nullptr, nullptr, nullptr) != 0;
        RegCloseKey(k);
        if (empty) RegDeleteKeyA(HKEY_CLASSES_ROOT, base.c_str());
    }
    return S_OK;
}
