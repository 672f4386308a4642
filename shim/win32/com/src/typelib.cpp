// ITypeLib and ITypeInfo over a loaded type library model.
#include <cstring>

#include "base/errors.h"
#include "base/text.h"
#include "typelib_internal.h"

namespace win32::com {

namespace {

// Code page 1252 letters folded to upper case.
unsigned char fold(unsigned char c)
{
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    // Accented small letters lie 32 above their capitals, so 0xE9 becomes 0xC9. 0xF7 is the
    // division sign, not a letter, and stays as it is.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    // These four small letters have capitals that do not follow the distance of 32.
    switch (c) {
    case 0x9A:
        return 0x8A;
    case 0x9C:
        return 0x8C;
    case 0x9E:
        return 0x8E;
    case 0xFF:
        return 0x9F;
    default:
        return c;
    }
}

BSTR bstr(const std::string& s)
{
    return bstrFromAnsi(s);
}

// Memids of enum values, as the platform numbers constants.
constexpr MEMBERID kValueMemidBase = 0x40000000;

}  // namespace

// Compares names without regard to case. Folding maps one byte to one byte, so names of different
// length cannot be equal and the length test comes first.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Turns a flat chain into linked TYPEDESC nodes: VT_PTR, VT_USERDEFINED gives a pointer node in
// out and one allocated node carrying the href. The nodes below out belong to the caller and go
// back through freeTypeDesc.
void buildTypeDesc(const typelib::TypeChain& type, TYPEDESC& out)
{
    TYPEDESC* cur = &out;
    for (size_t i = 0; i < type.chain.size(); ++i) {
        std::memset(cur, 0, sizeof(TYPEDESC));
        cur->vt = type.chain[i];
        if (cur->vt == VT_PTR || cur->vt == VT_SAFEARRAY) {
            // The memset left lptdesc null, which freeTypeDesc takes as the end of the list.
            if (i + 1 == type.chain.size()) break;  // damaged chain; reader refuses these
            cur->lptdesc = new TYPEDESC{};
            cur = cur->lptdesc;
        } else if (cur->vt == VT_USERDEFINED) {
            cur->hreftype = type.ref;
        }
    }
}

// Frees the nodes below desc but not desc itself, which is embedded in a TYPEATTR or an ELEMDESC.
// The vt test has to come first, because lptdesc shares a union with the href of a user-defined
// type.
void freeTypeDesc(TYPEDESC& desc)
{
    if ((desc.vt == VT_PTR || desc.vt == VT_SAFEARRAY) && desc.lptdesc) {
        freeTypeDesc(*desc.lptdesc);
        delete desc.lptdesc;
        desc.lptdesc = nullptr;
    }
}

// ---- TypeInfoObject

const typelib::TypeEntry& TypeInfoObject::entry() const
{
    // The index is not checked; it comes from the TypeLibObject constructor, which creates one
    // info for each entry of types.
    return lib_.model().types[index_];
}

HRESULT TypeInfoObject::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ITypeInfo || riid == IID_ITypeInfo2) {
        *ppv = static_cast<ITypeInfo2*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT TypeInfoObject::GetTypeKind(TYPEKIND* pTypeKind)
{
    if (!pTypeKind) return E_INVALIDARG;
    *pTypeKind = static_cast<TYPEKIND>(entry().kind);
    return S_OK;
}

HRESULT TypeInfoObject::GetTypeFlags(ULONG* pTypeFlags)
{
    if (!pTypeFlags) return E_INVALIDARG;
    *pTypeFlags = entry().flags;
    return S_OK;
}

// Compares the call kind as well as the id, since the getter and setter of a property share a
// memid. Only this type's own functions are searched, because an index into a base type would mean
// nothing here.
HRESULT TypeInfoObject::GetFuncIndexOfMemId(MEMBERID memid, INVOKEKIND invKind, UINT* pFuncIndex)
{
    if (!pFuncIndex) return E_INVALIDARG;
    const auto& funcs = entry().funcs;
    for (size_t i = 0; i < funcs.size(); ++i)
        if (funcs[i].memid == memid && funcs[i].invkind == invKind) {
            *pFuncIndex = static_cast<UINT>(i);
            return S_OK;
        }
    return TYPE_E_ELEMENTNOTFOUND;
}

// Type infos have no count of their own. They are owned by the library object, so a reference to
// one keeps the library, and with it all sibling infos, alive.
ULONG TypeInfoObject::AddRef()
{
    return lib_.AddRef();
}

ULONG TypeInfoObject::Release()
{
    // The last release deletes the library and this object along with it, so no member may be
    // touched after the call.
    return lib_.Release();
}

// Builds a fresh TYPEATTR for each call; the caller must give it back through ReleaseTypeAttr,
// which also frees an alias's type nodes.
HRESULT TypeInfoObject::GetTypeAttr(TYPEATTR** ppTypeAttr)
{
    if (!ppTypeAttr) return E_INVALIDARG;
    const typelib::TypeEntry& e = entry();
    auto* a = new TYPEATTR{};
    a->guid = e.guid;
    a->lcid = lib_.model().lcid;
    a->memidConstructor = MEMBERID_NIL;
    a->memidDestructor = MEMBERID_NIL;
    a->typekind = static_cast<TYPEKIND>(e.kind);
    a->cFuncs = static_cast<WORD>(e.funcs.size());
    a->cVars = static_cast<WORD>(e.values.size());
    a->cImplTypes = static_cast<WORD>(e.impls.size());
    // The model counts slots while the attribute wants bytes: 10 slots with 8-byte pointers give
    // 80.
    a->cbSizeVft = static_cast<WORD>(e.vtableSlots * sizeof(void*));
    a->cbSizeInstance = e.kind == TKIND_ENUM ? 4 : sizeof(void*);
    a->cbAlignment = static_cast<WORD>(e.kind == TKIND_ENUM ? 4 : sizeof(void*));
    a->wTypeFlags = e.flags;
    a->wMajorVerNum = e.major;
    a->wMinorVerNum = e.minor;
    // For other kinds tdescAlias stays zeroed, so freeing it does nothing.
    if (e.kind == TKIND_ALIAS) buildTypeDesc(e.alias, a->tdescAlias);
    *ppTypeAttr = a;
    return S_OK;
}

void TypeInfoObject::ReleaseTypeAttr(TYPEATTR* pTypeAttr)
{
    if (!pTypeAttr) return;
    freeTypeDesc(pTypeAttr->tdescAlias);
    delete pTypeAttr;
}

HRESULT TypeInfoObject::GetTypeComp(ITypeComp** ppTComp)
{
    if (ppTComp) *ppTComp = nullptr;
    return E_NOTIMPL;
}

// Makes a deep copy that shares no storage with the model. It must be returned through
// ReleaseFuncDesc, as the type nodes and the parameter array are separate allocations.
HRESULT TypeInfoObject::GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc)
{
    if (!ppFuncDesc) return E_INVALIDARG;
    const typelib::TypeEntry& e = entry();
    if (index >= e.funcs.size()) return TYPE_E_ELEMENTNOTFOUND;
    const typelib::Func& f = e.funcs[index];
    auto* d = new FUNCDESC{};
    d->memid = f.memid;
    d->funckind = static_cast<FUNCKIND>(f.funckind);
    d->invkind = static_cast<INVOKEKIND>(f.invkind);
    d->callconv = CC_STDCALL;
    d->cParams = static_cast<SHORT>(f.params.size());
    // A byte offset, not a slot number; Invoke divides it by the pointer size again.
    d->oVft = static_cast<SHORT>(f.slot * sizeof(void*));
    d->wFuncFlags = f.flags;
    buildTypeDesc(f.ret, d->elemdescFunc.tdesc);
    // Without parameters the array pointer stays null, which the loop and the delete in
    // ReleaseFuncDesc both accept.
    if (!f.params.empty()) {
        d->lprgelemdescParam = new ELEMDESC[f.params.size()]{};
        for (size_t i = 0; i < f.params.size(); ++i) {
            buildTypeDesc(f.params[i].type, d->lprgelemdescParam[i].tdesc);
            d->lprgelemdescParam[i].paramdesc.wParamFlags = f.params[i].flags;
            if (f.params[i].flags & PARAMFLAG_FOPT) ++d->cParamsOpt;
        }
    }
    *ppFuncDesc = d;
    return S_OK;
}

