"""A small SVG writer: shapes with the house outline and soft cel shading, and outlined text in the picture font."""
from xml.sax.saxutils import escape

import fontmetrics

FONT = "Migu 1P"
OUTLINE = "#5a3d1b"  # rgb(90, 61, 27): the outline of every shape and label
SCALE = 2.0  # content scale: a picture 46 units wide is 92 px


def _attrs(a):
    out = []
    for k, v in a.items():
        if v is None:
            continue
        if isinstance(v, float):
            v = ("%.2f" % v).rstrip("0").rstrip(".")
        out.append('%s="%s"' % (k.rstrip("_").replace("_", "-"), v))
    return " ".join(out)


class Shape:
    """One SVG element that can be filled, stroked and used as its own clip."""

    def __init__(self, tag, **a):
        self.tag = tag
        self.a = a

    def el(self, **extra):
        return "<%s %s/>" % (self.tag, _attrs({**self.a, **extra}))


def rect(x, y, w, h, r=0):
    return Shape("rect", x=float(x), y=float(y), width=float(w), height=float(h), rx=float(r) if r else None)


def circle(cx, cy, r):
    return Shape("circle", cx=float(cx), cy=float(cy), r=float(r))


def ellipse(cx, cy, rx, ry):
    return Shape("ellipse", cx=float(cx), cy=float(cy), rx=float(rx), ry=float(ry))


def path(d):
    return Shape("path", d=d)


def poly(points):
    return Shape("polygon", points=" ".join("%.2f,%.2f" % p for p in points))


class Doc:
    """One picture: its design size, its definitions and its body, rendered at the content scale."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self._n = 0

    def uid(self, prefix="i"):
        self._n += 1
        return "%s%d" % (prefix, self._n)

    def add(self, s):
        self.body.append(s)

    def clip(self, shape):
        cid = self.uid("c")
        self.defs.append('<clipPath id="%s">%s</clipPath>' % (cid, shape.el()))
        return cid

    def group(self, transform=None, opacity=None):
        """Returns a context manager that wraps what is added inside it in one <g>."""
        doc = self

        class _G:
            def __enter__(self):
                doc.add("<g %s>" % _attrs({"transform": transform, "opacity": opacity}))

            def __exit__(self, *exc):
                doc.add("</g>")

        return _G()

    def render(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                'width="%d" height="%d" viewBox="0 0 %s %s"><defs>%s</defs>%s</svg>\n') % (
            round(self.w * SCALE), round(self.h * SCALE), self.w, self.h, "".join(self.defs), "".join(self.body))


def fill(d, shape, colour, **extra):
    d.add(shape.el(fill=colour, **extra))


def outline(d, shape, sw=3.0, colour=OUTLINE):
    d.add(shape.el(fill="none", stroke=colour, stroke_width=sw, stroke_linejoin="round", stroke_linecap="round"))


def shaded(d, shape, base, shade=None, depth=0.0, sw=3.0, light=None, inner=None):
    """Flat fill with a shade crescent along the bottom (the shape moved up by depth shows the base colour),
    optional extra drawing clipped to the shape, then the outline on top."""
    if shade and depth:
        fill(d, shape, shade)
        cid = d.clip(shape)
        d.add('<g clip-path="url(#%s)"><g transform="translate(0,%.2f)">%s</g>' % (cid, -depth, shape.el(fill=base)))
    else:
        fill(d, shape, base)
        cid = d.clip(shape)
        d.add('<g clip-path="url(#%s)">' % cid)
    if light:
        d.add(light)
    if inner:
        inner()
    d.add("</g>")
    if sw:
        outline(d, shape, sw)


def gloss(x, y, w, h, opacity=0.55):
    """A soft highlight blob near the top of a shape."""
    return ellipse(x + w / 2, y + h / 2, w / 2, h / 2).el(fill="#ffffff", opacity=opacity)


def line(d, x1, y1, x2, y2, sw=3.0, colour=OUTLINE, **extra):
    d.add('<line %s/>' % _attrs(dict(x1=float(x1), y1=float(y1), x2=float(x2), y2=float(y2), stroke=colour,
                                     stroke_width=sw, stroke_linecap="round", **extra)))


def stroke_path(d, dpath, sw=3.0, colour=OUTLINE, fill_="none", **extra):
    d.add('<path %s/>' % _attrs(dict(d=dpath, fill=fill_, stroke=colour, stroke_width=sw, stroke_linecap="round",
                                     stroke_linejoin="round", **extra)))


def text_width(s, size, spacing=0.0):
    return fontmetrics.width(s, size, FONT, spacing)


def fit(s, size, max_w, spacing=0.0):
    """The largest size up to `size` at which the widest line of s fits max_w."""
    widest = max(text_width(line_, size, spacing) for line_ in s.split("\n"))
    return size if widest <= max_w else size * max_w / widest


def text(d, x, y, s, size, colour="#ffffff", stroke=OUTLINE, sw=None, anchor="middle", spacing=0.0,
         drop=None, leading=1.25, max_w=None, weight="bold"):
    """Text whose lines are vertically centred on y; outlined in the house brown unless stroke is None.
    drop adds a darker copy below for a raised look."""
    missing = [ch for ch in s if not ch.isspace() and not fontmetrics.has_glyph(ch, FONT)]
    if missing:
        # Fallback fonts would break the look (and may be absent on the build machine): fail loudly.
        raise SystemExit("bake: the picture font has no glyph for %s in %r" % ("".join(missing), s))
    if max_w:
        size = fit(s, size, max_w, spacing)
    lines = s.split("\n")
    sw = size * 0.16 if sw is None else sw
    top = y - (len(lines) - 1) * size * leading / 2
    for layer in (["drop"] if drop else []) + ["main"]:
        for i, line_ in enumerate(lines):
            base = top + i * size * leading + size * 0.36
            a = {"x": float(x), "y": float(base + (size * 0.09 if layer == "drop" else 0)), "font-family": "'%s'" % FONT,
                 "font-size": float(size), "font-weight": weight, "text-anchor": anchor,
                 "letter-spacing": float(spacing) if spacing else None}
            if layer == "drop":
                a.update(fill=drop, stroke=drop, stroke_width=float(sw * 1.0 + size * 0.02) if stroke else 0.0,
                         stroke_linejoin="round")
            else:
                a.update(fill=colour)
                if stroke:
                    a.update(stroke=stroke, stroke_width=float(sw), stroke_linejoin="round", paint_order="stroke")
            d.add("<text %s>%s</text>" % (_attrs(a), escape(line_)))
    return size
