// ITypeInfo::Invoke: the described vtable method is called through libffi with
// the VARIANT arguments converted to its parameter types. By-reference arguments
// of the parameter's own type are handed over as they are (the callee writes the
// caller's storage); others go through a cell that is converted back for [out]
// and [in, out] parameters. The [retval] parameter fills the result.
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "base/errors.h"
#include "com/errorinfo.h"
#include "typelib_internal.h"
#include "variant_internal.h"
#include "typeinfo_params.h"

namespace win32::com {

// Finds the described method by member id and call kind, builds a libffi argument list from the
// DISPPARAMS, calls through the object's vtable and turns the outcome back into VARIANTs and an
// EXCEPINFO. Parameter types are first flattened by resolve, whose PType then steers the choice of
// ffi type, the VARIANT conversion and the copying back. Each argument lives in an Arg whose cell
// owns the converted value, so an early return releases what was prepared so far. The struct types
// must be initialised before a call is described. A failing HRESULT ends the call before converted
// values are copied back or the result is filled.
thread_local GUID invokeErrorIid{};

// Recurses until user-defined types are gone. An interface resolves to an entry marked object, and
// the pointer around it is folded into it: IFoo* becomes one VT_DISPATCH or VT_UNKNOWN with its
// iid, and IFoo** a VT_PTR whose inner is that interface pointer.
HRESULT resolve(ITypeInfo* ti, const TYPEDESC& td, PType& out)
{
    switch (td.vt) {
    case VT_PTR:
    case VT_SAFEARRAY: {
        auto inner = std::make_unique<PType>();
        HRESULT hr = resolve(ti, *td.lptdesc, *inner);
        if (FAILED(hr)) return hr;
        if (td.vt == VT_PTR && inner->object) {
            // A pointer to a user-defined interface is an interface pointer.
            out = std::move(*inner);
            // Cleared so that a further pointer level is kept as VT_PTR; left set, IFoo** would
            // collapse to the same type as IFoo*.
            out.object = false;
            return S_OK;
        }
        out.vt = td.vt;
        out.inner = std::move(inner);
        return S_OK;
    }
    case VT_USERDEFINED: {
        ITypeInfo* ref = nullptr;
        // The href only has meaning in the type info that gave it, which is why the alias case
        // below recurses with ref and not with ti.
        HRESULT hr = ti->GetRefTypeInfo(td.hreftype, &ref);
        if (FAILED(hr)) return hr;
        TYPEATTR* a = nullptr;
        ref->GetTypeAttr(&a);
        switch (a->typekind) {
        case TKIND_ENUM:
            out.vt = VT_I4;
            break;
        case TKIND_ALIAS:
            hr = resolve(ref, a->tdescAlias, out);
            break;
        case TKIND_INTERFACE:
        case TKIND_DISPATCH:
            // Interfaces not flagged dispatchable travel as VT_UNKNOWN; the guid kept in iid is
            // what prepareIn later asks the argument for.
            out.vt = (a->wTypeFlags & TYPEFLAG_FDISPATCHABLE) ? VT_DISPATCH : VT_UNKNOWN;
            out.iid = a->guid;
            out.object = true;
            break;
        default:
            // Records, unions, coclasses and modules have no VARIANT form here. The error leaves
            // through the common exit, so the attributes and the reference are still released.
            hr = DISP_E_BADVARTYPE;
        }
        ref->ReleaseTypeAttr(a);
        ref->Release();
        return hr;
    }
    case VT_UNKNOWN:
        out.vt = VT_UNKNOWN;
        out.iid = IID_IUnknown;
        return S_OK;
    case VT_DISPATCH:
        out.vt = VT_DISPATCH;
        out.iid = IID_IDispatch;
        return S_OK;
    case VT_HRESULT:
        // An HRESULT becomes VT_ERROR, the mark by which Invoke tells a status return from a value
        // return.
        out.vt = VT_ERROR;
        return S_OK;
    default:
        out.vt = td.vt;
        return S_OK;
    }
}

static ffi_type kDecimalType;
static ffi_type kVariantType;
static ffi_type* kDecimalElems[] = {&ffi_type_uint64, &ffi_type_uint64, nullptr};
static ffi_type* kVariantElems[] = {&ffi_type_uint64, &ffi_type_uint64, nullptr};

// Fills the two struct descriptions once; the static local's initialiser makes concurrent first
// callers wait for it. Size and alignment start at zero because libffi computes them from the
// elements in ffi_prep_cif, and the two 64-bit elements match the 16 bytes asserted here.
void initStructTypes()
{
    static bool done = [] {
        static_assert(sizeof(DECIMAL) == 16 && sizeof(VARIANT) == 16);
        kDecimalType.size = kDecimalType.alignment = 0;
        kDecimalType.type = FFI_TYPE_STRUCT;
        kDecimalType.elements = kDecimalElems;
        kVariantType.size = kVariantType.alignment = 0;
        kVariantType.type = FFI_TYPE_STRUCT;
        kVariantType.elements = kVariantElems;
        return true;
    }();
    (void)done;
}

// A type without a case yields null, which Invoke turns into DISP_E_BADVARTYPE before any call is
// made.
ffi_type* ffiTypeOf(const PType& t)
{
    switch (t.vt) {
    case VT_I1:
        return &ffi_type_sint8;
    case VT_UI1:
        return &ffi_type_uint8;
    case VT_I2:
    case VT_BOOL:
        return &ffi_type_sint16;
    case VT_UI2:
        return &ffi_type_uint16;
    case VT_I4:
    case VT_INT:
    case VT_ERROR:
        return &ffi_type_sint32;
    case VT_UI4:
    case VT_UINT:
        return &ffi_type_uint32;
    case VT_R4:
        return &ffi_type_float;
    case VT_R8:
        return &ffi_type_double;
    case VT_DECIMAL:
        return &kDecimalType;
    case VT_VARIANT:
        return &kVariantType;
    case VT_VOID:
        return &ffi_type_void;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
    case VT_SAFEARRAY:
    case VT_PTR:
        return &ffi_type_pointer;
    default:
        return nullptr;
    }
}

namespace {

// Where a value of type t sits in a VARIANT cell.
void* valueAddress(VARIANT& cell, const PType& t)
{
    // A DECIMAL overlays the whole VARIANT, its reserved word lying on vt, so a callee that writes
    // one can overwrite the type tag. Other values start at the common union offset, where lVal
    // stands for any of them.
    if (t.vt == VT_VARIANT) return &cell;
    if (t.vt == VT_DECIMAL) return &cell.decVal;
    return &cell.lVal;
}

// Puts the value of `from` (already of type vt) into the referenced storage of a
// BYREF VARIANT, releasing what was there.
void storeThroughReference(const VARIANT& ref, VARIANT& from)
{
    VARTYPE base = ref.vt & ~VT_BYREF;
    if (base == VT_VARIANT) {
        VariantClear(ref.pvarVal);
        std::memcpy(ref.pvarVal, &from, sizeof(VARIANT));
        // The bits were moved, not copied. Zeroing makes the source VT_EMPTY, so a later
        // VariantClear does not free the string, array or object that the caller's variable now
        // owns.
        std::memset(&from, 0, sizeof(VARIANT));
        return;
    }
    VARIANT old;
    derefView(ref, old);
    VariantClear(&old);  // the view owns the old value now being replaced
    if (base == VT_DECIMAL)
        *ref.pdecVal = from.decVal;
    else if (base & VT_ARRAY)
        *ref.pparray = from.parray;
    else
        std::memcpy(ref.byref, &from.lVal, valueSize(base));
    std::memset(&from, 0, sizeof(VARIANT));
}

// One argument on its way to the call.
struct Arg {
    // Other pointers refer into this object: value may point at cell or pointer, and libffi's
    // value list holds the result. An Arg must therefore stay at its address until the call is
    // over.
    const PType* type = nullptr;
    VARIANT cell{};         // converted value, owned here
    void* value = nullptr;  // what libffi reads
    void* pointer = nullptr;  // the pointer value of a pointer parameter
    VARIANT* writeBack = nullptr;  // BYREF argument to convert the cell back into
    bool retval = false;
    ~Arg() { VariantClear(&cell); }
};

// Prepares a by-value parameter. The cell receives a converted copy, or for an interface a
// reference of its own, and value points at the bytes that libffi will read.
HRESULT prepareIn(Arg& a, const VARIANT& src)
{
    const PType& t = *a.type;
    if (t.vt == VT_VARIANT) {
        HRESULT hr = VariantCopyInd(&a.cell, &src);
        if (FAILED(hr)) return hr;
        a.value = &a.cell;
        return S_OK;
    }
    if (t.vt == VT_UNKNOWN || t.vt == VT_DISPATCH) {
        VARIANT view;
        if (!derefView(src, view)) return DISP_E_TYPEMISMATCH;
        if (view.vt != VT_UNKNOWN && view.vt != VT_DISPATCH && view.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
        void* p = nullptr;
        // The argument's pointer may be any interface of the object, so the declared one is asked
        // for; the callee would otherwise use the wrong vtable. VT_EMPTY and a null pointer both
        // pass null.
        if (view.vt != VT_EMPTY && view.punkVal && FAILED(view.punkVal->QueryInterface(t.iid, &p)))
            return DISP_E_TYPEMISMATCH;
        // The tag VT_UNKNOWN makes ~Arg release the reference gained from QueryInterface, and it
        // serves a dispatch pointer equally well.
        a.cell.vt = VT_UNKNOWN;
        a.cell.byref = p;
        a.value = &a.cell.byref;
        return S_OK;
    }
    VARTYPE vt = t.variantType();
    HRESULT hr = VariantChangeType(&a.cell, &src, 0, vt);
    if (FAILED(hr)) return hr;
    a.value = valueAddress(a.cell, t);
    return S_OK;
}

// Chooses storage for a pointer parameter: the caller's own variable where the types agree,
// otherwise the cell. libffi reads an argument through its address, so value points at the pointer
// member and not at the storage itself.
HRESULT preparePointer(Arg& a, VARIANT& src, bool out)
{
    const PType& t = *a.type->inner;
    VARTYPE want = t.variantType();
    if (src.vt == (VT_BYREF | want) || (t.vt == VT_UNKNOWN && src.vt == (VT_BYREF | VT_DISPATCH))) {
        a.pointer = src.byref;
    } else if (t.vt == VT_VARIANT && !(src.vt & VT_BYREF)) {
        // A VARIANT* parameter gets the caller's argument slot itself. An omitted optional one
        // also comes this way and sees a VT_ERROR VARIANT holding DISP_E_PARAMNOTFOUND.
        a.pointer = &src;
    } else if (src.vt & VT_BYREF) {
        VARIANT view;
        if (!derefView(src, view)) return DISP_E_TYPEMISMATCH;
        if (t.vt == VT_VARIANT) {
            HRESULT hr = VariantCopy(&a.cell, &view);
            if (FAILED(hr)) return hr;
        } else {
            HRESULT hr = VariantChangeType(&a.cell, &view, 0, want);
            if (FAILED(hr)) return hr;
        }
        a.pointer = valueAddress(a.cell, t);
        // Only [out] parameters are copied back; for a plain [in] pointer whatever the callee
        // writes into the cell is dropped with it.
        if (out) a.writeBack = &src;
    } else if (src.vt == VT_ERROR && src.scode == DISP_E_PARAMNOTFOUND) {
        // An omitted typed pointer still gets valid storage, zeroed and tagged. If the callee
        // stores a string or object there, ~Arg frees it by that tag.
        a.cell.vt = want;
        a.pointer = valueAddress(a.cell, t);
    } else {
        return DISP_E_TYPEMISMATCH;
    }
    a.value = &a.pointer;
    return S_OK;
}

// The flags are a mask, so one call may ask for several kinds: DISPATCH_METHOD |
// DISPATCH_PROPERTYGET is 1 | 2 = 3 and matches a method as well as a getter. Invoke takes the
// first function that fits.
bool invokeKindMatches(INVOKEKIND kind, WORD flags)
{
    switch (kind) {
    case INVOKE_FUNC:
        return flags & DISPATCH_METHOD;
    case INVOKE_PROPERTYGET:
        return flags & DISPATCH_PROPERTYGET;
    case INVOKE_PROPERTYPUT:
        return flags & DISPATCH_PROPERTYPUT;
    case INVOKE_PROPERTYPUTREF:
        return flags & DISPATCH_PROPERTYPUTREF;
    }
    return false;
}

}  // namespace

HRESULT TypeInfoObject::Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* dp, VARIANT* pVarResult,
                               EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    if (!pvInstance || !dp || (dp->cArgs && !dp->rgvarg)) return E_INVALIDARG;
    const typelib::TypeEntry& e = entry();
    int found = -1;
    for (size_t i = 0; i < e.funcs.size(); ++i)
        if (e.funcs[i].memid == memid && invokeKindMatches(static_cast<INVOKEKIND>(e.funcs[i].invkind), wFlags)) {
            found = static_cast<int>(i);
            break;
        }
    if (found < 0) {
        // An inherited member is called on the same pvInstance, because a derived interface's
        // vtable begins with the slots of its base.
        if (ITypeInfo* base = baseTypeInfo()) {
            HRESULT hr = base->Invoke(pvInstance, memid, wFlags, dp, pVarResult, pExcepInfo, puArgErr);
            base->Release();
            return hr;
        }
        return DISP_E_MEMBERNOTFOUND;
    }
    FUNCDESC* fd = nullptr;
    GetFuncDesc(static_cast<UINT>(found), &fd);
    // Returns the description on each of the many exits below; the types and flags in it are read
    // until the call is set up.
    std::unique_ptr<FUNCDESC, std::function<void(FUNCDESC*)>> hold(fd, [this](FUNCDESC* f) { ReleaseFuncDesc(f); });

