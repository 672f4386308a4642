// The user-mask file: saving the user mask as remote commands and recalling it
// through the command-file task.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "constraints/constraint_support.h"
#include "constraints/masks/mask_constraints.h"
#include "constraints/masks/mask_ids.h"
#include "constraints/save_recall_wfm/sr_wfm_files.h"
#include "diagnostics/error_reporter.h"
#include "hostlink/gpib/gpib_enums.h"
#include "hostlink/gpib/gpib_io_control.h"
#include "masks/mask_file_writers.h"
#include "masks/mask_segments.h"
#include "platform/sys_log.h"
#include "vxfs.h"

using namespace msk;

namespace {

constexpr uint32_t kErrMediaFull = 44;
constexpr uint32_t kErrMediaProtected = 45;
constexpr uint32_t kErrNameTooLong = 48;
constexpr uint32_t kErrNotFound = 49;
constexpr uint32_t kErrRecall = 57;

void report(uint32_t error)
{
    if (ErrorReporterPtr != nullptr)
        ErrorReporterPtr->addError(error);
}

// The label as a quoted string: a quote inside is doubled, so the label stays one
// argument and never ends the command it belongs to.
std::string quoted(const dbmsNString& label)
{
    std::string out = "\"";
    const int32_t n = label.numChars < 0 ? 0 : std::min(label.numChars, DBMS_NSTRING_MAX_CHARS - 1);
    for (int32_t i = 0; i < n; ++i) {
        out += label.chars[i];
        if (label.chars[i] == '"')
            out += '"';
    }
    return out + "\"";
}

const char* mnemonic(uint32_t paramId, uint32_t value)
{
    const char* text = gpibGetEnumStr(paramId, value);
    return text != nullptr ? text : "0";
}

bool writeFile(FILE* f, void** args)
{
    const auto& label = *static_cast<const dbmsNString*>(args[10]);
    const auto* user = static_cast<const dbmsBlock*>(args[19]);
    bool ok = true;
    ok = fWMaskNR3GPIB(f, ":MASK:USER:AMP", *static_cast<const float*>(args[4]), ";") > 0 && ok;
    ok = fWMaskNR1GPIB(f, ":MASK:USER:PATTERNBITS", *static_cast<const int16_t*>(args[5]), ";") > 0 && ok;
    ok = fWMaskNR1GPIB(f, ":MASK:USER:PRESAMPBITS", *static_cast<const int16_t*>(args[6]), ";") > 0 && ok;
    ok = fWMaskNR3GPIB(f, ":MASK:USER:WID", *static_cast<const double*>(args[7]), ";") > 0 && ok;
    ok = fWMaskNR3GPIB(f, ":MASK:USER:HSCA", *static_cast<const double*>(args[8]), ";") > 0 && ok;
    ok = fWMaskNR3GPIB(f, ":MASK:USER:HTRIGPOS", *static_cast<const float*>(args[9]), ";") > 0 && ok;
    ok = std::fprintf(f, "%s %s%s", ":MASK:USER:LAB", quoted(label).c_str(), ";") > 0 && ok;
    ok = fWMaskNR3GPIB(f, ":MASK:USER:TRIGTOSAMP", *static_cast<const double*>(args[11]), ";") > 0 && ok;
    ok = fWMaskNR1GPIB(f, ":MASK:USER:RECO", *static_cast<const int32_t*>(args[12]), ";") > 0 && ok;
    ok = fWMaskNR3GPIB(f, ":MASK:USER:VSCA", *static_cast<const float*>(args[13]), ";") > 0 && ok;
    ok = fWMaskNR3GPIB(f, ":MASK:USER:VPOS", *static_cast<const float*>(args[14]), ";") > 0 && ok;
    ok = fWMaskNR3GPIB(f, ":MASK:USER:VOFFS", *static_cast<const float*>(args[15]), ";") > 0 && ok;
    ok = fWMaskNR3GPIB(f, ":MASK:USER:BITR", *static_cast<const double*>(args[16]), ";") > 0 && ok;
    ok = std::fprintf(f, "%s %s%s", ":MASK:USER:SERIALTRIG",
                      mnemonic(maskUser_commTrigger, *static_cast<const uint32_t*>(args[17])), ";") > 0 && ok;
    for (int32_t s = 0; s < kMaskSegments; ++s) {
        const int32_t count = maskSegmentCount(user[s]);
        if (count == 0)
            continue;
        ok = std::fprintf(f, "%s%d%s ", ":MASK:USER:SEG", static_cast<int>(s + 1), ":POINTS") > 0 && ok;
        for (int32_t v = 1; v <= count; ++v) {
            float x, y;
            maskSegmentVertex(user[s], v, &x, &y);
            char tx[64], ty[64];
            maskRealText(x, tx, sizeof tx);
            maskRealText(y, ty, sizeof ty);
            ok = std::fprintf(f, "%s%s,%s", v > 1 ? "," : "", tx, ty) > 0 && ok;
        }
        ok = std::fputs(";", f) >= 0 && ok;
    }
    ok = std::fprintf(f, "%s %s%s", ":MASK:AUTOSET:STANDARD",
                      mnemonic(maskAutoset_selection, *static_cast<const uint32_t*>(args[18])), ";") > 0 && ok;
    return ok;
}

}  // namespace

