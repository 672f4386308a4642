// The cursor, histogram and zoom layers against the definition source: the
// identifiers they read by number, the element counts they register, and the
// enumerator lists of the settings they translate, which must hold exactly the
// translated values (a value outside a table would stop "tmgr" or be dropped).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "display/records/dsy_zoom_records.h"
#include "mapper/dsy_cursor_map.h"
#include "mapper/dsy_histo_map.h"
#include "mapper/dsy_zoom_map.h"
#include "mvl_test_paths.h"

namespace {

// One "param" line of the source. A line without an elems= field describes a single element, hence
// the default of 1.
struct Param {
    uint32_t id = 0;
    int elems = 1;
    std::vector<std::string> list;
    // Kept as the raw text after "value=", commas included, whereas the enumerator list is split
    // into names.
    std::string value;
};

// Both maps are keyed by name. If a name comes twice, the later enum identifier wins; a repeated
// param line updates the same entry and keeps the fields it does not mention.
struct Definition {
    std::map<std::string, uint32_t> enums;
    std::map<std::string, Param> params;

    // Turns the enumerator names of a parameter's list into identifiers, so that they can be
    // compared with the tables. An unknown parameter name makes at() throw, which fails the test.
    std::set<uint32_t> listOf(const std::string& name) const
    {
        std::set<uint32_t> ids;
        for (const std::string& e : params.at(name).list) {
            // Reports the missing name first, because the at() on the next line would only throw
            // without saying which enumerator it was.
            EXPECT_EQ(enums.count(e), 1u) << e;
            ids.insert(enums.at(e));
        }
        return ids;
    }
};

// "OFF,ON" gives two parts. Empty text gives none, and a comma at the very end adds no empty part.
std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        parts.push_back(part);
    return parts;
}

const Definition& definition()
{
    // Parsed on the first call and then shared by both tests, which can only read it.
    static const Definition def = [] {
        Definition d;
        std::ifstream in(MVL_DBDEF_SOURCE);
        // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda returns a
        // Definition. An unreadable file therefore leaves an empty definition, and the lookups in
        // the tests fail in turn.
        EXPECT_TRUE(in.good()) << MVL_DBDEF_SOURCE;
        for (std::string line; std::getline(in, line);) {
            // Drops a trailing comment. With no '#', find returns npos and substr keeps the whole
            // line.
            std::istringstream words(line.substr(0, line.find('#')));
            std::string kind, name, id;
            // On a blank or comment line the three words stay empty, so neither branch is taken;
            // other kinds of line, such as a database header, are skipped in the same way.
            words >> kind >> name >> id;
            if (kind == "enum") {
                // Base 16 accepts the 0x prefix; text that is no number throws.
                d.enums[name] = static_cast<uint32_t>(std::stoul(id, nullptr, 16));
            } else if (kind == "param") {
                Param& p = d.params[name];
                p.id = static_cast<uint32_t>(std::stoul(id, nullptr, 16));
                // Fields may come in any order. The type word and unknown fields such as min=
                // match no prefix and are passed over. rfind with position 0 is a starts-with
                // test: "elems=9" matches, and substr(6) leaves "9".
                for (std::string field; words >> field;) {
                    if (field.rfind("elems=", 0) == 0)
                        p.elems = std::stoi(field.substr(6));
                    else if (field.rfind("list=", 0) == 0)
                        p.list = split(field.substr(5));
                    else if (field.rfind("value=", 0) == 0)
                        p.value = field.substr(6);
                }
            }
        }
        return d;
    }();
    return def;
}

// Accepts any table whose entries have an enumerator member. Entries listed twice collapse in the
// set, so a duplicate row goes unnoticed.
template <typename Table>
std::set<uint32_t> enumeratorsOf(const Table& table)
{
    std::set<uint32_t> ids;
    for (const auto& entry : table)
        ids.insert(entry.enumerator);
    return ids;
}

}  // namespace

