#!/usr/bin/env python3
"""Writes the fuzz target's hostile picture seeds into tests/fuzz/seeds (committed; run again after a change).

Each seed is the target's selector byte (4: the play scene's banner picture, 7: the title's) and a picture:
a JPEG whose real 30000 x 30000 frame hides behind a "FF 00" that a marker walk takes for a segment, a
progressive JPEG of empty scans (64 KiB: thousands of scans, each a pass over the frame), and a 4096 x 4096
PNG of a few KiB.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def segment(marker, payload):
    return bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload


def dqt():
    return segment(0xDB, b"\x00" + b"\x01" * 64)


def frame(marker, w, h):
    return segment(marker, b"\x08" + struct.pack(">HH", h, w) + b"\x01\x01\x11\x00")


def dht():
    bits = b"\x01" + b"\x00" * 15
    return segment(0xC4, b"\x00" + bits + b"\x00") + segment(0xC4, b"\x10" + bits + b"\x00")


def scan(ss, se):
    return segment(0xDA, bytes([1, 1, 0, ss, se, 0]))


SOI, EOI = b"\xFF\xD8", b"\xFF\xD9"


def hidden_frame():
    real = dqt() + frame(0xC0, 30000, 30000) + dht() + scan(0, 63) + b"\x00" * 8 + EOI
    return SOI + b"\xFF\x00" + struct.pack(">H", len(real) + 2) + real + frame(0xC0, 16, 16) + EOI


def scan_bomb(size, w, h):
    out = SOI + dqt() + frame(0xC2, w, h) + dht()
    empty = scan(0, 0)
    count = (size - len(out) - len(EOI)) // len(empty)
    return out + empty * count + EOI


def flat_png(w, h):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    row = b"\x00" + b"\xAA" * ((w + 7) // 8)
    ihdr = struct.pack(">IIBBBBB", w, h, 1, 0, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(row * h, 9)) + chunk(b"IEND", b"")


SEEDS = {
    "picture_hidden_frame": b"\x04" + hidden_frame(),
    "picture_scan_bomb": b"\x04" + scan_bomb(64 << 10, 960, 240),
    "picture_scan_bomb_large": b"\x07" + scan_bomb(64 << 10, 4096, 4096),
    "title_picture_4096_square": b"\x07" + flat_png(4096, 4096),
}

if __name__ == "__main__":
    for name, data in SEEDS.items():
        with open(os.path.join(HERE, "seeds", name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")
