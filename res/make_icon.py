#!/usr/bin/env python3
"""Writes res/tallisk.ico from the pixel art below: a folder with a check mark.

The icon is art kept in the repository; run this only after changing the art:
    python3 res/make_icon.py [output.ico]

Two images, 32x32 then 16x16, each 16 colours (4 bits per pixel) with a
1-bit transparency (AND) mask, as the classic icon format expects.
"""
import struct
import sys
from pathlib import Path

# The 16-colour system palette, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]

# Art characters to palette indexes; '.' is transparent.
INK = {"k": 0, "o": 3, "l": 10, "y": 11, "w": 15}

ART_32 = [
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "..kkkkkkkkkkk..............kkkk.",
    "..kyyyyyyyyyk.............kkllkk",
    "..kyyyyyyyyyk............kkllllk",
    ".kkkkkkkkkkkkkkkkkkkkkkkkklllllk",
    ".kwwwwwwwwwwwwwwwwwwwwwwklllllkk",
    ".kyyyyyyyyyyyyyyyyyyyyykllllllk.",
    ".kyyyyyyyyyyyyyyyyyyyykklllllk..",
    ".kyyyyyyyyyyyyyyyyyyykklllllk...",
    ".kyyyyyyyyyyyyyyyyyykklllllkk...",
    ".kyyyyyykkkyyyyyyyyyklllllkk....",
    ".kyyyyykklkkyyyyyyyklllllkk.....",
    ".kyyyykklllkkyyyyykklllllkk.....",
    ".kyyyyklllllkkyyykklllllkok.....",
    ".kyyyykklllllkkykklllllkkok.....",
    ".kyyyyykklllllkkklllllkkyok.....",
    ".kyyyyyykklllllklllllkkyyok.....",
    ".kyyyyyyykkllllllllllkyyyok.....",
    ".kyyyyyyyykkllllllllkyyyyok.....",
    ".kyyyyyyyyykkllllllkkyyyyok.....",
    ".kyyyyyyyyyykkllllkkyyyyyok.....",
    ".koooooooooookkllkkoooooook.....",
    ".kooooooooooookkkkooooooook.....",
    ".kkkkkkkkkkkkkkkkkkkkkkkkkk.....",
    "................................",
    "................................",
    "................................",
    "................................",
]

ART_16 = [
    "................",
    "................",
    ".............kk.",
    ".kkkkkk.....kllk",
    ".kyyyyk....kllk.",
    "kkkkkkkkkkkllk..",
    "kwwwwwwwwkllkk..",
    "kykkyyyykllkok..",
    "kkllkyykllkyok..",
    "kykllkkllkyyok..",
    "kyykllllkyyyok..",
    "kyyykllkyyyyok..",
    "kyyyykkyyyyyok..",
    "kooooooooooook..",
    "kkkkkkkkkkkkkk..",
    "................",
]


def pack_rows(rows, bits):
    """Bottom-up rows of `bits`-per-pixel values, each padded to 4 bytes."""
    out = bytearray()
    for row in reversed(rows):
        acc = 0
        for value in row:
            acc = (acc << bits) | value
        total = len(row) * bits
        stride = (total + 31) // 32 * 32
        out += (acc << (stride - total)).to_bytes(stride // 8, "big")
    return bytes(out)


def image(art):
    size = len(art)
    assert all(len(line) == size for line in art), "art must be square"
    colours = [[INK.get(ch, 0) for ch in line] for line in art]
    # AND mask bit 1 lets the background show through.
    mask = [[1 if ch == "." else 0 for ch in line] for line in art]
    xor_bits, and_bits = pack_rows(colours, 4), pack_rows(mask, 1)
    # BITMAPINFOHEADER: height counts the colour and mask halves together.
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0,
                         len(xor_bits) + len(and_bits), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return size, header + palette + xor_bits + and_bits


def icon_file(arts):
    images = [image(art) for art in arts]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        # width, height, colour count, reserved, planes, bits per pixel
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("tallisk.ico")
    target.write_bytes(icon_file([ART_32, ART_16]))
    print(f"wrote {target}")


if __name__ == "__main__":
    main()