// Output: the save command. Inputs: file name, amplitude, total and pre-sample
// bits, bit width, horizontal scale and position, label, trigger-to-sample time,
// record length, vertical scale, position and offset, comm bit rate, user coding,
// mask-autoset standard, user segments.
int32_t maskEditSaveUserMask(int32_t, void** args)
{
    auto* command = static_cast<uint32_t*>(args[2]);
    const auto& name = *static_cast<const dbmsNString*>(args[3]);
    if (*command == DONE)
        return 0;
    char path[128];
    const uint32_t nameError = srwfm::checkSaveName(name, path);
    if (nameError == kErrNameTooLong) {
        report(kErrNameTooLong);
        return 1;
    }
    *command = DONE;
    if (nameError != 0) {
        report(nameError);
        return 0x100;
    }
    FILE* f = vxfsFopen(path, "wb");
    if (f == nullptr) {
        report(kErrMediaProtected);
        return 0x100;
    }
    bool ok = writeFile(f, args);
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        vxfsRemove(path);
        report(kErrMediaFull);
        return 0x100;
    }
    return 0;
}

// Outputs: the recall command, recall active, 16 user segments, the selection,
// selected segment and vertex, the user label. Inputs: file name, recall status.
int32_t maskEditRecallUserMask(int32_t, void** args)
{
    auto* command = static_cast<uint32_t*>(args[2]);
    auto* active = static_cast<uint32_t*>(args[3]);
    auto* selection = static_cast<uint32_t*>(args[20]);
    auto* label = static_cast<dbmsNString*>(args[23]);
    const auto& name = *static_cast<const dbmsNString*>(args[24]);
    const int16_t status = *static_cast<const int16_t*>(args[25]);

    if (*command == START) {
        if (name.numChars > 99) {
            report(kErrNameTooLong);
            return 1;
        }
        for (int32_t s = 0; s < kMaskSegments; ++s)
            emptyMaskSegment(*static_cast<dbmsBlock*>(args[4 + s]));
        label->fillWith("User Mask");
        std::string path(name.chars, static_cast<size_t>(name.numChars < 0 ? 0 : name.numChars));
        // The command-file task runs only files on the instrument's disks; any
        // other name comes back as not found.
        if (gpibFilePseudoParser(path.c_str(), mask_recall, DONE, mask_recallError) != 0) {
            // Only without the transaction manager's task (a bare store): nothing
            // can run the file, so the command ends here.
            SYS_logMsg("maskEditRecallUserMask: no command-file task runs the file\n");
            *command = DONE;
            return 0;
        }
        *active = ON;
        return 0;
    }
    *active = OFF;
    if (status == 0) {
        if (*selection == MASKuser) {
            maskSelectionFromGPIB = 1;
            *selection = MASKuserOther;
            *static_cast<int16_t*>(args[21]) = 1;
            *static_cast<int16_t*>(args[22]) = 1;
        }
    } else if (status == kGpibFileNotFound) {
        report(kErrNotFound);
    } else {
        report(kErrRecall);
    }
    return 0;
}
