// Pictures a hostile promotion server may send, and honest ones, made here byte by byte (or by libpng and
// libjpeg's own writers), for the banner's tests and the fuzz target's seeds.
#pragma once
#include <cstddef>
#include <string>

namespace porcamo::test::pictures {

// A JPEG of under 200 bytes whose real frame is 30000 × 30000: after SOI, "FF 00" and a length that a marker walk
// takes for a segment to skip, while libjpeg takes "FF 00" for stuffed data and reads on into the real
// tables, frame and scan; the walk lands on a 16 × 16 decoy frame after the end of the picture.
std::string hiddenFrameJpeg();

// A progressive grey JPEG of w × h made of empty scans (ten bytes each) up to `bytes` long: every scan costs
// a pass over the whole frame.
std::string scanBombJpeg(size_t bytes, int w, int h);

// A PNG of w × h, one grey level at one bit a pixel (a 4096² one is 2 KiB).
std::string flatPng(int w, int h);

// An honest JPEG of w × h, baseline or progressive (libjpeg's own scan script), with a gradient of 1 (grey),
// 3 (colour) or 4 (CMYK) components.
std::string gradientJpeg(int w, int h, bool progressive, int components = 3);

}  // namespace porcamo::test::pictures
