// Puts text on the clipboard as the framework's programs do: a shared memory file
// written, its block cached in a data source as CF_TEXT, the source put on the
// clipboard. The argument is the text in hex.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mfc/oledata.h"
#include "user/clipboard.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::string text;
    for (const char* p = argv[1]; p[0] && p[1]; p += 2)
        text += static_cast<char>(std::strtoul(std::string(p, 2).c_str(), nullptr, 16));
    CSharedFile file(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, 4096);
    file.Write(text.c_str(), static_cast<UINT>(text.size() + 1));
    auto* source = new COleDataSource;
    source->CacheGlobalData(CF_TEXT, file.Detach());
    try {
        source->SetClipboard();
    } catch (COleException* e) {
        std::printf("failed %08x\n", static_cast<unsigned>(e->m_sc));
        e->Delete();
        delete source;
        return 1;
    }
    std::printf("set\n");
    return 0;
}
