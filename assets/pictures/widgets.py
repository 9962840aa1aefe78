"""Buttons, panels, stars and icons: the pieces every menu picture is made of."""
import math

from palette import *  # noqa: F401,F403 - the palette is the vocabulary of every drawing
from svg import circle, ellipse, fill, gloss, line, outline, path, poly, rect, shaded, stroke_path, text

# Button colour sets: face, face shade, side (the raised edge under the face).
BUTTON_COLOURS = {
    "red": (RED, "#d94a35", "#a8331f"),
    "orange": (ORANGE, ORANGE_SHADE, "#b3611a"),
    "green": (GREEN, GREEN_SHADE, "#3f7a2a"),
    "blue": (BLUE, BLUE_SHADE, "#2a6f9e"),
    "indigo": (INDIGO_LIGHT, INDIGO, "#1f2b5a"),
    "pink": (PINK, PINK_SHADE, "#b85a73"),
    "cream": (CREAM, CREAM_SHADE, "#c9a36a"),
    "wood": (WOOD_LIGHT, WOOD, WOOD_DARK),
    "grey": (GREY, GREY_SHADE, "#756a5f"),
}


def _darker(hex_colour, k=0.88):
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    return "#%02x%02x%02x" % (int(r * k), int(g * k), int(b * k))


def button(d, x, y, w, h, colour="orange", pressed=False, r=None, label=None, size=None, icon=None,
           label_colour="#ffffff", depth=None):
    """A raised rounded button filling the box; pressed sinks the face onto its edge and darkens it.
    Returns the centre of the face, where labels and icons go."""
    face, shade, side = BUTTON_COLOURS[colour]
    if pressed:
        face, shade = _darker(face), _darker(shade)
    sw = 3.0
    m = sw / 2 + 0.5
    depth = depth if depth is not None else max(4.0, h * 0.08)
    r = r if r is not None else min(h / 2 - m, 22)
    fw, fh = w - 2 * m, h - 2 * m - depth
    fill(d, rect(x + m, y + m + depth, fw, fh, r), side)
    outline(d, rect(x + m, y + m + depth, fw, fh, r), sw)
    fy = y + m + (depth - 1.5 if pressed else 0)
    shaded(d, rect(x + m, fy, fw, fh, r), face, shade, fh * 0.12, sw,
           light=rect(x + m + r * 0.55, fy + fh * 0.1, fw - r * 1.1, fh * 0.22, fh * 0.11).el(
               fill="#ffffff", opacity=0.35))
    cx, cy = x + w / 2, fy + fh / 2
    if icon:
        icon(d, cx, cy)
    if label:
        text(d, cx, cy, label, size or fh * 0.5, label_colour, max_w=fw - 2 * r * 0.6 - 8,
             drop=_darker(side, 0.8))
    return cx, cy


def round_button(d, cx, cy, radius, colour="cream", pressed=False, icon=None):
    """A round raised button (pause, close, arrows, share, music)."""
    face, shade, side = BUTTON_COLOURS[colour]
    if pressed:
        face, shade = _darker(face), _darker(shade)
    depth = radius * 0.13
    shaded(d, circle(cx, cy + depth / 2, radius - 1.5), side, None, 0, 3.0)
    fy = cy - depth / 2 + (depth - 1 if pressed else 0)
    shaded(d, circle(cx, fy, radius - 1.5), face, shade, radius * 0.16, 3.0,
           light=gloss(cx - radius * 0.55, fy - radius * 0.78, radius * 0.9, radius * 0.42, 0.45))
    if icon:
        icon(d, cx, fy)


