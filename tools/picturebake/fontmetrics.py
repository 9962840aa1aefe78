"""Advance widths of the rounded picture font, so labels can be fitted to their buttons before rasterising."""
import functools
import struct
import subprocess

FAMILY = "Migu 1P"


@functools.lru_cache(maxsize=None)
def _font_file(family):
    # fontconfig is what rsvg-convert uses too, so both agree on the face.
    out = subprocess.run(["fc-match", "-f", "%{file}", family + ":bold"], capture_output=True, text=True, check=True)
    return out.stdout.strip()


class _Metrics:
    def __init__(self, data):
        num = struct.unpack_from(">H", data, 4)[0]
        tables = {}
        for i in range(num):
            tag, _, off, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
            tables[tag.decode("latin-1")] = (off, length)
        head = tables["head"][0]
        self.units = struct.unpack_from(">H", data, head + 18)[0]
        hhea = tables["hhea"][0]
        n_hmetrics = struct.unpack_from(">H", data, hhea + 34)[0]
        hmtx = tables["hmtx"][0]
        self.advances = [struct.unpack_from(">H", data, hmtx + 4 * i)[0] for i in range(n_hmetrics)]
        self.cmap = self._read_cmap(data, tables["cmap"][0])

    @staticmethod
    def _read_cmap(data, base):
        n = struct.unpack_from(">H", data, base + 2)[0]
        best = None
        for i in range(n):
            pid, eid, off = struct.unpack_from(">HHI", data, base + 4 + 8 * i)
            fmt = struct.unpack_from(">H", data, base + off)[0]
            if pid == 3 and fmt == 12:
                best = (12, base + off)
            elif pid == 3 and eid == 1 and fmt == 4 and best is None:
                best = (4, base + off)
        fmt, off = best
        cmap = {}
        if fmt == 12:
            groups = struct.unpack_from(">I", data, off + 12)[0]
            for g in range(groups):
                start, end, gid = struct.unpack_from(">III", data, off + 16 + 12 * g)
                for c in range(start, end + 1):
                    cmap[c] = gid + c - start
        else:
            segs = struct.unpack_from(">H", data, off + 6)[0] // 2
            ends = struct.unpack_from(">%dH" % segs, data, off + 14)
            starts = struct.unpack_from(">%dH" % segs, data, off + 16 + 2 * segs)
            deltas = struct.unpack_from(">%dh" % segs, data, off + 16 + 4 * segs)
            ro_pos = off + 16 + 6 * segs
            ranges = struct.unpack_from(">%dH" % segs, data, ro_pos)
            for s in range(segs):
                for c in range(starts[s], ends[s] + 1):
                    if c == 0xFFFF:
                        continue
                    if ranges[s] == 0:
                        gid = (c + deltas[s]) & 0xFFFF
                    else:
                        p = ro_pos + 2 * s + ranges[s] + 2 * (c - starts[s])
                        gid = struct.unpack_from(">H", data, p)[0]
                        gid = (gid + deltas[s]) & 0xFFFF if gid else 0
                    cmap[c] = gid
        return cmap

    def advance(self, ch):
        gid = self.cmap.get(ord(ch), 0)
        return self.advances[min(gid, len(self.advances) - 1)] / self.units


@functools.lru_cache(maxsize=None)
def _metrics(family):
    with open(_font_file(family), "rb") as f:
        return _Metrics(f.read())


def has_glyph(ch, family=FAMILY):
    return ord(ch) in _metrics(family).cmap


def width(text, size, family=FAMILY, spacing=0.0):
    """Width of one line of text in design units at the given font size."""
    m = _metrics(family)
    return sum(m.advance(c) for c in text) * size + spacing * max(len(text) - 1, 0)
