// The readout manager without its readouts: it keeps the operations and appends one
// line per call to the file named by MVL_PANDREL_LOG, so that the main program's
// use of it can be followed from outside; it draws nothing.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "ReadoutManager.h"
#include "gdi/gdi.h"
#include "mfc/gdi.h"

namespace {

void Log(const char* format, ...)
{
    const char* path = std::getenv("MVL_PANDREL_LOG");
    if (!path || !*path) return;
    FILE* f = std::fopen(path, "a");
    if (!f) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fputc('\n', f);
    std::fclose(f);
}

const char* Kind(CDC* dc)
{
    if (!dc || !dc->GetSafeHdc()) return "none";
    return GetObjectType(dc->GetSafeHdc()) == OBJ_MEMDC ? "memory" : "screen";
}

// Only trivially destructible members: the caller frees the object without
// running a destructor.
class ReadoutManager final : public IReadoutManager {
public:
    void Connect(SharedData* data, HWND view, UINT paintMessage) override
    {
        m_data = data;
        Log("Connect %p %p %u", static_cast<void*>(data), static_cast<void*>(view), paintMessage);
    }
    void Draw(CDC* dc) override { Log("Draw %s", Kind(dc)); }
    void UpdateLayout() override { Log("UpdateLayout %d", m_data ? m_data->DisplayLayout : -1); }
    void DrawSideReadouts(CDC* dc) override { Log("DrawSideReadouts %s", Kind(dc)); }
    void SetLowerWindowShown(int shown) override { Log("SetLowerWindowShown %d", shown); }
    int HitTest(int x, int y) override
    {
        Log("HitTest %d %d", x, y);
        return 0;
    }
    void ButtonUp(int x, int y) override { Log("ButtonUp %d %d", x, y); }
    void MouseMove(int x, int y) override { Log("MouseMove %d %d", x, y); }
    void Disconnect() override
    {
        m_data = nullptr;
        Log("Disconnect");
    }
    void SetKnobActivity(int32_t kind) override { Log("SetKnobActivity %d", static_cast<int>(kind)); }
    void HandleObjectMessage(int kind, const int32_t* pair) override
    {
        if (pair)
            Log("HandleObjectMessage %d %d %d", kind, static_cast<int>(pair[0]), static_cast<int>(pair[1]));
        else
            Log("HandleObjectMessage %d", kind);
    }
    CString GetGroupText(int) override { return CString(); }
    CString GetGroupTitle(int) override { return CString(); }
    double GetGroupNumber(int) override { return 0; }
    double GetGroupLimit(int) override { return 0; }
    void SetMode(int mode) override { Log("SetMode %d", mode); }

private:
    SharedData* m_data = nullptr;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IReadoutManager* GetReadoutManagerInterface()
{
    Log("GetReadoutManagerInterface");
    return new ReadoutManager;
}
