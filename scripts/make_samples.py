#!/usr/bin/python3
"""Writes the sample workbooks that travel beside the program (samples/), with openpyxl.

Run with Debian's python3 (python3-openpyxl): /usr/bin/python3 scripts/make_samples.py
"""
import datetime as dt
import os
import random

import openpyxl
from openpyxl.styles import Font

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "samples")


def header(ws, *names):
    ws.append(list(names))
    for cell in ws[1]:
        cell.font = Font(bold=True)


def orders(rng):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Orders"
    header(ws, "Order", "Customer", "Ordered", "Shipped", "Amount", "Note")
    customers = ["Alder Ltd", "Birch & Co", "Cedar Inc", "Dogwood GmbH", "Elm Trading"]
    day = dt.date(2024, 1, 8)
    for n in range(1, 41):
        day += dt.timedelta(days=rng.randint(0, 4))
        shipped = day + dt.timedelta(days=rng.randint(1, 9))
        ws.append([1000 + n, rng.choice(customers), day, shipped, round(rng.uniform(20, 900), 2),
                   "due " + shipped.strftime("%m/%d/%Y") if n % 7 == 0 else None])
        ws.cell(ws.max_row, 3).number_format = "m/d/yyyy"
        ws.cell(ws.max_row, 4).number_format = "d-mmm-yy"
        ws.cell(ws.max_row, 5).number_format = "#,##0.00"
    wb.save(os.path.join(OUT, "Orders.xlsx"))


def timesheet(rng):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "March"
    header(ws, "Date", "Start", "End", "Hours", "Project")
    day = dt.date(2024, 3, 1)
    while day.month == 3:
        if day.weekday() < 5:
            start = dt.time(8, rng.choice([0, 15, 30]))
            end = dt.time(16, rng.choice([0, 30, 45]))
            hours = (dt.datetime.combine(day, end) - dt.datetime.combine(day, start)).seconds / 3600
            ws.append([day, start, end, hours, rng.choice(["Atlas", "Beacon", "Cobalt"])])
            ws.cell(ws.max_row, 1).number_format = "dddd, mmmm d, yyyy"
            ws.cell(ws.max_row, 2).number_format = "h:mm AM/PM"
            ws.cell(ws.max_row, 3).number_format = "h:mm AM/PM"
            ws.cell(ws.max_row, 4).number_format = "0.00"
        day += dt.timedelta(days=1)
    summary = wb.create_sheet("Summary")
    summary.append(["Period", "from", dt.date(2024, 3, 1), "to", dt.date(2024, 3, 31)])
    summary["C1"].number_format = "yyyy-mm-dd"
    summary["E1"].number_format = "yyyy-mm-dd"
    summary.append(["Printed", None, dt.datetime(2024, 4, 2, 9, 30)])
    summary["C2"].number_format = "m/d/yyyy h:mm"
    wb.save(os.path.join(OUT, "Timesheet.xlsx"))


def mixed(rng):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Mixed formats"
    header(ws, "As typed", "Shown as", "Value")
    formats = ["m/d/yyyy", "dd/mm/yyyy", "d-mmm-yyyy", "mmmm d, yyyy", "yyyy-mm-dd", "mmm-yy",
               "m/d/yy h:mm", "[$-409]dddd, mmmm d, yyyy"]
    for i, code in enumerate(formats):
        value = dt.date(2023, 1 + i, 10 + i)
        ws.append(["date", code, value])
        ws.cell(ws.max_row, 3).number_format = code
    for text in ["3/15/2023", "15-Mar-2023", "March 15, 2023", "2023-03-15"]:
        ws.append(["text", "as text", text])
    for value, code in [(1234.5, "#,##0.00"), (0.25, "0%"), (45000, "General"), (1.5, "# ?/?")]:
        ws.append(["number", code, value])
        ws.cell(ws.max_row, 3).number_format = code
    wb.save(os.path.join(OUT, "Mixed formats.xlsx"))


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(7)
    orders(rng)
    timesheet(rng)
    mixed(rng)


if __name__ == "__main__":
    main()
