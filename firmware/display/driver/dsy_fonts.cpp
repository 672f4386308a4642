// The three text fonts. Each character is drawn here as rows of '#' (on) and '.'
// (off), at most 5 columns by 7 rows above the baseline and 2 below; the rasters,
// position and width tables are built from them at compile time. A character's
// width is its drawn width plus one column of spacing; characters not drawn have
// width 0 and show as character 30.
#include <array>
#include <string_view>

#include "display/driver/dsy_glyph.h"

namespace {

// The rows of a character must have equal length, because the first one alone sets the width.
struct Def {
    int code;
    std::string_view rows;   // rows separated by '|': 7 above the baseline, then up to 2 below
};

// Character 30 stands in for characters a font lacks.
constexpr Def kBlort{30, "#####|#...#|#...#|#...#|#...#|#...#|#####"};

constexpr Def kDigits[] = {
    {'0', ".###.|#...#|#..##|#.#.#|##..#|#...#|.###."}, {'1', ".#.|##.|.#.|.#.|.#.|.#.|###"},
    {'2', ".###.|#...#|....#|...#.|..#..|.#...|#####"}, {'3', "####.|....#|....#|.###.|....#|....#|####."},
    {'4', "...#.|..##.|.#.#.|#..#.|#####|...#.|...#."}, {'5', "#####|#....|####.|....#|....#|#...#|.###."},
    {'6', "..##.|.#...|#....|####.|#...#|#...#|.###."}, {'7', "#####|....#|...#.|..#..|.#...|.#...|.#..."},
    {'8', ".###.|#...#|#...#|.###.|#...#|#...#|.###."}, {'9', ".###.|#...#|#...#|.####|....#|...#.|.##.."},
};

// A blank still needs drawn rows: the space's three empty columns give it width 4, where a missing
// entry would give 0 and show character 30. The order of entries doesn't matter, as they are
// looked up by code.
constexpr Def kPunctuation[] = {
    {' ', "...|...|...|...|...|...|..."},
    {'.', ".|.|.|.|.|.|#"},
    {'-', "....|....|....|####|....|....|...."},
    {'+', ".....|..#..|..#..|#####|..#..|..#..|....."},
    {':', ".|.|#|.|.|#|."},
    {'%', "##...|##..#|...#.|..#..|.#...|#..##|...##"},
    {'/', "....#|....#|...#.|..#..|.#...|#....|#...."},
    {'=', "....|....|####|....|####|....|...."},
    {'(', "..#|.#.|#..|#..|#..|.#.|..#"},
    {')', "#..|.#.|..#|..#|..#|.#.|#.."},
    {',', "..|..|..|..|..|.#|.#|#."},
    {'!', "#|#|#|#|#|.|#"},
    {'?', ".###.|#...#|....#|...#.|..#..|.....|..#.."},
    {'\'', "#|#|.|.|.|.|."},
    {'"', "#.#|#.#|...|...|...|...|..."},
    {'*', ".....|#.#.#|.###.|#####|.###.|#.#.#|....."},
    {'<', "...#|..#.|.#..|#...|.#..|..#.|...#"},
    {'>', "#...|.#..|..#.|...#|..#.|.#..|#..."},
    {';', "..|..|.#|..|..|.#|.#|#."},
    {'#', ".#.#.|.#.#.|#####|.#.#.|#####|.#.#.|.#.#."},
    {'_', "....|....|....|....|....|....|####"},
    {'[', "##|#.|#.|#.|#.|#.|##"},
    {']', "##|.#|.#|.#|.#|.#|##"},
};

constexpr Def kUpper[] = {
    {'A', ".###.|#...#|#...#|#####|#...#|#...#|#...#"}, {'B', "####.|#...#|#...#|####.|#...#|#...#|####."},
    {'C', ".###.|#...#|#....|#....|#....|#...#|.###."}, {'D', "####.|#...#|#...#|#...#|#...#|#...#|####."},
    {'E', "#####|#....|#....|####.|#....|#....|#####"}, {'F', "#####|#....|#....|####.|#....|#....|#...."},
    {'G', ".###.|#...#|#....|#.###|#...#|#...#|.####"}, {'H', "#...#|#...#|#...#|#####|#...#|#...#|#...#"},
    {'I', "###|.#.|.#.|.#.|.#.|.#.|###"},                 {'J', "..###|...#.|...#.|...#.|...#.|#..#.|.##.."},
    {'K', "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#"}, {'L', "#....|#....|#....|#....|#....|#....|#####"},
    {'M', "#...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#"}, {'N', "#...#|#...#|##..#|#.#.#|#..##|#...#|#...#"},
    {'O', ".###.|#...#|#...#|#...#|#...#|#...#|.###."}, {'P', "####.|#...#|#...#|####.|#....|#....|#...."},
    {'Q', ".###.|#...#|#...#|#...#|#.#.#|#..#.|.##.#"}, {'R', "####.|#...#|#...#|####.|#.#..|#..#.|#...#"},
    {'S', ".####|#....|#....|.###.|....#|....#|####."}, {'T', "#####|..#..|..#..|..#..|..#..|..#..|..#.."},
    {'U', "#...#|#...#|#...#|#...#|#...#|#...#|.###."}, {'V', "#...#|#...#|#...#|#...#|#...#|.#.#.|..#.."},
    {'W', "#...#|#...#|#...#|#.#.#|#.#.#|#.#.#|.#.#."}, {'X', "#...#|#...#|.#.#.|..#..|.#.#.|#...#|#...#"},
    {'Y', "#...#|#...#|.#.#.|..#..|..#..|..#..|..#.."}, {'Z', "#####|....#|...#.|..#..|.#...|#....|#####"},
};

// Letters without ascenders start with two blank rows to stay on the baseline. Those with
// descenders, such as 'g', carry an eighth and ninth row.
constexpr Def kLower[] = {
    {'a', "....|....|.##.|...#|.###|#..#|.###"},         {'b', "#...|#...|###.|#..#|#..#|#..#|###."},
    {'c', "....|....|.###|#...|#...|#...|.###"},         {'d', "...#|...#|.###|#..#|#..#|#..#|.###"},
    {'e', "....|....|.##.|#..#|####|#...|.###"},         {'f', "..##|.#..|####|.#..|.#..|.#..|.#.."},
    {'g', "....|....|.###|#..#|#..#|.###|...#|...#|.##."}, {'h', "#...|#...|###.|#..#|#..#|#..#|#..#"},
    {'i', "#|.|#|#|#|#|#"},                             {'j', "..#|...|..#|..#|..#|..#|..#|..#|##."},
    {'k', "#...|#...|#..#|#.#.|##..|#.#.|#..#"},         {'l', "##.|.#.|.#.|.#.|.#.|.#.|###"},
    {'m', ".....|.....|##.#.|#.#.#|#.#.#|#.#.#|#.#.#"},    {'n', "....|....|###.|#..#|#..#|#..#|#..#"},
    {'o', "....|....|.##.|#..#|#..#|#..#|.##."},         {'p', "....|....|###.|#..#|#..#|###.|#...|#...|#..."},
    {'q', "....|....|.###|#..#|#..#|.###|...#|...#|...#"}, {'r', "....|....|#.##|##..|#...|#...|#..."},
    {'s', "....|....|.###|#...|.##.|...#|###."},         {'t', ".#..|.#..|####|.#..|.#..|.#..|..##"},
    {'u', "....|....|#..#|#..#|#..#|#..#|.###"},         {'v', ".....|.....|#...#|#...#|#...#|.#.#.|..#.."},
    {'w', ".....|.....|#...#|#.#.#|#.#.#|#.#.#|.#.#."},    {'x', "....|....|#..#|#..#|.##.|#..#|#..#"},
    {'y', "....|....|#..#|#..#|#..#|.###|...#|...#|.##."}, {'z', "....|....|####|..#.|.#..|#...|####"},
};

// Characters of the two annotation fonts (read-out values and units).
constexpr std::string_view kAnnoSet = " .-+:%0123456789mVsuHznkAdBW";

constexpr int kMaxRows = 9;

struct Glyph {
    int width = 0;
    int rows = 0;
    std::array<std::array<bool, 5>, kMaxRows> on{};
};

// Reads the drawing from left to right, with each '|' starting a new row. '1' gives width 3 and 7
// rows. The font tables are built at compile time, so a drawing too wide or too tall for the on
// array stops the build instead of overwriting memory.
constexpr Glyph parse(std::string_view text)
{
    Glyph g;
    int col = 0;
    for (char ch : text) {
        if (ch == '|') {
            ++g.rows;
            col = 0;
            continue;
        }
        if (ch == '#')
            g.on[g.rows][col] = true;
        // Counts both '#' and '.', so blank columns at the right edge still belong to the width.
        ++col;
        if (g.rows == 0)
            g.width = col;
    }
    // The last row has no '|' after it and is counted here.
    ++g.rows;
    return g;
}

// Gives a null pointer for a code without a drawing, which build() skips.
constexpr const Def* find(int code)
{
    if (code == kBlort.code)
        return &kBlort;
    for (const Def& d : kDigits)
        if (d.code == code)
            return &d;
    for (const Def& d : kPunctuation)
        if (d.code == code)
            return &d;
    for (const Def& d : kUpper)
        if (d.code == code)
            return &d;
    for (const Def& d : kLower)
        if (d.code == code)
            return &d;
    return nullptr;
}

// A font's tables: characters first to last, rows of Bytes bytes, Height rows; the
// 7-row body of each character ends at row bodyEnd (its last row above the baseline).
template <int First, int Last, int Bytes, int Height>
struct Built {
    // The tables are indexed by code minus First: in the standard font '0' (48) is entry 18.
    // Zeroed entries stand for characters that were not drawn.
    std::array<int16_t, Last - First + 1> xPos{};
    std::array<int16_t, Last - First + 1> widths{};
    std::array<uint8_t, Bytes * Height> raster{};
    int used = 0;   // raster columns taken
};

// Places the characters side by side in one wide bitmap, each taking the next free columns.
// Because of the two passes, positions don't rise with the character code, so a character's
// columns must be found through xPos.
template <int First, int Last, int Bytes, int Height>
constexpr Built<First, Last, Bytes, Height> build(int bodyEnd, bool annoOnly)
{
    Built<First, Last, Bytes, Height> b;
    int x = 0;
    // Digits and letters first, so that punctuation is what a full raster leaves out.
    for (int pass = 0; pass < 2; ++pass)
    for (int code = First; code <= Last; ++code) {
        const bool essential = code == kBlort.code || (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
                               (code >= 'a' && code <= 'z') || code == ' ' || code == '.' || code == '-' || code == '+';
        // Pass 0 takes just the essential characters and pass 1 just the others, so each code is
        // handled once.
        if (essential != (pass == 0))
            continue;
        // Code 0 is not found in the set either, because a string_view made from a literal leaves
        // out the closing zero.
        if (annoOnly && code != kBlort.code && kAnnoSet.find(static_cast<char>(code)) == std::string_view::npos)
            continue;
        const Def* d = find(code);
        if (!d)
            continue;
        const Glyph g = parse(d->rows);
        const int cell = g.width + 1;
        // Skips this character and goes on, since a narrower one later may still fit. 62 bytes a
        // row give 496 columns, 22 bytes give 176.
        if (x + cell > Bytes * 8)
            continue;   // no room left: the character shows as character 30
        b.xPos[code - First] = static_cast<int16_t>(x);
        b.widths[code - First] = static_cast<int16_t>(cell);
        for (int r = 0; r < g.rows; ++r) {
            // Puts the seventh row on bodyEnd. With bodyEnd 11 the body fills rows 5 to 11 and
            // descenders rows 12 and 13.
            const int row = bodyEnd - 6 + r;
            // Rows that would fall outside the raster are cut off rather than written into a
            // neighbouring row.
            if (row < 0 || row >= Height)
                continue;
            for (int c = 0; c < g.width; ++c)
                if (g.on[r][c]) {
                    const int px = x + c;
                    // The most significant bit is the leftmost pixel: column 10 is byte 1, mask
                    // 0x80 >> 2 = 0x20. The bits are ORed in because neighbouring characters can
                    // share a byte.
                    b.raster[row * Bytes + px / 8] |= static_cast<uint8_t>(0x80 >> (px % 8));
                }
        }
        x += cell;
    }
    b.used = x;
    return b;
}

// bodyEnd must leave two rows below it for the descenders: the 11-row font ends its body at row 8
// and uses rows 9 and 10 for them.
constexpr auto kStd = build<30, 122, 62, 16>(11, false);
constexpr auto kAnno = build<0, 126, 22, 11>(8, true);
constexpr auto kAnno2 = build<0, 126, 22, 13>(9, true);

// Each character in chars must lie within the font's range, as it is used directly as an index.
constexpr bool allDrawn(const auto& built, std::string_view chars, int first)
{
    for (char ch : chars)
        if (built.widths[ch - first] == 0)
            return false;
    return true;
}
// Character 30 is entry 0 in the standard font, which starts at 30, and entry 30 in the other two,
// which start at 0.
static_assert(kStd.widths[0] != 0 && kAnno.widths[30] != 0 && kAnno2.widths[30] != 0, "character 30 in every font");
// build() drops a character without room silently. These checks turn that into a compile error for
// the required ones, for example after a drawing was made wider; other punctuation is not covered.
static_assert(allDrawn(kStd, "0123456789.-+ ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 30),
              "the standard font holds every digit and letter");
static_assert(allDrawn(kAnno, kAnnoSet, 0) && allDrawn(kAnno2, kAnnoSet, 0), "the annotation set fits");

}  // namespace

// The height, the bytes per row and the first and last codes repeat the arguments of build() above
// and must change together with them. The pointers lead into the constexpr tables, which last as
// long as the program.
const DsyFont font_std{16, 12, 0, 62, 30, 122, kStd.xPos.data(), kStd.widths.data(), kStd.raster.data()};
const DsyFont font_anno{11, 5, 0, 22, 0, 126, kAnno.xPos.data(), kAnno.widths.data(), kAnno.raster.data()};
const DsyFont font_anno2{13, 6, 0, 22, 0, 126, kAnno2.xPos.data(), kAnno2.widths.data(), kAnno2.raster.data()};
