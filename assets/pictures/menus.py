"""Every button, badge, star and level plate the menus show, in their normal and pressed states."""
from palette import *  # noqa: F401,F403 - the palette is the vocabulary of every drawing
from svg import circle, ellipse, fill, outline, path, poly, rect, shaded, stroke_path, text, fit
from widgets import (button, icon_arrow, icon_bulb, icon_cross, icon_home, icon_lock, icon_no, icon_note, icon_pause,
                     icon_play, icon_retry, icon_share, round_button, sparkle, star, _darker, BUTTON_COLOURS)


def labelled(d, w, h, colour, label, pressed, icon=None, size=None, shift=0.0):
    """A wide button with an optional icon in front of its label, the pair centred on the face
    (moved right by shift where something covers the button's left)."""
    cx, cy = button(d, 0, 0, w, h, colour, pressed)
    cx += shift
    w -= 2 * abs(shift)
    face_h = h - 4 - max(4.0, h * 0.08)
    size = size or face_h * 0.5
    gap = face_h * 0.15
    icon_w = face_h * 0.62 if icon else 0
    avail = w - 34 - icon_w - (gap if icon else 0)
    size = fit(label, size, avail)
    from svg import text_width
    tw = max(text_width(line_, size) for line_ in label.split("\n"))
    left = cx - (icon_w + (gap if icon else 0) + tw) / 2
    if icon:
        icon(d, left + icon_w / 2, cy, icon_w / 2)
    tx = left + icon_w + (gap if icon else 0) + tw / 2
    if colour == "cream":
        text(d, tx, cy, label, size, LABEL_BROWN, stroke="#ffffff", sw=size * 0.12)
    else:
        text(d, tx, cy, label, size, "#ffffff", drop=_darker(BUTTON_COLOURS[colour][2], 0.8))


def pause_button(d, pressed):
    round_button(d, 22, 22, 21, "cream", pressed, lambda d_, x, y: icon_pause(d_, x, y, 9.5))


def round_icon(d, size, colour, pressed, icon, k=0.42):
    r = size / 2
    round_button(d, r, r, r - 0.5, colour, pressed, lambda d_, x, y: icon(d_, x, y, r * k * 2 * 0.55))


def share_round(d, white):
    """The title's share button; its pressed picture is the white one."""
    r = 32
    round_button(d, r, r, r - 0.5, "cream" if white else "blue", white,
                 lambda d_, x, y: icon_share(d_, x, y, 17, BLUE if white else "#ffffff"))


def music_round(d, off):
    r = 32
    round_button(d, r, r, r - 0.5, "grey" if off else "cream", False,
                 lambda d_, x, y: icon_note(d_, x, y, 17, "#e8e2da" if off else ORANGE))
    if off:
        icon_no(d, r, r - 2, 17)


def panel_button(d, kind, pressed):
    """The three 100 x 70 buttons of the clear panel: back to the title, share, next level."""
    colour, icon = {"Stop": ("indigo", icon_home), "twitter": ("blue", icon_share),
                    "Next": ("orange", icon_play)}[kind]
    cx, cy = button(d, 0, 0, 100, 70, colour, pressed, r=20)
    if kind == "Next":
        icon_play(d, cx - 7, cy, 17)
        icon_play(d, cx + 11, cy, 13)
    else:
        icon(d, cx, cy, 19)


def start_button(d, lang, pressed):
    labelled(d, 300, 90, "red", "スタート" if lang == 0 else "START", pressed, size=40)
    sparkle(d, 34, 26, 7)
    sparkle(d, 270, 54, 5)


def new_badge(d):
    """The red "NEW" tag; it pokes out of the other-apps button's top-left corner, so it keeps to the
    upper left of its box and leaves the button's label readable."""
    d.add('<g transform="rotate(-10 30 16)">')
    shape = path("M 5 4 L 55 4 Q 59 4 58 8 L 55 16 L 58 24 Q 59 28 55 28 L 5 28 Q 1 28 2 24 L 5 16 L 2 8 Q 1 4 5 4 Z")
    shaded(d, shape, RED, RED_SHADE, 3, 2.6, light=rect(10, 7, 40, 4, 2).el(fill="#ffffff", opacity=0.35))
    text(d, 30, 15.5, "NEW", 17, "#ffffff", sw=3.0, spacing=0.5)
    d.add("</g>")
    sparkle(d, 62, 8, 5, GOLD_LIGHT)


def small_star(d, filled):
    star(d, 12, 12, 11, filled, 1.8)


def big_star(d, filled):
    star(d, 35, 35, 32, filled, 3.0)
    if filled:
        sparkle(d, 58, 12, 5)


def level_plate(d, opened):
    """A level button: a raised tile with its number (white, 35 below the top) on the face and a dark
    tray for the three small stars 65 below the top; a closed level is grey with a padlock."""
    face, shade, side = (ORANGE, ORANGE_SHADE, "#b3611a") if opened else (GREY, GREY_SHADE, "#756a5f")
    fill(d, rect(3, 8, 74, 70, 18), side)
    outline(d, rect(3, 8, 74, 70, 18), 3.0)
    shaded(d, rect(3, 2, 74, 70, 18), face, shade, 5, 3.0,
           light=rect(14, 7, 52, 8, 4).el(fill="#ffffff", opacity=0.4))
    tray = rect(9, 54, 62, 22, 11)
    fill(d, tray, side)
    outline(d, tray, 2.2)
    if not opened:
        icon_lock(d, 64, 14, 7, "#e6dfd4", GREY_SHADE)


def paging(d, direction, pressed):
    cx, cy = button(d, 0, 0, 80, 60, "wood", pressed, r=18)
    icon_arrow(d, cx, cy, 20, direction, "#ffffff")


def arrow_round(d, direction, pressed):
    round_button(d, 32, 32, 31.5, "orange", pressed, lambda d_, x, y: icon_arrow(d_, x, y, 19, direction))


def close_round(d, pressed):
    round_button(d, 32, 32, 31.5, "red", pressed, lambda d_, x, y: icon_cross(d_, x, y, 17))


def back_to_game(d, pressed):
    round_button(d, 32, 32, 31.5, "green", pressed, lambda d_, x, y: icon_play(d_, x + 2, y, 17))


def hint_button(d, pressed):
    round_button(d, 32, 32, 31.5, "orange", pressed, lambda d_, x, y: icon_bulb(d_, x, y, 20))


def review_button(d, which, pressed):
    if which == "later":
        labelled(d, 170, 64, "cream", "こんどにする", pressed, size=24)
    else:
        labelled(d, 170, 64, "pink", "レビューする", pressed, size=24)


def retry_label(lang):
    return "もういちど" if lang == 0 else "RETRY"


def title_label(lang):
    return "タイトルへ" if lang == 0 else "TITLE"
