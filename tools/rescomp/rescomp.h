// The resource compiler: a module's readable .rsrc file into C++ source that
// enters the module's resource table when it loads.
//   [strings]          101 = "text"   (code page 1252; \" and \\ escaped)
//   [typelib]          1 = "file.idl" (compiled with the IDL compiler)
//   [registry]         100 = "file.rgs" (a registrar script, read as it stands)
//   [dialog 300]       size = x, y, cx, cy (dialog units); font = "Mvl", 10;
//                      caption = "..."; style = WS_POPUP | ...; exstyle = ...;
//                      control = id, kind, "text", x, y, cx, cy [, styles [, exstyles]]
//                      (kinds: dialog_styles.h; the style "hidden" leaves WS_VISIBLE out)
//                      activex = id, "file.idl", "Coclass", x, y, cx, cy [, styles [, exstyles]]
//                      property = id, "Name", value (a property of the coclass's default
//                      interface; stored as the item's property bag, property_bag.h)
//   [bitmap]           1 = "file.png" (RGBA pixels, bitmap_format.h)
//   [icon]             1 = "file.png" [, 0xFF00FF] (mask: alpha, or that colour left out)
//   [animation]        122 = "strip.png", 8 (frames side by side: u16 count, then the picture)
//                      every picture is a file: 'id = placeholder, ...' is refused (the
//                      picture scripts, make_pictures.py, draw the PNGs)
//   [menu 128]         popup = "&File" [, grayed | checked] ... end; item = 101, "&Open" [, flags];
//                      separator (menu_format.h)
//   [accelerators 128] key = "O" or VK_F1 or 0x41, 101 [, VIRTKEY | SHIFT | CONTROL | ALT]
//   include "other.rsrc" (its resources join this file's)
// File names are relative to the .rsrc file; '#' starts a comment line.
#pragma once

#include <string>
#include <vector>

namespace rescomp {

struct Resource {
    std::string type;  // "#6", "TYPELIB", "REGISTRY"
    unsigned id = 0;
    std::vector<unsigned char> data;
};

struct Result {
    std::vector<Resource> resources;
    std::vector<std::string> inputs;  // every file read, for the build's dependencies
};

// False with "file:line: error: ..." for the first fault.
bool compile(const std::string& path, Result& out, std::string& error);
std::string source(const Result& r);

}  // namespace rescomp
