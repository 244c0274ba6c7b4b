#!/usr/bin/env python3
"""Builds the demo server tree that refserver serves to a player started for a demo.

    make_demo.py --kivotool PATH --out DIR [--force]

The course is built by "kivotool course build" from the outline demo/course.toml (with the
fixed identifiers of demo/course.ids.toml); this script only makes what the outline names:
the recordings (kivotool gen), the pictures and the text page.

DIR/courses/   the course half's folder: img/ (the course's pictures) and demo/course.json
DIR/content/   the content half's folder: <lid>/<cpath>/<cid>/<mid>.kivo and <mid>L.kivo
DIR/build/     the builder's own output (course file, report.txt) and the outline it read

Idempotent: when DIR/.complete names this generator's version, nothing is done (use
--force to build anyway). Otherwise courses/ and content/ are built in a scratch folder
inside DIR and moved into place, then .complete is written. Quiet on success; on failure a
message on stderr and exit status 1 (2 for a bad command line).
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib
from concurrent.futures import ThreadPoolExecutor

# Raise when the tree's content changes, so older trees are rebuilt.
VERSION = "6"

HERE = os.path.dirname(os.path.abspath(__file__))
LOOP_SECONDS = 10    # encode this much and repeat it: long recordings stay cheap to make

# The recordings the outline names: file, seconds, audio only.
RECORDINGS = [("welcome.mp4", 45, False), ("talk.m4a", 40, True), ("controls.mp4", 75, False),
              ("downloads.mp4", 60, False)]

# Caption lines per caption file; each is shown for five seconds, in turn, to the lesson's end.
CAPTIONS = {
    "welcome.en.vtt": ("vtt", 45, [
        "Welcome to Orvaplayer.", "A course is a list of segments.",
        "Each segment holds lessons, pages and quizzes.", "Pick a lesson to play it."]),
    "welcome.fa.srt": ("srt", 45, [
        "\u0628\u0647 \u0627\u0648\u0631\u0648\u0627\u067e\u0644\u06cc\u0631 \u062e\u0648\u0634 \u0622\u0645\u062f\u06cc\u062f.",
        "\u0647\u0631 \u062f\u0648\u0631\u0647 \u0627\u0632 \u0686\u0646\u062f \u0628\u062e\u0634 \u0633\u0627\u062e\u062a\u0647 \u0634\u062f\u0647 \u0627\u0633\u062a.",
        "\u0628\u0631\u0627\u06cc \u067e\u062e\u0634\u060c \u06cc\u06a9 \u062f\u0631\u0633 \u0631\u0627 \u0627\u0646\u062a\u062e\u0627\u0628 \u06a9\u0646\u06cc\u062f."]),
    "talk.en.vtt": ("vtt", 40, [
        "Audio lessons play with their own picture.", "They keep playing while you do other things.",
        "Chapters work here too."]),
    "controls.en.vtt": ("vtt", 75, [
        "Space pauses and plays.", "The arrows seek by a few seconds.",
        "Click the time line to jump.", "Change the speed from the menu."]),
    "downloads.en.vtt": ("vtt", 60, [
        "Queue lessons in the download list.", "Set a window for night downloads.",
        "Downloaded lessons play offline."]),
}


def clock(ms, comma):
    text = "%02d:%02d:%02d.%03d" % (ms // 3600000, ms // 60000 % 60, ms // 1000 % 60, ms % 1000)
    return text.replace(".", ",") if comma else text


def write_captions(folder):
    for name, (kind, seconds, lines) in CAPTIONS.items():
        blocks = []
        for n, start in enumerate(range(0, seconds, 5)):
            end = min(start + 5, seconds) * 1000 - 200
            timing = "%s --> %s" % (clock(start * 1000, kind == "srt"), clock(end, kind == "srt"))
            text = lines[n % len(lines)]
            blocks.append(("%d\n" % (n + 1) if kind == "srt" else "") + timing + "\n" + text + "\n")
        head = "" if kind == "srt" else "WEBVTT\n\n"
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(head + "\n".join(blocks))


PAGE = (
    "<p>Text lessons are short pages with pictures. This one shows how a course "
    "travels from the server to your screen:<br/>\n  <img src=\"panorama.png\"></p>"
    "<p>A wide picture like the one above shrinks to the width of the window and never grows "
    "past its own size. Two pictures side by side share one line:</p>"
    "<p><img src=\"diagram1.png\" width=\"400\"><img src=\"diagram2.png\" width=\"400\"></p>"
    "<p>The course page lists the lessons; the player fetches each one while it plays, "
    "or ahead of time from the download list. Each bar stands for one lesson you "
    "finished. <a href=\"https://example.com/reading\">Read more</a>.</p>"
    "<pre>Keep going!</pre>")


class Failure(Exception):
    pass


# ---- Pictures: PNG written by hand (no imaging library needed) ----

def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b). Rows use the Sub filter: smooth pictures compress well."""
    raw = bytearray()
    for y in range(height):
        row = bytearray()
        for x in range(width):
            row.extend(pixel(x, y))
        raw.append(1)  # filter type Sub
        raw.extend(row[:3])
        raw.extend((row[i] - row[i - 3]) & 0xFF for i in range(3, len(row)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def mix(a, b, t):
    t = min(max(t, 0.0), 1.0)
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def inside_triangle(px, py, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
    d1, d2, d3 = side((px, py), a, b), side((px, py), b, c), side((px, py), c, a)
    return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))


def cover(x, y):
    # Purple to teal diagonally, a white play sign in the middle.
    w, h = 480, 270
    if inside_triangle(x, y, (205, 85), (205, 185), (295, 135)):
        return (255, 255, 255)
    if (x - 240) ** 2 + (y - 135) ** 2 <= 85 ** 2:
        return mix((90, 20, 150), (20, 150, 160), (x + y) / (w + h) + 0.15)
    return mix((68, 0, 153), (0, 136, 153), (x + y) / (w + h))


def audio_picture(x, y):
    # Sound waves: rings around a dot, fading outwards.
    r = ((x - 160) ** 2 + (y - 160) ** 2) ** 0.5
    if r < 28:
        return (255, 200, 60)
    if int(r) // 18 % 2 == 0:
        return mix((255, 140, 40), (40, 20, 80), r / 230)
    return (40, 20, 80)


def box(x, y, left, top, right, bottom):
    return left <= x < right and top <= y < bottom


def diagram_flow(x, y):
    # Three boxes joined by arrows: course -> lesson -> player.
    colours = [(68, 0, 153), (0, 136, 153), (221, 102, 0)]
    for i, colour in enumerate(colours):
        left = 20 + i * 135
        if box(x, y, left, 70, left + 95, 150):
            border = not box(x, y, left + 4, 74, left + 91, 146)
            return (30, 30, 30) if border else colour
        if i < 2 and box(x, y, left + 95, 106, left + 125, 114):
            return (60, 60, 60)
        if i < 2 and inside_triangle(x, y, (left + 120, 98), (left + 120, 122), (left + 134, 110)):
            return (60, 60, 60)
    return (250, 250, 245)


def diagram_bars(x, y):
    # A bar chart of five rising bars on a light grid.
    for i in range(5):
        left = 40 + i * 70
        top = 180 - 28 * (i + 1)
        if box(x, y, left, top, left + 44, 190):
            return mix((0, 136, 153), (68, 0, 153), i / 4)
    if y in (190, 191) and 30 <= x < 380:
        return (40, 40, 40)
    if y % 30 == 10:
        return (225, 225, 225)
    return (250, 250, 245)


def question_picture(x, y):
    # Three squares, the answer to the question that shows this picture.
    for left, colour in ((20, (200, 40, 60)), (90, (40, 160, 80)), (160, (40, 80, 200))):
        if box(x, y, left, 50, left + 60, 110):
            return colour
    return (236, 236, 236)


def panorama(x, y):
    # Hills under an evening sky, wider than most windows: the text lesson scales it down.
    w, h = 1200, 300
    hill = 200 + 40 * ((x % 400) / 400.0 - 0.5) ** 2 * 4 - 30 * ((x // 400) % 2)
    if y > hill:
        return mix((40, 110, 60), (20, 60, 30), (y - hill) / (h - hill + 1))
    if (x - 900) ** 2 + (y - 90) ** 2 <= 35 ** 2:
        return (255, 210, 90)
    return mix((250, 170, 110), (70, 60, 150), 1 - y / hill + x / (4 * w))


PICTURES = [
    ("cover.png", 480, 270, cover),
    ("audio.png", 320, 320, audio_picture),
    ("diagram1.png", 400, 220, diagram_flow),
    ("diagram2.png", 400, 220, diagram_bars),
    ("question1.png", 240, 160, question_picture),
    ("panorama.png", 1200, 300, panorama),
]


# ---- The outline's files and the build ----

def run(command):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        said = done.stderr.strip() or done.stdout.strip() or "no message"
        raise Failure("'%s' failed (exit status %d): %s" % (" ".join(command), done.returncode, said))
    return done.stdout


def make_sources(kivotool, folder):
    """The recordings, pictures and page the outline names, beside a copy of it."""
    for sub in ("recordings", "pictures", "pages", "captions"):
        os.makedirs(os.path.join(folder, sub))
    shutil.copy(os.path.join(HERE, "course.toml"), os.path.join(folder, "course.toml"))
    shutil.copy(os.path.join(HERE, "course.ids.toml"), os.path.join(folder, "course.ids.toml"))
    for name, width, height, pixel in PICTURES:
        sub = "pages" if name in ("panorama.png", "diagram1.png", "diagram2.png") else "pictures"
        write_png(os.path.join(folder, sub, name), width, height, pixel)
    with open(os.path.join(folder, "pages", "reading.html"), "w", encoding="utf-8") as f:
        f.write(PAGE)
    write_captions(os.path.join(folder, "captions"))
    jobs = []
    for name, seconds, audio in RECORDINGS:
        command = [kivotool, "gen", "--duration", str(seconds), "--loop", str(LOOP_SECONDS)]
        command += ["--audio-only"] if audio else ["--size", "640x360", "--fps", "25"]
        jobs.append(command + [os.path.join(folder, "recordings", name)])
    with ThreadPoolExecutor(max_workers=2) as pool:
        list(pool.map(run, jobs))


def build(kivotool, scratch):
    outline = os.path.join(scratch, "outline")
    built = os.path.join(scratch, "build")
    make_sources(kivotool, outline)
    run([kivotool, "course", "build", os.path.join(outline, "course.toml"), built])
    # The reference server's layout: the course folder beside the shared img/ folder.
    os.makedirs(os.path.join(scratch, "courses", "demo"))
    os.rename(os.path.join(built, "course", "img"), os.path.join(scratch, "courses", "img"))
    os.rename(os.path.join(built, "course", "course.json"), os.path.join(scratch, "courses", "demo", "course.json"))
    os.rename(os.path.join(built, "content"), os.path.join(scratch, "content"))
    shutil.copy(os.path.join(outline, "course.toml"), built)
    shutil.copy(os.path.join(outline, "course.ids.toml"), built)


def main():
    parser = argparse.ArgumentParser(description="Build the demo server tree for refserver.")
    parser.add_argument("--kivotool", required=True, help="path of the kivotool program")
    parser.add_argument("--out", required=True, help="folder to build the tree in")
    parser.add_argument("--force", action="store_true", help="build even when the tree is complete")
    args = parser.parse_args()

    out = os.path.abspath(args.out)
    marker = os.path.join(out, ".complete")
    stamp = "make_demo " + VERSION + "\n"
    try:
        with open(marker, encoding="utf-8") as f:
            if f.read() == stamp and not args.force:
                return 0
    except OSError:
        pass

    if not (os.path.isfile(args.kivotool) and os.access(args.kivotool, os.X_OK)):
        print("make_demo.py: no kivotool program at " + args.kivotool, file=sys.stderr)
        return 1
    try:
        os.makedirs(out, exist_ok=True)
        if os.path.exists(marker):
            os.remove(marker)
        scratch = tempfile.mkdtemp(prefix=".build-", dir=out)
        try:
            build(os.path.abspath(args.kivotool), scratch)
            for part in ("courses", "content", "build"):
                target = os.path.join(out, part)
                if os.path.isdir(target) and not os.path.islink(target):
                    shutil.rmtree(target)
                elif os.path.lexists(target):
                    os.remove(target)
                os.rename(os.path.join(scratch, part), target)
        finally:
            shutil.rmtree(scratch, ignore_errors=True)
        with open(marker, "w", encoding="utf-8") as f:
            f.write(stamp)
    except (Failure, OSError) as error:
        print("make_demo.py: " + str(error), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
