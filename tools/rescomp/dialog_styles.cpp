// The style and control-kind tables of dialog templates.
#include "dialog_styles.h"

#include <map>

namespace rescomp {

// Translates the names used in dialog sources into the numbers and window classes of a dialog
// template. Both lookups are exact and case-sensitive, and return false for an unknown name so
// that the caller can report it with its line. The results are meant to be ORed together: the
// style a kind implies comes first, and the styles named on the control's line are added to it.
bool styleValue(const std::string& name, std::uint32_t& value)
{
    // Window, control and extended styles share this one table, and equal values occur: DS_SETFONT
    // and ES_AUTOVSCROLL are both 0x40. The caller decides which style word a value goes into.
    // Names worth 0, such as SS_LEFT, are present so that they are accepted, though they add no
    // bits.
    static const std::map<std::string, std::uint32_t> table = {
        {"WS_POPUP", 0x80000000u}, {"WS_CHILD", 0x40000000u}, {"WS_VISIBLE", 0x10000000u},
        {"WS_DISABLED", 0x08000000u}, {"WS_CLIPSIBLINGS", 0x04000000u}, {"WS_CLIPCHILDREN", 0x02000000u},
        {"WS_CAPTION", 0x00C00000u}, {"WS_BORDER", 0x00800000u}, {"WS_DLGFRAME", 0x00400000u},
        {"WS_VSCROLL", 0x00200000u}, {"WS_HSCROLL", 0x00100000u}, {"WS_SYSMENU", 0x00080000u},
        {"WS_THICKFRAME", 0x00040000u}, {"WS_GROUP", 0x00020000u}, {"WS_TABSTOP", 0x00010000u},
        {"DS_SETFONT", 0x40u}, {"DS_MODALFRAME", 0x80u}, {"DS_CONTROL", 0x400u}, {"DS_CENTER", 0x800u},
        {"SS_LEFT", 0x0u}, {"SS_CENTER", 0x1u}, {"SS_RIGHT", 0x2u}, {"SS_ICON", 0x3u}, {"SS_BITMAP", 0xEu},
        {"SS_NOPREFIX", 0x80u}, {"SS_NOTIFY", 0x100u}, {"SS_CENTERIMAGE", 0x200u}, {"SS_SUNKEN", 0x1000u},
        {"BS_PUSHBUTTON", 0x0u}, {"BS_DEFPUSHBUTTON", 0x1u}, {"BS_CHECKBOX", 0x2u}, {"BS_AUTOCHECKBOX", 0x3u},
        {"BS_RADIOBUTTON", 0x4u}, {"BS_GROUPBOX", 0x7u}, {"BS_AUTORADIOBUTTON", 0x9u}, {"BS_OWNERDRAW", 0xBu},
        {"BS_PUSHLIKE", 0x1000u}, {"BS_MULTILINE", 0x2000u},
        {"ES_LEFT", 0x0u}, {"ES_CENTER", 0x1u}, {"ES_RIGHT", 0x2u}, {"ES_MULTILINE", 0x4u},
        {"ES_AUTOVSCROLL", 0x40u}, {"ES_AUTOHSCROLL", 0x80u}, {"ES_NOHIDESEL", 0x100u}, {"ES_READONLY", 0x800u},
        {"ES_WANTRETURN", 0x1000u}, {"ES_NUMBER", 0x2000u},
        {"ACS_CENTER", 0x1u}, {"ACS_TRANSPARENT", 0x2u}, {"ACS_AUTOPLAY", 0x4u},
        {"SBS_HORZ", 0x0u}, {"SBS_VERT", 0x1u},
        {"LVS_REPORT", 0x1u}, {"LVS_SINGLESEL", 0x4u}, {"LVS_SHOWSELALWAYS", 0x8u}, {"LVS_OWNERDRAWFIXED", 0x400u},
        {"LVS_NOCOLUMNHEADER", 0x4000u},
        {"CBS_DROPDOWNLIST", 0x3u}, {"CBS_SORT", 0x100u}, {"CBS_HASSTRINGS", 0x200u},
        {"WS_EX_DLGMODALFRAME", 0x1u}, {"WS_EX_TOPMOST", 0x8u}, {"WS_EX_TRANSPARENT", 0x20u},
        {"WS_EX_CLIENTEDGE", 0x200u}, {"WS_EX_STATICEDGE", 0x20000u}, {"WS_EX_CONTROLPARENT", 0x10000u},
    };
    auto it = table.find(name);
    // value is left untouched for an unknown name.
    if (it == table.end()) return false;
    value = it->second;
    return true;
}

bool controlKind(const std::string& kind, std::string& className, std::uint32_t& style)
{
    struct Kind {
        const char* className;
        std::uint32_t style;
    };
    // The button kinds are numbers, not separate bits, so ORing a second one gives a third:
    // "checkbox" (0x3) with BS_AUTORADIOBUTTON (0x9) becomes 0xB, which is BS_OWNERDRAW.
    static const std::map<std::string, Kind> kinds = {
        {"static", {"Static", 0x0u}},      {"button", {"Button", 0x0u}},       {"defbutton", {"Button", 0x1u}},
        {"checkbox", {"Button", 0x3u}},    {"radio", {"Button", 0x9u}},        {"groupbox", {"Button", 0x7u}},
        {"edit", {"Edit", 0x0u}},          {"combobox", {"ComboBox", 0x3u}},   {"scrollbar", {"ScrollBar", 0x0u}},
        {"tab", {"SysTabControl32", 0x0u}}, {"listview", {"SysListView32", 0x0u}},
        {"animation", {"SysAnimate32", 0x0u}}, {"richedit", {"RichEdit20A", 0x0u}},
    };
    // The size check keeps a lone quote from serving as both opening and closing one. The text
    // between the quotes is taken literally, without escapes: "SysTabControl32" in quotes is 17
    // characters, of which the middle 15 are kept.
    if (kind.size() >= 2 && kind.front() == '"' && kind.back() == '"') {
        className = kind.substr(1, kind.size() - 2);
        // A class given by name implies no style, so its control's line has to name what it needs.
        style = 0;
        // An empty pair of quotes is refused, but className and style have been overwritten by
        // then.
        return !className.empty();
    }
    auto it = kinds.find(kind);
    if (it == kinds.end()) return false;
    className = it->second.className;
    style = it->second.style;
    return true;
}

}  // namespace rescomp
