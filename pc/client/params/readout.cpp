#include "readout.h"

#include <cmath>
#include <cstring>
#include <string>

#include "ostrivel.h"
#include "winsock/winsock.h"

namespace {

struct Prefix {
    double from;
    double scale;
    const char* letter;
};

// First row that holds wins; below the last, yocto.
constexpr Prefix kPrefixes[] = {
    {1e24, 1e-24, "Y"}, {1e21, 1e-21, "Z"}, {1e18, 1e-18, "E"},   {1e15, 1e-15, "P"},  {1e12, 1e-12, "T"},
    {1e9, 1e-9, "G"},   {1e6, 1e-6, "M"},   {1e3, 1e-3, "k"},     {1.0, 1.0, ""},      {1e-3, 1e3, "m"},
    {1e-6, 1e6, "\xB5"}, {1e-9, 1e9, "n"},   {1e-12, 1e12, "p"},   {1e-15, 1e15, "f"},  {1e-18, 1e18, "a"},
    {1e-21, 1e21, "z"},
};


}  // namespace

void FormatReadoutNumber(double value, long digits, CString& text)
{
    if (std::isnan(value)) {
        text = "?";
        return;
    }
    if (std::isinf(value) || std::fabs(value) > 9e19) {
        text = "-";
        return;
    }
    const bool negative = value < 0;
    double v = negative ? -value : value;
    const char* prefix = "";
    double mantissa = 0;
    if (v != 0) {
        prefix = "y";
        mantissa = v * 1e24;
        for (const Prefix& p : kPrefixes) {
            if (v >= p.from) {
                prefix = p.letter;
                mantissa = v * p.scale;
                break;
            }
        }
    }
    const long integerDigits = mantissa >= 100 ? 3 : mantissa >= 10 ? 2 : 1;
    const long decimals = digits - integerDigits;
    CString formatted;
    if (decimals <= 0)
        formatted.Format("%.0f", mantissa);
    else
        formatted.Format("%.*f", static_cast<int>(decimals), mantissa);
    std::string number = static_cast<LPCSTR>(formatted);
    if (decimals > 0) {
        while (!number.empty() && number.back() == '0') number.pop_back();
        if (!number.empty() && number.back() == '.') number += '0';
    }
    text = ((negative ? "-" : "") + number + prefix).c_str();
}

long GetParamDigitsRightOfRadix(long id)
{
    return id == PARAM_histogram_boxX1 || id == PARAM_histogram_boxX2 || id == PARAM_horzCmdr_mainDTrigPosition ? 11 : 4;
}

CString LocalHostName()
{
    static char name[256];
    static bool obtained = false;
    if (!obtained) {
        std::memset(name, 0, sizeof name);
        WSADATA data{};
        const bool started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        if (gethostname(name, static_cast<int>(sizeof name)) == 0)
            obtained = true;
        else
            name[0] = '\0';
        if (started) WSACleanup();
    }
    return CString(name);
}
