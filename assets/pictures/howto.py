"""The four how-to-play pages, in Japanese, English and Chinese, drawing the rules they explain."""
from characters import cat, cat_head, sushi
from palette import *  # noqa: F401,F403 - the palette is the vocabulary of every drawing
from svg import circle, ellipse, fill, line, outline, path, poly, rect, shaded, stroke_path, text
from widgets import frame, icon_arrow, sparkle, star

# (heading, body) per page for languages 0 Japanese, 1 English, 2 Chinese (characters the picture font has).
TEXTS = {
    0: [("ネコの となりを タップ", "おなじ おすしが 2こ いじょう\nつながって ネコの となりに あれば\nネコが ぜんぶ たべてくれるよ"),
        ("たべると おすしが おちる", "ネコが たべると うえの\nおすしが したへ おちてくるよ"),
        ("したまで いくと じゆう！", "いちばん したに ついた ネコは\nあるいて おうちへ かえるよ"),
        ("ぜんぶの ネコを たすけよう", "かいすう いないに ネコを ぜんぶ\nにがしたら クリア！ おすしが\nすくなく のこるほど ほしが ふえるよ")],
    1: [("Tap next to a cat", "Tap a group of 2 or more\nmatching sushi that touches\na cat. The cat eats it all!"),
        ("Pieces fall down", "When the cat has eaten,\nthe sushi above falls\ninto the gap."),
        ("Free at the bottom!", "A cat that reaches the\nbottom row walks away\nand is free!"),
        ("Free every cat!", "Free all cats within the moves.\nThe fewer pieces are left,\nthe more stars you get!")],
    2: [("点一下猫身旁的寿司", "相同的寿司2个以上相接，\n而且在猫的身旁，\n猫就会把寿司全部吃掉！"),
        ("寿司会落下来", "猫吃掉寿司后，\n上面的寿司会落下来。"),
        ("到了最下面就自由了", "猫到了最下面，\n就会走开，自由了！"),
        ("救出所有的猫！", "在步数内救出所有的猫！\n剩下的寿司越少，\n星星越多。")],
}

CELL = 42
TILE_A, TILE_B = "#f3d9a8", "#ecd09c"


def board(d, x, y, cols, rows, cells, cell=CELL, glow=()):
    """A small piece of the board: cells maps (col, row from the top) to a sushi kind, 'cat' or None."""
    shaded(d, rect(x - 8, y - 8, cols * cell + 16, rows * cell + 16, 10), WOOD_DARK, None, 0, 3.0)
    for c in range(cols):
        for r in range(rows):
            fill(d, rect(x + c * cell, y + r * cell, cell, cell), TILE_A if (c + r) % 2 == 0 else TILE_B)
    for c, r in glow:
        fill(d, rect(x + c * cell + 2, y + r * cell + 2, cell - 4, cell - 4, 9), "#fff7a8")
        outline(d, rect(x + c * cell + 2, y + r * cell + 2, cell - 4, cell - 4, 9), 2.5, "#f0a417")
    outline(d, rect(x, y, cols * cell, rows * cell, 3), 2.4)
    s = cell / 46
    for (c, r), k in cells.items():
        cx, cy = x + c * cell + cell / 2, y + r * cell + cell / 2
        if k == "cat":
            cat_head(d, cx, cy + 1, s)
        elif k == "munch":
            cat_head(d, cx, cy + 1, s, "munch")
        elif k is not None:
            sushi(d, k, cx, cy, s)


def hand(d, x, y, s=1.0):
    """A pointing hand whose fingertip is at (x, y)."""
    d.add('<g transform="translate(%.2f,%.2f) scale(%.3f) rotate(-20)">' % (x, y, s))
    for r in (24, 16):
        outline(d, circle(0, 0, r), 2.5, "#ffffff")
    shape = path("M -6 0 Q -6 -6 0 -6 Q 6 -6 6 0 L 6 18 L 18 16 Q 26 16 26 24 L 26 42 Q 26 54 14 56 L 0 56 "
                 "Q -10 56 -14 46 L -22 28 Q -24 22 -18 21 Q -13 20 -10 26 L -6 32 Z")
    shaded(d, shape, "#ffffff", "#e6ddd2", 3, 3.0)
    for fx in (6, 16):
        stroke_path(d, "M %d 18 L %d 30" % (fx, fx), sw=2)
    d.add("</g>")


def down_arrow(d, x, y, s=1.0, colour=ORANGE):
    d.add('<g transform="translate(%.2f,%.2f) scale(%.3f) rotate(90)">' % (x, y, s))
    icon_arrow(d, 0, 0, 12, 1, colour)
    d.add("</g>")


def page_1(d, lang):
    cells = {(0, 0): 0, (1, 0): 2, (2, 0): 4, (3, 0): 0, (4, 0): 3, (5, 0): 2,
             (0, 1): 3, (1, 1): "cat", (2, 1): 1, (3, 1): 1, (4, 1): 0, (5, 1): 4,
             (0, 2): 2, (1, 2): 4, (2, 2): 1, (3, 2): 3, (4, 2): 2, (5, 2): 0,
             (0, 3): 0, (1, 3): 3, (2, 3): 2, (3, 3): 4, (4, 3): 1, (5, 3): 3,
             (0, 4): 4, (1, 4): 1, (2, 4): 0, (3, 4): 2, (4, 4): 3, (5, 4): 1}
    board(d, 94, 124, 6, 5, cells, glow=((2, 1), (3, 1), (2, 2)))
    hand(d, 94 + 3.5 * CELL, 124 + 1.6 * CELL, 0.9)
    shaded(d, circle(104, 116, 20), RED, RED_SHADE, 3, 2.6)
    text(d, 104, 116, "2+", 17, "#ffffff", sw=3)


