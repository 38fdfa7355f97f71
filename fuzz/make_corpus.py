#!/usr/bin/python3
"""Writes the seed corpora of the format-code and date-text targets from the test tables.

Usage: make_corpus.py OUTPUT_DIR
Makes OUTPUT_DIR/number_format/ (eight bytes of a double, then a code) and
OUTPUT_DIR/date_text/ (one text per file). The workbook target's seeds are the fixture
workbooks themselves (scripts/fuzz.sh passes their folders).
"""
import glob
import hashlib
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def rows(pattern):
    for path in sorted(glob.glob(os.path.join(ROOT, pattern))):
        with open(path, encoding="utf-8") as f:
            header = f.readline().rstrip("\n").split("\t")
            for line in f:
                yield dict(zip(header, line.rstrip("\n").split("\t")))


def write(folder, data):
    os.makedirs(folder, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    out = sys.argv[1]
    seen = set()
    for row in rows("tests/data/numfmt/*.tsv"):
        code = row.get("format") or row.get("code")
        if not code or code.isdigit():
            continue
        try:
            value = float(row.get("value", "0"))
        except ValueError:
            value = 45000.25
        # One seed per code: the fuzzer varies the number itself.
        if code not in seen:
            seen.add(code)
            data = struct.pack("<d", value) + code.encode("utf-8")
            write(os.path.join(out, "number_format"), data)
    texts = set()
    for row in rows("tests/data/isdate/*.tsv"):
        for key in ("text", "input", "string"):
            if row.get(key):
                texts.add(row[key])
    for text in texts:
        write(os.path.join(out, "date_text"), text.encode("utf-8"))
    print(f"{len(seen)} format seeds, {len(texts)} date-text seeds")


if __name__ == "__main__":
    main()