    // A dispatch-only member has no vtable slot to call, so the request is passed to the object's
    // own IDispatch with its arguments untouched.
    if (fd->funckind == FUNC_DISPATCH)
        return static_cast<IDispatch*>(pvInstance)->Invoke(memid, IID_NULL, 0, wFlags, dp, pVarResult, pExcepInfo,
                                                           puArgErr);
    // The new value of a property put arrives named DISPID_PROPERTYPUT. It sits in rgvarg[0] and
    // so lands on the last input parameter by the ordinary reversed order; other named arguments
    // are refused.
    bool putNamed = dp->cNamedArgs == 1 && dp->rgdispidNamedArgs && dp->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT
                    && (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF));
    if (dp->cNamedArgs && !putNamed) return DISP_E_NONAMEDARGS;

    UINT n = static_cast<UINT>(fd->cParams);
    bool hasRetval = n && (fd->lprgelemdescParam[n - 1].paramdesc.wParamFlags & PARAMFLAG_FRETVAL);
    // With three parameters of which the last is [retval], nIn is 2: the caller may pass two
    // arguments, and index 2 in the loop below is the result slot.
    UINT nIn = n - (hasRetval ? 1 : 0);
    if (dp->cArgs > nIn) return DISP_E_BADPARAMCOUNT;
    for (UINT i = dp->cArgs; i < nIn; ++i)
        if (!(fd->lprgelemdescParam[i].paramdesc.wParamFlags & PARAMFLAG_FOPT)) return DISP_E_PARAMNOTOPTIONAL;