MUNCH = {0: "もぐもぐ", 1: "munch!", 2: "好吃！"}


def page_2(d, lang):
    before = {(0, 0): 2, (1, 0): 4, (2, 0): 3,
              (0, 1): 0, (1, 1): 3, (2, 1): 4,
              (0, 2): "cat", (1, 2): 1, (2, 2): 1,
              (0, 3): 3, (1, 3): 1, (2, 3): 2}
    after = {(0, 0): 2, (1, 0): None, (2, 0): None,
             (0, 1): 0, (1, 1): None, (2, 1): 3,
             (0, 2): "munch", (1, 2): 4, (2, 2): 4,
             (0, 3): 3, (1, 3): 3, (2, 3): 2}
    cell = 36
    board(d, 52, 140, 3, 4, before, cell, glow=((1, 2), (2, 2), (1, 3)))
    board(d, 280, 140, 3, 4, after, cell)
    icon_arrow(d, 220, 212, 22, 1, ORANGE)
    for c, r in ((1, 0.5), (1, 1.5), (2, 0.5)):
        down_arrow(d, 280 + c * cell + cell / 2, 140 + r * cell, 0.9)
    bubble = path("M 262 318 h 120 a 16 16 0 0 1 0 32 h -100 l -14 12 l 2 -12 h -8 a 16 16 0 0 1 0 -32 z")
    shaded(d, bubble, "#ffffff", CREAM_SHADE, 3, 2.4)
    text(d, 320, 334, MUNCH[lang], 18, LABEL_BROWN, stroke=None, max_w=120)


def page_3(d, lang):
    cells = {(0, 0): 1, (1, 0): 4, (2, 0): 0, (3, 0): 2,
             (0, 1): 3, (1, 1): 2, (2, 1): 1, (3, 1): 4,
             (0, 2): 0, (1, 2): 1, (2, 2): "cat", (3, 2): 3}
    board(d, 70, 118, 4, 3, cells, glow=((2, 2),))
    # The counter below, with the freed cat walking off and a kitten already home.
    fill(d, rect(30, 284, 380, 16, 6), "#f6d9a5")
    outline(d, rect(30, 284, 380, 16, 6), 2.6)
    stroke_path(d, "M 175 248 Q 232 262 286 276", sw=5, colour=ORANGE, stroke_dasharray="2 10")
    cat(d, 330, 286, 1.05, "happy", facing=-1, walking=True)
    for x, y in ((368, 214), (292, 206)):
        d.add(path("M %g %g c -6 -8 -16 -2 -8 6 l 8 8 l 8 -8 c 8 -8 -2 -14 -8 -6 z" % (x, y)).el(
            fill=PINK, stroke=OUTLINE, stroke_width=2.4, stroke_linejoin="round"))
    text(d, 330, 182, "FREE!", 24, GOLD, sw=5)
    # Freed cats join the others at home.
    for i, x in enumerate((130, 180, 230)):
        cat_head(d, x, 344, 0.72, "happy" if i != 1 else "open")


def page_4(d, lang):
    # Moves counter, then the rating: pieces left -> stars.
    shaded(d, rect(120, 100, 200, 54, 14), INDIGO, INDIGO_SHADE, 4, 3.0)
    cat_head(d, 152, 127, 0.62, "happy")
    text(d, 204, 127, "3 / 3", 20, "#ffffff", sw=3.4)
    star(d, 282, 126, 16)
    rows = (("0", 3), ("1 - 5", 2), ("6 -", 1))
    for i, (label, n) in enumerate(rows):
        y = 192 + i * 60
        shaded(d, rect(56, y - 24, 328, 48, 24), "#fff0cf", CREAM_SHADE, 3, 2.4)
        sushi(d, 0, 86, y, 0.72)
        text(d, 150, y, label, 22, LABEL_BROWN, stroke=None)
        for k in range(3):
            star(d, 250 + k * 44, y, 17, k < n, 2.4)


PAGES = [page_1, page_2, page_3, page_4]


def howto_page(d, lang, page):
    """Page 1..4: heading, a picture of the rule and its explanation; the bottom keeps room for the arrows
    and the page number, the top-right corner for the close button."""
    frame(d, 0, 0, 440, 600, 34, 14)
    heading, body = TEXTS[lang][page - 1]
    shaded(d, circle(56, 50, 22), RED, RED_SHADE, 3, 2.8)
    text(d, 56, 50, str(page), 26, "#ffffff", sw=4)
    text(d, 88, 50, heading, 24, OUTLINE, stroke=None, max_w=266, anchor="start")
    line(d, 34, 84, 366, 84, 2.2, CREAM_SHADE)
    PAGES[page - 1](d, lang)
    shaded(d, rect(30, 382, 380, 114, 20), "#ffffff", None, 0, 2.4)
    text(d, 220, 439, body, 20, OUTLINE, stroke=None, leading=1.4, max_w=356)
