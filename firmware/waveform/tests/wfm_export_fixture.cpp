// Writes the exports wfm_export_check.py reads back: one line per file on standard
// output, "<name>\t<host path>". Argument: an empty folder for the data root.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "paramdb/isdb_facade.h"
#include "ramDrv.h"
#include "vxfs.h"
#include "waveform/wfm_export.h"
#include "wfm_export_test_support.h"

using exporttest::Wave;

namespace {

int failures = 0;

// Only a return of 1 counts as written. A failure goes to standard error and into the count, so
// standard output names just the files that exist and the remaining exports still run.
void save(const char* name, uint32_t format, const Wave& w, const char* path, int32_t first, int32_t last)
{
    if (srWfmSaveWaveformInSpecialFormat(format, &w.header, &w.info, w.set.get(), path, first, last) != 1) {
        std::fprintf(stderr, "export %s failed\n", name);
        ++failures;
        return;
    }
    std::printf("%s\t%s\n", name, vxfsHostPath(path).c_str());
    // These two formats also write a header file, which gets a line of its own: "mathcad" is
    // followed by "mathcad_hdr".
    if (format == FILEmathcad || format == FILEmatlab) {
        char header[256];
        srWfmMathCadHeaderPath(path, header, sizeof header);
        std::printf("%s_hdr\t%s\n", name, vxfsHostPath(header).c_str());
    }
}

// Frames lie 1000 apart, so a value tells its frame: i = 5 of frame index 1 is 1050, exported as
// 1050 * 0.5 + 0.25 = 525.25.
int16_t ramp(uint32_t i, uint32_t frame) { return static_cast<int16_t>(10 * i + 1000 * frame); }

float withNaN(uint32_t i, uint32_t) { return i == 2 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(i); }

}   // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <empty folder>\n", argv[0]);
        return 2;
    }
    vxfsSetDataRoot(argv[1]);
    // The parent folder has to exist before its child. A failure here returns 2, apart from the 1
    // that stands for failed exports.
    if (dosFsMkfs("C:", ramDevCreate(nullptr, 512, 32, 8192, 0)) == nullptr || vxfsMkdir("C:\\MvlScope") != 0 ||
        vxfsMkdir("C:\\MvlScope\\Waveforms") != 0) {
        std::fprintf(stderr, "no disk C:\n");
        return 2;
    }
    exporttest::SettingsView settings;
    // The export reads its frame range through this global, so it must be set before the first
    // save.
    dbDirty = &settings;

    // Three points, the trigger at the second: times -1, 0, 1 ms.
    Wave three = exporttest::vectorWave<int16_t>(EXPLICIT_INT16, 3, 0, 1, ramp);
    three.build("probe A");
    save("csv3", FILEspreadCSV, three, "C:\\MvlScope\\Waveforms\\three.csv", 1, 3);

    Wave nan = exporttest::vectorWave<float>(EXPLICIT_FP32, 5, 0, 0, withNaN);
    nan.build("");
    save("nan", FILEspreadCSV, nan, "C:\\MvlScope\\Waveforms\\nan.csv", 1, 5);

    // Four frames of six points; then frame 2 alone.
    Wave frames = exporttest::vectorWave<int16_t>(EXPLICIT_INT16, 6, 4, 0, ramp);
    frames.build("seg");
    settings.longs[exporttest::kFrameStart] = 1;
    settings.longs[exporttest::kFrameStop] = 4;
    save("txt4", FILEspreadTXT, frames, "C:\\MvlScope\\Waveforms\\frames.txt", 1, 6);
    save("mathcad4", FILEmathcad, frames, "C:\\MvlScope\\Waveforms\\frames.dat", 1, 6);
    // The settings count frames from 1, so 2 selects frame index 1, whose samples start at 1000.
    settings.longs[exporttest::kFrameStart] = 2;
    settings.longs[exporttest::kFrameStop] = 2;
    save("txt1", FILEspreadTXT, frames, "C:\\MvlScope\\Waveforms\\frame2.txt", 1, 6);

    Wave six = exporttest::vectorWave<int16_t>(EXPLICIT_INT16, 6, 0, 2, ramp);
    six.build("");
    save("mathcad", FILEmathcad, six, "C:\\MvlScope\\Waveforms\\wave.dat", 1, 6);

    Wave record = exporttest::vectorWave<int16_t>(EXPLICIT_INT16, 500, 0, 0, ramp);
    record.build("");
    // The range starts past the 500 points and ends before it starts; the save must still return
    // 1.
    save("cut", FILEspreadCSV, record, "C:\\MvlScope\\Waveforms\\cut.csv", 600, 2);

    Wave zvh = exporttest::zvhWave(4, 3, EXPLICIT_COLUMN_ORDER);
    zvh.build("");
    save("zvh", FILEspreadCSV, zvh, "C:\\MvlScope\\Waveforms\\zvh.csv", 1, 4);
    save("zvhmathcad", FILEmatlab, zvh, "C:\\MvlScope\\Waveforms\\zvh.dat", 1, 4);

    // settings lives on this stack, so the global must not keep pointing at it after the return.
    dbDirty = nullptr;
    return failures == 0 ? 0 : 1;
}