def frame(d, x, y, w, h, r=26, border=14, wood=WOOD, inside=CREAM, inside_shade=CREAM_SHADE, grain=True):
    """A wooden frame with a cream inset: the panel every window and sign is made of."""
    outer = rect(x + 1.5, y + 1.5, w - 3, h - 3, r)

    def grains():
        if not grain:
            return
        for i, gy in enumerate(range(int(y + 6), int(y + h), 11)):
            off = (i * 37) % 60
            stroke_path(d, "M %g %g q 40 %g 90 0 t 90 0 t 90 0 t 90 0 t 90 0 t 90 0" % (x - off, gy, 2.5),
                        sw=1.3, colour=WOOD_GRAIN, opacity=0.6)

    shaded(d, outer, wood, WOOD_SHADE, 5, 3.0, inner=grains,
           light=rect(x + r, y + 4, w - 2 * r, 4, 2).el(fill="#ffffff", opacity=0.3))
    inset = rect(x + border, y + border, w - 2 * border, h - 2 * border - 4, max(r - border + 4, 6))
    fill(d, inset, inside_shade)
    cid = d.clip(inset)
    d.add('<g clip-path="url(#%s)">%s</g>' % (cid, rect(x + border, y + border + 5, w - 2 * border,
                                                          h - 2 * border, max(r - border + 4, 6)).el(fill=inside)))
    outline(d, inset, 2.6)
    return (x + border, y + border, w - 2 * border, h - 2 * border - 4)


def cream_panel(d, x, y, w, h, r=24, colour=CREAM, shade=CREAM_SHADE):
    """A plain cream board with a thick outline and a shaded lower edge."""
    shaded(d, rect(x + 1.5, y + 1.5, w - 3, h - 3, r), colour, shade, 6, 3.0,
           light=rect(x + r, y + 6, w - 2 * r, 5, 2.5).el(fill="#ffffff", opacity=0.5))


