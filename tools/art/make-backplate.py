#!/usr/bin/python3
"""Draws the effect panel's backplate (resources/images/Orbitone_Backplate.png).

The picture is the panel at twice its 746 x 431 layout size: a dark plate with a soft vertical
gradient, the top-bar band, recessed wells under the LFO panel, the shift display, the shift/FM
section and the feedback section, the bottom strip with its gain and dry/wet grooves, and the
captions of the controls that show a state rather than their name.
Run by hand when the artwork changes (needs numpy and fontTools, and Debian's Inter font); the
build embeds the PNG it writes.
"""

import struct
import sys
import zlib
from pathlib import Path

import numpy as np
from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont

SCALE = 2
WIDTH, HEIGHT = 746, 431

W, H = WIDTH * SCALE, HEIGHT * SCALE
# The program's own label face (Inter SemiBold, embedded from Debian's font package).
CAPTION_FONT = Path("/usr/share/fonts/opentype/inter/Inter-SemiBold.otf")
ys, xs = np.mgrid[0:H, 0:W].astype(np.float64)
xs = (xs + 0.5) / SCALE
ys = (ys + 0.5) / SCALE


def rgb(hex_colour):
    return np.array([(hex_colour >> 16) & 0xFF, (hex_colour >> 8) & 0xFF, hex_colour & 0xFF], dtype=np.float64)


def rounded_rect_distance(x, y, w, h, r):
    """Signed distance (layout pixels) to a rounded rectangle; negative inside."""
    cx, cy = x + w / 2.0, y + h / 2.0
    qx = np.abs(xs - cx) - (w / 2.0 - r)
    qy = np.abs(ys - cy) - (h / 2.0 - r)
    outside = np.hypot(np.maximum(qx, 0.0), np.maximum(qy, 0.0))
    inside = np.minimum(np.maximum(qx, qy), 0.0)
    return outside + inside - r


def coverage(distance):
    return np.clip(0.5 - distance * SCALE, 0.0, 1.0)


def blend(image, colour, alpha):
    alpha = alpha[..., None]
    image[:] = image * (1.0 - alpha) + colour * alpha


def vertical_gradient(top, bottom, y0, y1):
    t = np.clip((ys - y0) / float(y1 - y0), 0.0, 1.0)[..., None]
    return top * (1.0 - t) + bottom * t


def well(image, x, y, w, h, r, fill_top, fill_bottom, strength=1.0):
    """A recessed area: darker fill, a shadowed upper rim and a lit lower rim."""
    d = rounded_rect_distance(x, y, w, h, r)
    inside = coverage(d)
    fill = vertical_gradient(rgb(fill_top), rgb(fill_bottom), y, y + h)
    image[:] = image * (1.0 - inside[..., None]) + fill * inside[..., None]
    # Inner shadow along the top and left edges.
    shade = inside * np.clip(1.0 - (-d) / 5.0, 0.0, 1.0) * np.clip((y + h * 0.5 - ys) / (h * 0.5), 0.0, 1.0)
    blend(image, rgb(0x0B0C0F), 0.55 * strength * shade)
    # A thin dark outline and a faint light lip just outside the lower edge.
    rim = np.clip(1.0 - np.abs(d + 0.5) * SCALE, 0.0, 1.0)
    blend(image, rgb(0x121418), 0.9 * strength * rim)
    lip = np.clip(1.0 - np.abs(d - 0.8) * SCALE, 0.0, 1.0) * np.clip((ys - (y + h * 0.5)) / (h * 0.5), 0.0, 1.0)
    blend(image, rgb(0x4E5765), 0.45 * strength * lip)


def engraved_line(image, x0, y0, x1, y1):
    """A groove: a dark line with a light line one pixel below or right of it."""
    def segment_distance(ax, ay, bx, by):
        px, py = xs - ax, ys - ay
        vx, vy = bx - ax, by - ay
        t = np.clip((px * vx + py * vy) / max(vx * vx + vy * vy, 1e-9), 0.0, 1.0)
        return np.hypot(px - t * vx, py - t * vy)

    dark = np.clip(1.0 - (segment_distance(x0, y0, x1, y1) - 0.25) * SCALE, 0.0, 1.0)
    dx, dy = (0.0, 1.0) if y0 == y1 else (1.0, 0.0)
    light = np.clip(1.0 - (segment_distance(x0 + dx, y0 + dy, x1 + dx, y1 + dy) - 0.25) * SCALE, 0.0, 1.0)
    blend(image, rgb(0x111317), 0.85 * dark)
    blend(image, rgb(0x434C5A), 0.35 * light)


