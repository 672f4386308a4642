// Ulvastra: the instrument's model and the user-interface features it has.
#pragma once

#include <cstdint>

#include "mfc/string.h"

class CUIModelSpecificFeatures {
public:
    // The code's low two bits pick one of the four feature words; true when that
    // word has any of the code's other bits.
    static BOOL TestFeature(unsigned long code);

protected:
    static uint32_t s_features[4];
};

class CUIFeatures : public CUIModelSpecificFeatures {
public:
    CUIFeatures();
    ~CUIFeatures();

    // Once per process: the model from "hwAccount_Scope_config", else the
    // registry value "Model", and the feature words of the model table.
    BOOL InitializeFromISDB(CString host);
    CString GetModelID();
    // 4 when the model has the four-channel feature, else 2.
    int GetNumChannels();
    BOOL IsQrs5model();
    // The model's help file name; the caller deletes it (delete[]).
    char* GetHelpFileName();

    static CString csTheModelsID;

private:
    static bool s_initialized;
};