def star_points(cx, cy, r, inner=0.5, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        a = math.radians(rot + i * 180 / n)
        rr = r if i % 2 == 0 else r * inner
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def star(d, cx, cy, r, filled=True, sw=None):
    sw = sw if sw is not None else max(2.0, r * 0.11)
    shape = poly(star_points(cx, cy + r * 0.06, r, 0.52))
    if filled:
        shaded(d, shape, GOLD, GOLD_SHADE, r * 0.16, sw,
               light=ellipse(cx - r * 0.22, cy - r * 0.25, r * 0.2, r * 0.12).el(
                   fill="#ffffff", opacity=0.8, transform="rotate(-30 %g %g)" % (cx - r * 0.22, cy - r * 0.25)))
    else:
        shaded(d, shape, STAR_EMPTY, STAR_EMPTY_SHADE, -r * 0.14, sw)


def sparkle(d, cx, cy, r, colour="#ffffff"):
    fill(d, poly(star_points(cx, cy, r, 0.28, 4, -90)), colour)


# Icons: drawn centred on (cx, cy) in a box about 2 * s wide.

def icon_pause(d, cx, cy, s=10, colour=OUTLINE):
    for dx in (-0.45, 0.45):
        fill(d, rect(cx + dx * s - s * 0.22, cy - s * 0.62, s * 0.44, s * 1.24, s * 0.2), colour)


def icon_bulb(d, cx, cy, s=10, colour="#fff3a8"):
    """A light bulb with its screw base: the hint."""
    neck = poly([(cx - s * 0.34, cy - s * 0.05), (cx + s * 0.34, cy - s * 0.05), (cx + s * 0.24, cy + s * 0.3),
                 (cx - s * 0.24, cy + s * 0.3)])
    d.add(neck.el(fill=colour, stroke=OUTLINE, stroke_width=s * 0.16, stroke_linejoin="round"))
    d.add(circle(cx, cy - s * 0.32, s * 0.5).el(fill=colour, stroke=OUTLINE, stroke_width=s * 0.16))
    fill(d, rect(cx - s * 0.26, cy - s * 0.2, s * 0.52, s * 0.3), colour)
    for k in range(2):
        fill(d, rect(cx - s * 0.27, cy + s * 0.34 + k * s * 0.2, s * 0.54, s * 0.14, s * 0.07), OUTLINE)
    fill(d, rect(cx - s * 0.13, cy + s * 0.72, s * 0.26, s * 0.12, s * 0.06), OUTLINE)
    stroke_path(d, "M %g %g q %g %g %g %g" % (cx - s * 0.22, cy - s * 0.42, s * 0.04, -s * 0.2, s * 0.22, -s * 0.24),
                sw=s * 0.1, colour="#ffffff")


def icon_play(d, cx, cy, s=10, colour="#ffffff"):
    tri = poly([(cx - s * 0.5, cy - s * 0.7), (cx + s * 0.75, cy), (cx - s * 0.5, cy + s * 0.7)])
    d.add(tri.el(fill=colour, stroke=OUTLINE, stroke_width=s * 0.28, stroke_linejoin="round"))


def icon_arrow(d, cx, cy, s=10, direction=1, colour="#ffffff"):
    k = direction
    pts = [(cx - k * s * 0.75, cy - s * 0.28), (cx + k * s * 0.05, cy - s * 0.28), (cx + k * s * 0.05, cy - s * 0.72),
           (cx + k * s * 0.85, cy), (cx + k * s * 0.05, cy + s * 0.72), (cx + k * s * 0.05, cy + s * 0.28),
           (cx - k * s * 0.75, cy + s * 0.28)]
    d.add(poly(pts).el(fill=colour, stroke=OUTLINE, stroke_width=s * 0.24, stroke_linejoin="round"))


def icon_cross(d, cx, cy, s=10, colour="#ffffff"):
    for a in (45, -45):
        d.add(rect(cx - s * 0.8, cy - s * 0.2, s * 1.6, s * 0.4, s * 0.2).el(
            fill=colour, stroke=OUTLINE, stroke_width=s * 0.22, stroke_linejoin="round",
            transform="rotate(%d %g %g)" % (a, cx, cy)))
    fill(d, rect(cx - s * 0.8 + s * 0.15, cy - s * 0.09, s * 1.3, s * 0.18, s * 0.09), colour,
         transform="rotate(45 %g %g)" % (cx, cy))


def icon_home(d, cx, cy, s=10, colour="#ffffff"):
    house = poly([(cx - s * 0.85, cy - s * 0.05), (cx, cy - s * 0.85), (cx + s * 0.85, cy - s * 0.05),
                  (cx + s * 0.6, cy - s * 0.05), (cx + s * 0.6, cy + s * 0.75), (cx - s * 0.6, cy + s * 0.75),
                  (cx - s * 0.6, cy - s * 0.05)])
    d.add(house.el(fill=colour, stroke=OUTLINE, stroke_width=s * 0.22, stroke_linejoin="round"))
    fill(d, rect(cx - s * 0.2, cy + s * 0.22, s * 0.4, s * 0.53, s * 0.1), OUTLINE)


def icon_retry(d, cx, cy, s=10, colour="#ffffff"):
    """A round arrow going most of the way round, anticlockwise, ending up top right."""
    r = s * 0.6
    a0, a1 = math.radians(-50), math.radians(215)
    p0 = (cx + r * math.cos(a0), cy + r * math.sin(a0))
    p1 = (cx + r * math.cos(a1), cy + r * math.sin(a1))
    arc = "M %g %g A %g %g 0 1 0 %g %g" % (p1[0], p1[1], r, r, p0[0], p0[1])
    stroke_path(d, arc, sw=s * 0.5)
    stroke_path(d, arc, sw=s * 0.24, colour=colour)
    t = (math.sin(a0), -math.cos(a0))
    n = (math.cos(a0), math.sin(a0))
    tip = poly([(p0[0] + t[0] * s * 0.5, p0[1] + t[1] * s * 0.5),
                (p0[0] + n[0] * s * 0.38, p0[1] + n[1] * s * 0.38),
                (p0[0] - n[0] * s * 0.38, p0[1] - n[1] * s * 0.38)])
    d.add(tip.el(fill=colour, stroke=OUTLINE, stroke_width=s * 0.14, stroke_linejoin="round"))


def icon_share(d, cx, cy, s=10, colour="#ffffff"):
    """A speech bubble carrying a small star: our own share mark."""
    bubble = path("M %g %g h %g a %g %g 0 0 1 %g %g v %g a %g %g 0 0 1 %g %g h %g l %g %g l %g %g "
                  "h %g a %g %g 0 0 1 %g %g v %g a %g %g 0 0 1 %g %g z" % (
                      cx - s * 0.55, cy - s * 0.75, s * 1.1, s * 0.3, s * 0.3, s * 0.3, s * 0.3, s * 0.7,
                      s * 0.3, s * 0.3, -s * 0.3, s * 0.3, -s * 0.35, -s * 0.35, s * 0.4, -s * 0.05, -s * 0.05,
                      -s * 0.7, s * 0.3, s * 0.3, -s * 0.3, -s * 0.3, -s * 0.7, s * 0.3, s * 0.3, s * 0.3, -s * 0.3))
    d.add(bubble.el(fill=colour, stroke=OUTLINE, stroke_width=s * 0.2, stroke_linejoin="round"))
    star(d, cx, cy - s * 0.1, s * 0.42, True, s * 0.1)


def icon_note(d, cx, cy, s=10, colour="#ffffff"):
    stem = path("M %g %g L %g %g L %g %g L %g %g L %g %g L %g %g Z" % (
        cx - s * 0.35, cy + s * 0.45, cx - s * 0.35, cy - s * 0.55, cx + s * 0.65, cy - s * 0.8,
        cx + s * 0.65, cy + s * 0.25, cx + s * 0.45, cy + s * 0.25, cx + s * 0.45, cy - s * 0.45))
    d.add(stem.el(fill=colour, stroke=OUTLINE, stroke_width=s * 0.2, stroke_linejoin="round"))
    for hx, hy in ((cx - s * 0.55, cy + s * 0.5), (cx + s * 0.45, cy + s * 0.27)):
        d.add(ellipse(hx, hy, s * 0.3, s * 0.23).el(fill=colour, stroke=OUTLINE, stroke_width=s * 0.2,
                                                   transform="rotate(-20 %g %g)" % (hx, hy)))
    fill(d, rect(cx - s * 0.28, cy - s * 0.45, s * 0.65, s * 0.9), colour)


def icon_no(d, cx, cy, s=10):
    stroke_path(d, "M %g %g L %g %g" % (cx - s * 0.85, cy + s * 0.85, cx + s * 0.85, cy - s * 0.85), sw=s * 0.42)
    stroke_path(d, "M %g %g L %g %g" % (cx - s * 0.85, cy + s * 0.85, cx + s * 0.85, cy - s * 0.85), sw=s * 0.2,
                colour=RED)


def icon_lock(d, cx, cy, s=10, body=GOLD, shade=GOLD_SHADE):
    stroke_path(d, "M %g %g v %g a %g %g 0 0 1 %g 0 v %g" % (cx - s * 0.55, cy, -s * 0.45, s * 0.55, s * 0.55,
                                                          s * 1.1, s * 0.45), sw=s * 0.42)
    stroke_path(d, "M %g %g v %g a %g %g 0 0 1 %g 0 v %g" % (cx - s * 0.55, cy, -s * 0.45, s * 0.55, s * 0.55,
                                                          s * 1.1, s * 0.45), sw=s * 0.18, colour="#d9d2c5")
    shaded(d, rect(cx - s * 0.85, cy - s * 0.1, s * 1.7, s * 1.3, s * 0.28), body, shade, s * 0.18, s * 0.16,
           light=rect(cx - s * 0.6, cy, s * 1.2, s * 0.16, s * 0.08).el(fill="#ffffff", opacity=0.55))
    fill(d, circle(cx, cy + s * 0.42, s * 0.17), OUTLINE)
    fill(d, rect(cx - s * 0.07, cy + s * 0.45, s * 0.14, s * 0.35, s * 0.07), OUTLINE)
