"""A contact sheet of the pieces as each view sees them, on the board's cell colour, one row per view, with
the row's closest pair and its figure beside it."""
import rgba
from vision import simulate_rgb8

CELL = 100            # sheet pixels per piece cell (a piece is 88)
LABEL_W = 150         # the view's name on the left
NOTE_W = 230          # the closest pair on the right
HEAD_H = 34           # the kinds' names on top
BOARD = (243, 217, 168)   # the light cell of the board the pieces sit on
PAPER = (255, 250, 240)
INK = "#5a3d1b"


def _over(fg, bg):
    r, g, b, a = fg
    return tuple((c * a + d * (255 - a) + 127) // 255 for c, d in zip((r, g, b), bg))


def _cell(picture, view):
    """The piece on the board colour as the view sees it; "colour" is the picture itself."""
    out = rgba.Picture(CELL, CELL, bytes(CELL * CELL * 4))
    ox, oy = (CELL - picture.width) // 2, (CELL - picture.height) // 2
    seen = {}
    for y in range(CELL):
        for x in range(CELL):
            px, py = x - ox, y - oy
            inside = 0 <= px < picture.width and 0 <= py < picture.height
            rgb = _over(picture.pixel(px, py), BOARD) if inside else BOARD
            if rgb not in seen:
                seen[rgb] = rgb if view == "colour" else simulate_rgb8(view, rgb)
            out.put(x, y, seen[rgb] + (255,))
    return out


def render(pieces, kinds, rows, out, font, convert="convert"):
    """pieces: pictures in kind order; rows: [(view, note)]; writes the sheet to out."""
    w = LABEL_W + CELL * len(pieces) + NOTE_W
    h = HEAD_H + CELL * len(rows)
    sheet = rgba.Picture(w, h, bytes(PAPER + (255,)) * (w * h))
    for r, (view, _) in enumerate(rows):
        for k, picture in enumerate(pieces):
            cell = _cell(picture, view)
            x0, y0 = LABEL_W + k * CELL, HEAD_H + r * CELL
            for y in range(CELL):
                row = cell.data[y * CELL * 4:(y + 1) * CELL * 4]
                i = ((y0 + y) * w + x0) * 4
                sheet.data[i:i + len(row)] = row
    text = ["-font", font, "-fill", INK, "-pointsize", "15", "-gravity", "NorthWest"]
    for k, name in enumerate(kinds):
        text += ["-annotate", "+%d+%d" % (LABEL_W + k * CELL + 6, 9), "%d %s" % (k, name)]
    text += ["-pointsize", "17"]
    for r, (view, note) in enumerate(rows):
        y = HEAD_H + r * CELL + CELL // 2 - 10
        text += ["-annotate", "+12+%d" % y, view]
        text += ["-pointsize", "15", "-annotate", "+%d+%d" % (LABEL_W + CELL * len(pieces) + 12, y - 10),
                 note, "-pointsize", "17"]
    rgba.write(sheet, out, convert, text + ["+dither", "-colors", "256"])