void TypeInfoObject::ReleaseFuncDesc(FUNCDESC* d)
{
    if (!d) return;
    freeTypeDesc(d->elemdescFunc.tdesc);
    // Relies on cParams still being the count the array was allocated with, so a holder must not
    // change the description. The nodes go first, since they are reachable only through the array.
    for (SHORT i = 0; i < d->cParams; ++i) freeTypeDesc(d->lprgelemdescParam[i].tdesc);
    delete[] d->lprgelemdescParam;
    delete d;
}

HRESULT TypeInfoObject::GetVarDesc(UINT index, VARDESC** ppVarDesc)
{
    if (!ppVarDesc) return E_INVALIDARG;
    const typelib::TypeEntry& e = entry();
    if (index >= e.values.size()) return TYPE_E_ELEMENTNOTFOUND;
    auto* d = new VARDESC{};
    // Enum values have no id in the model, so one is made from the position: the value at index 3
    // gets 0x40000003. GetNames, GetIDsOfNames and GetDocumentation rely on the same rule.
    d->memid = kValueMemidBase + static_cast<MEMBERID>(index);
    d->varkind = VAR_CONST;
    d->lpvarValue = new VARIANT{};
    d->lpvarValue->vt = VT_I4;
    d->lpvarValue->lVal = e.values[index].value;
    d->elemdescVar.tdesc.vt = VT_I4;
    *ppVarDesc = d;
    return S_OK;
}

