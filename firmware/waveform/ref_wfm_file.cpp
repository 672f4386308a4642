#include "waveform/ref_wfm_file.h"

#include <cstring>

#include "platform/sys_assert.h"
#include "vxfs.h"

void srWfmRefFilePath(int32_t ref, char* out, size_t outSize)
{
    SYS_ASSERT(ref >= 1 && ref <= 4);
    std::snprintf(out, outSize, "%sCVX_REF%d.WFM", kRefWfmDirectory, static_cast<int>(ref));
}
