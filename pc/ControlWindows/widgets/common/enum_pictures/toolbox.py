"""The 16 x 15 tool-box bitmap of a widget module: a small button face with
the module's mark, drawn by each module's make_pictures.py."""
import widget_glyphs as g

GROUND = (192, 192, 192)


def toolbox(mark):
    """A raised button (white top-left, dark bottom-right edge) with mark(canvas) on it."""
    c = g.Canvas(GROUND, 16, 15)
    c.box(1, 1, 14, 13, (128, 128, 128))
    c.hline(1, 13, 1, (255, 255, 255))
    c.vline(1, 1, 12, (255, 255, 255))
    c.hline(1, 14, 13, (0, 0, 0))
    c.vline(14, 1, 13, (0, 0, 0))
    mark(c)
    return c.px
