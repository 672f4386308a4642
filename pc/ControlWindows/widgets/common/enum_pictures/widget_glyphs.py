"""The pixel fonts, the text layout and the symbols that the widgets' picture
scripts share (this folder's make_pictures.py and those of the Bellomar,
Gwindle and Ivrandor widgets): 32 x 32 button pictures drawn on the button's
own face, black ink, the pressed look one pixel down and right as the widgets
draw a pressed text."""

# The faces the widgets paint under a picture: released grey, pressed white.
RELEASED = (192, 192, 192)
PRESSED = (255, 255, 255)
INK = (0, 0, 0)
# The text shadows of the released and pressed button texts.
SHADOW = {RELEASED: (154, 154, 154), PRESSED: (192, 192, 192)}
SIZE = 32
# The rows a 32 x 32 picture shows on a standard enumeration button (2.7 units
# high: its top and bottom are clipped), centred on this row.
MIDDLE = 14.5

# 7 rows above the base line, proportional; g j p q y reach one row below it.
BIG = {
    "A": [".##.", "#..#", "#..#", "####", "#..#", "#..#", "#..#"],
    "B": ["###.", "#..#", "#..#", "###.", "#..#", "#..#", "###."],
    "C": [".##.", "#..#", "#...", "#...", "#...", "#..#", ".##."],
    "D": ["###.", "#..#", "#..#", "#..#", "#..#", "#..#", "###."],
    "E": ["####", "#...", "#...", "###.", "#...", "#...", "####"],
    "F": ["####", "#...", "#...", "###.", "#...", "#...", "#..."],
    "G": [".##.", "#..#", "#...", "#.##", "#..#", "#..#", ".###"],
    "H": ["#..#", "#..#", "#..#", "####", "#..#", "#..#", "#..#"],
    "I": ["###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"],
    "J": ["..##", "...#", "...#", "...#", "...#", "#..#", ".##."],
    "K": ["#..#", "#.#.", "##..", "##..", "#.#.", "#..#", "#..#"],
    "L": ["#...", "#...", "#...", "#...", "#...", "#...", "####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#..#", "##.#", "##.#", "#.##", "#.##", "#..#", "#..#"],
    "O": [".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."],
    "P": ["###.", "#..#", "#..#", "###.", "#...", "#...", "#..."],
    "Q": [".##.", "#..#", "#..#", "#..#", "#.##", "#..#", ".##."],
    "R": ["###.", "#..#", "#..#", "###.", "#.#.", "#..#", "#..#"],
    "S": [".##.", "#..#", "#...", ".##.", "...#", "#..#", ".##."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#..#", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."],
    "V": ["#...#", "#...#", "#...#", ".#.#.", ".#.#.", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "Z": ["####", "...#", "..#.", "..#.", ".#..", "#...", "####"],
    "a": ["....", "....", ".##.", "...#", ".###", "#..#", ".###"],
    "b": ["#...", "#...", "###.", "#..#", "#..#", "#..#", "###."],
    "c": ["...", "...", ".##", "#..", "#..", "#..", ".##"],
    "d": ["...#", "...#", ".###", "#..#", "#..#", "#..#", ".###"],
    "e": ["....", "....", ".##.", "#..#", "####", "#...", ".##."],
    "f": [".##", "#..", "###", "#..", "#..", "#..", "#.."],
    "g": ["....", "....", ".###", "#..#", "#..#", ".###", "...#", ".##."],
    "h": ["#...", "#...", "###.", "#..#", "#..#", "#..#", "#..#"],
    "i": ["#", ".", "#", "#", "#", "#", "#"],
    "j": [".#", "..", ".#", ".#", ".#", ".#", ".#", "#."],
    "k": ["#...", "#...", "#..#", "#.#.", "##..", "#.#.", "#..#"],
    "l": ["#", "#", "#", "#", "#", "#", "#"],
    "m": [".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"],
    "n": ["....", "....", "###.", "#..#", "#..#", "#..#", "#..#"],
    "o": ["....", "....", ".##.", "#..#", "#..#", "#..#", ".##."],
    "p": ["....", "....", "###.", "#..#", "#..#", "###.", "#...", "#..."],
    "q": ["....", "....", ".###", "#..#", "#..#", ".###", "...#", "...#"],
    "r": ["...", "...", "#.#", "##.", "#..", "#..", "#.."],
    "s": ["....", "....", ".###", "#...", ".##.", "...#", "###."],
    "t": [".#.", ".#.", "###", ".#.", ".#.", ".#.", "..#"],
    "u": ["....", "....", "#..#", "#..#", "#..#", "#..#", ".###"],
    "v": ["...", "...", "#.#", "#.#", "#.#", "#.#", ".#."],
    "w": [".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."],
    "x": ["...", "...", "#.#", "#.#", ".#.", "#.#", "#.#"],
    "y": ["....", "....", "#..#", "#..#", "#..#", ".###", "...#", ".##."],
    "z": ["....", "....", "####", "..#.", ".#..", "#...", "####"],
    "0": [".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."],
    "1": [".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"],
    "2": [".##.", "#..#", "...#", "..#.", ".#..", "#...", "####"],
    "3": ["###.", "...#", "...#", ".##.", "...#", "...#", "###."],
    "4": ["..#.", ".##.", "#.#.", "#.#.", "####", "..#.", "..#."],
    "5": ["####", "#...", "###.", "...#", "...#", "#..#", ".##."],
    "6": [".##.", "#...", "#...", "###.", "#..#", "#..#", ".##."],
    "7": ["####", "...#", "..#.", "..#.", ".#..", ".#..", ".#.."],
    "8": [".##.", "#..#", "#..#", ".##.", "#..#", "#..#", ".##."],
    "9": [".##.", "#..#", "#..#", ".###", "...#", "...#", ".##."],
    " ": ["..", "..", "..", "..", "..", "..", ".."],
    "-": ["...", "...", "...", "###", "...", "...", "..."],
    "+": [".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."],
    "/": ["...#", "...#", "..#.", "..#.", ".#..", "#...", "#..."],
    "#": [".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."],
    "%": ["##...", "##..#", "...#.", "..#..", ".#...", "#..##", "...##"],
    ".": [".", ".", ".", ".", ".", ".", "#"],
    ":": [".", ".", "#", ".", ".", "#", "."],
    "(": [".#", "#.", "#.", "#.", "#.", "#.", ".#"],
    ")": ["#.", ".#", ".#", ".#", ".#", ".#", "#."],
}

# The 7-row font with narrower small letters, for words the first leaves too wide.
NARROW = dict(BIG, **{
    "a": ["...", "...", "##.", "..#", ".##", "#.#", ".##"],
    "b": ["#..", "#..", "##.", "#.#", "#.#", "#.#", "##."],
    "d": ["..#", "..#", ".##", "#.#", "#.#", "#.#", ".##"],
    "e": ["...", "...", ".#.", "#.#", "###", "#..", ".##"],
    "g": ["...", "...", ".##", "#.#", "#.#", ".##", "..#", "##."],
    "h": ["#..", "#..", "##.", "#.#", "#.#", "#.#", "#.#"],
    "k": ["#..", "#..", "#.#", "#.#", "##.", "#.#", "#.#"],
    "n": ["...", "...", "##.", "#.#", "#.#", "#.#", "#.#"],
    "o": ["...", "...", ".#.", "#.#", "#.#", "#.#", ".#."],
    "p": ["...", "...", "##.", "#.#", "#.#", "##.", "#..", "#.."],
    "q": ["...", "...", ".##", "#.#", "#.#", ".##", "..#", "..#"],
    "s": ["...", "...", ".##", "#..", ".#.", "..#", "##."],
    "u": ["...", "...", "#.#", "#.#", "#.#", "#.#", ".##"],
    "y": ["...", "...", "#.#", "#.#", "#.#", ".##", "..#", "##."],
    "z": ["...", "...", "###", "..#", ".#.", "#..", "###"],
})

# 5 rows, capitals only.
SMALL = {
    "A": [".#.", "#.#", "###", "#.#", "#.#"], "B": ["##.", "#.#", "##.", "#.#", "##."],
    "C": [".##", "#..", "#..", "#..", ".##"], "D": ["##.", "#.#", "#.#", "#.#", "##."],
    "E": ["###", "#..", "##.", "#..", "###"], "F": ["###", "#..", "##.", "#..", "#.."],
    "G": [".##", "#..", "#.#", "#.#", ".##"], "H": ["#.#", "#.#", "###", "#.#", "#.#"],
    "I": ["###", ".#.", ".#.", ".#.", "###"], "J": ["..#", "..#", "..#", "#.#", ".#."],
    "K": ["#.#", "#.#", "##.", "#.#", "#.#"], "L": ["#..", "#..", "#..", "#..", "###"],
    "M": ["#...#", "##.##", "#.#.#", "#...#", "#...#"], "N": ["#..#", "##.#", "#.##", "#..#", "#..#"],
    "O": [".#.", "#.#", "#.#", "#.#", ".#."], "P": ["##.", "#.#", "##.", "#..", "#.."],
    "Q": [".#.", "#.#", "#.#", "###", ".##"], "R": ["##.", "#.#", "##.", "#.#", "#.#"],
    "S": [".##", "#..", ".#.", "..#", "##."], "T": ["###", ".#.", ".#.", ".#.", ".#."],
    "U": ["#.#", "#.#", "#.#", "#.#", "###"], "V": ["#.#", "#.#", "#.#", "#.#", ".#."],
    "W": ["#...#", "#...#", "#.#.#", "##.##", "#...#"], "X": ["#.#", "#.#", ".#.", "#.#", "#.#"],
    "Y": ["#.#", "#.#", ".#.", ".#.", ".#."], "Z": ["###", "..#", ".#.", "#..", "###"],
    "0": ["###", "#.#", "#.#", "#.#", "###"], "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["##.", "..#", ".#.", "#..", "###"], "3": ["##.", "..#", ".#.", "..#", "##."],
    "4": ["#.#", "#.#", "###", "..#", "..#"], "5": ["###", "#..", "##.", "..#", "##."],
    "6": [".##", "#..", "###", "#.#", "###"], "7": ["###", "..#", ".#.", ".#.", ".#."],
    "8": ["###", "#.#", "###", "#.#", "###"], "9": ["###", "#.#", "###", "..#", "##."],
    " ": [".", ".", ".", ".", "."], "-": ["...", "...", "###", "...", "..."],
    "+": ["...", ".#.", "###", ".#.", "..."], "/": ["..#", "..#", ".#.", "#..", "#.."],
    "#": ["#.#", "###", "#.#", "###", "#.#"], "%": ["#.#", "..#", ".#.", "#..", "#.#"],
    ".": [".", ".", ".", ".", "#"], ":": [".", "#", ".", "#", "."],
    "(": [".#", "#.", "#.", "#.", ".#"], ")": ["#.", ".#", ".#", ".#", "#."],
}


class Canvas:
    def __init__(self, face, w=SIZE, h=SIZE):
        self.w, self.h, self.face = w, h, face
        self.px = [[face] * w for _ in range(h)]

    def put(self, x, y, c=INK):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x] if 0 <= x < self.w and 0 <= y < self.h else None

    def hline(self, x0, x1, y, c=INK):
        for x in range(min(x0, x1), max(x0, x1) + 1):
            self.put(x, y, c)

    def vline(self, x, y0, y1, c=INK):
        for y in range(min(y0, y1), max(y0, y1) + 1):
            self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c=INK):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.put(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def path(self, points, c=INK):
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            self.line(x0, y0, x1, y1, c)

    def box(self, x0, y0, x1, y1, c=INK, fill=None):
        if fill is not None:
            for y in range(y0, y1 + 1):
                self.hline(x0, x1, y, fill)
        self.hline(x0, x1, y0, c)
        self.hline(x0, x1, y1, c)
        self.vline(x0, y0, y1, c)
        self.vline(x1, y0, y1, c)

    def triangle(self, tip_x, y, size, right, c=INK):
        """A filled arrow head pointing right (or left), its tip at (tip_x, y)."""
        for i in range(size):
            x = tip_x - i if right else tip_x + i
            self.vline(x, y - i, y + i, c)

    def glyphs(self, font, text, left, top, c=INK):
        x = left
        for ch in text:
            g = font[ch]
            for r, row in enumerate(g):
                for k, bit in enumerate(row):
                    if bit == "#":
                        self.put(x + k, top + r, c)
            x += len(g[0]) + 1

    def halo(self, colour):
        """A one-pixel rim of colour around the ink, so that it reads on any face."""
        ink = [(x, y) for y in range(self.h) for x in range(self.w) if self.px[y][x] == INK]
        for x, y in ink:
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    if self.get(x + dx, y + dy) not in (None, INK):
                        self.put(x + dx, y + dy, colour)


def width(font, text):
    return sum(len(font[ch][0]) + 1 for ch in text) - 1 if text else 0


def _splits(words, n):
    """Every way to cut the words into n non-empty lines, in order."""
    if n == 1:
        yield [" ".join(words)]
        return
    for i in range(1, len(words) - n + 2):
        for rest in _splits(words[i:], n - 1):
            yield [" ".join(words[:i])] + rest


def _hyphenated(words):
    """Two lines with one word cut, a hyphen after its first part."""
    for i, w in enumerate(words):
        for k in range(2, len(w) - 1):
            yield [" ".join(words[:i] + [w[:k] + "-"]), " ".join([w[k:]] + words[i + 1:])]


def _height(font, rows, pitch, lines):
    deep = any(len(font[ch]) > rows for ch in lines[-1])
    return (len(lines) - 1) * pitch + rows + (1 if deep else 0)


# font, rows above the base line, line pitch, capitals only
_BIG, _NARROW, _SMALL = (BIG, 7, 8, False), (NARROW, 7, 8, False), (SMALL, 5, 6, True)


def layout(text, room=SIZE, height=17):
    """The font and lines that show the text best in room x height pixels: the
    7-row font on one line, then on two, the 5-row capitals on one to three,
    the 7-row font with a word cut, else the capitals cut where they must."""
    words = text.split()

    def best(style, candidates):
        font, rows, pitch, up = style
        found = None
        for lines in candidates:
            lines = [l.upper() for l in lines] if up else lines
            if any(ch not in font for l in lines for ch in l) or _height(font, rows, pitch, lines) > height:
                continue
            w = max(width(font, l) for l in lines)
            if w <= room and (found is None or w < found[0]):
                found = (w, lines)
        return (style, found[1]) if found else None

    steps = [(_BIG, lambda: _splits(words, 1)), (_NARROW, lambda: _splits(words, 1)),
             (_BIG, lambda: _splits(words, 2)), (_NARROW, lambda: _splits(words, 2))]
    steps += [(_SMALL, (lambda n: lambda: _splits(words, n))(n)) for n in (1, 2, 3)]
    steps += [(_NARROW, lambda: _hyphenated(words))]
    for style, candidates in steps:
        if not words:
            break
        r = best(style, candidates() if len(words) >= 1 else [])
        if r:
            return r
    # Too long for any of those: the capitals cut anywhere, three lines at most.
    out, line = [], ""
    for ch in "".join(ch for ch in text.upper() if ch in SMALL):
        if width(SMALL, line + ch) > room:
            out.append(line.rstrip())
            line = ch.lstrip()
        else:
            line += ch
    out.append(line)
    return _SMALL, [l for l in out if l][:3]


def text_picture(text, face, middle=MIDDLE, pressed=None, room=SIZE):
    """The text centred on a 32 x 32 picture of the face; pressed one pixel down and right."""
    c = Canvas(face)
    (font, rows, pitch, _), lines = layout(text, room)
    height = (len(lines) - 1) * pitch + rows
    top = int(middle - (height - 1) / 2 + 0.5)
    shift = 1 if (face == PRESSED if pressed is None else pressed) else 0
    for i, l in enumerate(lines):
        left = (SIZE - width(font, l)) // 2
        c.glyphs(font, l, left + shift, top + i * pitch + shift)
    return c


# ---- symbols --------------------------------------------------------------------------------

def slope(c, rising, x0=7, x1=24, top=8, bottom=21, arrow=True):
    """An edge: low then high (rising) or high then low, an arrow head on the edge."""
    mid = (x0 + x1) // 2
    a, b = (bottom, top) if rising else (top, bottom)
    c.hline(x0, mid, a)
    c.vline(mid, top, bottom)
    c.hline(mid, x1, b)
    if arrow:
        y = (top + bottom) // 2
        d = 1 if rising else -1   # the tip towards the edge's end
        for i in range(4):
            c.hline(mid - i, mid + i, y + d * (i - 1))


def pulse(c, positive, x0=4, x1=27, top=8, bottom=21):
    """A positive (or negative) pulse between two flat stretches."""
    a, b = (bottom, top) if positive else (top, bottom)
    l, r = x0 + (x1 - x0) // 3, x1 - (x1 - x0) // 3
    c.path([(x0, a), (l, a), (l, b), (r, b), (r, a), (x1, a)])


def play(c, count, right, bar=False, middle=15, size=6, x=None):
    """count arrow heads side by side pointing right (or left), with a bar at their tip."""
    total = count * size + (2 if bar else 0)
    left = (SIZE - total) // 2 if x is None else x
    for i in range(count):
        if right:
            c.triangle(left + (i + 1) * size - 1, middle, size, True)
        else:
            c.triangle(left + (2 if bar else 0) + i * size, middle, size, False)
    if bar:
        bx = left + total - 1 if right else left
        c.vline(bx, middle - size + 1, middle + size - 1)
        c.vline(bx - 1 if right else bx + 1, middle - size + 1, middle + size - 1)


def padlock(c, left, top, w, h):
    """A closed padlock: the shackle above a filled body with a key hole."""
    body_top = top + h * 2 // 5
    r = w // 2 - 2
    cx = left + w // 2
    for x in (cx - r, cx + r):
        c.vline(x, top + 2, body_top)
        c.vline(x + (1 if x < cx else -1), top + 2, body_top)
    c.hline(cx - r + 1, cx + r - 1, top)
    c.hline(cx - r, cx + r, top + 1)
    c.box(left, body_top, left + w - 1, top + h - 1, INK, INK)
    c.vline(cx, body_top + 2, top + h - 3, c.face)
    c.vline(cx - 1, body_top + 2, body_top + 3, c.face)
