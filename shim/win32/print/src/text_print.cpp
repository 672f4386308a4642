// Plain text on a printer: the device "PRN" (the default printer) and the printing
// of a text file. Lines go down the page in a fixed-pitch face; a form feed, or a
// full page, starts the next page; the job ends when the device is closed.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "base/last_error.h"
#include "files/char_device.h"
#include "files/file.h"
#include "kernel/handle.h"
#include "printers.h"

namespace win32::print {

namespace {

constexpr int kLinesPerPage = 66;
constexpr int kTabStop = 8;

// One print job from start() to finish(). The unfinished line, the open page and the row are kept
// between write() calls, so text may arrive cut at any point. The object owns its DC and font.
class TextJob {
public:
    explicit TextJob(const Printer& p) : printer_(p) {}
    ~TextJob() { finish(); }

    bool start()
    {
        // Null settings, so the job uses the printer's stored defaults.
        dc_ = CreateDCA(nullptr, printer_.name.c_str(), nullptr, nullptr);
        if (dc_ == nullptr)
            return false;
        DOCINFOA di{static_cast<int>(sizeof(DOCINFOA)), "Text", nullptr, nullptr, 0};
        if (StartDocA(dc_, &di) <= 0) {
            DeleteDC(dc_);
            dc_ = nullptr;
            return false;
        }
        int dpi = GetDeviceCaps(dc_, LOGPIXELSY);
        // Half an inch on each side. With 300 dpi and a height of 3508 the margin is 150, a line
        // is (3508 - 300) / 66 = 48 and the font height -40; the negative sign asks for character
        // height, not cell height.
        margin_ = dpi / 2;
        lineHeight_ = (GetDeviceCaps(dc_, VERTRES) - 2 * margin_) / kLinesPerPage;
        font_ = CreateFontA(-lineHeight_ * 5 / 6, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, FIXED_PITCH, "Fixedsys");
        return true;
    }

    // A line is drawn at its newline, so text after the last one waits in line_ until finish().
    bool write(const char* p, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            char c = p[i];
            if (c == '\n') {
                if (!putLine())
                    return false;
            } else if (c == '\f') {
                // A form feed first puts out the pending line. With no page open it does nothing
                // more, so one right after a full page adds no blank page.
                if (!line_.empty() && !putLine())
                    return false;
                if (pageOpen_)
                    endPage();
            } else if (c == '\r') {
                continue;
            } else if (c == '\t') {
                // Fills up to the next multiple of 8: at column 3 it adds five spaces, at column 8
                // eight.
                line_.append(kTabStop - line_.size() % kTabStop, ' ');
            } else {
                line_ += c;
            }
        }
        return ok_;
    }

    // May be called again: once dc_ is null it only returns the result, which lets the destructor
    // follow an explicit call. It also returns true when start() failed, so the caller must keep
    // that result itself.
    bool finish()
    {
        if (dc_ == nullptr)
            return ok_;
        if (!line_.empty())
            putLine();
        if (pageOpen_)
            endPage();
        // A job without pages is aborted instead of ended, but that alone is no error: an empty
        // file counts as printed.
        bool printed = pages_ > 0;
        if (printed && ok_)
            ok_ = EndDoc(dc_) > 0;
        else
            AbortDoc(dc_);
        DeleteObject(font_);
        DeleteDC(dc_);
        dc_ = nullptr;
        return ok_;
    }

private:
    // Opens a page only when a line needs one. An empty line draws nothing but still takes a row.
    bool putLine()
    {
        if (!pageOpen_) {
            if (StartPage(dc_) <= 0)
                return ok_ = false;
            pageOpen_ = true;
            row_ = 0;
            // Font and background mode are set again for each new page.
            SelectObject(dc_, font_);
            SetBkMode(dc_, TRANSPARENT);
        }
        if (!line_.empty())
            TextOutA(dc_, margin_, margin_ + row_ * lineHeight_, line_.data(), static_cast<int>(line_.size()));
        line_.clear();
        if (++row_ >= kLinesPerPage)
            endPage();
        return ok_;
    }

    void endPage()
    {
        if (EndPage(dc_) <= 0)
            ok_ = false;
        pageOpen_ = false;
        ++pages_;
    }

    Printer printer_;
    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    int margin_ = 0;
    int lineHeight_ = 1;
    std::string line_;
    int row_ = 0;
    int pages_ = 0;
    bool pageOpen_ = false;
    bool ok_ = true;
};

// Closing the device destroys the job, whose destructor prints the last line and ends the
// document; a failure at that point is not reported.
class PrinterDevice : public CharDevice {
public:
    explicit PrinterDevice(std::unique_ptr<TextJob> job) : job_(std::move(job)) {}
    bool write(const void* data, DWORD size) override
    {
        if (job_->write(static_cast<const char*>(data), size))
            return true;
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }

private:
    std::unique_ptr<TextJob> job_;
};

std::unique_ptr<CharDevice> openPrinterDevice(const std::string&)
{
    auto all = printers();
    if (all.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    auto job = std::make_unique<TextJob>(all.front());
    if (!job->start()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return std::make_unique<PrinterDevice>(std::move(job));
}

// The device is there for every program that links the print module.
[[maybe_unused]] const bool installed = [] {
    setCharDeviceOpener(&openPrinterDevice);
    return true;
}();

}  // namespace

}  // namespace win32::print

// Returns 0 when printed, 1 for an unknown printer, 2 when the file cannot be opened and 3 when
// printing fails.
int PrintTextFileA(LPCSTR printer, LPCSTR fileName)
{
    using namespace win32::print;
    auto p = printer ? findPrinterByNameOrPort(printer) : std::nullopt;
    if (!p)
        return 1;
    HANDLE f = fileName ? CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
                        : INVALID_HANDLE_VALUE;
    if (f == INVALID_HANDLE_VALUE)
        return 2;
    TextJob job(*p);
    bool ok = job.start();
    char buf[4096];
    DWORD got = 0;
    while (ok && ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0)
        ok = job.write(buf, got);
    CloseHandle(f);
    // finish() stands first so that it runs even after a failed write; the other order would skip
    // it.
    ok = job.finish() && ok;
    return ok ? 0 : 3;
}
