/*
 * Builds a reference file's path from its number, and gets an unreadable file out of the way by
 * renaming it, unless an earlier set-aside copy holds that name.
 */
#include "waveform/ref_wfm_file.h"

#include <cstring>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "vxfs.h"

int32_t srWfmSetAsideUnreadableRefFile(int32_t ref)
{
    char path[64];
    srWfmRefFilePath(ref, path, sizeof path);
    if (!vxfsExists(path))
        return 0;
    // The path has at most 63 characters; 4 for the suffix and a terminator make 68.
    char bad[72];
    std::snprintf(bad, sizeof bad, "%s.bad", path);
    // The log task prints later: only numbers go into the line.
    if (vxfsExists(bad) || vxfsRename(path, bad) != 0) {
        SYS_logMsg("ERROR: reference %d file CVX_REF%d.WFM cannot be read and is left in place\n", ref, ref);
        return -1;
    }
    SYS_logMsg("ERROR: reference %d file cannot be read; kept as CVX_REF%d.WFM.bad\n", ref, ref);
    return 0;
}

void srWfmRefFilePath(int32_t ref, char* out, size_t outSize)
{
    SYS_ASSERT(ref >= 1 && ref <= 4);
    std::snprintf(out, outSize, "%sCVX_REF%d.WFM", kRefWfmDirectory, static_cast<int>(ref));
}
