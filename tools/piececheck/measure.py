"""How far apart two pieces are for an eye that sees lightness only, and how far apart their silhouettes are.

- tone: how differently the two are made of dark and light, whatever the layout: the mean distance between
  the quantiles of their L* (the earth mover's distance of the two lightness histograms), in L* units.
- pattern: where they are dark and light: the mean L* difference between the two, block by block, where
  both cover the block. Blocks are 2 x 2 design units, so detail too small to read on a board is left out.
- outline: how much their silhouettes differ, 1 - intersection / union of their opaque areas (0 ... 1); the
  same under every view, since a silhouette has no colour."""
from vision import lightness

OPAQUE = 128   # alpha from which a pixel belongs to the silhouette
BLOCK = 4      # pixels per block side for the pattern (2 design units at content scale 2.0)
QUANTILES = 200


class Piece:
    """One piece's silhouette and, per view, its lightness at every silhouette pixel."""

    def __init__(self, name, picture):
        self.name = name
        self.width, self.height = picture.width, picture.height
        self.colour = {}
        for y in range(picture.height):
            for x in range(picture.width):
                r, g, b, a = picture.pixel(x, y)
                if a >= OPAQUE:
                    self.colour[(x, y)] = (r, g, b)
        if not self.colour:
            raise ValueError("%s: no opaque pixel" % name)
        self._views = {}

    def lightness(self, view):
        """{(x, y): L*} over the silhouette under one view."""
        if view not in self._views:
            # Each distinct colour once, all in one conversion.
            colours = sorted(set(self.colour.values()))
            of = dict(zip(colours, lightness(view, colours).tolist()))
            self._views[view] = {p: of[c] for p, c in self.colour.items()}
        return self._views[view]

    def blocks(self, view):
        """{(bx, by): mean L*} over the blocks the silhouette covers at least half of."""
        sums = {}
        for (x, y), v in self.lightness(view).items():
            s = sums.setdefault((x // BLOCK, y // BLOCK), [0.0, 0])
            s[0] += v
            s[1] += 1
        return {k: t / n for k, (t, n) in sums.items() if n * 2 >= BLOCK * BLOCK}


def _quantiles(values):
    v = sorted(values)
    return [v[min(int((i + 0.5) * len(v) / QUANTILES), len(v) - 1)] for i in range(QUANTILES)]


def tone(a, b, view):
    qa, qb = _quantiles(a.lightness(view).values()), _quantiles(b.lightness(view).values())
    return sum(abs(x - y) for x, y in zip(qa, qb)) / QUANTILES


def pattern(a, b, view):
    ba, bb = a.blocks(view), b.blocks(view)
    both = ba.keys() & bb.keys()
    if not both:
        return 100.0  # nowhere in common: told apart by where they are alone
    return sum(abs(ba[k] - bb[k]) for k in both) / len(both)


def outline(a, b):
    sa, sb = a.colour.keys(), b.colour.keys()
    return 1.0 - len(sa & sb) / len(sa | sb)


def separation(a, b, view):
    """The lightness difference that tells the pair apart under a view: the larger of tone and pattern."""
    return max(tone(a, b, view), pattern(a, b, view))
