#!/usr/bin/python3
"""Derives the application font family "kvfont" from DejaVu Sans (free licence, see
resources/fonts/LICENSE.DejaVu): keeps Latin, Arabic-script and punctuation coverage,
renames the family and adds the exam screen's five property icons at U+E000..U+E004.

usage: make_fonts.py REGULAR.ttf BOLD.ttf OUT_REGULAR.ttf OUT_BOLD.ttf
"""
import math
import sys

from fontTools import subset
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

KEEP = ["U+0000-024F", "U+02B0-036F", "U+0600-06FF", "U+0750-077F", "U+08A0-08FF",
        "U+2000-206F", "U+20AC", "U+2190-2193", "U+2212", "U+25A0-25CF",
        "U+FB50-FDFF", "U+FE70-FEFF", "U+FFFD"]


def circle(pen, cx, cy, r, clockwise):
    """A circle as eight quadratic segments (off-curve points on the tangent square)."""
    pts = []
    for i in range(8):
        a = (i if clockwise else -i) * math.pi / 4
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    k = r / math.cos(math.pi / 8)
    offs = []
    for i in range(8):
        a = ((i + 0.5) if clockwise else -(i + 0.5)) * math.pi / 4
        offs.append((cx + k * math.cos(a), cy + k * math.sin(a)))
    pen.moveTo(tuple(map(round, pts[0])))
    for i in range(8):
        pen.qCurveTo(tuple(map(round, offs[i])), tuple(map(round, pts[(i + 1) % 8])))
    pen.closePath()


def poly(pen, points):
    pen.moveTo(points[0])
    for p in points[1:]:
        pen.lineTo(p)
    pen.closePath()


def ring(pen, cx, cy, r, w):
    circle(pen, cx, cy, r, False)       # outer contour counter-clockwise... 
    circle(pen, cx, cy, r - w, True)    # ...inner one the other way leaves a hole


# Icons on a 2048 em (DejaVu's), drawn inside 0..1400 horizontally, baseline 0 to cap height.
def clock(pen):        # U+E000: exam duration
    ring(pen, 700, 650, 650, 130)
    poly(pen, [(640, 650), (640, 1100), (760, 1100), (760, 710), (1050, 710), (1050, 590), (700, 590)])


def lock(pen):         # U+E001: prerequisite
    poly(pen, [(150, -50), (1250, -50), (1250, 750), (150, 750)])
    poly(pen, [(330, 750), (330, 1000), (450, 1150), (950, 1150), (1070, 1000), (1070, 750),
               (950, 750), (950, 980), (880, 1040), (520, 1040), (450, 980), (450, 750)])


def percent(pen):      # U+E002: minimum correct percentage
    ring(pen, 350, 1000, 250, 100)
    ring(pen, 1050, 300, 250, 100)
    poly(pen, [(200, -50), (340, -50), (1200, 1350), (1060, 1350)])


def refresh(pen):      # U+E003: retake wait
    ring(pen, 700, 650, 650, 140)
    poly(pen, [(1000, 650), (1450, 650), (1225, 950)])


def check(pen):        # U+E004: passed
    poly(pen, [(100, 650), (250, 800), (550, 480), (1200, 1250), (1350, 1100), (550, 180)])


ICONS = [(0xE000, "kv.clock", clock), (0xE001, "kv.lock", lock), (0xE002, "kv.percent", percent),
         (0xE003, "kv.refresh", refresh), (0xE004, "kv.check", check)]


def derive(src, dst, bold):
    opts = subset.Options()
    opts.layout_features = ["*"]          # Arabic shaping needs init/medi/fina/rlig etc.
    opts.name_IDs = ["*"]
    opts.notdef_outline = True
    opts.glyph_names = True
    font = TTFont(src)
    sub = subset.Subsetter(opts)
    sub.populate(unicodes=subset.parse_unicodes(",".join(KEEP)))
    sub.subset(font)

    glyf, hmtx = font["glyf"], font["hmtx"]
    order = list(font.getGlyphOrder())
    for cp, name, draw in ICONS:
        pen = TTGlyphPen(None)
        draw(pen)
        glyf[name] = pen.glyph()
        glyf[name].recalcBounds(glyf)
        hmtx[name] = (1500, glyf[name].xMin)
        order.append(name)
        for table in font["cmap"].tables:
            if table.isUnicode():
                table.cmap[cp] = name
    font.setGlyphOrder(order)
    glyf.glyphOrder = order
    font["maxp"].numGlyphs = len(order)
    for tag in ("hdmx", "LTSH", "VDMX"):
        if tag in font:
            del font[tag]

    style = "Bold" if bold else "Regular"
    names = {1: "kvfont", 2: style, 3: "kvfont " + style, 4: "kvfont " + style if bold else "kvfont",
             6: "kvfont-" + style, 16: "kvfont", 17: style}
    table = font["name"]
    table.names = [n for n in table.names if n.nameID not in names]
    for nid, text in names.items():
        table.setName(text, nid, 3, 1, 0x409)
        table.setName(text, nid, 1, 0, 0)
    font["OS/2"].usWeightClass = 700 if bold else 400
    font.save(dst)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    derive(sys.argv[1], sys.argv[3], False)
    derive(sys.argv[2], sys.argv[4], True)
