// A control's verbs as its container lists and runs them, and the property
// pages it names when the properties verb asks the site for a frame.
#include "host_fixture.h"

namespace verbs {

constexpr CLSID kQuorrel = {0x5E7A0A00, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x04}};

std::vector<std::string> pagesOf(IUnknown* obj)
{
    std::vector<std::string> out;
    ISpecifyPropertyPages* spp = nullptr;
    if (FAILED(obj->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&spp)))) return {"<none>"};
    CAUUID pages{99, nullptr};
    if (FAILED(spp->GetPages(&pages))) out.push_back("<failed>");
    for (ULONG i = 0; i < pages.cElems; ++i) out.push_back(win32::guidText(pages.pElems[i]));
    CoTaskMemFree(pages.pElems);
    spp->Release();
    return out;
}

// A site that records each request for a property frame with the pages the
// control names at that moment.
struct FrameSite final : IOleClientSite, IOleControlSite {
    IUnknown* control = nullptr;
    std::vector<std::vector<std::string>> frames;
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
        frames.push_back(pagesOf(control));
        return S_OK;
    }
};

const std::vector<std::string> kQuorrelPages = {"{5E7A0A00-0000-4000-8000-00000000A006}",
                                                "{7EBDAAE0-8120-11CF-899F-00AA00688B10}",
                                                "{7EBDAAE1-8120-11CF-899F-00AA00688B10}"};

}  // namespace verbs

TEST_F(HostTest, AControlListsEditAndPropertiesAndRunsThem)
{
    HostWnd host;
    CWnd widget;
    ASSERT_TRUE(widget.CreateControl(verbs::kQuorrel, "w", WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 30}, &host, 50));
    IOleObject* obj = widget.m_pCtrlSite->m_pObject;
    ASSERT_NE(obj, nullptr);

    // Asked for three at once, the enumerator gives the two there are; a clone
    // goes on from where it was made, Reset starts again.
    IEnumOLEVERB* e = nullptr;
    ASSERT_EQ(obj->EnumVerbs(&e), S_OK);
    OLEVERB v[3]{};
    ULONG got = 0;
    EXPECT_EQ(e->Next(3, v, &got), S_FALSE);
    ASSERT_EQ(got, 2u);
    EXPECT_EQ(v[0].lVerb, OLEIVERB_PRIMARY);
    EXPECT_EQ(win32::narrow(v[0].lpszVerbName), "Edit");
    EXPECT_EQ(v[1].lVerb, 1);
    EXPECT_EQ(win32::narrow(v[1].lpszVerbName), "Properties");
    for (ULONG i = 0; i < got; ++i) {
        EXPECT_EQ(v[i].grfAttribs, static_cast<DWORD>(OLEVERBATTRIB_ONCONTAINERMENU));
        CoTaskMemFree(v[i].lpszVerbName);
    }
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Skip(1), S_OK);
    IEnumOLEVERB* clone = nullptr;
    ASSERT_EQ(e->Clone(&clone), S_OK);
    EXPECT_EQ(clone->Next(1, v, nullptr), S_OK);
    EXPECT_EQ(win32::narrow(v[0].lpszVerbName), "Properties");
    CoTaskMemFree(v[0].lpszVerbName);
    EXPECT_EQ(clone->Next(1, v, &got), S_FALSE);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(e->Skip(2), S_FALSE);
    clone->Release();
    e->Release();

    // Edit activates the control for editing: it takes the focus.
    ::SetFocus(host.m_hWnd);
    ASSERT_NE(::GetFocus(), widget.m_hWnd);
    EXPECT_EQ(obj->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(::GetFocus(), widget.m_hWnd);

    // Verbs it does not have, positive or standard.
    EXPECT_EQ(obj->DoVerb(7, nullptr, nullptr, 0, nullptr, nullptr), OLEOBJ_S_INVALIDVERB);
    EXPECT_EQ(obj->DoVerb(-3, nullptr, nullptr, 0, nullptr, nullptr), E_NOTIMPL);
    // This container's sites show no property frame: the verb fails, the control stays.
    EXPECT_EQ(obj->DoVerb(1, nullptr, nullptr, 0, nullptr, nullptr), E_FAIL);
    EXPECT_TRUE(::IsWindow(widget.m_hWnd));
    EXPECT_EQ(verbs::pagesOf(obj), verbs::kQuorrelPages);
}

TEST_F(HostTest, ThePropertiesVerbAsksTheSiteWhichFindsThePagesInOrder)
{
    verbs::FrameSite site;
    IOleObject* obj = nullptr;
    ASSERT_EQ(CoCreateInstance(verbs::kQuorrel, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                               reinterpret_cast<void**>(&obj)),
              S_OK);
    site.control = obj;
    ASSERT_EQ(obj->SetClientSite(&site), S_OK);
    EXPECT_EQ(obj->DoVerb(1, nullptr, &site, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(obj->DoVerb(OLEIVERB_PROPERTIES, nullptr, &site, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(site.frames, (std::vector<std::vector<std::string>>{verbs::kQuorrelPages, verbs::kQuorrelPages}));
    // Without a window or a place for one, Edit cannot activate it.
    EXPECT_EQ(obj->DoVerb(OLEIVERB_PRIMARY, nullptr, &site, 0, nullptr, nullptr), E_FAIL);
    obj->Close(0);
    obj->Release();

    // A control that names no pages gives an empty list.
    CLSID brindle;
    ASSERT_EQ(CLSIDFromProgID(u"BRINDLE.BrindleCtrl.1", &brindle), S_OK);
    IUnknown* other = nullptr;
    ASSERT_EQ(CoCreateInstance(brindle, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&other)),
              S_OK);
    EXPECT_EQ(verbs::pagesOf(other), std::vector<std::string>{});
    other->Release();
}
