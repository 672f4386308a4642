// Reading .rsrc files and writing the table.
#include "rescomp.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <cstdlib>
#include <sstream>

#include <png.h>

#include "bitmap_format.h"
#include "dialog_format.h"
#include "menu_format.h"
#include "property_bag.h"
#include "dialog_styles.h"
#include "idl_compile.h"

namespace rescomp {

namespace {

std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool readFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// A quoted text with \" and \\ escapes; false when it is not one.
bool unquote(const std::string& s, std::string& out)
{
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    out.clear();
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] == '\\' && i + 2 < s.size()) {
            char c = s[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else if (s[i] == '"') {
            return false;
        } else {
            out += s[i];
        }
    }
    return true;
}

}  // namespace

namespace {

// Splits at commas outside quotes; each piece trimmed.
std::vector<std::string> splitFields(const std::string& s)
{
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quoted && c == '\\' && i + 1 < s.size()) {
            cur += c;
            cur += s[++i];
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            out.push_back(trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(trim(cur));
    return out;
}

bool parseNumber(const std::string& text, long& v)
{
    try {
        size_t used;
        v = std::stol(text, &used, 0);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

// "A | B | 0x10": style names and numbers; "hidden" sets hidden.
bool parseStyles(const std::string& text, std::uint32_t& style, bool& hidden, std::string& bad)
{
    std::string word;
    std::string all;
    for (char c : text) all += c == '|' ? ' ' : c;
    std::istringstream words(all);
    while (words >> word) {
        long n;
        std::uint32_t v;
        if (parseNumber(word, n)) {
            style |= static_cast<std::uint32_t>(n);
        } else if (word == "hidden") {
            hidden = true;
        } else if (rescomp::styleValue(word, v)) {
            style |= v;
        } else {
            bad = word;
            return false;
        }
    }
    return true;
}

// A PNG file as 0xAARRGGBB pixels.
bool readPng(const std::string& path, win32::bitmapformat::Picture& out, std::string& why)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        why = image.message;
        return false;
    }
    image.format = PNG_FORMAT_BGRA;  // bytes B G R A: a little-endian 0xAARRGGBB word
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        why = image.message;
        png_image_free(&image);
        return false;
    }
    out.width = image.width;
    out.height = image.height;
    out.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = static_cast<std::uint32_t>(bytes[4 * i]) | (static_cast<std::uint32_t>(bytes[4 * i + 1]) << 8)
            | (static_cast<std::uint32_t>(bytes[4 * i + 2]) << 16) | (static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24);
    return true;
}

// A menu being read: the levels open (the top one first) and the lines of their pop-ups.
struct MenuBuild {
    unsigned id = 0;
    std::vector<win32::menuformat::Item> top;
    std::vector<std::vector<win32::menuformat::Item>*> open;
    std::vector<int> popupLines;
};

struct AccelBuild {
    unsigned id = 0;
    std::vector<win32::menuformat::Accel> table;
    std::map<std::pair<std::uint16_t, std::uint16_t>, int> seen;  // (flags, key) -> line
};

// Item flags: "grayed", "checked".
bool itemFlags(const std::string& text, std::uint16_t& flags, std::string& bad)
{
    std::string w;
    std::string all;
    for (char c : text) all += c == '|' ? ' ' : c;
    std::istringstream in(all);
    while (in >> w) {
        if (w == "grayed") flags |= win32::menuformat::kGrayed;
        else if (w == "checked") flags |= win32::menuformat::kChecked;
        else {
            bad = w;
            return false;
        }
    }
    return true;
}

bool virtualKey(const std::string& name, std::uint16_t& key)
{
    static const std::map<std::string, std::uint16_t> keys = {
        {"VK_BACK", 0x08}, {"VK_TAB", 0x09}, {"VK_RETURN", 0x0D}, {"VK_ESCAPE", 0x1B}, {"VK_SPACE", 0x20},
        {"VK_PRIOR", 0x21}, {"VK_NEXT", 0x22}, {"VK_END", 0x23}, {"VK_HOME", 0x24}, {"VK_LEFT", 0x25},
        {"VK_UP", 0x26}, {"VK_RIGHT", 0x27}, {"VK_DOWN", 0x28}, {"VK_INSERT", 0x2D}, {"VK_DELETE", 0x2E},
        {"VK_F1", 0x70}, {"VK_F2", 0x71}, {"VK_F3", 0x72}, {"VK_F4", 0x73}, {"VK_F5", 0x74}, {"VK_F6", 0x75},
        {"VK_F7", 0x76}, {"VK_F8", 0x77}, {"VK_F9", 0x78}, {"VK_F10", 0x79}, {"VK_F11", 0x7A}, {"VK_F12", 0x7B},
    };
    auto it = keys.find(name);
    if (it == keys.end()) return false;
    key = it->second;
    return true;
}

// An ActiveX item's control: its properties (name -> VARTYPE) from its IDL.
struct ActiveXItem {
    size_t item;  // index into the template's items
    std::string control;
    std::map<std::string, std::uint16_t> properties;
    std::vector<win32::propertybag::Property> bag;
};

// The VARTYPE a persisted property of that IDL type takes; 0 for none.
std::uint16_t persistedType(const idlc::Type& t)
{
    if (t.pointers != 0) return 0;
    if (t.name == "BSTR") return win32::propertybag::kBstr;
    if (t.name == "long" || t.name == "int" || t.name == "LONG" || t.name == "OLE_COLOR") return win32::propertybag::kI4;
    if (t.name == "short") return win32::propertybag::kI2;
    if (t.name == "double") return win32::propertybag::kR8;
    if (t.name == "float") return win32::propertybag::kR4;
    if (t.name == "VARIANT_BOOL") return win32::propertybag::kBool;
    return 0;
}

// The coclass's default interface's properties (put or get forms) from the IDL.
bool controlProperties(const idlc::Idl& idl, const std::string& name, std::string& clsid,
                       std::map<std::string, std::uint16_t>& props)
{
    for (const idlc::Coclass& c : idl.coclasses) {
        if (c.name != name) continue;
        const std::string* uuid = idlc::findAttribute(c.attrs, "uuid");
        if (!uuid) return false;
        clsid = "{" + *uuid + "}";
        for (const idlc::CoclassMember& m : c.members) {
            if (!idlc::hasAttribute(m.attrs, "default") || idlc::hasAttribute(m.attrs, "source")) continue;
            for (const idlc::Interface& i : idl.interfaces) {
                if (i.name != m.name) continue;
                for (const idlc::Method& f : i.methods) {
                    if (f.params.empty()) continue;
                    idlc::Type t = f.params.back().type;
                    if (idlc::hasAttribute(f.attrs, "propput")) {
                        props[f.name] = persistedType(t);
                    } else if (idlc::hasAttribute(f.attrs, "propget") && t.pointers == 1 && !props.count(f.name)) {
                        t.pointers = 0;
                        props[f.name] = persistedType(t);
                    }
                }
            }
        }
        return true;
    }
    return false;
}

struct DialogBuild {
    win32::dialogformat::Template t;
    std::map<unsigned, int> ids;  // control id -> line
    std::map<unsigned, ActiveXItem> activex;  // by control id
    int line = 0;
    unsigned id = 0;
};

struct State {
    Result& out;
    std::map<std::string, std::map<unsigned, int>> seen;  // type -> id -> line
    std::vector<std::string> open;  // files being read, against include loops
    std::string error;
};

bool finishDialog(State& st, DialogBuild& d)
{
    for (auto& [id, x] : d.activex) d.t.items[x.item].data = win32::propertybag::write(x.bag);
    Resource r;
    r.type = "#5";
    r.id = d.id;
    r.data = win32::dialogformat::write(d.t);
    st.out.resources.push_back(std::move(r));
    return true;
}

void finishMenu(State& st, MenuBuild& m)
{
    Resource r;
    r.type = "#4";
    r.id = m.id;
    r.data = win32::menuformat::writeMenu(m.top);
    st.out.resources.push_back(std::move(r));
}

void finishAccel(State& st, AccelBuild& a)
{
    Resource r;
    r.type = "#9";
    r.id = a.id;
    r.data = win32::menuformat::writeAccelerators(a.table);
    st.out.resources.push_back(std::move(r));
}

bool compileFile(State& st, const std::string& path)
{
    std::string text;
    if (!readFile(path, text)) {
        st.error = path + ":0: error: cannot read the file";
        return false;
    }
    for (const std::string& o : st.open)
        if (o == path) {
            st.error = path + ":0: error: the file includes itself";
            return false;
        }
    st.open.push_back(path);
    st.out.inputs.push_back(path);
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    auto fail = [&](int line, const std::string& message) {
        st.error = path + ":" + std::to_string(line) + ": error: " + message;
        return false;
    };
    auto claim = [&](const std::string& type, unsigned long id, int n) {
        auto [it, fresh] = st.seen[type].emplace(static_cast<unsigned>(id), n);
        if (!fresh)
            return fail(n, "duplicate " + type + " id " + std::to_string(id) + " (also on line "
                               + std::to_string(it->second) + ")");
        return true;
    };
    std::istringstream lines(text);
    std::string line, section;
    std::unique_ptr<DialogBuild> dialog;
    std::unique_ptr<MenuBuild> menu;
    std::unique_ptr<AccelBuild> accel;
    // Ends the menu, accelerator table or dialog being read; false for a pop-up left open.
    auto finishBlock = [&]() {
        if (dialog) finishDialog(st, *dialog);
        dialog.reset();
        if (menu) {
            if (!menu->popupLines.empty()) return fail(menu->popupLines.back(), "a pop-up without its 'end'");
            finishMenu(st, *menu);
        }
        menu.reset();
        if (accel) finishAccel(st, *accel);
        accel.reset();
        return true;
    };
    for (int n = 1; std::getline(lines, line); ++n) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("include ", 0) == 0 || line.rfind("include\t", 0) == 0) {
            std::string name;
            if (!unquote(trim(line.substr(8)), name)) return fail(n, "expected 'include \"file.rsrc\"'");
            if (!finishBlock()) return false;
            std::string inc = (dir / name).string();
            if (!std::filesystem::exists(inc)) return fail(n, "included file not found: " + name);
            if (!compileFile(st, inc)) return false;
            section.clear();
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']') return fail(n, "bad section line");
            if (!finishBlock()) return false;
            section = trim(line.substr(1, line.size() - 2));
            for (const char* block : {"menu", "accelerators"}) {
                std::string b = block;
                if (section.rfind(b + " ", 0) != 0) continue;
                long id;
                if (!parseNumber(trim(section.substr(b.size())), id) || id < 1 || id > 0xFFFF)
                    return fail(n, "expected '[" + b + " ID]'");
                if (!claim(b, static_cast<unsigned long>(id), n)) return false;
                if (b == "menu") {
                    menu = std::make_unique<MenuBuild>();
                    menu->id = static_cast<unsigned>(id);
                    menu->open.push_back(&menu->top);
                } else {
                    accel = std::make_unique<AccelBuild>();
                    accel->id = static_cast<unsigned>(id);
                }
                section = b;
                break;
            }
            if (section == "menu" || section == "accelerators") continue;
            if (section.rfind("dialog", 0) == 0) {
                long id;
                std::string idText = trim(section.substr(6));
                if (idText.empty() || !parseNumber(idText, id) || id < 1 || id > 0xFFFF)
                    return fail(n, "expected '[dialog ID]'");
                if (!claim("dialog", static_cast<unsigned long>(id), n)) return false;
                dialog = std::make_unique<DialogBuild>();
                dialog->id = static_cast<unsigned>(id);
                dialog->line = n;
                dialog->t.style = rescomp::kPopup | rescomp::kVisible;
                section = "dialog";
                continue;
            }
            if (section != "strings" && section != "typelib" && section != "registry" && section != "bitmap"
                && section != "animation" && section != "icon")
                return fail(n, "unknown section '" + section + "'");
            continue;
        }
        if (section.empty()) return fail(n, "an entry outside a section");
        if (section == "menu" && (line == "separator" || line == "end")) {
            if (line == "separator") {
                win32::menuformat::Item sep;
                sep.flags = win32::menuformat::kSeparator;
                menu->open.back()->push_back(sep);
            } else {
                if (menu->popupLines.empty()) return fail(n, "'end' without a pop-up");
                menu->open.pop_back();
                menu->popupLines.pop_back();
            }
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) return fail(n, "expected 'key = value'");
        std::string key = trim(line.substr(0, eq));
        std::string rest = trim(line.substr(eq + 1));
        if (section == "menu") {
            std::vector<std::string> f = splitFields(rest);
            win32::menuformat::Item item;
            std::string bad;
            if (key == "popup") {
                if (f.size() > 2 || !unquote(f[0], item.text)) return fail(n, "expected 'popup = \"text\" [, flags]'");
                if (f.size() == 2 && !itemFlags(f[1], item.flags, bad)) return fail(n, "unknown menu flag '" + bad + "'");
                item.flags |= win32::menuformat::kPopup;
                auto& level = *menu->open.back();
                level.push_back(std::move(item));
                menu->open.push_back(&level.back().items);
                menu->popupLines.push_back(n);
            } else if (key == "item") {
                long id;
                if (f.size() < 2 || f.size() > 3 || !parseNumber(f[0], id) || id < 1 || id > 0xFFFF
                    || !unquote(f[1], item.text))
                    return fail(n, "expected 'item = id, \"text\" [, flags]'");
                if (f.size() == 3 && !itemFlags(f[2], item.flags, bad)) return fail(n, "unknown menu flag '" + bad + "'");
                item.id = static_cast<std::uint16_t>(id);
                menu->open.back()->push_back(std::move(item));
            } else {
                return fail(n, "unknown menu entry '" + key + "'");
            }
            continue;
        }
        if (section == "accelerators") {
            // key = "O" | VK_F1 | 0x41, command, flags
            std::vector<std::string> f = splitFields(rest);
            if (key != "key" || f.size() < 2 || f.size() > 3)
                return fail(n, "expected 'key = \"K\" or VK_..., command [, VIRTKEY | SHIFT | CONTROL | ALT]'");
            win32::menuformat::Accel a;
            std::string ch;
            long number;
            if (unquote(f[0], ch) && ch.size() == 1) {
                a.key = static_cast<unsigned char>(ch[0]);
            } else if (parseNumber(f[0], number) && number > 0 && number <= 0xFF) {
                a.key = static_cast<std::uint16_t>(number);
            } else if (!virtualKey(f[0], a.key)) {
                return fail(n, "unknown key '" + f[0] + "'");
            }
            long cmd;
            if (!parseNumber(f[1], cmd) || cmd < 1 || cmd > 0xFFFF) return fail(n, "bad command id '" + f[1] + "'");
            a.cmd = static_cast<std::uint16_t>(cmd);
            if (f.size() == 3) {
                std::string all;
                for (char c : f[2]) all += c == '|' ? ' ' : c;
                std::istringstream words(all);
                std::string w;
                while (words >> w) {
                    if (w == "VIRTKEY") a.flags |= win32::menuformat::kVirtKey;
                    else if (w == "SHIFT") a.flags |= win32::menuformat::kShift;
                    else if (w == "CONTROL") a.flags |= win32::menuformat::kControl;
                    else if (w == "ALT") a.flags |= win32::menuformat::kAlt;
                    else return fail(n, "unknown accelerator flag '" + w + "'");
                }
            }
            auto [it, fresh] = accel->seen.emplace(std::make_pair(a.flags, a.key), n);
            if (!fresh) return fail(n, "the same key as on line " + std::to_string(it->second));
            accel->table.push_back(a);
            continue;
        }
        if (section == "dialog") {
            auto& t = dialog->t;
            std::vector<std::string> f = splitFields(rest);
            if (key == "size") {
                long v[4];
                if (f.size() != 4) return fail(n, "expected 'size = x, y, cx, cy'");
                for (int k = 0; k < 4; ++k)
                    if (!parseNumber(f[static_cast<size_t>(k)], v[k]) || v[k] < -32768 || v[k] > 32767)
                        return fail(n, "bad number '" + f[static_cast<size_t>(k)] + "'");
                t.x = static_cast<std::int16_t>(v[0]);
                t.y = static_cast<std::int16_t>(v[1]);
                t.cx = static_cast<std::int16_t>(v[2]);
                t.cy = static_cast<std::int16_t>(v[3]);
            } else if (key == "font") {
                long pt;
                if (f.size() != 2 || !unquote(f[0], t.font) || !parseNumber(f[1], pt) || pt < 1 || pt > 255)
                    return fail(n, "expected 'font = \"face\", points'");
                t.pointSize = static_cast<std::uint16_t>(pt);
                t.style |= rescomp::kSetFont;
            } else if (key == "caption") {
                if (!unquote(rest, t.caption)) return fail(n, "expected a quoted text");
                t.style |= rescomp::kCaption;
            } else if (key == "style" || key == "exstyle") {
                std::uint32_t v = 0;
                bool hidden = false;
                std::string bad;
                if (!parseStyles(rest, v, hidden, bad)) return fail(n, "unknown style '" + bad + "'");
                if (key == "style") {
                    // A given style replaces the default popup form; visible stays unless hidden.
                    t.style = v | (hidden ? 0 : rescomp::kVisible) | (t.style & (rescomp::kSetFont | rescomp::kCaption));
                } else {
                    t.exStyle = v;
                }
            } else if (key == "activex") {
                // id, "file.idl", "Coclass", x, y, cx, cy [, styles [, exstyles]]
                if (f.size() < 7 || f.size() > 9)
                    return fail(n, "expected 'activex = id, \"file.idl\", \"Control\", x, y, cx, cy [, styles [, exstyles]]'");
                long id;
                if (!parseNumber(f[0], id) || id < 1 || id > 0xFFFF) return fail(n, "bad control id '" + f[0] + "'");
                auto [seenAt, fresh] = dialog->ids.emplace(static_cast<unsigned>(id), n);
                if (!fresh)
                    return fail(n, "duplicate control id " + std::to_string(id) + " (also on line "
                                       + std::to_string(seenAt->second) + ")");
                std::string idlName, control;
                if (!unquote(f[1], idlName) || !unquote(f[2], control)) return fail(n, "expected quoted IDL file and control names");
                std::string idlPath = (dir / idlName).string();
                if (!std::filesystem::exists(idlPath)) return fail(n, "IDL file not found: " + idlName);
                idlc::Idl parsed;
                win32::typelib::Library lib;
                idlc::Error e;
                if (!idlc::compileFile(idlPath, parsed, lib, e)) {
                    st.error = e.text();
                    return false;
                }
                st.out.inputs.push_back(idlPath);
                ActiveXItem x;
                x.control = control;
                win32::dialogformat::Item item;
                if (!controlProperties(parsed, control, item.className, x.properties))
                    return fail(n, "no control '" + control + "' in " + idlName);
                item.text = control;  // what a drawing without the control shows
                item.id = static_cast<std::uint16_t>(id);
                long v[4];
                for (int k = 0; k < 4; ++k)
                    if (!parseNumber(f[static_cast<size_t>(3 + k)], v[k]) || v[k] < -32768 || v[k] > 32767)
                        return fail(n, "bad number '" + f[static_cast<size_t>(3 + k)] + "'");
                item.x = static_cast<std::int16_t>(v[0]);
                item.y = static_cast<std::int16_t>(v[1]);
                item.cx = static_cast<std::int16_t>(v[2]);
                item.cy = static_cast<std::int16_t>(v[3]);
                item.style = rescomp::kChild | rescomp::kVisible;
                std::string bad;
                bool hidden = false;
                if (f.size() > 7 && !parseStyles(f[7], item.style, hidden, bad)) return fail(n, "unknown style '" + bad + "'");
                if (f.size() > 8 && !parseStyles(f[8], item.exStyle, hidden, bad)) return fail(n, "unknown style '" + bad + "'");
                if (hidden) item.style &= ~rescomp::kVisible;
                x.item = t.items.size();
                t.items.push_back(std::move(item));
                dialog->activex[static_cast<unsigned>(id)] = std::move(x);
            } else if (key == "property") {
                // id, "Name", value: a persisted property of that ActiveX item
                long id;
                std::string name;
                if (f.size() != 3 || !parseNumber(f[0], id) || !unquote(f[1], name))
                    return fail(n, "expected 'property = id, \"Name\", value'");
                auto xi = dialog->activex.find(static_cast<unsigned>(id));
                if (xi == dialog->activex.end()) return fail(n, "control " + f[0] + " is no activex item of this dialog");
                ActiveXItem& x = xi->second;
                // "_Version": the control version the bag is written for (major in the high word).
                if (name == "_Version" && !x.properties.count(name)) x.properties[name] = win32::propertybag::kI4;
                auto pi = x.properties.find(name);
                if (pi == x.properties.end() || pi->second == 0)
                    return fail(n, "unknown property '" + name + "' of " + x.control);
                for (const auto& have : x.bag)
                    if (have.name == name) return fail(n, "property '" + name + "' given twice");
                win32::propertybag::Property prop;
                prop.name = name;
                prop.type = pi->second;
                const std::string& value = f[2];
                bool ok = false;
                if (prop.type == win32::propertybag::kBstr) {
                    ok = unquote(value, prop.text);
                } else if (prop.type == win32::propertybag::kBool) {
                    ok = value == "true" || value == "false";
                    prop.integer = value == "true" ? -1 : 0;
                } else if (prop.type == win32::propertybag::kR4 || prop.type == win32::propertybag::kR8) {
                    char* end = nullptr;
                    prop.real = std::strtod(value.c_str(), &end);
                    ok = !value.empty() && value[0] != '"' && end && *end == 0;
                } else {
                    long number;
                    ok = parseNumber(value, number)
                        && (prop.type == win32::propertybag::kI4 || (number >= -32768 && number <= 32767));
                    prop.integer = static_cast<std::int32_t>(number);
                }
                if (!ok) return fail(n, "property '" + name + "' of " + x.control + " takes another type than " + value);
                x.bag.push_back(std::move(prop));
            } else if (key == "control") {
                // id, kind, "text", x, y, cx, cy [, styles [, exstyles]]
                if (f.size() < 7 || f.size() > 9)
                    return fail(n, "expected 'control = id, kind, \"text\", x, y, cx, cy [, styles [, exstyles]]'");
                win32::dialogformat::Item item;
                long id;
                if (!parseNumber(f[0], id) || id < -1 || id > 0xFFFF) return fail(n, "bad control id '" + f[0] + "'");
                item.id = static_cast<std::uint16_t>(id);
                if (id != -1 && id != 0xFFFF) {
                    auto [it, fresh] = dialog->ids.emplace(static_cast<unsigned>(id), n);
                    if (!fresh)
                        return fail(n, "duplicate control id " + std::to_string(id) + " (also on line "
                                           + std::to_string(it->second) + ")");
                }
                std::uint32_t kindStyle = 0;
                if (!rescomp::controlKind(f[1], item.className, kindStyle))
                    return fail(n, "unknown control kind '" + f[1] + "'");
                if (!unquote(f[2], item.text)) return fail(n, "expected a quoted control text");
                long v[4];
                for (int k = 0; k < 4; ++k)
                    if (!parseNumber(f[static_cast<size_t>(3 + k)], v[k]) || v[k] < -32768 || v[k] > 32767)
                        return fail(n, "bad number '" + f[static_cast<size_t>(3 + k)] + "'");
                item.x = static_cast<std::int16_t>(v[0]);
                item.y = static_cast<std::int16_t>(v[1]);
                item.cx = static_cast<std::int16_t>(v[2]);
                item.cy = static_cast<std::int16_t>(v[3]);
                item.style = rescomp::kChild | rescomp::kVisible | kindStyle;
                std::string bad;
                bool hidden = false;
                if (f.size() > 7 && !parseStyles(f[7], item.style, hidden, bad)) return fail(n, "unknown style '" + bad + "'");
                if (f.size() > 8 && !parseStyles(f[8], item.exStyle, hidden, bad)) return fail(n, "unknown style '" + bad + "'");
                if (hidden) item.style &= ~rescomp::kVisible;
                t.items.push_back(std::move(item));
            } else {
                return fail(n, "unknown dialog entry '" + key + "'");
            }
            continue;
        }
        std::string value;
        long frames = 0;
        long keyColour = -1;
        std::vector<std::string> pf = splitFields(rest);
        // A picture is a file: a stand-in card would show a number where the user looks for a picture.
        if ((section == "bitmap" || section == "icon" || section == "animation") && !pf.empty()
            && pf[0] == "placeholder")
            return fail(n, "placeholder pictures are not allowed: give a PNG file (id = \"picture.png\")");
        if (section == "icon") {
            std::vector<std::string> f = splitFields(rest);
            if (f.empty() || f.size() > 2 || !unquote(f[0], value)
                || (f.size() == 2 && (!parseNumber(f[1], keyColour) || keyColour < 0 || keyColour > 0xFFFFFF)))
                return fail(n, "expected 'id = \"icon.png\" [, 0xRRGGBB left out]'");
        } else if (section == "animation") {
            std::vector<std::string> f = splitFields(rest);
            if (f.size() != 2 || !unquote(f[0], value) || !parseNumber(f[1], frames) || frames < 1 || frames > 0xFFFF)
                return fail(n, "expected 'id = \"strip.png\", frames'");
        } else if (!unquote(rest, value)) {
            return fail(n, "expected a quoted text");
        }
        unsigned long id;
        try {
            size_t used;
            id = std::stoul(key, &used, 0);
            if (used != key.size() || id > 0xFFFF) throw std::invalid_argument(key);
        } catch (const std::exception&) {
            return fail(n, "bad id '" + key + "'");
        }
        if (!claim(section, id, n)) return false;
        Resource r;
        r.id = static_cast<unsigned>(id);
        if (section == "strings") {
            r.type = "#6";
            r.data.assign(value.begin(), value.end());
        } else if (section == "typelib") {
            std::string idl = (dir / value).string();
            if (!std::filesystem::exists(idl)) return fail(n, "IDL file not found: " + value);
            idlc::Idl parsed;
            win32::typelib::Library lib;
            idlc::Error e;
            if (!idlc::compileFile(idl, parsed, lib, e)) {
                st.error = e.text();
                return false;
            }
            st.out.inputs.push_back(idl);
            r.type = "TYPELIB";
            r.data = win32::typelib::write(lib);
        } else if (section == "bitmap" || section == "animation" || section == "icon") {
            std::string file = (dir / value).string();
            win32::bitmapformat::Picture picture;
            std::string why;
            if (!std::filesystem::exists(file)) return fail(n, "PNG file not found: " + value);
            if (!readPng(file, picture, why)) return fail(n, "cannot read the PNG file " + value + ": " + why);
            st.out.inputs.push_back(file);
            if (section == "bitmap") {
                r.type = "#2";
                r.data = win32::bitmapformat::write(picture);
            } else if (section == "icon") {
                // The mask: the PNG's alpha, or every pixel of the colour left out.
                if (keyColour >= 0)
                    for (std::uint32_t& v : picture.pixels)
                        if ((v & 0xFFFFFFu) == static_cast<std::uint32_t>(keyColour)) v &= 0xFFFFFFu;
                r.type = "#14";
                r.data = win32::bitmapformat::write(picture);
            } else {
                // The strip's frames side by side: its width splits evenly.
                if (picture.width % static_cast<std::uint32_t>(frames) != 0)
                    return fail(n, "the strip's width " + std::to_string(picture.width) + " is no multiple of "
                                       + std::to_string(frames) + " frames");
                r.type = "ANIMATION";
                r.data = {static_cast<std::uint8_t>(frames >> 8), static_cast<std::uint8_t>(frames)};
                auto body = win32::bitmapformat::write(picture);
                r.data.insert(r.data.end(), body.begin(), body.end());
            }
        } else {
            std::string script = (dir / value).string();
            std::string body;
            if (!readFile(script, body)) return fail(n, "registry script not found: " + value);
            st.out.inputs.push_back(script);
            r.type = "REGISTRY";
            r.data.assign(body.begin(), body.end());
        }
        st.out.resources.push_back(std::move(r));
    }
    if (!finishBlock()) return false;
    st.open.pop_back();
    return true;
}

}  // namespace

