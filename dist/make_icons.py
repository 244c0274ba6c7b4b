#!/usr/bin/python3
"""Writes the desktop icons from the application's own emblem (resources/tools/make_pictures.py).

usage: make_icons.py OUT_DIR NAME SIZE...
Writes OUT_DIR/scalable/apps/NAME.svg and OUT_DIR/<S>x<S>/apps/NAME.png for every SIZE: the
hicolor theme's layout, so OUT_DIR installs as share/icons/hicolor. The PNGs are rendered by the same code that draws
the window icon; the SVG draws the same shapes with the same numbers.
"""
import os
import sys

sys.dont_write_bytecode = True   # nothing is written into the source tree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "tools"))
import make_pictures  # noqa: E402


def hexcolour(rgb):
    return "#%02x%02x%02x" % rgb


def svg():
    # make_pictures.emblem on a 256 x 256 canvas: white ring, accent disc, play triangle, book line.
    s = 256
    dark, accent = hexcolour(make_pictures.DARK), hexcolour(make_pictures.ACCENT)
    def p(v):
        return "%g" % round(v * s, 2)
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n' % (s, s, s, s)
        + '  <circle cx="%s" cy="%s" r="%s" fill="#ffffff"/>\n' % (p(0.5), p(0.5), p(0.46))
        + '  <circle cx="%s" cy="%s" r="%s" fill="%s"/>\n' % (p(0.5), p(0.5), p(0.42), accent)
        + '  <path d="M%s %s L%s %s L%s %s Z" fill="%s"/>\n' % (p(0.40), p(0.28), p(0.40), p(0.64), p(0.70), p(0.46), dark)
        + '  <rect x="%s" y="%s" width="%s" height="%s" fill="%s"/>\n' % (p(0.28), p(0.70), p(0.44), p(0.05), dark)
        + '</svg>\n')


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    out, name, sizes = sys.argv[1], sys.argv[2], [int(v) for v in sys.argv[3:]]
    os.makedirs(os.path.join(out, "scalable", "apps"), exist_ok=True)
    with open(os.path.join(out, "scalable", "apps", name + ".svg"), "w", encoding="utf-8") as f:
        f.write(svg())
    for size in sizes:
        folder = os.path.join(out, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        make_pictures.png(os.path.join(folder, name + ".png"), size, size,
                          make_pictures.render(size, size, make_pictures.emblem))
