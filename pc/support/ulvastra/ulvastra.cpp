/*
 * Finds the instrument's model once and keeps it, with its four feature words, in statics shared
 * by all CUIFeatures objects. The name comes from the scope server or, failing that, from the
 * registry, and a table row turns it into feature bits and a help file. Until InitializeFromISDB
 * succeeds, every feature tests false and the model ID is empty.
 */
#include "ulvastra.h"

#include <cstring>

#include "registry/registry.h"
#include "scope_server.h"
#include "server_list.h"

namespace {

constexpr const char* kSmallSeries = "Qrs5";

struct ModelRow {
    const char* model;
    uint32_t features[4];
    const char* helpFile;
};

// Coupling LEDs (8), serial pattern trigger (64), fast acquisition (0x4000), roll
// (0x10000), segmented acquisition (0x20000), XY displays (0x40000), advanced math
// (0x800000) and four channels (0x2000000); the communication features (32, 4096,
// 8192) only where the model has them.
constexpr uint32_t kSmallSeriesWord0 = 8 | 64 | 0x4000 | 0x10000 | 0x20000 | 0x40000 | 0x800000 | 0x2000000;
constexpr uint32_t kOpticalWord0 = kSmallSeriesWord0 | 32 | 4096 | 8192;
// The two-channel member of the small series: no four-channel bit.
constexpr uint32_t kTwoChannelWord0 = kSmallSeriesWord0 & ~0x2000000u;

const ModelRow kModels[] = {
    {"Qrs5105", {kSmallSeriesWord0, 0, 0, 0}, "Qrs5000.hlp"},
    {"Qrs5110", {kSmallSeriesWord0, 0, 0, 0}, "Qrs5000.hlp"},
    {"Bvq5105", {kOpticalWord0, 0, 0, 0}, "Bvq5000.hlp"},
    {"Bvq5110", {kOpticalWord0, 0, 0, 0}, "Bvq5000.hlp"},
    {"Qrs5810", {kTwoChannelWord0, 0, 0, 0}, "Qrs5000.hlp"},
};

const ModelRow* modelRow(const CString& model)
{
    for (const ModelRow& r : kModels)
        if (model == r.model) return &r;
    return nullptr;
}

CString registryModel()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return CString();
    char text[128] = {};
    // One byte is held back, so a value stored without its terminator still ends at the zeroed
    // last byte.
    DWORD size = sizeof text - 1, type = 0;
    const LONG r = RegQueryValueExA(key, "Model", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS || type != REG_SZ) return CString();
    return CString(text);
}

}  // namespace

uint32_t CUIModelSpecificFeatures::s_features[4] = {};
CString CUIFeatures::csTheModelsID;
bool CUIFeatures::s_initialized = false;

BOOL CUIModelSpecificFeatures::TestFeature(unsigned long code)
{
    // The code 32 | 1 tests bit 5 of word 1, which is 0 in every table row; codes 0 to 3 leave no
    // bits to test and give FALSE.
    return (s_features[code & 3] & (code & ~3ul)) != 0 ? TRUE : FALSE;
}

CUIFeatures::CUIFeatures() = default;
CUIFeatures::~CUIFeatures() = default;

BOOL CUIFeatures::InitializeFromISDB(CString host)
{
    if (s_initialized) return TRUE;
    CString model;
    CScopeServer* server = GetScopeServer(host);
    if (!server || server->GetValue(CString("hwAccount_Scope_config"), model, -1, 0, 63) != 0 || model.IsEmpty())
        model = registryModel();
    // Nothing is stored on this path, so a later call tries both sources again.
    if (model.IsEmpty()) return FALSE;
    csTheModelsID = model;
    const ModelRow* row = modelRow(model);
    // A model missing from the table still counts as initialized, with all features off and the
    // default help file.
    for (int i = 0; i < 4; ++i) s_features[i] = row ? row->features[i] : 0;
    s_initialized = true;
    return TRUE;
}

CString CUIFeatures::GetModelID() { return csTheModelsID; }

BOOL CUIFeatures::IsQrs5model() { return csTheModelsID.Left(4) == kSmallSeries ? TRUE : FALSE; }

char* CUIFeatures::GetHelpFileName()
{
    const ModelRow* row = modelRow(csTheModelsID);
    const char* name = row ? row->helpFile : "Qrs5000.hlp";
    char* copy = new char[std::strlen(name) + 1];
    std::strcpy(copy, name);
    return copy;
}
