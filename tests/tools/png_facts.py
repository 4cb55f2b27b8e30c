#!/usr/bin/env python3
"""Prints what a test needs to know of a PNG picture, read with the standard
library alone: "WIDTH HEIGHT COLOURS", where COLOURS is the number of distinct
pixel values. Exits 1, with the reason, when the file is not a PNG that
decodes cleanly (signature, chunk checksums, image data).

usage: png_facts.py PICTURE.png
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}  # by colour type


def chunks(data):
    pos = len(SIGNATURE)
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise ValueError("bad checksum in chunk %r" % kind)
        yield kind, body
        pos += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def pixels(width, height, bpp, raw):
    """The rows of the image with the per-row filters undone."""
    stride = width * bpp
    prev = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        row = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                row[i] = (row[i] + a) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + b) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + ((a + b) >> 1)) & 0xFF
            elif kind == 4:
                row[i] = (row[i] + paeth(a, b, c)) & 0xFF
            elif kind != 0:
                raise ValueError("unknown row filter %d" % kind)
        yield bytes(row)
        prev = row


def main(path):
    data = open(path, "rb").read()
    if not data.startswith(SIGNATURE):
        raise ValueError("no PNG signature")
    header, idat = None, b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError("no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in CHANNELS or interlace:
        raise ValueError("unexpected format: depth %d, colour type %d, interlace %d" % (depth, colour, interlace))
    bpp = CHANNELS[colour]
    raw = zlib.decompress(idat)
    if len(raw) != height * (1 + width * bpp):
        raise ValueError("image data of %d bytes for %dx%d" % (len(raw), width, height))
    colours = set()
    for row in pixels(width, height, bpp, raw):
        colours.update(row[i:i + bpp] for i in range(0, len(row), bpp))
    print(width, height, len(colours))


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except (OSError, ValueError, zlib.error, struct.error) as e:
        print("png_facts: %s: %s" % (sys.argv[1], e), file=sys.stderr)
        sys.exit(1)
