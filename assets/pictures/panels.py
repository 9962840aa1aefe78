"""The large boards: the clear plate and banner, the pause and review windows, the not-cleared notices,
the lock sign, the title name and the share picture."""

from backdrops import cloud, crest, sunburst
from characters import cat, cat_head, sushi
from palette import *  # noqa: F401,F403 - the palette is the vocabulary of every drawing
from svg import circle, ellipse, fill, line, outline, path, poly, rect, shaded, stroke_path, text
from widgets import cream_panel, frame, icon_lock, icon_pause, sparkle, star, star_points


def ribbon(d, cx, cy, w, h, colour=RED, shade=RED_SHADE, label=None, size=None):
    """A banner ribbon with folded tails, for headings."""
    tail = h * 0.8
    for sx in (-1, 1):
        x = cx + sx * (w / 2 - 6)
        pts = [(x, cy - h / 2 + 8), (x + sx * tail, cy - h / 2 + 8), (x + sx * tail * 0.6, cy + 8 - 2),
               (x + sx * tail, cy + h / 2 + 8), (x, cy + h / 2 + 8)]
        shaded(d, poly(pts), shade, None, 0, 3.0)
    body = rect(cx - w / 2, cy - h / 2, w, h, 8)
    shaded(d, body, colour, shade, 4, 3.0, light=rect(cx - w / 2 + 12, cy - h / 2 + 5, w - 24, 5, 2.5).el(
        fill="#ffffff", opacity=0.35))
    if label:
        text(d, cx, cy - 1, label, size or h * 0.55, "#ffffff", max_w=w - 30, drop="#8c2a1a")


def score_plate(d):
    """The clear panel's plate: level number at (285, 29), stars at y 89, buttons at y 186 (plate coordinates)."""
    cream_panel(d, 0, 0, 420, 240, 30)
    fill(d, rect(18, 14, 384, 36, 18), CREAM_SHADE)
    outline(d, rect(18, 14, 384, 36, 18), 2.4)
    text(d, 232, 31, "LEVEL", 26, "#ffffff", sw=4.5, spacing=1, anchor="end")
    star(d, 44, 32, 12)
    star(d, 376, 32, 12)
    # Tray under the three star slots.
    shaded(d, rect(56, 60, 308, 58, 29), "#f7e6c4", "#eed8ae", -4, 2.4)
    # Shelf for the buttons.
    fill(d, rect(24, 146, 372, 80, 22), CREAM_SHADE, opacity=0.7)


def clear_banner(d):
    """The "STAGE CLEAR!" picture that drops into the middle of the screen."""
    for i, (x, y, r) in enumerate(((40, 40, 9), (384, 28, 11), (400, 118, 7), (22, 112, 6), (210, 12, 6))):
        sparkle(d, x, y, r, GOLD_LIGHT if i % 2 else "#ffffff")
    ribbon(d, 210, 96, 330, 60, RED, RED_SHADE)
    text(d, 210, 95, "STAGE CLEAR!", 40, GOLD, sw=6.5, spacing=1.5, drop="#7a2414", max_w=300)
    for x, r in ((130, 22), (210, 30), (290, 22)):
        star(d, x, 40 - (8 if r > 22 else 0), r)


def pause_window(d):
    """The pause window; its top-right corner keeps room for the back-to-game button."""
    frame(d, 0, 0, 360, 380, 34, 16)
    # A sleeping cat and "Zzz" in the header (the buttons take the middle of the window).
    cat_head(d, 120, 60, 1.3, "sleep")
    text(d, 166, 40, "z", 18, "#ffffff", sw=3.5)
    text(d, 182, 26, "Z", 22, "#ffffff", sw=4)
    shaded(d, rect(200, 42, 80, 36, 12), INDIGO, INDIGO_SHADE, 4, 2.6)
    text(d, 240, 60, "PAUSE", 18, "#ffffff", sw=3.2, max_w=68)


def review_window(d):
    frame(d, 0, 0, 420, 300, 32, 16)
    ribbon(d, 210, 44, 250, 46, PINK, PINK_SHADE, "レビューのおねがい", 22)
    text(d, 232, 130, "いつも あそんでくれて\nありがとうニャ！\nよかったら ひょうかで\nおうえんしてね", 21, OUTLINE,
         stroke=None, leading=1.35)
    cat(d, 72, 200, 1.05, "happy")
    star(d, 40, 96, 11)
    star(d, 108, 108, 8)


NOTICE_TEXT = {
    (0, 1): ("ざんねん…", "ネコが たべられる\nおすしが もう ないよ"),
    (0, 2): ("ざんねん…", "のこりの かいすうが\nなくなっちゃった"),
    (1, 1): ("NOT CLEARED", "No sushi left that\na cat can eat!"),
    (1, 2): ("NOT CLEARED", "You ran out\nof moves!"),
}


