/*
 * Answers hold time and line count queries from one constant table; both getters share a linear
 * search by format identifier and assert when it finds no row.
 */
#include "constraints/conversions/video_format.h"

#include "platform/sys_assert.h"
#include "shellSym.h"

namespace {

struct VideoFormatRow {
    uint32_t format;
    // Rounded decimals: 0.04167 stands for 1/24 s and 0.02083 for 1/48 s.
    double holdTime;   // seconds
    int32_t lines;
};

// Rows are matched by identifier, so their order is free. The custom format has a row too and
// yields 0 s and 3000 lines instead of an assertion.
const VideoFormatRow videoFormats[] = {
    {TRIGvideoFormatNTSC, 0.0167, 525},      {TRIGvideoFormatPAL, 0.02, 625},
    {TRIGvideoFormatSECAM, 0.02, 625},       {TRIGvideoFormat480p, 0.0167, 525},
    {TRIGvideoFormat720p, 0.0167, 750},      {TRIGvideoFormat1080i60, 0.0167, 1125},
    {TRIGvideoFormat1080i50, 0.02, 1125},    {TRIGvideoFormat1080p24, 0.04167, 1125},
    {TRIGvideoFormat1080p25, 0.04, 1125},    {TRIGvideoFormat1080sf24, 0.02083, 1125},
    {TRIGvideoFormatCustom, 0.0, 3000},
};

// The result points into the constant table, so callers neither free nor change it; null means no
// row matched.
const VideoFormatRow* videoFormatRow(uint32_t format)
{
    for (const VideoFormatRow& row : videoFormats) {
        if (row.format == format)
            return &row;
    }
    return nullptr;
}

}  // namespace

double GetVideoHoldTimeForFormat(uint32_t format)
{
    const VideoFormatRow* row = videoFormatRow(format);
    if (row == nullptr)
        SYS_ASSERT(0);
    return row->holdTime;
}

int32_t GetVideoNumLinesForFormat(uint32_t format)
{
    const VideoFormatRow* row = videoFormatRow(format);
    if (row == nullptr)
        SYS_ASSERT(0);
    return row->lines;
}

// The kernel shell reaches every global function.
SHELL_FUNC(GetVideoHoldTimeForFormat);
SHELL_FUNC(GetVideoNumLinesForFormat);