void TypeInfoObject::ReleaseVarDesc(VARDESC* d)
{
    if (!d) return;
    // The VARIANT holds a plain VT_I4, so there is nothing for VariantClear to release.
    delete d->lpvarValue;
    delete d;
}

// Answers from the first function with this memid, then from the enum values, then from the base
// type. The strings placed in names are the caller's to free.
HRESULT TypeInfoObject::GetNames(MEMBERID memid, BSTR* names, UINT cMaxNames, UINT* pcNames)
{
    if (!names || !pcNames) return E_INVALIDARG;
    *pcNames = 0;
    const typelib::TypeEntry& e = entry();
    for (const typelib::Func& f : e.funcs) {
        if (f.memid != memid) continue;
        UINT n = 0;
        // The function's name comes first and its parameters follow in order, cut at cMaxNames:
        // with room for 2, a function of three parameters yields its own name and that of the
        // first parameter.
        if (n < cMaxNames) names[n++] = bstr(f.name);
        for (const typelib::Param& p : f.params)
            if (n < cMaxNames) names[n++] = bstr(p.name);
        *pcNames = n;
        return S_OK;
    }
    // The lower bound is tested before the subtraction, so smaller and negative ids cannot turn
    // into a huge index.
    if (memid >= kValueMemidBase && static_cast<size_t>(memid - kValueMemidBase) < e.values.size()) {
        // With no room for a name this still succeeds, and the count stays 0.
        if (cMaxNames) {
            names[0] = bstr(e.values[memid - kValueMemidBase].name);
            *pcNames = 1;
        }
        return S_OK;
    }
    if (ITypeInfo* base = baseTypeInfo()) {
        HRESULT hr = base->GetNames(memid, names, cMaxNames, pcNames);
        base->Release();
        return hr;
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeInfoObject::GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType)
{
    if (!pRefType) return E_INVALIDARG;
    const typelib::TypeEntry& e = entry();
    if (index >= e.impls.size()) return TYPE_E_ELEMENTNOTFOUND;
    *pRefType = e.impls[index].ref;
    return S_OK;
}

HRESULT TypeInfoObject::GetImplTypeFlags(UINT index, INT* pImplTypeFlags)
{
    if (!pImplTypeFlags) return E_INVALIDARG;
    const typelib::TypeEntry& e = entry();
    if (index >= e.impls.size()) return TYPE_E_ELEMENTNOTFOUND;
    *pImplTypeFlags = e.impls[index].flags;
    return S_OK;
}

// Treats the first implemented type of an interface or dispatch type as its base. Other kinds,
// such as a coclass, list types they do not inherit from and get null. A result carries a
// reference that the caller must release; a base that cannot be loaded also gives null, so lookups
// end as if there were none.
ITypeInfo* TypeInfoObject::baseTypeInfo()
{
    const typelib::TypeEntry& e = entry();
    if ((e.kind != TKIND_INTERFACE && e.kind != TKIND_DISPATCH) || e.impls.empty()) return nullptr;
    ITypeInfo* base = nullptr;
    return SUCCEEDED(lib_.refTypeInfo(e.impls[0].ref, &base)) ? base : nullptr;
}

// The first name is the member and the rest are parameters of that member, whose ids are their
// zero-based positions. For a function f(a, b), the names f, B, x give its memid, 1 and
// MEMBERID_NIL, with DISP_E_UNKNOWNNAME returned.
HRESULT TypeInfoObject::GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId)
{
    if (!rgszNames || !pMemId || cNames == 0) return E_INVALIDARG;
    std::string member = narrow(rgszNames[0] ? std::u16string_view(rgszNames[0]) : std::u16string_view());
    for (const typelib::Func& f : entry().funcs) {
        if (!sameName(f.name, member)) continue;
        pMemId[0] = f.memid;
        HRESULT hr = S_OK;
        for (UINT i = 1; i < cNames; ++i) {
            std::string param = narrow(rgszNames[i] ? std::u16string_view(rgszNames[i]) : std::u16string_view());
            pMemId[i] = MEMBERID_NIL;
            for (size_t k = 0; k < f.params.size(); ++k)
                if (sameName(f.params[k].name, param)) pMemId[i] = static_cast<MEMBERID>(k);
            // The loop goes on after an unknown name, so the caller can see from the ids which
            // names failed.
            if (pMemId[i] == MEMBERID_NIL) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    const typelib::TypeEntry& e = entry();
    // An enum value has no parameters, so it can match only when a single name is asked for.
    for (size_t k = 0; k < e.values.size(); ++k)
        if (cNames == 1 && sameName(e.values[k].name, member)) {
            pMemId[0] = kValueMemidBase + static_cast<MEMBERID>(k);
            return S_OK;
        }
    if (ITypeInfo* base = baseTypeInfo()) {
        HRESULT hr = base->GetIDsOfNames(rgszNames, cNames, pMemId);
        base->Release();
        return hr;
    }
    // Reached when neither this type nor a base knows the member; all ids are marked, so none is
    // left uninitialised.
    for (UINT i = 0; i < cNames; ++i) pMemId[i] = MEMBERID_NIL;
    return DISP_E_UNKNOWNNAME;
}

HRESULT TypeInfoObject::GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                                         DWORD* pdwHelpContext, BSTR* pBstrHelpFile)
{
    const typelib::TypeEntry& e = entry();
    const std::string* name = nullptr;
    const std::string* doc = nullptr;
    // Tested before the searches because MEMBERID_NIL asks for the type's own documentation and
    // not for a member's.
    if (memid == MEMBERID_NIL) {
        name = &e.name;
        doc = &e.doc;
    } else {
        for (const typelib::Func& f : e.funcs)
            if (f.memid == memid) {
                name = &f.name;
                doc = &f.doc;
                break;
            }
        // Enum values are consulted only if no function claimed the id, the same precedence as in
        // GetNames.
        if (!name && memid >= kValueMemidBase && static_cast<size_t>(memid - kValueMemidBase) < e.values.size()) {
            name = &e.values[memid - kValueMemidBase].name;
            doc = &e.values[memid - kValueMemidBase].doc;
        }
    }
    // name and doc are set together, so testing name is enough to protect the use of doc below.
    if (!name) {
        if (ITypeInfo* base = baseTypeInfo()) {
            HRESULT hr = base->GetDocumentation(memid, pBstrName, pBstrDocString, pdwHelpContext, pBstrHelpFile);
            base->Release();
            return hr;
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }
    if (pBstrName) *pBstrName = bstr(*name);
    // An empty description is reported as a null string, while the name is converted even when
    // empty. Each output is optional.
    if (pBstrDocString) *pBstrDocString = doc->empty() ? nullptr : bstr(*doc);
    if (pdwHelpContext) *pdwHelpContext = 0;
    if (pBstrHelpFile) *pBstrHelpFile = nullptr;
    return S_OK;
}

HRESULT TypeInfoObject::GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*)
{
    return TYPE_E_BADMODULEKIND;
}

HRESULT TypeInfoObject::GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo)
{
    if (!ppTInfo) return E_INVALIDARG;
    // The library decodes the href, which may point at one of its own types or into an imported
    // library.
    return lib_.refTypeInfo(hRefType, ppTInfo);
}

