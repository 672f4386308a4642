// What a container sees of a widget's verbs and property pages: the verbs it
// lists, and a site that records each request for the property frame together
// with the pages the control names when asked.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "activex/afxocc.h"
#include "com/guid.h"
#include "com/objbase.h"

namespace verbsite {

// The verbs of obj as (number, name), in order.
inline std::vector<std::pair<LONG, std::string>> verbsOf(IOleObject* obj)
{
    std::vector<std::pair<LONG, std::string>> out;
    IEnumOLEVERB* e = nullptr;
    if (obj->EnumVerbs(&e) != S_OK || !e) return out;
    OLEVERB v;
    ULONG got = 0;
    while (e->Next(1, &v, &got) == S_OK && got == 1) {
        out.emplace_back(v.lVerb, win32::narrow(v.lpszVerbName));
        CoTaskMemFree(v.lpszVerbName);
    }
    e->Release();
    return out;
}

// The property pages obj names, as class-id texts.
inline std::vector<std::string> pagesOf(IUnknown* obj)
{
    std::vector<std::string> out;
    ISpecifyPropertyPages* spp = nullptr;
    if (FAILED(obj->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&spp)))) return out;
    CAUUID pages{0, nullptr};
    if (SUCCEEDED(spp->GetPages(&pages)))
        for (ULONG i = 0; i < pages.cElems; ++i) out.push_back(win32::guidText(pages.pElems[i]));
    CoTaskMemFree(pages.pElems);
    spp->Release();
    return out;
}

// A client site that shows no frame but records what it would show.
struct Site final : IOleClientSite, IOleControlSite {
    IUnknown* control = nullptr;  // not held
    std::vector<std::vector<std::string>> frames;  // the pages of each request
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
            *ppv = static_cast<IOleClientSite*>(this);
        else if (IsEqualIID(riid, IID_IOleControlSite)) *ppv = static_cast<IOleControlSite*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT OnControlWindowGone() override { return S_OK; }
    HRESULT ShowPropertyFrame() override
    {
        frames.push_back(control ? pagesOf(control) : std::vector<std::string>{});
        return S_OK;
    }
};

// A control made by class id outside any container, on a recording site.
struct Loose {
    Site site;
    IOleObject* object = nullptr;
    explicit Loose(REFCLSID clsid)
    {
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                    reinterpret_cast<void**>(&object))))
            object = nullptr;
        if (!object) return;
        site.control = object;
        object->SetClientSite(&site);
    }
    ~Loose()
    {
        if (!object) return;
        object->Close(0);
        object->Release();
    }
    HRESULT properties() { return object->DoVerb(1, nullptr, &site, 0, nullptr, nullptr); }
};

}  // namespace verbsite