class _PolygonPen(BasePen):
    """Collects a glyph's outline as closed polygons, curves flattened into short lines."""

    def __init__(self, glyph_set):
        super().__init__(glyph_set)
        self.polygons = []
        self._current = []

    def _moveTo(self, pt):
        self._current = [pt]

    def _lineTo(self, pt):
        self._current.append(pt)

    def _curveToOne(self, p1, p2, p3):
        p0 = self._current[-1]
        for i in range(1, 9):
            t = i / 8.0
            u = 1.0 - t
            self._current.append((u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                                  u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]))

    def _qCurveToOne(self, p1, p2):
        p0 = self._current[-1]
        for i in range(1, 7):
            t = i / 6.0
            u = 1.0 - t
            self._current.append((u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0], u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]))

    def _closePath(self):
        if len(self._current) > 2:
            self.polygons.append(self._current)
        self._current = []

    _endPath = _closePath


_font = None


def caption(image, text, cx, top, height, colour, alpha=1.0, tracking=0.02, upright=True):
    """Draws text centred on cx with its line box starting at top, both in layout pixels.

    height is the line height (ascent + descent) as the program's fonts count it, so a caption of
    height 10 matches a label in the 10-pixel face; tracking is extra space per glyph in ems.
    A caption that is not upright reads upwards, turned a quarter left about (cx, top): its line
    box then starts at cx and its middle lies on top.
    """
    global _font
    if _font is None:
        _font = TTFont(str(CAPTION_FONT))
    glyph_set = _font.getGlyphSet()
    cmap = _font.getBestCmap()
    ascent, descent = _font["hhea"].ascent, -_font["hhea"].descent
    em = _font["head"].unitsPerEm
    size = height * em / float(ascent + descent)  # em size in layout pixels
    unit = size / em

    edges = []
    pen_x = 0.0
    for character in text:
        name = cmap.get(ord(character))
        if name is None:
            continue
        pen = _PolygonPen(glyph_set)
        glyph_set[name].draw(pen)
        for polygon in pen.polygons:
            points = [(pen_x + x * unit, top + (ascent - y) * unit) for x, y in polygon]
            for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
                edges.append((x0, y0, x1, y1))
        pen_x += glyph_set[name].width * unit + tracking * size
    pen_x -= tracking * size
    if not edges:
        return
    edges = np.array(edges)
    edges[:, [0, 2]] += cx - pen_x / 2.0
    if not upright:
        # (x, y) -> (cx + (y - top), top - (x - cx)): the baseline runs upwards.
        xs0, ys0 = edges[:, [0, 2]] - cx, edges[:, [1, 3]] - top
        edges[:, [0, 2]], edges[:, [1, 3]] = cx + ys0, top - xs0
    # The winding rule below counts the edges that are not horizontal.
    edges = edges[edges[:, 1] != edges[:, 3]]

    # Coverage of each device pixel from 4 x 4 samples, by the non-zero winding rule.
    x0 = int(np.floor(edges[:, [0, 2]].min() * SCALE)) - 1
    x1 = int(np.ceil(edges[:, [0, 2]].max() * SCALE)) + 1
    y0 = int(np.floor(edges[:, [1, 3]].min() * SCALE)) - 1
    y1 = int(np.ceil(edges[:, [1, 3]].max() * SCALE)) + 1
    x0, y0, x1, y1 = max(x0, 0), max(y0, 0), min(x1, W), min(y1, H)
    samples = 4
    sy, sx = np.mgrid[0:(y1 - y0) * samples, 0:(x1 - x0) * samples].astype(np.float64)
    sx = (x0 + (sx + 0.5) / samples) / SCALE
    sy = (y0 + (sy + 0.5) / samples) / SCALE
    winding = np.zeros(sx.shape, dtype=np.int32)
    for ex0, ey0, ex1, ey1 in edges:
        low, high = (ey0, ey1) if ey0 < ey1 else (ey1, ey0)
        inside = (sy >= low) & (sy < high)
        crossing = ex0 + (sy - ey0) * (ex1 - ex0) / (ey1 - ey0)
        winding += np.where(inside & (sx < crossing), 1 if ey1 > ey0 else -1, 0)
    filled = (winding != 0).astype(np.float64)
    cover = filled.reshape(y1 - y0, samples, x1 - x0, samples).mean(axis=(1, 3))

    region = image[y0:y1, x0:x1]
    a = (alpha * cover)[..., None]
    region[:] = region * (1.0 - a) + rgb(colour) * a