HRESULT TypeInfoObject::AddressOfMember(MEMBERID, INVOKEKIND, PVOID* ppv)
{
    if (ppv) *ppv = nullptr;
    return TYPE_E_BADMODULEKIND;
}

HRESULT TypeInfoObject::CreateInstance(IUnknown*, REFIID, PVOID* ppvObj)
{
    if (ppvObj) *ppvObj = nullptr;
    return E_NOTIMPL;
}

HRESULT TypeInfoObject::GetMops(MEMBERID, BSTR* pBstrMops)
{
    // Success with a null string says that the member has no marshalling opcodes.
    if (pBstrMops) *pBstrMops = nullptr;
    return S_OK;
}

HRESULT TypeInfoObject::GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex)
{
    if (ppTLib) {
        // The returned library pointer carries its own reference, which the caller must release.
        lib_.AddRef();
        *ppTLib = &lib_;
    }
    if (pIndex) *pIndex = index_;
    return S_OK;
}

// ---- TypeLibObject

TypeLibObject* TypeLibObject::create(typelib::Library lib)
{
    return new TypeLibObject(std::move(lib));
}

// Builds the type infos up front so that infos_[i] describes lib_.types[i], a pairing the index
// checks elsewhere depend on. Each info refers back to this object. Imported libraries get empty
// slots, filled on first use by refTypeInfo.
TypeLibObject::TypeLibObject(typelib::Library lib) : lib_(std::move(lib))
{
    for (UINT i = 0; i < lib_.types.size(); ++i) infos_.push_back(std::make_unique<TypeInfoObject>(*this, i));
    imports_.assign(lib_.imports.size(), nullptr);
}

