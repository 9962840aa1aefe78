"""Scene backgrounds: the shop wall, the board, the curtain, the title and level-selection rooms, the strips."""
import math

from characters import cat_head, sushi
from palette import *  # noqa: F401,F403 - the palette is the vocabulary of every drawing
from svg import circle, ellipse, fill, line, outline, path, poly, rect, shaded, stroke_path, text
from widgets import frame, star

WALL = "#fbecd0"
WALL_SHADE = "#f3dfbb"
HILL = "#a9d98a"
HILL_FAR = "#c3e6a8"
FUJI = "#8fb3dc"
SOFT_LINE = "#7aa7c9"


def cloud(d, cx, cy, s=1.0, colour=CLOUD, line_colour=SOFT_LINE):
    parts = [(-22, 4, 13), (-8, -4, 17), (10, -2, 15), (24, 5, 11)]
    blob = "".join(circle(cx + x * s, cy + y * s, r * s).el() for x, y, r in parts)
    base = rect(cx - 30 * s, cy + 2 * s, 60 * s, 14 * s, 7 * s)
    for sw, col in ((4 * s, line_colour), (0, colour)):
        a = 'fill="%s" stroke="%s" stroke-width="%.2f" stroke-linejoin="round"' % (col, line_colour, sw)
        d.add('<g %s>%s%s</g>' % (a, blob, base.el()))


def sunburst(d, cx, cy, reach, colour=SKY_PALE):
    """Every other one of 24 rays from (cx, cy), `reach` long: the pale sky behind the game's name."""
    for i in range(0, 24, 2):
        a0, a1 = math.radians(i * 15), math.radians((i + 1) * 15)
        fill(d, poly([(cx, cy), (cx + reach * math.cos(a0), cy + reach * math.sin(a0)),
                      (cx + reach * math.cos(a1), cy + reach * math.sin(a1))]), colour)


def crest(d, x, y, r, ring, dot):
    """A crest on the curtain: a white disc, an indigo disc of radius `ring` on it, a white dot at the centre."""
    fill(d, circle(x, y, r), "#ffffff", opacity=0.9)
    fill(d, circle(x, y, ring), INDIGO)
    fill(d, circle(x, y, dot), "#ffffff")


def sky_view(d, x, y, w, h):
    """A window's worth of pale sky, a distant mountain and hills."""
    fill(d, rect(x, y, w, h), SKY)
    fill(d, rect(x, y + h * 0.55, w, h * 0.45), SKY_PALE)
    fill(d, circle(x + w * 0.8, y + h * 0.25, 22), "#fff3b0")
    fill(d, circle(x + w * 0.8, y + h * 0.25, 15), "#ffe07a")
    fuji = poly([(x + w * 0.18, y + h * 0.82), (x + w * 0.4, y + h * 0.36), (x + w * 0.5, y + h * 0.36),
                 (x + w * 0.74, y + h * 0.82)])
    d.add(fuji.el(fill=FUJI, stroke=SOFT_LINE, stroke_width=3, stroke_linejoin="round"))
    cap = path("M %g %g L %g %g L %g %g L %g %g Q %g %g %g %g Q %g %g %g %g Z" % (
        x + w * 0.355, y + h * 0.45, x + w * 0.4, y + h * 0.36, x + w * 0.5, y + h * 0.36, x + w * 0.545, y + h * 0.45,
        x + w * 0.5, y + h * 0.49, x + w * 0.47, y + h * 0.45, x + w * 0.42, y + h * 0.5, x + w * 0.355, y + h * 0.45))
    d.add(cap.el(fill="#ffffff", stroke=SOFT_LINE, stroke_width=2, stroke_linejoin="round"))
    cloud(d, x + w * 0.22, y + h * 0.22, 0.9)
    cloud(d, x + w * 0.62, y + h * 0.5, 0.7)
    hills = path("M %g %g Q %g %g %g %g T %g %g T %g %g L %g %g L %g %g Z" % (
        x, y + h * 0.8, x + w * 0.15, y + h * 0.66, x + w * 0.32, y + h * 0.78, x + w * 0.66, y + h * 0.76,
        x + w, y + h * 0.72, x + w, y + h, x, y + h))
    d.add(hills.el(fill=HILL_FAR, stroke="#8cc070", stroke_width=2.5, stroke_linejoin="round"))
    hills2 = path("M %g %g Q %g %g %g %g T %g %g L %g %g L %g %g Z" % (
        x, y + h * 0.9, x + w * 0.3, y + h * 0.78, x + w * 0.55, y + h * 0.9, x + w, y + h * 0.86, x + w, y + h,
        x, y + h))
    d.add(hills2.el(fill=HILL, stroke="#7fb65f", stroke_width=2.5, stroke_linejoin="round"))


