"""The five sushi kinds and the cats, drawn the same way in every picture that shows them."""
import math

from palette import *  # noqa: F401,F403 - the palette is the vocabulary of every drawing
from svg import circle, ellipse, fill, gloss, line, outline, path, poly, rect, shaded, stroke_path

PIECE_SW = 2.6


def _rice(d):
    shaded(d, rect(-17, -1, 34, 16, 8), RICE, RICE_SHADE, 3.5, PIECE_SW)


def _tuna(d):
    _rice(d)
    slab = path("M -20 -9 Q -20 -15 -14 -15 L 15 -15 Q 21 -15 21 -9 L 20 1 Q 20 5 15 5 L -15 5 Q -20 5 -20 1 Z")

    def fat():
        for x in (-13, -4, 5, 14):
            stroke_path(d, "M %d -15 Q %d -6 %d 5" % (x, x + 4, x + 1), sw=2.2, colour=TUNA_FAT)

    shaded(d, slab, TUNA, TUNA_SHADE, 3.5, PIECE_SW, light=gloss(-15, -13.5, 12, 4.5, 0.5), inner=fat)


def _egg(d):
    _rice(d)
    block = rect(-20, -16, 40, 20, 5)
    shaded(d, block, EGG, EGG_SHADE, 4, PIECE_SW, light=gloss(-16, -14.5, 12, 4.5, 0.6))
    shaded(d, rect(-5.5, -17, 11, 32, 2.5), NORI, None, 0, PIECE_SW, light=rect(-3.5, -15, 2.5, 28, 1).el(
        fill=NORI_LIGHT))


def _cucumber(d):
    shaded(d, circle(0, 0, 19), NORI, None, 0, PIECE_SW,
           light=ellipse(-6, -11, 7, 3.2).el(fill=NORI_LIGHT, transform="rotate(-25 -6 -11)"))
    shaded(d, circle(0, 0, 14.5), RICE, RICE_SHADE, 2.5, 2.0)

    def skin():
        for a in range(0, 360, 60):
            r = math.radians(a)
            fill(d, circle(6.2 * math.cos(r), 6.2 * math.sin(r), 1.5), CUCUMBER_DARK)

    shaded(d, circle(0, 0, 8), CUCUMBER, CUCUMBER_DARK, 2, 2.0, inner=skin,
           light=circle(0, 0, 2.5).el(fill="#c8eea0"))


def _roe(d):
    shaded(d, ellipse(0, 1, 21, 17), NORI, None, 0, PIECE_SW,
           light=ellipse(-9, -10, 7, 3).el(fill=NORI_LIGHT, transform="rotate(-20 -9 -10)"))

    def dots():
        pts = [(-10, -3), (-3, -5), (4, -5), (11, -3), (-13, 4), (-6, 3), (1, 2), (8, 3), (14, 5),
               (-8, 10), (-1, 9), (6, 10), (-15, -1)]
        for x, y in pts:
            fill(d, circle(x, y, 3.9), ROE)
            outline(d, circle(x, y, 3.9), 1.1, ROE_SHADE)
            fill(d, circle(x - 1.2, y - 1.3, 1.2), "#fff3d6")

    shaded(d, ellipse(0, 2, 16.5, 12.5), ROE_SHADE, None, 0, 1.8, inner=dots)


def _shrimp(d):
    _rice(d)
    body = path("M -19 3 Q -21 -8 -11 -13 Q 1 -18 13 -12 L 16 -10 L 14 4 Q 0 6 -19 3 Z")

    def stripes():
        for x in (-12, -4, 4, 11):
            stroke_path(d, "M %d -16 Q %d -5 %d 6" % (x, x - 3, x - 1), sw=3.2, colour=SHRIMP_STRIPE)

    shaded(d, body, SHRIMP, "#f07f5f", 3, PIECE_SW, inner=stripes, light=gloss(-15, -11, 9, 4, 0.45))
    tail = poly([(13, -9), (22, -19), (25, -9), (23, 0), (14, 2)])
    shaded(d, tail, SHRIMP_TAIL, None, 0, PIECE_SW)
    line(d, 16, -5, 23, -10, 1.4, "#ffb49a")


SUSHI = [_tuna, _egg, _cucumber, _roe, _shrimp]


def sushi(d, kind, cx, cy, s=1.0, rotate=0):
    """One piece centred on (cx, cy), about 44 * s units across."""
    d.add('<g transform="translate(%.2f,%.2f) rotate(%g) scale(%.3f)">' % (cx, cy, rotate, s))
    SUSHI[kind](d)
    d.add("</g>")


