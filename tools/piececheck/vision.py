"""How a colour looks to other eyes: greyscale and the three dichromacies, as CIE lightness L* (0 ... 100).

The dichromacies use the severity-1.0 matrices of Machado, Oliveira and Fernandes, "A physiologically-based
model for simulation of color vision deficiency" (IEEE TVCG 2009), applied to linear sRGB as the paper does.
Only lightness is returned: hue that survives a simulation is not counted on, so a pair of pieces told apart
here is told apart by lightness and pattern alone."""

MACHADO = {
    "protanopia": ((0.152286, 1.052583, -0.204868),
                   (0.114503, 0.786281, 0.099216),
                   (-0.003882, -0.048116, 1.051998)),
    "deuteranopia": ((0.367322, 0.860646, -0.227968),
                     (0.280085, 0.672501, 0.047413),
                     (-0.011820, 0.042940, 0.968881)),
    "tritanopia": ((1.255528, -0.076749, -0.178779),
                   (-0.078411, 0.930809, 0.147602),
                   (0.004733, 0.691367, 0.303900)),
}
# Greyscale first: it is also what any eye sees of a colour's lightness alone.
VIEWS = ("greyscale",) + tuple(MACHADO)

_LUMA = (0.2126, 0.7152, 0.0722)  # relative luminance of linear sRGB (Rec. 709 primaries, D65)


def _linear(c8):
    c = c8 / 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def _encode(c):
    c = min(max(c, 0.0), 1.0)
    v = c * 12.92 if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055
    return int(round(v * 255))


_LINEAR = [_linear(i) for i in range(256)]


def to_linear(rgb8):
    """Linear RGB (0 ... 1) of an 8-bit sRGB colour, as normal vision has it."""
    return [_LINEAR[c] for c in rgb8]


def simulate_linear(view, rgb8):
    """Linear RGB (each clipped to 0 ... 1) of an 8-bit sRGB colour as seen under one view."""
    lin = to_linear(rgb8)
    if view == "greyscale":
        y = sum(k * c for k, c in zip(_LUMA, lin))
        return (y, y, y)
    m = MACHADO[view]
    return tuple(min(max(sum(m[i][j] * lin[j] for j in range(3)), 0.0), 1.0) for i in range(3))


def simulate_rgb8(view, rgb8):
    """The 8-bit sRGB colour that shows what the view sees, for pictures of the simulation."""
    return tuple(_encode(c) for c in simulate_linear(view, rgb8))


def lightness(view, rgb8):
    """CIE L* of an 8-bit sRGB colour under one view."""
    y = sum(k * c for k, c in zip(_LUMA, simulate_linear(view, rgb8)))
    return 116 * y ** (1 / 3) - 16 if y > 216 / 24389 else y * 24389 / 27