def planks(d, x, y, w, h, base=WOOD_LIGHT, seam=WOOD_SHADE, pitch=40, vertical=True, knots=True):
    fill(d, rect(x, y, w, h), base)
    if vertical:
        for i, px in enumerate(range(int(x), int(x + w), pitch)):
            fill(d, rect(px, y, pitch, h), base if i % 2 == 0 else _mix(base, seam, 0.18))
            line(d, px, y, px, y + h, 2.0, seam)
            if knots and i % 3 == 1:
                fill(d, ellipse(px + pitch * 0.5, y + h * (0.3 + 0.2 * (i % 2)), 3.5, 6), _mix(base, seam, 0.5))
    else:
        for i, py in enumerate(range(int(y), int(y + h), pitch)):
            fill(d, rect(x, py, w, pitch), base if i % 2 == 0 else _mix(base, seam, 0.18))
            line(d, x, py, x + w, py, 2.0, seam)


def _mix(a, b, t):
    ca = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#%02x%02x%02x" % tuple(int(ca[i] + (cb[i] - ca[i]) * t) for i in range(3))


def menu_tag(d, cx, top, kind):
    """A wooden menu plaque hanging from the beam, showing one sushi."""
    line(d, cx - 10, top - 14, cx, top - 24, 2.0)
    line(d, cx + 10, top - 14, cx, top - 24, 2.0)
    fill(d, circle(cx, top - 24, 2.5), OUTLINE)
    shaded(d, rect(cx - 22, top - 16, 44, 58, 6), WOOD_LIGHT, WOOD, 4, 3.0)
    fill(d, rect(cx - 16, top - 10, 32, 44, 4), CREAM)
    outline(d, rect(cx - 16, top - 10, 32, 44, 4), 2.0)
    sushi(d, kind, cx, top + 12, 0.62)


def _raised(d):
    """A room drawn for 960 units is kept on its bottom edge: the picture grows upwards by this much, so that
    it still reaches the top of the tallest screen its scene stands on."""
    return d.h - 960


def gback(d):
    top = _raised(d)
    fill(d, rect(0, 0, 480, d.h), WALL)
    with d.group(transform="translate(0,%g)" % top):
        _gback_room(d, top)
    for x in (0, 480):
        shaded(d, rect(x - 14, 0, 28, d.h), WOOD, WOOD_SHADE, 0, 3.0)


