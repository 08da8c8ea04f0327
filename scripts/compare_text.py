#!/usr/bin/env python3
"""Compares the visible text of rtf2html with an independent RTF reader, word by word.

For every RTF file of the corpus the filter's fragment and the HTML of unrtf (Debian
package "unrtf") are reduced to their words (letters and digits, tags removed,
character references decoded; 8-bit bytes of the fragment are code page 1252, the only
page the filter leaves unconverted). A file agrees when every word of the reference
is found as often in the filter's text. Prints one line per file that does not agree,
then a summary: exit codes and agreement.

  scripts/compare_text.py [--filter BIN] [--pack BIN] [--corpus DIR] [--all]

BIN defaults to build/rtf2html and build/rtf2html-pack, DIR to ../shared/corpus; run
it once with --filter pointing at an older build for a before/after comparison.
"""

import argparse
import collections
import html
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORD = re.compile(r"\w+", re.UNICODE)


BLOCK_TAG = re.compile(r"</?(p|br|div|table|tr|td|th|li|ol|ul|hr|h\d)\b[^>]*>", re.IGNORECASE)


def words(text):
    # Block elements separate words; inline ones (spans, fonts) may split a word.
    text = re.sub(r"<[^>]*>", "", BLOCK_TAG.sub(" ", text))
    return collections.Counter(w.lower() for w in WORD.findall(html.unescape(text)))


def filter_words(pack, filt, path):
    packed = subprocess.run([pack, path], capture_output=True, check=True).stdout
    with tempfile.TemporaryDirectory() as scratch:
        run = subprocess.run([filt], input=packed, capture_output=True, cwd=scratch, timeout=60)
    return run.returncode, words(run.stdout.decode("cp1252", errors="replace"))


def reference_words(path):
    run = subprocess.run(["unrtf", "--html", "--nopict", path], capture_output=True, timeout=60)
    page = run.stdout.decode("utf-8", errors="replace")
    body = page.split("<body>", 1)[-1]
    return words(body)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--filter", default=os.path.join(ROOT, "build", "rtf2html"))
    ap.add_argument("--pack", default=os.path.join(ROOT, "build", "rtf2html-pack"))
    ap.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpus"))
    ap.add_argument("--all", action="store_true", help="print every file, not only differences")
    args = ap.parse_args()
    if not os.path.isdir(args.corpus):
        sys.exit("no corpus at " + args.corpus)
    if subprocess.run(["sh", "-c", "command -v unrtf"], capture_output=True).returncode:
        sys.exit("unrtf is not installed (apt-get install unrtf)")
    codes = collections.Counter()
    agree = total = 0
    ref_sum = found_sum = 0
    for name in sorted(os.listdir(args.corpus)):
        if not name.lower().endswith(".rtf"):
            continue
        path = os.path.join(args.corpus, name)
        rc, ours = filter_words(args.pack, args.filter, path)
        ref = reference_words(path)
        codes[rc] += 1
        total += 1
        found = sum(min(n, ours[w]) for w, n in ref.items())
        ref_n = sum(ref.values())
        ref_sum += ref_n
        found_sum += found
        missing = [w for w, n in ref.items() if ours[w] < n]
        if not missing:
            agree += 1
        if missing or args.all:
            share = 100.0 * found / ref_n if ref_n else 100.0
            print("%-55s exit %3d  %6d/%6d words (%5.1f%%)  missing e.g.: %s"
                  % (name, rc, found, ref_n, share, " ".join(missing[:6])))
    print("files: %d; exit codes: %s" % (total, ", ".join(
        "%d x %d" % (n, c) for c, n in sorted(codes.items()))))
    print("files whose every reference word is found: %d of %d" % (agree, total))
    print("reference words found: %d of %d (%.1f%%)"
          % (found_sum, ref_sum, 100.0 * found_sum / ref_sum if ref_sum else 100.0))


if __name__ == "__main__":
    main()
