#!/usr/bin/env python3
"""Small inputs that ask for a lot of work: each must end with its exit code within the
hang guard, and where a case names one, under its memory ceiling. The inputs are
generated here, not stored.

    pathological.py BINARY            run every case, fail on a wrong exit code, a hang or
                                      a peak over its ceiling (--no-peak: not checked)
    pathological.py BINARY --measure  also print time, peak memory and sizes of each run
    pathological.py BINARY -k NAME    run the cases whose name contains NAME
"""
import argparse
import base64
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

# A run longer than this is taken as hung. Generous: the slowest case takes seconds.
HANG_GUARD_SECONDS = 120

HEAD = r"{\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}"


def envelope(rtf):
    if isinstance(rtf, str):
        rtf = rtf.encode("latin-1")
    return base64.b64encode(b"ZIP\r\n" + zlib.compress(rtf, 9))


def deep_groups():
    return envelope(r"{\rtf1 " + "{" * 4_000_000)


def many_lists():
    return envelope(HEAD + r"{\*\listtable" + r"{\list{\listlevel}}" * 10_000 + "}"
                    r"{\*\listoverridetable{\listoverride\listid0\ls1}}\pard\ls1 x\par}")


def many_list_levels():
    level = r"{\listlevel\levelnfc0{\leveltext\'02\'00.;}{\levelnumbers\'01;}}"
    return envelope(HEAD + r"{\*\listtable{\list\listid1" + level * 10_000 + "}}"
                    r"{\*\listoverridetable{\listoverride\listid1\ls1}}" +
                    r"\pard\ls1\ilvl0 a\par\pard\ls1\ilvl9999 b\par" * 1000 + "}")


def nested_tables():
    depth = 1000
    opening, closing = [], []
    for d in range(1, depth + 1):
        opening.append(r"\pard\intbl\itap%d x%d" % (d, d) + r"\par")
        # Inner tables are narrower, as in real documents: every level has its own edge.
        edge = 10_000 - 5 * d
        if d == 1:
            end = r"\pard\intbl\itap1 \cell\trowd\cellx%d\row" % edge
        else:
            end = (r"\pard\intbl\itap%d \nestcell{\*\nesttableprops\trowd\cellx%d\nestrow}"
                   r"{\nonesttables\par}" % (d, edge))
        closing.append(end)
    return envelope(HEAD + "".join(opening) + "".join(reversed(closing)) + r"\pard z\par}")


def tabs_in_deep_groups():
    return envelope(HEAD + r"\pard" + "".join(r"\tx%d" % (i + 1) for i in range(100_000)) +
                    "{" * 9_000 + "x" + "}" * 9_000 + r"\par}")


def marker_text_in_deep_groups():
    text = "n" * 1_000_000
    return envelope(HEAD + r"{\pn\pnlvlbody{\pntxta " + text + "}}" + r"{\par" * 9_000 +
                    "}" * 9_000 + "}")


def huge_bin():
    return envelope(HEAD + r"{\pict\dibitmap0\bin2147483647 " + "x" * 1000 + "}}")


def huge_picture_size():
    header = struct.pack("<IiiHHIIiiII", 40, 1, 1, 1, 24, 0, 0, 0, 0, 0, 0)
    pixels = header + b"\0" * 4
    return envelope(HEAD + r"{\pict\dibitmap0\picw2147483647\pich2147483647"
                    r"\picwgoal2147483647\pichgoal2147483647\picscalex2147483647"
                    r"\picscaley2147483647 " + pixels.hex() + r"}\par}")


def huge_bitmap_header():
    header = struct.pack("<IiiHHIIiiII", 40, 2_000_000_000, -2_000_000_000, 1, 32, 0, 0, 0, 0,
                         0, 0)
    return envelope(HEAD + r"{\pict\dibitmap0 " + header.hex() + r"}\par}")


def many_fonts():
    fonts = "".join(r"{\f%d\fnil Font %d;}" % (i, i) for i in range(100_000))
    runs = "".join(r"\f%d x" % i for i in range(0, 100_000, 97))
    return envelope(r"{\rtf1\ansi{\fonttbl" + fonts + "}" + runs + r"\par}")


def many_styles():
    styles = "".join(r"{\s%d\fs%d\li%d Style %d;}" % (i, 2 + i % 200, i, i)
                     for i in range(100_000))
    paras = "".join(r"\pard\s%d y\par" % i for i in range(0, 100_000, 97))
    return envelope(HEAD + r"{\stylesheet" + styles + "}" + paras + "}")