def _gback_room(d, top):
    for x in range(-20, 500, 64):
        fill(d, rect(x, -top, 30, 470 + top), WALL_SHADE, opacity=0.45)
    # Window with the view, its lattice and the sill.
    fill(d, rect(36, 126, 408, 276, 10), WOOD_DARK)
    sky_view(d, 52, 142, 376, 244)
    for x in (177, 302):
        shaded(d, rect(x - 4, 142, 8, 244), WOOD_LIGHT, WOOD, 2, 2.0)
    shaded(d, rect(52, 200, 376, 7), WOOD_LIGHT, WOOD, 2, 2.0)
    for x in range(64, 428, 25):
        line(d, x, 142, x, 200, 2.0, WOOD)
    outline(d, rect(52, 142, 376, 244), 3.0)
    outline(d, rect(36, 126, 408, 276, 10), 3.0)
    shaded(d, rect(24, 386, 432, 18, 5), WOOD_LIGHT, WOOD_SHADE, 5, 3.0)
    # Things on the sill: a teapot, a cup, a beckoning cat and a little plant.
    shaded(d, ellipse(90, 370, 20, 15), "#7fae8c", "#5f8f6e", 4, 2.6)
    stroke_path(d, "M 108 364 q 14 -2 14 -12", sw=5)
    stroke_path(d, "M 108 364 q 14 -2 14 -12", sw=2, colour="#7fae8c")
    shaded(d, rect(80, 350, 20, 6, 3), "#5f8f6e", None, 0, 2.2)
    shaded(d, rect(132, 366, 18, 20, 4), CREAM, CREAM_SHADE, 3, 2.4)
    fill(d, rect(132, 372, 18, 3), "#7fae8c")
    # A soy sauce bottle and a dish of ginger.
    shaded(d, path("M 384 386 L 384 360 Q 384 352 390 348 L 390 340 L 400 340 L 400 348 Q 406 352 406 360 "
                   "L 406 386 Z"), "#c0392b", "#9c2c20", 3, 2.6)
    shaded(d, rect(388, 334, 14, 8, 3), "#ffffff", None, 0, 2.2)
    fill(d, rect(387, 362, 16, 12, 3), CREAM)
    shaded(d, ellipse(420, 381, 16, 5), "#ffffff", CREAM_SHADE, 2, 2.4)
    for x in (412, 419, 426):
        fill(d, ellipse(x, 376, 5, 3.5), "#f7b6a8")
    shaded(d, rect(334, 364, 26, 22, 5), "#d9785a", "#b85c40", 3, 2.4)
    for a in (-30, 0, 30):
        d.add(ellipse(347, 352, 5, 11).el(fill=GREEN, stroke=OUTLINE, stroke_width=2,
                                          transform="rotate(%d 347 362)" % a))
    # Wainscot down to the counter.
    planks(d, 0, 404, 480, 556, WOOD_LIGHT, WOOD_SHADE, 48)
    fill(d, rect(0, 404, 480, 8), WOOD_SHADE)
    line(d, 0, 412, 480, 412, 2.5)
    # Beam and hanging menu plaques (seen on tall screens under the curtain).
    shaded(d, rect(-4, 34, 488, 20, 0), WOOD, WOOD_SHADE, 5, 3.0)
    for i, kind in enumerate([0, 1, 2, 3, 4]):
        menu_tag(d, 64 + i * 88, 78, kind)


def strip_play(d):
    fill(d, rect(0, 0, 480, 75), WOOD_DARK)
    for i, x in enumerate(range(0, 480, 60)):
        fill(d, rect(x, 10, 60, 65), "#84522a" if i % 2 else WOOD_DARK)
        line(d, x, 10, x, 75, 2, "#6c4220")
    fill(d, rect(0, 0, 480, 10), WOOD_SHADE)
    line(d, 0, 10, 480, 10, 3)
    _waves(d, 0, 38, 480, 30, "#6c4220", "#7a4b25")


def _waves(d, x, y, w, h, dark, light):
    """Seigaiha, the overlapping wave arcs of Japanese cloth."""
    r = h * 0.75
    row = 0
    yy = y
    while yy < y + h + r:
        off = (r if row % 2 else 0)
        for cx in range(int(x - r + off), int(x + w + r), int(2 * r)):
            for k, col in enumerate((dark, light, dark)):
                fill(d, circle(cx, yy, r * (1 - 0.3 * k)), col)
        yy += r * 0.5
        row += 1


def field(d):
    # The counter the cats stand on.
    fill(d, rect(0, 0, 480, 490), WOOD)
    fill(d, rect(0, 0, 480, 42), "#f6d9a5")
    for i, gy in enumerate((9, 17, 27)):
        stroke_path(d, "M 0 %d q 80 -3 160 0 t 160 0 t 160 0" % gy, sw=1.4, colour="#e6c189")
    fill(d, rect(0, 0, 480, 4), WOOD_SHADE)
    fill(d, rect(0, 34, 480, 8), WOOD_LIGHT)
    line(d, 0, 34, 480, 34, 2.5)
    line(d, 0, 42, 480, 42, 3)
    # The board: a wooden tray with a sunken grid of 46-unit cells (33 ... 447 above the bottom).
    planks(d, 0, 43, 480, 447, WOOD, WOOD_SHADE, 60, vertical=False, knots=False)
    fill(d, rect(22, 35 + 8, 436, 2), WOOD_SHADE)
    tray = rect(27, 37, 426, 426, 10)
    shaded(d, tray, WOOD_DARK, None, 0, 3.0)
    x0, y0 = 33, 490 - 447
    for cx in range(9):
        for cy in range(9):
            col = "#f3d9a8" if (cx + cy) % 2 == 0 else "#ecd09c"
            fill(d, rect(x0 + cx * 46, y0 + cy * 46, 46, 46), col)
    fill(d, rect(x0, y0, 414, 5), "#d8b47c")
    fill(d, rect(x0, y0, 5, 414), "#e0bd86")
    outline(d, rect(x0, y0, 414, 414, 3), 2.5)
    # Corner pegs on the frame.
    for px, py in ((14, 56), (466, 56), (14, 476), (466, 476)):
        shaded(d, circle(px, py, 5), WOOD_LIGHT, WOOD_SHADE, 1.5, 2.0)


