"""How a colour looks to other eyes: greyscale and the three dichromacies, as CIE lightness L* (0 ... 100).

The dichromacies are colorspacious's simulation at severity 100: the matrices of Machado, Oliveira and
Fernandes, "A physiologically-based model for simulation of color vision deficiency" (IEEE TVCG 2009), applied
to linear sRGB as the paper does. Only lightness is returned: hue that survives a simulation is not counted on,
so a pair of pieces told apart here is told apart by lightness and pattern alone."""
try:
    import numpy as np
    from colorspacious import cspace_convert
except ImportError as missing:
    raise SystemExit("piececheck: %s: install python3-colorspacious (./setup does)" % missing)

# colorspacious names each deficiency by its anomaly; at severity 100 the anomaly is the dichromacy.
_DEFICIENCY = {"protanopia": "protanomaly", "deuteranopia": "deuteranomaly", "tritanopia": "tritanomaly"}
# Greyscale first: it is also what any eye sees of a colour's lightness alone.
VIEWS = ("greyscale",) + tuple(_DEFICIENCY)


def to_linear(colours):
    """Linear RGB (0 ... 1) of 8-bit sRGB colours (one, or an N x 3 array), as normal vision has it."""
    return cspace_convert(np.asarray(colours, dtype=float) / 255.0, "sRGB1", "sRGB1-linear")


def simulate_linear(view, colours):
    """Linear RGB (each clipped to 0 ... 1) of 8-bit sRGB colours (one, or an N x 3 array) under one view."""
    srgb1 = np.asarray(colours, dtype=float) / 255.0
    if view == "greyscale":
        y = cspace_convert(srgb1, "sRGB1", "XYZ1")[..., 1:2]
        return np.clip(np.repeat(y, 3, axis=-1), 0.0, 1.0)
    space = {"name": "sRGB1+CVD", "cvd_type": _DEFICIENCY[view], "severity": 100}
    return np.clip(cspace_convert(srgb1, space, "sRGB1-linear"), 0.0, 1.0)


def simulate_rgb8(view, rgb8):
    """The 8-bit sRGB colour that shows what the view sees, for pictures of the simulation."""
    srgb = cspace_convert(simulate_linear(view, [rgb8])[0], "sRGB1-linear", "sRGB255")
    return tuple(int(round(c)) for c in np.clip(srgb, 0, 255))


def lightness(view, colours):
    """CIE L* of 8-bit sRGB colours (one, or an N x 3 array) under one view."""
    return cspace_convert(simulate_linear(view, colours), "sRGB1-linear", "CIELab")[..., 0]
