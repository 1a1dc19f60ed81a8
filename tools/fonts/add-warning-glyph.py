#!/usr/bin/env python3
"""Copies an OpenType font with CFF outlines and maps U+E131 to our own warning sign.

The tooltip texts show a warning sign at the private-use code point U+E131. The sign is drawn
here: a triangle outline with an exclamation mark inside, as tall as a capital letter. Any glyph
the font already maps at U+E131 stays in the file but is no longer reached through that code point.

usage: add-warning-glyph.py <source font> <destination font>
"""
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.ttLib import TTFont

CODE_POINT = 0xE131
GLYPH_NAME = "orbitone.warning"

# Outline in units of a 2816-unit em, scaled to the font's own em below. The outer triangle runs
# counter-clockwise, the hole clockwise and the exclamation mark counter-clockwise again, so the
# outline fills the same way under non-zero and even-odd rules.
DESIGN_EM = 2816
ADVANCE = 2816
OUTER = [(160, -20), (2656, -20), (1408, 2140)]
HOLE = [(541, 200), (1408, 1700), (2275, 200)]
BAR = [(1308, 640), (1508, 640), (1508, 1350), (1308, 1350)]
DOT = [(1308, 300), (1508, 300), (1508, 520), (1308, 520)]


def main(source, destination):
    font = TTFont(source)
    if "CFF " not in font:
        raise SystemExit("expected a font with CFF outlines: " + source)

    scale = font["head"].unitsPerEm / DESIGN_EM
    cff = font["CFF "].cff
    top = cff.topDictIndex[0]
    private = top.Private
    advance = round(ADVANCE * scale)

    # A CFF charstring carries its width relative to the private dictionary's nominal width.
    default_width = getattr(private, "defaultWidthX", 0)
    nominal_width = getattr(private, "nominalWidthX", 0)
    pen = T2CharStringPen(None if advance == default_width else advance - nominal_width, None)
    for contour in (OUTER, HOLE, BAR, DOT):
        points = [(round(x * scale), round(y * scale)) for x, y in contour]
        pen.moveTo(points[0])
        for point in points[1:]:
            pen.lineTo(point)
        pen.closePath()
    charstring = pen.getCharString(private=private, globalSubrs=cff.GlobalSubrs)

    char_strings = top.CharStrings
    if GLYPH_NAME not in char_strings:
        if char_strings.charStringsAreIndexed:
            char_strings.charStringsIndex.append(charstring)
            char_strings.charStrings[GLYPH_NAME] = len(char_strings.charStringsIndex) - 1
        else:
            char_strings.charStrings[GLYPH_NAME] = charstring
        if GLYPH_NAME not in top.charset:
            top.charset.append(GLYPH_NAME)
        order = list(font.getGlyphOrder())
        if GLYPH_NAME not in order:
            order.append(GLYPH_NAME)
        font.setGlyphOrder(order)

    bounds_pen = BoundsPen(None)
    charstring.draw(bounds_pen)
    font["hmtx"][GLYPH_NAME] = (advance, bounds_pen.bounds[0])

    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap[CODE_POINT] = GLYPH_NAME

    font.save(destination)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    main(sys.argv[1], sys.argv[2])