def noren(d, lang):
    """The indigo shop curtain with the heads-up slots: pause (x < 80), cats freed / cat count, level, moves."""
    cy = 50  # the curtain's centre line; the game's labels sit 9 and 17 below it
    rod = rect(2, 2, 476, 12, 6)
    cloth = path("M 6 10 L 474 10 L 474 92 Q 474 97 469 97 L 11 97 Q 6 97 6 92 Z")

    def pattern():
        for x in range(-20, 500, 40):
            fill(d, circle(x, 98, 16), INDIGO_SHADE)
            fill(d, circle(x, 98, 11), INDIGO)
            fill(d, circle(x, 98, 6), INDIGO_SHADE)
        fill(d, rect(6, 10, 468, 8), INDIGO_SHADE)

    shaded(d, cloth, INDIGO, INDIGO_SHADE, 5, 3.0, inner=pattern)
    # Slits between the panels.
    for x in (86, 196, 326):
        fill(d, rect(x - 2.5, 30, 5, 70), "#000000", opacity=0)
        stroke_path(d, "M %d 30 L %d 96" % (x, x), sw=3.0)
    shaded(d, rod, WOOD_LIGHT, WOOD, 3, 3.0)
    # Cat counter plate: cat head near x 115, slash near x 158, numbers at 142 and 175 (brown on cream).
    shaded(d, rect(94, cy - 3, 100, 24, 12), CREAM, CREAM_SHADE, 3, 2.6)
    cat_head(d, 113, cy + 9, 0.48, "happy")
    line(d, 155, cy + 16, 161, cy + 2, 2.6, LABEL_BROWN)
    # White labels before the level number (right-aligned at 310) and the moves (at 455). The level's slot
    # takes three digits (level 100 is 54 units wide), so its word stands a little further left.
    lv, mv = ("レベル", "のこり") if lang == 0 else ("LEVEL", "MOVES")
    text(d, 226, cy + 17, lv, 17, "#ffffff", sw=3.5, max_w=48)
    text(d, 370, cy + 17, mv, 17, "#ffffff", sw=3.5, max_w=62)
    fill(d, rect(254, cy + 4, 60, 27, 8), INDIGO_SHADE)
    fill(d, rect(404, cy + 4, 56, 27, 8), INDIGO_SHADE)
    # Small crest marks at the top of the panels.
    for x in (141, 261, 403):
        crest(d, x, 30, 9, 5.5, 2.5)


def title_back(d):
    # A sunburst of pale sky behind the name, clouds, and the shop counter the buttons sit on.
    top = _raised(d)
    fill(d, rect(0, 0, 480, d.h), SKY)
    with d.group(transform="translate(0,%g)" % top):
        _title_room(d, top)


def _title_room(d, top):
    sunburst(d, 240, 420, 1400)
    cloud(d, 70, 230, 1.2)
    cloud(d, 420, 180, 1.0)
    cloud(d, 400, 560, 1.3)
    cloud(d, 60, 620, 0.9)
    # The indigo curtain along the top (under the promotion banner on tall screens).
    cloth = path("M 0 %g L 480 %g L 480 88 Q 480 96 472 96 L 8 96 Q 0 96 0 88 Z" % (-top, -top))

    def pattern():
        for x in range(-20, 500, 40):
            fill(d, circle(x, 97, 16), INDIGO_SHADE)
            fill(d, circle(x, 97, 11), INDIGO)
            fill(d, circle(x, 97, 6), INDIGO_SHADE)

    shaded(d, cloth, INDIGO, INDIGO_SHADE, 5, 3.0, inner=pattern)
    for x in (96, 192, 288, 384):
        stroke_path(d, "M %d %g L %d 95" % (x, 24 - top, x), sw=3.0)
    for x in (48, 144, 240, 336, 432):
        crest(d, x, 44, 12, 7.5, 3.5)
    # Counter: top edge and plank front.
    planks(d, 0, 690, 480, 270, WOOD, WOOD_SHADE, 60)
    fill(d, rect(0, 670, 480, 24), "#f6d9a5")
    fill(d, rect(0, 690, 480, 8), WOOD_LIGHT)
    line(d, 0, 670, 480, 670, 3)
    line(d, 0, 698, 480, 698, 3)