TEST(DisplayLayerDefinition, TheLayersReadTheDefinitionsIdentifiersWithTheirElementCounts)
{
    // The third column is the count the layer works with, to be equal to elems= in the source; a
    // parameter without that field must have 1 here.
    const struct {
        const char* name;
        uint32_t id;
        int elems;
    } params[] = {
        {"cursorMgr_state", cursormap::cursorMgr_state, 1},
        {"cursorMgr_function", cursormap::cursorMgr_function, 1},
        {"cursorMgr_source1", cursormap::cursorMgr_source1, 1},
        {"cursorMgr_source2", cursormap::cursorMgr_source2, 1},
        {"cursorMgr_cursor1HBarPos", cursormap::cursorMgr_cursor1HBarPos, 1},
        {"cursorMgr_cursor2HBarPos", cursormap::cursorMgr_cursor2HBarPos, 1},
        {"cursorMgr_cursor1VBarPos", cursormap::cursorMgr_cursor1VBarPos, 1},
        {"cursorMgr_cursor2VBarPos", cursormap::cursorMgr_cursor2VBarPos, 1},
        {"preferenceMgr_cursorTickType", cursormap::preferenceMgr_cursorTickType, 1},
        {"cursorMgr_screenTickType", cursormap::cursorMgr_screenTickType, 1},
        {"measMgr_gating", cursormap::measMgr_gating, 9},
        {"measMgr_startGate", cursormap::measMgr_startGate, 9},
        {"measMgr_endGate", cursormap::measMgr_endGate, 9},
        {"spectral_gateState", cursormap::spectral_gateState, 1},
        {"spectral_gateSource", cursormap::spectral_gateSource, 1},
        {"spectral_gateWhichMath", cursormap::spectral_gateWhichMath, 1},
        {"spectral_gatePosition", cursormap::spectral_gatePosition, 4},
        {"spectral_gateWidth", cursormap::spectral_gateWidth, 4},
        {"histogram_display", histomap::histogram_display, 1},
        {"histogram_state", histomap::histogram_state, 1},
        {"histogram_displayState", histomap::histogram_displayState, 1},
        {"histogram_size", histomap::histogram_size, 1},
        {"histogram_boxX1Pcnt", histomap::histogram_boxX1Pcnt, 1},
        {"histogram_boxX2Pcnt", histomap::histogram_boxX2Pcnt, 1},
        {"histogram_boxY1Pcnt", histomap::histogram_boxY1Pcnt, 1},
        {"histogram_boxY2Pcnt", histomap::histogram_boxY2Pcnt, 1},
        {"histogram_source", histomap::histogram_source, 1},
        {"zoomMgr_lastActivatedZoom", histomap::zoomMgr_lastActivatedZoom, 1},
        {"zoomMgr_state", zoommap::zoomMgr_state, 1},
        {"zoomMgr_graticuleSplit", zoommap::zoomMgr_graticuleSplit, 1},
        {"zoomMgr_scrollState", zoommap::zoomMgr_scrollState, 1},
        {"zoomMgr_scrollSpeed", zoommap::zoomMgr_scrollSpeed, 1},
        {"zoomMgr_scrollDirection", zoommap::zoomMgr_scrollDirection, 1},
        {"zoomMgr_multiState", zoommap::zoomMgr_multiState, ZOOM_WINDOWS},
        {"zoomMgr_scrollLock", zoommap::zoomMgr_scrollLock, ZOOM_WINDOWS},
        {"zoomMgr_source", zoommap::zoomMgr_source, ZOOM_WINDOWS},
        {"zoomMgr_horzScale", zoommap::zoomMgr_horzScale, ZOOM_WINDOWS},
        {"zoomMgr_horzPos", zoommap::zoomMgr_horzPos, ZOOM_WINDOWS},
        {"zoomMgr_vertScale", zoommap::zoomMgr_vertScale, ZOOM_WINDOWS * ZOOM_WAVEFORMS},
        {"zoomMgr_vertPos", zoommap::zoomMgr_vertPos, ZOOM_WINDOWS * ZOOM_WAVEFORMS},
    };
    const Definition& def = definition();
    for (const auto& p : params) {
        // Adds the parameter's name to any failure in this pass, as the checks themselves show
        // only numbers.
        SCOPED_TRACE(p.name);
        // Stops the test at an absent parameter, since at() below would throw for it; the entries
        // after it are then not checked.
        ASSERT_EQ(def.params.count(p.name), 1u);
        EXPECT_EQ(def.params.at(p.name).id, p.id);
        EXPECT_EQ(def.params.at(p.name).elems, p.elems);
    }
    // ZOOM1 to ZOOM4 appear twice because histomap and zoommap each define their own constants,
    // and both sets must agree with the source.
    const struct {
        const char* name;
        uint32_t id;
    } enums[] = {
        {"ON", cursormap::ON},         {"ZOOM1", histomap::ZOOM1},       {"ZOOM2", histomap::ZOOM2},
        {"ZOOM3", histomap::ZOOM3},    {"ZOOM4", histomap::ZOOM4},       {"ZOOMacq", zoommap::ZOOMacq},
        {"ZOOM1", zoommap::ZOOM1},     {"ZOOM2", zoommap::ZOOM2},        {"ZOOM3", zoommap::ZOOM3},
        {"ZOOM4", zoommap::ZOOM4},     {"GRAT5050", zoommap::GRAT5050},  {"GRAT2080", zoommap::GRAT2080},
        {"GRAT100", zoommap::GRAT100},
    };
    for (const auto& e : enums)
        EXPECT_EQ(def.enums.at(e.name), e.id) << e.name;
}

TEST(DisplayLayerDefinition, TranslatedSettingsListExactlyTheirTables)
{
    const Definition& def = definition();
    // Equality of the sets checks both directions: a listed value missing from the table fails,
    // and so does a table row the parameter cannot take.
    EXPECT_EQ(def.listOf("zoomMgr_source"), enumeratorsOf(zoommap::SOURCE_INDEXES));
    EXPECT_EQ(def.listOf("zoomMgr_graticuleSplit"), enumeratorsOf(zoommap::WINDOW_SIZES));
    // Built by hand because these entries call their identifier zoom, so enumeratorsOf does not
    // fit them.
    std::set<uint32_t> windows;
    for (const histomap::ZoomWindowNumber& w : histomap::ZOOM_WINDOW_NUMBERS)
        windows.insert(w.zoom);
    EXPECT_EQ(def.listOf("zoomMgr_lastActivatedZoom"), windows);
    // Only the presence of ON is required; the other states in the list are free to change.
    EXPECT_EQ(def.listOf("spectral_gateState").count(cursormap::ON), 1u);
}
