#!/usr/bin/env python3
"""Writes a small seed corpus of valid .kivo files for the fuzz target.

Usage: gen_seeds.py OUTDIR. The layout: header, index (lead byte,
size in the width of the high nibble), packets (flags byte + payload)."""
import os
import struct
import sys


def width(lead):
    hi = lead >> 4
    return hi if 1 <= hi <= 3 else 4


def kivo(entries, duration=10, video=False, aextra=b"\x12\x10", vextra=b"\x01\x64\x00\x28\xff\xe1"):
    """entries: list of (lead, flags byte, payload)."""
    na = sum(1 for e in entries if e[0] & 0x0F == 0)
    nv = len(entries) - na
    b = b"mp4s" + bytes([1, 1 if video else 0]) + struct.pack(">IIHH", duration, na, 8, len(aextra))
    b += aextra + struct.pack(">HH", 2, 44100)
    if video:
        b += struct.pack(">IHH", nv, 0, len(vextra)) + vextra + struct.pack(">HH", 320, 240)
    for lead, _, payload in entries:
        b += bytes([lead]) + (len(payload) + 1).to_bytes(width(lead), "big")
    for _, flags, payload in entries:
        b += bytes([flags]) + payload
    return b


def A(i, hi=0, n=3):
    return ((hi << 4), 0, bytes([i & 0xFF]) * n)


def V(i, key, hi=0, n=5, flags=0):
    return ((hi << 4) | (2 if key else 1), flags, bytes([0x80 | (i & 0x7F)]) * n)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    seeds = {}
    seeds["audio_only"] = kivo([A(i, hi=i % 5) for i in range(24)], duration=1)
    gop = []
    for g in range(6):
        gop.append(V(g, True, hi=1))
        for m in range(7):
            if m % 3 == 2:
                gop.append(V(m, False, hi=2, flags=m & 1))
            gop.append(A(m, hi=3))
    seeds["video_gops"] = kivo(gop, duration=21, video=True)
    seeds["video_first"] = kivo([V(0, True), V(1, False), A(0), V(2, False), A(1), A(2), V(3, True), A(3)],
                                duration=4, video=True)
    big = []
    for g in range(12):
        big.append(V(g, True, hi=1, n=1))
        big += [A(m, hi=1, n=1) for m in range(9)]
    seeds["last100"] = kivo(big, duration=108, video=True)
    seeds["no_key"] = kivo([A(0), A(1), V(0, False), A(2), A(3)], duration=4, video=True)
    seeds["truncated"] = kivo([A(i, n=40) for i in range(10)], duration=1)[:-100]
    for name, data in seeds.items():
        with open(os.path.join(out, name + ".kivo"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