TypeLibObject::~TypeLibObject()
{
    // Slots of imports that were not needed are still null. Loaded ones are held until now, so the
    // pointers refTypeInfo used stayed valid.
    for (ITypeLib* l : imports_)
        if (l) l->Release();
}

HRESULT TypeLibObject::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ITypeLib) {
        *ppv = static_cast<ITypeLib*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG TypeLibObject::AddRef()
{
    return ++refs_;
}

ULONG TypeLibObject::Release()
{
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

UINT TypeLibObject::GetTypeInfoCount()
{
    return static_cast<UINT>(infos_.size());
}

// The count raised is the library's, which is also what the returned info's Release lowers, so the
// two balance.
HRESULT TypeLibObject::GetTypeInfo(UINT index, ITypeInfo** ppTInfo)
{
    if (!ppTInfo) return E_INVALIDARG;
    *ppTInfo = nullptr;
    if (index >= infos_.size()) return TYPE_E_ELEMENTNOTFOUND;
    AddRef();
    *ppTInfo = infos_[index].get();
    return S_OK;
}

HRESULT TypeLibObject::GetTypeInfoType(UINT index, TYPEKIND* pTKind)
{
    if (!pTKind) return E_INVALIDARG;
    if (index >= infos_.size()) return TYPE_E_ELEMENTNOTFOUND;
    *pTKind = static_cast<TYPEKIND>(lib_.types[index].kind);
    return S_OK;
}

HRESULT TypeLibObject::GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo)
{
    if (!ppTinfo) return E_INVALIDARG;
    *ppTinfo = nullptr;
    // Types without a GUID carry GUID_NULL, so asking for that value finds nothing instead of the
    // first nameless match.
    for (UINT i = 0; i < lib_.types.size(); ++i)
        if (lib_.types[i].guid == guid && !(guid == GUID_NULL)) return GetTypeInfo(i, ppTinfo);
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeLibObject::GetLibAttr(TLIBATTR** ppTLibAttr)
{
    if (!ppTLibAttr) return E_INVALIDARG;
    auto* a = new TLIBATTR{};
    a->guid = lib_.libid;
    a->lcid = lib_.lcid;
    a->syskind = SYS_WIN32;
    a->wMajorVerNum = lib_.major;
    a->wMinorVerNum = lib_.minor;
    a->wLibFlags = lib_.flags;
    *ppTLibAttr = a;
    return S_OK;
}

void TypeLibObject::ReleaseTLibAttr(TLIBATTR* pTLibAttr)
{
    // TLIBATTR holds no nested allocations, so one delete is enough here, unlike for TYPEATTR.
    delete pTLibAttr;
}

HRESULT TypeLibObject::GetTypeComp(ITypeComp** ppTComp)
{
    if (ppTComp) *ppTComp = nullptr;
    return E_NOTIMPL;
}

HRESULT TypeLibObject::GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                        BSTR* pBstrHelpFile)
{
    // Index -1 means the library itself; other indices are answered by the type, asked with
    // MEMBERID_NIL for its own name and text.
    if (index == -1) {
        if (pBstrName) *pBstrName = bstr(lib_.name);
        if (pBstrDocString) *pBstrDocString = lib_.doc.empty() ? nullptr : bstr(lib_.doc);
        if (pdwHelpContext) *pdwHelpContext = 0;
        if (pBstrHelpFile) *pBstrHelpFile = lib_.helpFile.empty() ? nullptr : bstr(lib_.helpFile);
        return S_OK;
    }
    // The sign is tested before the cast, which would turn a negative index into a very large one.
    if (index < 0 || static_cast<size_t>(index) >= infos_.size()) return TYPE_E_ELEMENTNOTFOUND;
    return infos_[index]->GetDocumentation(MEMBERID_NIL, pBstrName, pBstrDocString, pdwHelpContext, pBstrHelpFile);
}

HRESULT TypeLibObject::IsName(LPOLESTR, ULONG, BOOL* pfName)
{
    if (pfName) *pfName = FALSE;
    return E_NOTIMPL;
}

HRESULT TypeLibObject::FindName(LPOLESTR, ULONG, ITypeInfo**, MEMBERID*, USHORT* pcFound)
{
    if (pcFound) *pcFound = 0;
    return E_NOTIMPL;
}

// Resolves both forms of type reference. Without the import flag the value is a plain index into
// this library; with it, the value names an import and a type inside that import, and the library
// is loaded on first use.
HRESULT TypeLibObject::refTypeInfo(uint32_t ref, ITypeInfo** out)
{
    *out = nullptr;
    if (!(ref & typelib::kImportedRef)) return GetTypeInfo(ref, out);
    // Bits 16 to 30 select the import and the low 16 bits the type: lower bits of 0x00020005 mean
    // type 5 of import 2. The mask drops the top bit.
    uint32_t imp = (ref >> 16) & 0x7FFF;
    if (imp >= lib_.imports.size()) return TYPE_E_ELEMENTNOTFOUND;
    ITypeLib* lib;
    {
        // Held across the test and the load, so two threads that need the same import do not both
        // load it and lose one of the references.
        std::lock_guard<std::mutex> hold(importLock_);
        if (!imports_[imp]) {
            const typelib::Import& i = lib_.imports[imp];
            ITypeLib* loaded = nullptr;
            HRESULT hr = i.libid == LIBID_StdOle ? (loaded = stdOleLibrary(), S_OK)
                                                 : LoadRegTypeLib(i.libid, i.major, i.minor, 0, &loaded);
            // The slot stays null on failure, so a later call tries the load again.
            if (FAILED(hr)) return hr;
            imports_[imp] = loaded;
        }
        // Copied under the lock and used after it is released. That works because a filled slot is
        // not changed again before the destructor.
        lib = imports_[imp];
    }
    return lib->GetTypeInfo(ref & 0xFFFF, out);
}

}  // namespace win32::com