def many_colours():
    colours = "".join(r"\red%d\green%d\blue%d;" % (i % 256, (i // 256) % 256, i % 7)
                      for i in range(100_000))
    runs = "".join(r"\cf%d c" % i for i in range(0, 100_000, 7))
    return envelope(HEAD + r"{\colortbl;" + colours + "}" + runs + r"\par}")


def many_text_styles():
    return envelope(HEAD + "".join(r"{\fs%d\expndtw%d t}" % (2 + i % 300, i)
                                   for i in range(100_000)) + r"\par}")


def long_table():
    row = r"\trowd\cellx1000\cellx2000\pard\intbl a\cell b\cell\row"
    return envelope(HEAD + row * 10_000 + r"\pard z\par}")


def shifting_cell_edges():
    # Every row has its own edges: each new edge adds a column to every row of the table,
    # until the table passes the cell-slot limit and the load fails.
    rows = "".join(r"\trowd\cellx%d\cellx%d\pard\intbl a\cell b\cell\row" % (i + 1, 20_000 - i)
                   for i in range(3000))
    return envelope(HEAD + rows + r"\pard z\par}")


def many_list_paragraphs():
    return envelope(HEAD + r"{\*\listtable{\list\listid1{\listlevel\levelnfc0"
                    r"{\leveltext\'02\'00.;}{\levelnumbers\'01;}}}}"
                    r"{\*\listoverridetable{\listoverride\listid1\ls1}}" +
                    r"\pard\ls1 item\par" * 100_000 + "}")


def lists_and_bullets():
    lists = "".join(r"{\list\listid%d{\listlevel\levelstartat%d}}" % (i, i) for i in range(10_000))
    return envelope(HEAD + r"{\*\listtable" + lists + "}"
                    r"{\*\listoverridetable{\listoverride\listid0\ls1}}\pard\ls1 x\par" +
                    r"{\pard{\pn\pnlvlblt{\pntxtb o}}b\par}" * 10_000 + "}")


def zlib_bomb():
    packer = zlib.compressobj(9)
    parts = [packer.compress(HEAD.encode("latin-1"))]
    chunk = b" " * (1 << 20)
    for _ in range(1024):  # 1 GiB of spaces
        parts.append(packer.compress(chunk))
    parts.append(packer.compress(b"}"))
    parts.append(packer.flush())
    return base64.b64encode(b"ZIP\r\n" + b"".join(parts))


def whitespace_around():
    pad = b" \n" * (25 << 20)  # 50 MB on each side
    return pad + envelope(HEAD + r"\pard text\par}") + pad


# The most memory a run may take, where it is the point of the case: the bomb's text must be
# known for what it is long before the reader has read much of it.
BOMB_PEAK_MB = 64

# name, input maker, exit code it must give[, peak memory ceiling in MB]
CASES = [
    ("deep-groups", deep_groups, 253),
    ("many-lists", many_lists, 0),
    ("many-list-levels", many_list_levels, 0),
    ("nested-tables", nested_tables, 0),
    ("tabs-in-deep-groups", tabs_in_deep_groups, 0),
    ("marker-text-in-deep-groups", marker_text_in_deep_groups, 0),
    ("huge-bin", huge_bin, 253),
    ("huge-picture-size", huge_picture_size, 0),
    ("huge-bitmap-header", huge_bitmap_header, 0),  # the placeholder picture
    ("many-fonts", many_fonts, 0),
    ("many-styles", many_styles, 0),
    ("many-colours", many_colours, 0),
    ("many-text-styles", many_text_styles, 0),
    ("long-table", long_table, 0),
    ("shifting-cell-edges", shifting_cell_edges, 253),
    ("many-list-paragraphs", many_list_paragraphs, 0),
    ("lists-and-bullets", lists_and_bullets, 0),
    ("zlib-bomb", zlib_bomb, 0, BOMB_PEAK_MB),
    ("whitespace-around", whitespace_around, 0),
]


TIME = "/usr/bin/time"  # Debian package time: a small parent, so its figure is the filter's


def run(binary, data):
    """Exit code, output size, seconds and peak resident memory (MB, None without
    /usr/bin/time) of one run."""
    work = tempfile.mkdtemp(prefix="rtf2html-patho-")
    try:
        stdin_path = os.path.join(work, "stdin.b64")
        with open(stdin_path, "wb") as f:
            f.write(data)
        peak_path = os.path.join(work, "peak.txt")
        command = [binary]
        if os.access(TIME, os.X_OK):
            command = [TIME, "-f", "%M", "-o", peak_path] + command
        started = time.monotonic()
        with open(stdin_path, "rb") as stdin:
            done = subprocess.run(command, stdin=stdin, stdout=subprocess.PIPE, cwd=work,
                                  timeout=HANG_GUARD_SECONDS)
        elapsed = time.monotonic() - started
        peak_mb = None
        if os.path.exists(peak_path):
            peak_mb = int(open(peak_path).read().split()[-1]) / 1024
        return done.returncode, len(done.stdout), elapsed, peak_mb
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--measure", action="store_true")
    parser.add_argument("--no-peak", action="store_true",
                        help="do not check memory ceilings (sanitizer builds)")
    parser.add_argument("-k", default="")
    args = parser.parse_args()
    failures = 0
    if args.measure:
        print("| input | envelope | time | peak memory | output | exit |")
        print("|---|---|---|---|---|---|")
    for name, make, expected, *ceiling in CASES:
        if args.k not in name:
            continue
        data = make()
        try:
            code, out_size, elapsed, peak_mb = run(os.path.abspath(args.binary), data)
        except subprocess.TimeoutExpired:
            print("%s: hung (killed after %d s)" % (name, HANG_GUARD_SECONDS))
            failures += 1
            continue
        if args.measure:
            print("| %s | %d B | %.2f s | %.1f MB | %d B | %d |" %
                  (name, len(data), elapsed, peak_mb or 0, out_size, code))
        if code != expected:
            print("%s: exit code %d, expected %d" % (name, code, expected))
            failures += 1
        if ceiling and not args.no_peak and peak_mb is not None and peak_mb > ceiling[0]:
            print("%s: peak memory %.1f MB, at most %d MB" % (name, peak_mb, ceiling[0]))
            failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
