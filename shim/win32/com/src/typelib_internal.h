// The in-memory type library: one ITypeLib owning one ITypeInfo per type; the
// type infos share the library's reference count, so a type info keeps its
// library (and the libraries it imports) alive.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "com/typeinfo.h"
#include "typelib_format.h"

namespace win32::com {

class TypeLibObject;

class TypeInfoObject final : public ITypeInfo2 {
public:
    TypeInfoObject(TypeLibObject& lib, UINT index) : lib_(lib), index_(index) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeAttr(TYPEATTR** ppTypeAttr) override;
    HRESULT GetTypeKind(TYPEKIND* pTypeKind) override;
    HRESULT GetTypeFlags(ULONG* pTypeFlags) override;
    HRESULT GetFuncIndexOfMemId(MEMBERID memid, INVOKEKIND invKind, UINT* pFuncIndex) override;
    HRESULT GetTypeComp(ITypeComp** ppTComp) override;
    HRESULT GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) override;
    HRESULT GetVarDesc(UINT index, VARDESC** ppVarDesc) override;
    HRESULT GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) override;
    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) override;
    HRESULT GetImplTypeFlags(UINT index, INT* pImplTypeFlags) override;
    HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override;
    HRESULT Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                   EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
    HRESULT GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                             BSTR* pBstrHelpFile) override;
    HRESULT GetDllEntry(MEMBERID memid, INVOKEKIND invKind, BSTR* pBstrDllName, BSTR* pBstrName,
                        WORD* pwOrdinal) override;
    HRESULT GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) override;
    HRESULT AddressOfMember(MEMBERID memid, INVOKEKIND invKind, PVOID* ppv) override;
    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, PVOID* ppvObj) override;
    HRESULT GetMops(MEMBERID memid, BSTR* pBstrMops) override;
    HRESULT GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) override;
    void ReleaseTypeAttr(TYPEATTR* pTypeAttr) override;
    void ReleaseFuncDesc(FUNCDESC* pFuncDesc) override;
    void ReleaseVarDesc(VARDESC* pVarDesc) override;

    const typelib::TypeEntry& entry() const;
    TypeLibObject& lib() { return lib_; }

    // The base interface's type info (first implemented type of an interface or
    // dispinterface), counted; null when there is none.
    ITypeInfo* baseTypeInfo();

private:
    TypeLibObject& lib_;
    UINT index_;
};

class TypeLibObject final : public ITypeLib {
public:
    static TypeLibObject* create(typelib::Library lib);  // one reference

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    UINT GetTypeInfoCount() override;
    HRESULT GetTypeInfo(UINT index, ITypeInfo** ppTInfo) override;
    HRESULT GetTypeInfoType(UINT index, TYPEKIND* pTKind) override;
    HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) override;
    HRESULT GetLibAttr(TLIBATTR** ppTLibAttr) override;
    HRESULT GetTypeComp(ITypeComp** ppTComp) override;
    HRESULT GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                             BSTR* pBstrHelpFile) override;
    HRESULT IsName(LPOLESTR szNameBuf, ULONG lHashVal, BOOL* pfName) override;
    HRESULT FindName(LPOLESTR szNameBuf, ULONG lHashVal, ITypeInfo** ppTInfo, MEMBERID* rgMemId,
                     USHORT* pcFound) override;
    void ReleaseTLibAttr(TLIBATTR* pTLibAttr) override;

    const typelib::Library& model() const { return lib_; }
    // The type info a reference names (counted), loading an imported library on
    // first use.
    HRESULT refTypeInfo(uint32_t ref, ITypeInfo** out);

private:
    explicit TypeLibObject(typelib::Library lib);
    ~TypeLibObject();

    std::atomic<ULONG> refs_{1};
    typelib::Library lib_;
    std::vector<std::unique_ptr<TypeInfoObject>> infos_;
    std::mutex importLock_;
    std::vector<ITypeLib*> imports_;
};

// The platform's own library of IUnknown and IDispatch ("stdole2.tlb").
ITypeLib* stdOleLibrary();
// A new TYPEDESC chain for a type of the library (free with freeTypeDesc).
void buildTypeDesc(const typelib::TypeChain& type, TYPEDESC& out);
void freeTypeDesc(TYPEDESC& desc);

// Names compare without regard to case (ASCII and code page 1252 letters).
bool sameName(std::string_view a, std::string_view b);

}  // namespace win32::com
