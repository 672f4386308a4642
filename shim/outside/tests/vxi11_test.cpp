// The VXI-11 server component through COM as the LAN server panel reaches it: a
// fresh instance per call, the methods by their slot in the dual interface.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "base/settings.h"
#include "outside/vxi11.h"

namespace {

struct Vxi11 : ::testing::Test {
    std::string folder;
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        std::filesystem::path root = base ? base : "/tmp";
        std::filesystem::create_directories(root);
        std::string pattern = (root / "vxi11_XXXXXX").string();
        folder = mkdtemp(pattern.data());
        std::filesystem::create_directories(folder + "/registry");
        for (const auto& f : std::filesystem::directory_iterator(BUILD_REGISTRY))
            if (f.path().extension() == ".txt")
                std::filesystem::copy(f.path(), folder + "/registry");
        setenv("MVL_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
        setenv("MVL_WIN32_RUNTIME", (folder + "/runtime").c_str(), 1);
        std::filesystem::create_directories(folder + "/runtime");
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override
    {
        CoUninitialize();
        std::filesystem::remove_all(folder);
    }

    // One call on a fresh instance through the slot: 8 start, 9 stop, 12 state.
    HRESULT call(int slot, LONG* state = nullptr, DWORD context = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER
                                                                   | CLSCTX_LOCAL_SERVER)
    {
        IUnknown* unk = nullptr;
        HRESULT hr = CoCreateInstance(CLSID_Vxi11Server, nullptr, context, IID_IUnknown, reinterpret_cast<void**>(&unk));
        if (FAILED(hr))
            return hr;
        void* p = nullptr;
        hr = unk->QueryInterface(IID_IVxi11Server, &p);
        unk->Release();
        if (FAILED(hr))
            return hr;
        // The table read by position, as a caller without our header would.
        using Plain = HRESULT (*)(void*);
        using Out = HRESULT (*)(void*, LONG*);
        void** table = *static_cast<void***>(p);
        hr = slot == 12 ? reinterpret_cast<Out>(table[slot - 1])(p, state) : reinterpret_cast<Plain>(table[slot - 1])(p);
        static_cast<IUnknown*>(p)->Release();
        return hr;
    }
};

TEST_F(Vxi11, StartsReportsStopsAndStopsOnItsOwn)
{
    LONG state = -1;
    ASSERT_EQ(call(12, &state), S_OK);
    EXPECT_EQ(state, 0);  // never started
    ASSERT_EQ(call(8), S_OK);
    ASSERT_EQ(call(12, &state), S_OK);
    EXPECT_EQ(state, 1);
    ASSERT_EQ(call(9), S_OK);
    ASSERT_EQ(call(12, &state), S_OK);
    EXPECT_EQ(state, 0);
    ASSERT_EQ(call(8), S_OK);
    // Stopped on its own: the shared state set by the test.
    std::ofstream(folder + "/runtime/vxi11-server") << "0\n";
    ASSERT_EQ(call(12, &state), S_OK);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(call(12, nullptr), E_POINTER);
}

TEST_F(Vxi11, TheSameStateLateBound)
{
    IDispatch* d = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Vxi11Server, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&d)),
              S_OK);
    WCHAR start[] = {'S', 't', 'a', 'r', 't', 0};
    WCHAR run[] = {'R', 'u', 'n', 'n', 'i', 'n', 'g', 0};
    LPOLESTR names[] = {start, run};
    DISPID ids[2] = {0, 0};
    ASSERT_EQ(d->GetIDsOfNames(IID_NULL, names, 2, 0, ids), S_OK);
    DISPPARAMS none{};
    ASSERT_EQ(d->Invoke(ids[0], IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(d->Invoke(ids[1], IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 1);
    d->Release();
}

TEST_F(Vxi11, UnregisteredCreationFails)
{
    // The registry without the component: as on a PC where it is not installed.
    std::filesystem::remove_all(folder + "/registry");
    std::filesystem::create_directories(folder + "/registry");
    LONG state = 0;
    EXPECT_EQ(call(12, &state), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(call(8, nullptr, CLSCTX_INPROC_SERVER), REGDB_E_CLASSNOTREG);
}

}  // namespace
