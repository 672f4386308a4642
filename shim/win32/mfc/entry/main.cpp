// The program entry of a framework program: the one CWinApp object runs.
#include "mfc/wnd.h"

int main()
{
    return AfxWinMain();
}
