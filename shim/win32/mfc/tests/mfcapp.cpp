// A framework program for the tests: writes its m_lpCmdLine to cmdline.txt in the
// runtime folder and ends.
#include <cstdio>
#include <string>

#include "base/settings.h"
#include "mfc/wnd.h"

class CTestApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        std::string path = win32::runtimeDir() + "/cmdline.txt";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fputs(m_lpCmdLine, f);
            std::fclose(f);
        }
        return FALSE;
    }
};

CTestApp theApp;
