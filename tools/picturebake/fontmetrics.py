"""Advance widths of the rounded picture font, so labels can be fitted to their buttons before rasterising."""
import functools
import subprocess

from fontTools.ttLib import TTFont

FAMILY = "Migu 1P"


@functools.lru_cache(maxsize=None)
def _font_file(family):
    # fontconfig is what rsvg-convert uses too, so both agree on the face.
    out = subprocess.run(["fc-match", "-f", "%{file}", family + ":bold"], capture_output=True, text=True, check=True)
    return out.stdout.strip()


class _Metrics:
    def __init__(self, path):
        font = TTFont(path, lazy=True)
        self.units = font["head"].unitsPerEm
        # The Unicode cmap fontconfig and rsvg-convert use too; a character it lacks draws as .notdef.
        self.cmap = font.getBestCmap()
        hmtx = font["hmtx"]
        self.advances = {name: hmtx[name][0] for name in set(self.cmap.values()) | {".notdef"}}

    def advance(self, ch):
        return self.advances[self.cmap.get(ord(ch), ".notdef")] / self.units


@functools.lru_cache(maxsize=None)
def _metrics(family):
    return _Metrics(_font_file(family))


def has_glyph(ch, family=FAMILY):
    return ord(ch) in _metrics(family).cmap


def width(text, size, family=FAMILY, spacing=0.0):
    """Width of one line of text in design units at the given font size."""
    m = _metrics(family)
    return sum(m.advance(c) for c in text) * size + spacing * max(len(text) - 1, 0)
