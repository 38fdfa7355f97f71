#!/usr/bin/python3
"""Writes the sample workbooks that travel beside the program (samples/), with openpyxl.

Run with Debian's python3 (python3-openpyxl): /usr/bin/python3 scripts/make_samples.py
"""
import datetime as dt
import os
import random

import openpyxl
from openpyxl.chart import BarChart, Reference
from openpyxl.styles import Font
from openpyxl.utils.datetime import CALENDAR_MAC_1904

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


def dates_1904(rng):
    """A workbook in the 1904 date system, as older Mac spreadsheets saved them."""
    wb = openpyxl.Workbook()
    wb.epoch = CALENDAR_MAC_1904
    ws = wb.active
    ws.title = "Invoices 1904"
    header(ws, "Invoice", "Issued", "Due", "Paid on", "Total")
    day = dt.date(2023, 9, 4)
    for n in range(1, 16):
        day += dt.timedelta(days=rng.randint(1, 6))
        due = day + dt.timedelta(days=30)
        paid = due - dt.timedelta(days=rng.randint(0, 20)) if n % 4 else None
        ws.append([f"INV-{n:03d}", day, due, paid, round(rng.uniform(100, 5000), 2)])
        ws.cell(ws.max_row, 2).number_format = "m/d/yyyy"
        ws.cell(ws.max_row, 3).number_format = "mmm d, yyyy"
        if paid is not None:
            ws.cell(ws.max_row, 4).number_format = "d-mmm-yy"
        ws.cell(ws.max_row, 5).number_format = "#,##0.00"
    wb.save(os.path.join(OUT, "1904 dates.xlsx"))


def text_dates():
    """Dates typed as text, day first, the way a European export writes them."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Day-month-year text"
    header(ws, "Event", "Date (text)", "Note")
    rows = [("Kick-off", "13/01/2024"), ("Review", "28/02/2024"), ("Launch", "31/03/2024"),
            ("Audit", "15-04-2024"), ("Summer break", "22-07-2024"), ("Renewal", "30/09/2024"),
            ("Year end", "31 Dec 2024"), ("Planning", "14 January 2025")]
    for event, text in rows:
        ws.append([event, text, "typed as text"])
    ws.append(["Not a date", "32/01/2024", "no month has 32 days"])
    ws.append(["Not a date", "Room 12", "words stay words"])
    wb.save(os.path.join(OUT, "Text dates (day-month-year).xlsx"))


def chart_sheet(rng):
    """Worksheets with a chart sheet between them: the chart sheet has no cells to change."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Sales"
    header(ws, "Month", "Units")
    for month in range(1, 13):
        ws.append([dt.date(2024, month, 1), rng.randint(40, 400)])
        ws.cell(ws.max_row, 1).number_format = "mmm yyyy"
    chart = BarChart()
    chart.title = "Units per month"
    chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=13), titles_from_data=True)
    chart.set_categories(Reference(ws, min_col=1, min_row=2, max_row=13))
    sheet = wb.create_chartsheet("Chart")
    sheet.add_chart(chart)
    notes = wb.create_sheet("Notes")
    header(notes, "Item", "Detail")
    notes.append(["Prepared", dt.date(2025, 1, 6)])
    notes["B2"].number_format = "dd/mm/yyyy"
    notes.append(["Figures", "units shipped, not ordered"])
    wb.save(os.path.join(OUT, "Chart sheet.xlsx"))


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(7)
    orders(rng)
    timesheet(rng)
    mixed(rng)
    dates_1904(rng)
    text_dates()
    chart_sheet(rng)


if __name__ == "__main__":
    main()