    initStructTypes();
    // Sized once and not resized afterwards, since each Arg points at its PType and the value list
    // points into the Args.
    std::vector<PType> types(n);
    std::vector<Arg> args(n);
    std::vector<ffi_type*> ffiTypes(n + 1);
    std::vector<void*> values(n + 1);
    void* self = pvInstance;
    ffiTypes[0] = &ffi_type_pointer;
    // libffi takes addresses of argument values, so the hidden this pointer needs a variable of
    // its own.
    values[0] = &self;
    VARIANT missing;
    VariantInit(&missing);
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    for (UINT i = 0; i < n; ++i) {
        HRESULT hr = resolve(this, fd->lprgelemdescParam[i].tdesc, types[i]);
        if (FAILED(hr)) return hr;
        Arg& a = args[i];
        a.type = &types[i];
        USHORT flags = fd->lprgelemdescParam[i].paramdesc.wParamFlags;
        ffiTypes[i + 1] = ffiTypeOf(types[i]);
        if (!ffiTypes[i + 1]) return DISP_E_BADVARTYPE;
        if (i == nIn) {  // the [retval]
            if (types[i].vt != VT_PTR) return DISP_E_BADVARTYPE;
            a.retval = true;
            // The callee writes its result straight into the cell, which owns it until it is moved
            // to the caller.
            a.pointer = valueAddress(a.cell, *types[i].inner);
            a.value = &a.pointer;
        } else {
            // DISPPARAMS holds its arguments last to first: with cArgs 3, parameter 0 reads
            // rgvarg[2] and parameter 2 reads rgvarg[0].
            VARIANT& src = i < dp->cArgs ? dp->rgvarg[dp->cArgs - 1 - i] : missing;
            hr = types[i].vt == VT_PTR ? preparePointer(a, src, flags & PARAMFLAG_FOUT) : prepareIn(a, src);
            if (FAILED(hr)) {
                if (puArgErr) *puArgErr = dp->cArgs - 1 - i;
                return hr;
            }
        }
        values[i + 1] = a.value;
    }