bool compile(const std::string& path, Result& out, std::string& error)
{
    State st{out, {}, {}, {}};
    if (!compileFile(st, path)) {
        error = st.error;
        return false;
    }
    return true;
}

std::string source(const Result& r)
{
    std::ostringstream s;
    s << "// Generated by rescomp; do not edit.\n#include \"kernel/resource.h\"\n\nnamespace {\n\n";
    for (size_t i = 0; i < r.resources.size(); ++i) {
        s << "const unsigned char kData" << i << "[] = {";
        const auto& d = r.resources[i].data;
        for (size_t k = 0; k < d.size(); ++k) s << (k % 24 ? "" : "\n    ") << static_cast<unsigned>(d[k]) << ",";
        s << "0};\n";
    }
    s << "\nconst win32::ResourceEntry kEntries[] = {\n";
    for (size_t i = 0; i < r.resources.size(); ++i)
        s << "    {\"" << r.resources[i].type << "\", \"#" << r.resources[i].id << "\", kData" << i << ", "
          << r.resources[i].data.size() << "},\n";
    if (r.resources.empty()) s << "    {\"\", \"\", nullptr, 0},\n";
    s << "};\nconst win32::ResourceTable kTable = {kEntries, " << r.resources.size() << "};\n\n"
      << "// Entered while the module is loaded.\n"
      << "struct Registration {\n"
      << "    Registration() { win32::registerModuleResources(&kTable); }\n"
      << "    ~Registration() { win32::unregisterModuleResources(&kTable); }\n"
      << "} registration;\n\n}  // namespace\n";
    return s.str();
}

}  // namespace rescomp