def strip_title(d):
    fill(d, rect(0, 0, 480, 75), WOOD_DARK)
    fill(d, rect(0, 0, 480, 12), WOOD_SHADE)
    line(d, 0, 12, 480, 12, 3)
    _waves(d, 0, 28, 480, 40, INDIGO_SHADE, INDIGO)
    line(d, 0, 28, 480, 28, 3)


def tatami(d, x, y, w, h, vertical=False):
    fill(d, rect(x, y, w, h), TATAMI)
    step = 6
    if vertical:
        for xx in range(int(x) + 3, int(x + w), step):
            line(d, xx, y, xx, y + h, 1.2, TATAMI_SHADE)
    else:
        for yy in range(int(y) + 3, int(y + h), step):
            line(d, x, yy, x + w, yy, 1.2, TATAMI_SHADE)


def level_back(d):
    """A tatami room: mats behind the level grid, a wooden plate for the star total near the bottom."""
    top = _raised(d)
    fill(d, rect(0, 0, 480, d.h), TATAMI)
    with d.group(transform="translate(0,%g)" % top):
        _level_room(d, top)


def _level_room(d, top):
    mats = [(0, 0, 240, 480, True), (240, 0, 240, 240, False), (240, 240, 240, 240, False),
            (0, 480, 240, 240, False), (240, 480, 240, 480, True), (0, 720, 240, 240, False)]
    if top > 0:
        mats += [(0, -top, 240, top, False), (240, -top, 240, top, False)]
    for x, y, w, h, v in mats:
        tatami(d, x, y, w, h, v)
        edge = 9
        if v:
            fill(d, rect(x, y, edge, h), TATAMI_EDGE)
            fill(d, rect(x + w - edge, y, edge, h), TATAMI_EDGE)
        else:
            fill(d, rect(x, y, w, edge), TATAMI_EDGE)
            fill(d, rect(x, y + h - edge, w, edge), TATAMI_EDGE)
        outline(d, rect(x, y, w, h), 2.5, GREEN_DARK)
    # Star total: "<total> / 300" with a star before it, white labels at (330, 160) and (405, 160) from the bottom.
    py = 960 - 160
    shaded(d, rect(254, py - 22, 196, 44, 22), WOOD_DARK, "#74461f", 4, 3.0)
    star(d, 277, py - 1, 15)
    line(d, 363, py + 11, 372, py - 11, 3.2, "#ffffff")
    # Page plate behind "1 / 5 ページ" (brown labels from x 140, 15 + 30 above the bottom).
    shaded(d, rect(120, 960 - 45 - 24, 240, 48, 24), CREAM, CREAM_SHADE, 4, 3.0)


def strip_level(d):
    fill(d, rect(0, 0, 480, 75), WOOD_DARK)
    fill(d, rect(0, 0, 480, 10), TATAMI_EDGE)
    for x in range(0, 480, 24):
        fill(d, rect(x + 4, 3, 14, 4, 2), "#e9f1d3")
    line(d, 0, 10, 480, 10, 3)
    planks(d, 0, 10, 480, 65, WOOD_SHADE, WOOD_DARK, 80)
    line(d, 0, 10, 480, 10, 3)


def mask(d):
    fill(d, rect(0, 0, 480, d.h), "#000000", opacity=0.6)


def clear_backdrop(d):
    """The warm dim behind the clear panel, with soft rays from where the stars land."""
    fill(d, rect(0, 0, 480, d.h), "#3a2410", opacity=0.55)
    cx, cy = 240, d.h - 520
    for i in range(0, 36, 2):
        a0, a1 = math.radians(i * 10), math.radians((i + 1) * 10)
        pts = [(cx, cy), (cx + 1200 * math.cos(a0), cy + 1200 * math.sin(a0)),
               (cx + 1200 * math.cos(a1), cy + 1200 * math.sin(a1))]
        fill(d, poly(pts), "#ffd98a", opacity=0.10)