    PType retType;
    HRESULT hr = resolve(this, fd->elemdescFunc.tdesc, retType);
    if (FAILED(hr)) return hr;
    ffi_type* rtype = retType.vt == VT_ERROR ? &ffi_type_sint32 : ffiTypeOf(retType);
    if (!rtype) return DISP_E_BADVARTYPE;
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, n + 1, rtype, ffiTypes.data()) != FFI_OK) return E_UNEXPECTED;
    void** vtable = *static_cast<void***>(pvInstance);
    // oVft is a byte offset, so with 8-byte pointers 56 selects slot 7. GetFuncDesc made it by the
    // opposite multiplication.
    auto fn = reinterpret_cast<void (*)()>(vtable[fd->oVft / static_cast<SHORT>(sizeof(void*))]);
    VARIANT ret;
    VariantInit(&ret);
    ffi_arg wide = 0;  // small integer results are widened to a register
    // libffi writes an integer result narrower than a register as a full ffi_arg, which the wide
    // variable has room for; floats are stored at their own size. This must follow ffi_prep_cif,
    // as the struct types have size zero until then and would pass for small.
    bool small = rtype != &ffi_type_void && rtype->size < sizeof(ffi_arg) && rtype->type != FFI_TYPE_FLOAT;
    ffi_call(&cif, fn, small ? static_cast<void*>(&wide) : valueAddress(ret, retType), values.data() + 0);
    if (small) std::memcpy(valueAddress(ret, retType), &wide, rtype->size);

    HRESULT callResult = S_OK;
    if (retType.vt == VT_ERROR) {
        callResult = ret.scode;
        // A failing method is an exception of the call, described by the error
        // object the method left on the thread, if any.
        if (FAILED(callResult)) {
            if (pExcepInfo) {
                std::memset(pExcepInfo, 0, sizeof(EXCEPINFO));
                pExcepInfo->scode = callResult;
                // Reset first, so that a method that left no error object does not inherit the
                // GUID of an earlier failure.
                invokeErrorIid = GUID{};
                IErrorInfo* info = nullptr;
                // GetErrorInfo takes the object off the thread and hands over its reference, hence
                // the Release. Without an error object it returns S_FALSE, a success code, so the
                // test is for S_OK.
                if (GetErrorInfo(0, &info) == S_OK) {
                    info->GetGUID(&invokeErrorIid);
                    info->GetSource(&pExcepInfo->bstrSource);
                    info->GetDescription(&pExcepInfo->bstrDescription);
                    info->GetHelpFile(&pExcepInfo->bstrHelpFile);
                    info->GetHelpContext(&pExcepInfo->dwHelpContext);
                    info->Release();
                }
            }
            return DISP_E_EXCEPTION;
        }
    }
    for (Arg& a : args) {
        if (!a.writeBack) continue;
        a.cell.vt = a.type->inner->variantType();
        VARIANT back;
        VariantInit(&back);
        VARTYPE refType = a.writeBack->vt & ~VT_BYREF;
        if (refType == VT_VARIANT) {
            std::memcpy(&back, &a.cell, sizeof(VARIANT));
            std::memset(&a.cell, 0, sizeof(VARIANT));
        } else if (FAILED(VariantChangeType(&back, &a.cell, 0, refType))) {
            // A callee that leaves 70000 in a long for a caller's VT_I2 variable ends here: the
            // conversion overflows and the variable keeps its old value.
            continue;  // the callee's value does not fit the caller's variable
        }
        storeThroughReference(*a.writeBack, back);
        VariantClear(&back);
    }
    if (hasRetval) {
        Arg& r = args[nIn];
        // The callee wrote only the raw value, so the tag is added now; a VARIANT result brought
        // its own. This comes before the pVarResult test so that ~Arg frees a string or object
        // nobody asked for.
        if (r.type->inner->vt != VT_VARIANT) r.cell.vt = r.type->inner->variantType();
        if (pVarResult) {
            // The caller must pass an initialised VARIANT, as its previous content is released
            // here.
            VariantClear(pVarResult);
            std::memcpy(pVarResult, &r.cell, sizeof(VARIANT));
            std::memset(&r.cell, 0, sizeof(VARIANT));
        }
    } else if (retType.vt != VT_ERROR && retType.vt != VT_VOID && pVarResult) {
        ret.vt = retType.variantType();
        VariantClear(pVarResult);
        std::memcpy(pVarResult, &ret, sizeof(VARIANT));
    }
    // Success codes other than S_OK, such as S_FALSE, reach the caller unchanged.
    return callResult;
}

}  // namespace win32::com
