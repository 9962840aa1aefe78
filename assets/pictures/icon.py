"""The window icon: the cat about to munch a tuna piece on an indigo tile, readable at 32 px."""
from characters import cat_head, sushi
from palette import *  # noqa: F401,F403 - the palette is the vocabulary of every drawing
from svg import fill, gloss, rect, shaded


def app_icon(d):
    d.add('<g transform="scale(%.4f)">' % (d.w / 64.0))  # drawn on a 64-unit grid

    def counter():  # a cream counter along the bottom, inside the tile's rounded corners
        fill(d, rect(0, 46, 64, 18), CREAM_SHADE)

    shaded(d, rect(2, 2, 60, 60, 14), INDIGO_LIGHT, INDIGO, 5, 3.0, light=gloss(12, 6, 40, 10, 0.22), inner=counter)
    cat_head(d, 28, 29, 1.0, mood="munch")
    sushi(d, 0, 45, 48, 0.62, rotate=-10)
    d.add("</g>")
