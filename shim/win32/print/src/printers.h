// The printers of MVL_PRINTERS and their stored defaults.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gdi/page.h"
#include "print/print.h"

namespace win32::print {

struct Printer {
    std::string name;
    std::string driver;
    std::string port;
    double rollMm = 0;  // a roll printer's paper width; 0: sheets
};

// The driver's private bytes after the public part.
constexpr WORD kDriverExtra = 8;
constexpr DWORD kDriverTag = 0x504C564D;  // "MVLP"

std::vector<Printer> printers();
std::optional<Printer> findPrinter(const std::string& name);
// By name, or by port ("lpt1" and "LPT1:" name the printer on "LPT1:").
std::optional<Printer> findPrinterByNameOrPort(const std::string& name);
// The stored defaults (148 + kDriverExtra bytes); made on first use.
std::vector<BYTE> storedDefaults(const Printer& p);
bool storeDefaults(const Printer& p, const std::vector<BYTE>& devmode);
// The settings with the fields marked in `in` taken from it.
void mergeSettings(DEVMODEA& into, const DEVMODEA& in);
// The page those settings give on that printer.
win32::gdi::PageFormat pageFormat(const Printer& p, const DEVMODEA& dm);

}  // namespace win32::print
