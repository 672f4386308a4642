// Dispatch maps: numbering, name lookup and Invoke with argument coercion.
#include <cstring>
#include <strings.h>

#include "activex/afxctl.h"

namespace win32::activex {

std::vector<DispMember> dispatchMembers(const AFX_DISPMAP* map)
{
    std::vector<const AFX_DISPMAP*> chain;
    for (const AFX_DISPMAP* m = map; m != nullptr; m = m->pfnGetBaseMap ? m->pfnGetBaseMap() : nullptr)
        chain.insert(chain.begin(), m);
    std::vector<DispMember> out;
    DISPID next = 1;
    // Custom properties first, then custom methods, each in map order; stock and
    // explicit ids keep theirs.
    for (int pass = 0; pass < 2; ++pass)
        for (const AFX_DISPMAP* m : chain)
            for (const AFX_DISPMAP_ENTRY* e = m->lpEntries; e && e->name; ++e) {
                if (e->method != (pass == 1)) continue;
                DISPID id = e->id == DISPID_UNKNOWN ? next++ : e->id;
                out.push_back({e->name, id, e});
            }
    return out;
}

HRESULT idsOfNames(const std::vector<DispMember>& members, LPOLESTR* names, UINT count, DISPID* ids)
{
    if (!names || !ids || count == 0) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    std::string name = win32::narrow(names[0]);
    for (const DispMember& m : members)
        if (strcasecmp(m.name.c_str(), name.c_str()) == 0) {
            ids[0] = m.id;
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    return DISP_E_UNKNOWNNAME;
}

namespace {

void fillException(EXCEPINFO* excep, const COleDispatchException& e)
{
    if (!excep) return;
    std::memset(excep, 0, sizeof *excep);
    excep->wCode = e.m_wCode;
    excep->scode = e.m_wCode ? 0 : e.m_scError;
    excep->bstrDescription = win32::bstrFromAnsi(static_cast<LPCSTR>(e.m_strDescription));
    excep->bstrSource = win32::bstrFromAnsi(static_cast<LPCSTR>(e.m_strSource));
    excep->dwHelpContext = e.m_dwHelpContext;
}

}  // namespace

HRESULT invokeMap(CCmdTarget& obj, const std::vector<DispMember>& members, DISPID id, WORD wFlags,
                  DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep, UINT* argErr)
{
    const AFX_DISPMAP_ENTRY* e = nullptr;
    for (const DispMember& m : members)
        if (m.id == id) e = m.entry;
    if (!e) return DISP_E_MEMBERNOTFOUND;
    static DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    try {
        if (!e->method) {
            if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
                if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
                Arg a;
                if (!coerce(params->rgvarg[0], e->vt, a)) {
                    if (argErr) *argErr = 0;
                    return DISP_E_TYPEMISMATCH;
                }
                e->put(obj, a);
                return S_OK;
            }
            if (!(wFlags & DISPATCH_PROPERTYGET) && !(wFlags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
            if (params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
            VARIANT v;
            VariantInit(&v);
            e->get(obj, &v);
            if (e->vt != VT_VARIANT && v.vt != e->vt) {
                VARIANT c;
                VariantInit(&c);
                if (SUCCEEDED(VariantChangeType(&c, &v, 0, e->vt))) {
                    VariantClear(&v);
                    v = c;
                }
            }
            if (result) *result = v;
            else VariantClear(&v);
            return S_OK;
        }
        const bool indexed = e->put != nullptr;
        size_t n = std::strlen(e->params);
        if (indexed && (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))) {
            // the indexes in order, then the value (rgvarg[0], the named put argument)
            if (params->cArgs != n + 1) return DISP_E_BADPARAMCOUNT;
            std::vector<Arg> args(n + 1);
            for (size_t i = 0; i <= n; ++i) {
                const VARIANT& v = i < n ? params->rgvarg[n - i] : params->rgvarg[0];
                const VARTYPE vt = i < n ? vtOfByte(static_cast<BYTE>(e->params[i])) : e->vt;
                if (!coerce(v, vt, args[i])) {
                    for (size_t k = 0; k <= i; ++k) releaseRef(args[k]);
                    if (argErr) *argErr = static_cast<UINT>(i < n ? n - i : 0);
                    return DISP_E_TYPEMISMATCH;
                }
            }
            e->put(obj, args[0]);
            for (Arg& a : args) releaseRef(a);
            return S_OK;
        }
        if (!(wFlags & DISPATCH_METHOD) && !(indexed && (wFlags & DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
        if (params->cArgs != n) return DISP_E_BADPARAMCOUNT;
        std::vector<Arg> args(n);
        for (size_t i = 0; i < n; ++i) {
            // The caller's arguments come last first.
            if (!coerce(params->rgvarg[n - 1 - i], vtOfByte(static_cast<BYTE>(e->params[i])), args[i])) {
                for (size_t k = 0; k <= i; ++k) releaseRef(args[k]);
                if (argErr) *argErr = static_cast<UINT>(n - 1 - i);
                return DISP_E_TYPEMISMATCH;
            }
        }
        e->call(obj, args.data(), e->vt, result);
        for (Arg& a : args) releaseRef(a);
        return S_OK;
    } catch (COleDispatchException* x) {
        fillException(excep, *x);
        x->Delete();
        return DISP_E_EXCEPTION;
    }
}

}  // namespace win32::activex
