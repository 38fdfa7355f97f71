#!/usr/bin/python3
"""The date-format job as a user would script it with openpyxl, for comparison.

Opens the workbook, reads the value and number format of every cell of every
worksheet, takes a cell as a date when openpyxl says so (cell.is_date) or when
its text parses as a date, gives those cells the format "dd-mm-yyyy" and saves
the workbook in place. Formula cells are read as their formula text (openpyxl
keeps no cached results when it is to save the formulas), so they never count
as dates here.

Several workbooks are done one after another in the same process, as a user's loop would.

Run with /usr/bin/python3 (Debian's python3-openpyxl).
Usage: openpyxl_job.py WORKBOOK...
Last line: openpyxl seconds=S peak_kib=K date_cells=N cells=M (totals over the workbooks)
"""
import datetime as dt
import re
import resource
import sys
import time

import openpyxl

TARGET_FORMAT = "dd-mm-yyyy"
MONTHS = {m: i + 1 for i, m in enumerate(
    ["jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"])}
NUMERIC = re.compile(r"^\s*(\d{1,4})[/.-](\d{1,2})[/.-](\d{1,4})\s*$")
NAMED = re.compile(r"^\s*(\d{1,2})[- ]([A-Za-z]{3,9})[- ,]+(\d{2,4})\s*$")
NAMED_FIRST = re.compile(r"^\s*([A-Za-z]{3,9})\.? (\d{1,2}),? (\d{2,4})\s*$")


def _valid(y, m, d):
    if y < 100:
        y += 2000 if y < 30 else 1900
    try:
        dt.date(y, m, d)
        return True
    except ValueError:
        return False


def looks_like_date(text):
    """A small parser for the text shapes people type: m/d/y, y-m-d, d-mon-y, Month d, y."""
    m = NUMERIC.match(text)
    if m:
        a, b, c = (int(g) for g in m.groups())
        if len(m.group(1)) == 4:
            return _valid(a, b, c)
        return _valid(c, a, b) or _valid(c, b, a)
    m = NAMED.match(text)
    if m:
        month = MONTHS.get(m.group(2)[:3].lower())
        return month is not None and _valid(int(m.group(3)), month, int(m.group(1)))
    m = NAMED_FIRST.match(text)
    if m:
        month = MONTHS.get(m.group(1)[:3].lower())
        return month is not None and _valid(int(m.group(3)), month, int(m.group(2)))
    return False


def run(path):
    keep_vba = path.lower().endswith((".xlsm", ".xltm"))
    wb = openpyxl.load_workbook(path, keep_vba=keep_vba)
    cells = dates = 0
    for ws in wb.worksheets:
        for row in ws.iter_rows():
            for cell in row:
                value = cell.value
                if value is None:
                    continue
                cells += 1
                _ = cell.number_format
                if cell.is_date or (isinstance(value, str) and not value.startswith("=")
                                    and looks_like_date(value)):
                    cell.number_format = TARGET_FORMAT
                    dates += 1
    wb.save(path)
    return cells, dates


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: openpyxl_job.py WORKBOOK...")
    start = time.perf_counter()
    cells = dates = 0
    for path in sys.argv[1:]:
        c, d = run(path)
        cells += c
        dates += d
    seconds = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss  # KiB on Linux
    print("openpyxl seconds=%.2f peak_kib=%d date_cells=%d cells=%d"
          % (seconds, peak, dates, cells))


if __name__ == "__main__":
    main()
