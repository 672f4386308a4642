// Reads a reference waveform file with the export library's reader and writes
// its samples with the waveform export: for system tests, which check both
// against a reader of their own.
//   refmem_export FILE.WFM OUT.TXT   prints the reader's sizes, increments and units
#include <cstdio>

#include "draveline.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: refmem_export FILE.WFM OUT.TXT\n");
        return 2;
    }
    CFile file;
    if (!file.Open(argv[1], CFile::modeRead | CFile::typeBinary)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    CCvxRefMem reader(&file);
    if (!reader.IsValid()) {
        std::printf("refused %s\n", static_cast<LPCSTR>(reader.Error()));
        return 1;
    }
    std::printf("horzSize %ld\nvertSize %ld\nframes %ld\nhorzIncrement %.17g\nhorzOffset %.17g\n"
                "vertIncrement %.17g\nvertOffset %.17g\nhorzUnits %s\nvertUnits %s\nformat %d\n",
                reader.GetHorzSize(), reader.GetVertSize(), reader.GetFrameCount(), reader.GetHorzIncrement(),
                reader.GetHorzOffset(), reader.GetVertIncrement(), reader.GetVertOffset(),
                static_cast<LPCSTR>(reader.GetHorzUnits()), static_cast<LPCSTR>(reader.GetVertUnits()),
                reader.SampleFormat());
    const int ok = ExportWaveform(0, argv[2], &reader, 0, reader.GetHorzSize() - 1, 1, FALSE, nullptr, 1, 1);
    file.Close();
    return ok ? 0 : 1;
}