CAPTION_COLOUR = 0xA6AEC0  # the palette's MONO_300: over 6:1 on every well
# (text, centre x, top, line height), in layout pixels; two-line captions where the plate is narrow.
CAPTIONS = (
    ("Modulation Bypass", 77.0, 42.5, 9),
    ("Stereo", 98.0, 323.5, 8),
    ("Randomize", 98.0, 332.0, 8),
    ("Shift Style", 694.0, 62.0, 9),
    ("Stereo Mode", 694.0, 135.0, 9),
    ("FM Source", 238.0, 211.0, 9),
    ("Frequency Range", 349.5, 210.0, 9),
    ("Soft Sync", 464.0, 218.0, 9),
    ("Stereo Width", 464.0, 275.0, 9),
    ("Cross", 624.0, 320.5, 8),
    ("Feedback", 624.0, 329.0, 8),
    # The bottom strip's icon buttons, captioned at their right and centred on them vertically.
    ("Input", 179.0, 406.5, 8),
    ("Send", 179.0, 415.0, 8),
    ("Soft Clip", 710.0, 406.5, 8),
    ("Limiter", 710.0, 415.0, 8),
)
# Captions that read upwards in the shift display's channel-letter column, between the two invert
# arrows, each beside its own arrow and next to its channel letter: (text, line box left, middle,
# line height).
UPWARD_CAPTIONS = (
    ("Invert", 200.0, 97.5, 9),
    ("Invert", 200.0, 132.5, 9),
)


def draw():
    image = vertical_gradient(rgb(0x2C3139), rgb(0x1E2126), 0, HEIGHT)
    # A soft light from the upper middle.
    glow = np.exp(-(((xs - WIDTH * 0.45) / 420.0) ** 2 + ((ys - 40.0) / 260.0) ** 2))
    blend(image, rgb(0x4E5765), 0.22 * glow)

    # Top-bar band and its separator.
    band = coverage(ys - 28.0)
    blend(image, rgb(0x181A1F), 0.75 * band)
    engraved_line(image, 0, 28.5, WIDTH, 28.5)

    # LFO panel: header lip and body.
    well(image, 10, 35, 177, 356, 8, 0x212429, 0x212429)
    engraved_line(image, 14, 59.0, 183, 59.0)
    engraved_line(image, 14, 213.5, 183, 213.5)

    # Shift display with the style and stereo-mode column.
    well(image, 192, 32, 547, 166, 8, 0x181A1F, 0x15171B)
    engraved_line(image, 655, 114, 735, 114)

    # Shift, FM and stereo section.
    well(image, 190, 204, 324, 188, 8, 0x22262C, 0x22262C, strength=0.8)
    engraved_line(image, 287, 214, 287, 382)
    engraved_line(image, 415, 214, 415, 382)

    # Feedback section: filter display, readouts, feedback and delay.
    well(image, 517, 200, 222, 192, 8, 0x22262C, 0x22262C, strength=0.8)
    engraved_line(image, 525, 291, 731, 291)
    engraved_line(image, 641, 300, 641, 382)

    # Bottom strip with its gain and dry/wet grooves.
    strip = coverage(397.0 - ys)
    blend(image, rgb(0x16181C), 0.7 * (1.0 - strip))
    engraved_line(image, 0, 397.5, WIDTH, 397.5)
    # The output well is shorter than the input well (its empty left end is cut), leaving room for
    # the limiter button and its caption left of the resize corner.
    for x, y, w, h in ((7, 403, 134, 26), (211, 404, 325, 24), (553, 403, 113, 26)):
        well(image, x, y, w, h, h / 2.0, 0x131519, 0x15171B, strength=0.7)

    # Captions of the controls that show a state or an icon instead of their name, worded like
    # the titles of their tooltips.
    for text, cx, top, height in CAPTIONS:
        caption(image, text, cx, top, height, CAPTION_COLOUR)
    for text, left, middle, height in UPWARD_CAPTIONS:
        caption(image, text, left, middle, height, CAPTION_COLOUR, upright=False)

    return np.clip(np.round(image), 0, 255).astype(np.uint8)


def write_png(path, pixels):
    height, width, _ = pixels.shape
    raw = b"".join(b"\x00" + pixels[row].tobytes() for row in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    Path(path).write_bytes(png)


if __name__ == "__main__":
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "resources" / "images" / "Orbitone_Backplate.png"
    write_png(out, draw())
    print(out)