def _eyes(d, mood):
    if mood in ("happy", "munch"):
        for sx in (-1, 1):
            stroke_path(d, "M %g 3 Q %g -2.5 %g 3" % (sx * 9.5, sx * 6.5, sx * 3.5), sw=2.4)
    elif mood == "sleep":
        for sx in (-1, 1):
            stroke_path(d, "M %g 1.5 Q %g 5 %g 1.5" % (sx * 10, sx * 6.5, sx * 3), sw=2.2)
    elif mood == "sad":
        for sx in (-1, 1):
            fill(d, ellipse(sx * 7, 2.5, 2.6, 3.0), OUTLINE)
            stroke_path(d, "M %g -2.5 L %g -5" % (sx * 10.5, sx * 4), sw=1.8)
        fill(d, path("M 8.5 6 Q 10.5 10 8.5 11.5 Q 6.5 10 8.5 6 Z"), "#8fd3f4")
    else:
        for sx in (-1, 1):
            fill(d, ellipse(sx * 7, 1.5, 2.9, 3.5), OUTLINE)
            fill(d, circle(sx * 7 - 0.9, 0.2, 1.1), "#ffffff")


def _mouth(d, mood):
    if mood == "munch":
        shaded(d, ellipse(0, 10.5, 4, 3.3), "#c8475a", None, 0, 1.8)
        fill(d, ellipse(-13, 8.5, 4.5, 3.6), CHEEK, opacity=0.9)
        fill(d, ellipse(13, 8.5, 4.5, 3.6), CHEEK, opacity=0.9)
        return
    fill(d, poly([(-1.8, 5.6), (1.8, 5.6), (0, 7.6)]), "#f27f8f")
    if mood == "sad":
        stroke_path(d, "M -3.5 11.5 Q 0 8.5 3.5 11.5", sw=1.8)
    else:
        stroke_path(d, "M -4 8.5 Q -2 11 0 8.5 Q 2 11 4 8.5", sw=1.8)


def cat_head(d, cx, cy, s=1.0, mood="open", patch=True):
    """A round white-and-orange cat head, about 44 * s wide, centred on (cx, cy)."""
    d.add('<g transform="translate(%.2f,%.2f) scale(%.3f)">' % (cx, cy, s))
    for sx in (-1, 1):
        ear = poly([(sx * 19, -2), (sx * 16.5, -20), (sx * 3, -11)])
        shaded(d, ear, CAT_ORANGE if (patch and sx > 0) else CAT_WHITE, None, 0, PIECE_SW)
        fill(d, poly([(sx * 15.5, -6), (sx * 15, -15.5), (sx * 8, -10.5)]), CAT_PINK)
    head = ellipse(0, 2, 20.5, 17)

    def patches():
        if patch:
            fill(d, ellipse(-12, -10, 11, 9), CAT_ORANGE)
            fill(d, ellipse(14, -13, 8, 6), CAT_ORANGE)
            for x in (-3, 0, 3):
                fill(d, rect(x - 0.9, -16, 1.8, 6, 0.9), CAT_ORANGE)

    shaded(d, head, CAT_WHITE, CAT_SHADE, 3, PIECE_SW, inner=patches)
    if mood not in ("munch",):
        fill(d, ellipse(-12.5, 7.5, 3.6, 2.4), CHEEK, opacity=0.75)
        fill(d, ellipse(12.5, 7.5, 3.6, 2.4), CHEEK, opacity=0.75)
    _eyes(d, mood)
    _mouth(d, mood)
    for sx in (-1, 1):
        line(d, sx * 15, 4.5, sx * 23, 3, 1.3)
        line(d, sx * 15, 7, sx * 22.5, 8, 1.3)
    d.add("</g>")


def cat(d, cx, cy, s=1.0, mood="open", facing=1, walking=False, tail=True):
    """A whole sitting (or walking) cat; (cx, cy) is the centre of its feet line, height about 56 * s."""
    d.add('<g transform="translate(%.2f,%.2f) scale(%.3f)"><g transform="scale(%d,1)">' % (cx, cy, s, facing))
    if tail:
        stroke_path(d, "M -12 -8 Q -30 -10 -27 -26 Q -25 -33 -20 -31", sw=9.5)
        stroke_path(d, "M -12 -8 Q -30 -10 -27 -26 Q -25 -33 -20 -31", sw=5, colour=CAT_ORANGE)
    body = path("M -15 0 Q -19 -22 -6 -27 L 6 -27 Q 19 -22 15 0 Z")

    def belly():
        fill(d, ellipse(8, -14, 8, 10), CAT_ORANGE)
        fill(d, ellipse(0, -8, 7, 8), "#ffffff")

    shaded(d, body, CAT_WHITE, CAT_SHADE, 3, PIECE_SW, inner=belly)
    if walking:
        for x, dy in ((-9, -2), (8, 2)):
            shaded(d, ellipse(x, dy, 5.5, 3.8), CAT_WHITE, None, 0, 2.2)
    else:
        for x in (-7, 7):
            shaded(d, ellipse(x, -1, 5.5, 3.8), CAT_WHITE, None, 0, 2.2)
    d.add("</g>")
    cat_head(d, 0, -40, 1.0, mood if facing > 0 else mood)
    d.add("</g>")