def not_cleared(d, lang, reason):
    """The notice is centred on the screen and its buttons cover its lower part (70 below the centre),
    so everything it says sits above y 180."""
    head, body = NOTICE_TEXT[(lang, reason)]
    frame(d, 0, 20, 400, 280, 32, 16, wood=GREY, inside="#f4efe6", inside_shade="#e4ddd0", grain=False)
    ribbon(d, 200, 34, 260, 52, INDIGO_LIGHT, INDIGO, None)
    text(d, 200, 32, head, 28, "#ffffff", max_w=220, drop=INDIGO_SHADE)
    text(d, 252, 122, body, 22, OUTLINE, stroke=None, leading=1.35, max_w=210)
    cat_head(d, 78, 118, 1.3, "sad")
    if reason == 2:
        # An empty moves counter beside the sad cat.
        shaded(d, rect(96, 136, 40, 28, 9), INDIGO, INDIGO_SHADE, 3, 2.4)
        text(d, 116, 149, "0", 20, "#ffffff", sw=3.4)
    else:
        sushi(d, 4, 116, 154, 0.55)
        for a in (45, -45):
            d.add(rect(104, 152, 24, 4.5, 2.2).el(fill=RED, stroke=OUTLINE, stroke_width=1.6,
                                                  transform="rotate(%d 116 154)" % a))


def lock_sign(d, lang):
    """The padlock sign over a locked page; the star count is drawn by the game at (120, 160)."""
    line(d, 160, 5, 70, 40, 3.5)
    line(d, 160, 5, 250, 40, 3.5)
    shaded(d, circle(160, 6, 5), WOOD_LIGHT, WOOD_SHADE, 1.5, 2.2)
    frame(d, 0, 30, 320, 170, 26, 13)
    icon_lock(d, 160, 66, 26)
    if lang == 0:
        text(d, 160, 118, "このページは ロックちゅう", 19, OUTLINE, stroke=None, max_w=270)
        hint = "で ひらく"
    else:
        text(d, 160, 118, "This page is locked", 19, OUTLINE, stroke=None, max_w=270)
        hint = "stars"
    fill(d, rect(84, 144, 72, 32, 16), INDIGO)
    outline(d, rect(84, 144, 72, 32, 16), 2.4)
    star(d, 172, 160, 13)
    text(d, 232, 160, hint, 20, OUTLINE, stroke=None, max_w=90)


def title_name(d, lang):
    """The game's name with a cat and sushi around it."""
    for kind, x, y, rot in ((0, 62, 66, -14), (4, 380, 60, 12)):
        sushi(d, kind, x, y, 1.25, rot)
    cat(d, 220, 96, 1.45, "happy", tail=False)
    plate = rect(24, 92, 392, 116, 40)
    shaded(d, plate, INDIGO, INDIGO_SHADE, 6, 3.5,
           light=rect(60, 100, 320, 8, 4).el(fill="#ffffff", opacity=0.25))
    if lang == 0:
        text(d, 220, 148, "ポルカモ", 82, "#ffffff", sw=11, spacing=4, drop=OUTLINE, max_w=340)
        sub = "ネコと おすしの パズル"
    else:
        text(d, 220, 146, "Porcamo", 84, "#ffffff", sw=11, spacing=1, drop=OUTLINE, max_w=330)
        sub = "a sushi & cats puzzle"
    ribbon(d, 220, 224, 250, 38, RED, RED_SHADE, None)
    text(d, 220, 223, sub, 20, "#ffffff", max_w=220, drop="#8c2a1a")
    sushi(d, 2, 30, 200, 1.05)
    sushi(d, 3, 410, 196, 1.05)
    sparkle(d, 130, 86, 7, GOLD_LIGHT)
    sparkle(d, 312, 84, 9)
    sushi(d, 1, 300, 84, 0.9, 8)


def share_picture(d, lang):
    """The picture shared from the title: the curtain, the name and cats with sushi on the counter."""
    fill(d, rect(0, 0, 600, 315), SKY)
    sunburst(d, 300, 140, 900)
    cloud(d, 70, 100, 1.0)
    cloud(d, 540, 120, 0.9)
    fill(d, rect(0, 246, 600, 69), WOOD)
    for x in range(0, 600, 60):
        line(d, x, 246, x, 315, 2, WOOD_SHADE)
    fill(d, rect(0, 232, 600, 14), "#f6d9a5")
    line(d, 0, 232, 600, 232, 3)
    line(d, 0, 246, 600, 246, 3)
    cloth = path("M 0 0 L 600 0 L 600 50 Q 600 56 594 56 L 6 56 Q 0 56 0 50 Z")
    shaded(d, cloth, INDIGO, INDIGO_SHADE, 4, 3.0)
    for x in (120, 240, 360, 480):
        stroke_path(d, "M %d 14 L %d 55" % (x, x), sw=3)
    for x in (60, 180, 300, 420, 540):
        crest(d, x, 28, 11, 7, 3)
    shaded(d, rect(130, 76, 340, 100, 36), INDIGO, INDIGO_SHADE, 6, 3.5,
           light=rect(160, 84, 280, 7, 3.5).el(fill="#ffffff", opacity=0.25))
    if lang == 0:
        text(d, 300, 124, "ポルカモ", 72, "#ffffff", sw=10, spacing=4, drop=OUTLINE, max_w=300)
        sub = "ネコに おすしを たべさせよう！"
    else:
        text(d, 300, 122, "Porcamo", 74, "#ffffff", sw=10, spacing=1, drop=OUTLINE, max_w=300)
        sub = "Feed the cats, set them free!"
    ribbon(d, 300, 198, 300, 36, RED, RED_SHADE, None)
    text(d, 300, 197, sub, 19, "#ffffff", max_w=270, drop="#8c2a1a")
    cat(d, 66, 240, 1.25, "happy")
    cat(d, 534, 240, 1.25, "open", facing=-1)
    for i, kind in enumerate((0, 1, 2, 3, 4)):
        sushi(d, kind, 180 + i * 60, 282, 0.95)
