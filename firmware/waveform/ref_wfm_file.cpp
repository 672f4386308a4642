#include "waveform/ref_wfm_file.h"

#include <cstring>

#include "platform/sys_assert.h"
#include "vxfs.h"

int binFileCopy(const char* from, const char* to)
{
    FILE* in = vxfsFopen(from, "rb");
    if (in == nullptr)
        return -1;
    FILE* out = vxfsFopen(to, "wb");
    if (out == nullptr) {
        std::fclose(in);
        return -1;
    }
    char buffer[4096];
    size_t n = 0;
    bool ok = true;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        ok = std::fwrite(buffer, 1, n, out) == n;
    ok = ok && !std::ferror(in);
    std::fclose(in);
    ok = std::fclose(out) == 0 && ok;
    return ok ? 0 : -1;
}

void srWfmRefFilePath(int32_t ref, char* out, size_t outSize)
{
    SYS_ASSERT(ref >= 1 && ref <= 4);
    std::snprintf(out, outSize, "%sCVX_REF%d.WFM", kRefWfmDirectory, static_cast<int>(ref));
}
