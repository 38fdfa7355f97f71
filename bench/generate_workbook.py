#!/usr/bin/env python3
"""Writes a large benchmark workbook (.xlsx) straight as XML into a zip, streaming.

Sheet "Data": a header row and ROWS rows of 10 columns:
  A date (built-in format 14)        F number (0.00, every 7th in General)
  B date (dd/mm/yyyy)                G shared string (a name from a small pool)
  C date (mmmm d, yyyy)              H inline string
  D date-time (yyyy-mm-dd hh:mm)     I time of day (h:mm AM/PM, built-in 18)
  E text date (shared string, three shapes)
  J formula A+30 with its cached value, built-in format 14
Sheet "Summary": ROWS/100 rows (at least 10) of 5 columns: a date, a text date, a number,
a string and a formula with its cached value.

Standard library only. Usage: generate_workbook.py OUTPUT [--rows N] [--seed S]
"""
import argparse
import datetime as dt
import random
import zipfile
from xml.sax.saxutils import escape

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
OFFICE_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
EPOCH = dt.date(1899, 12, 30)
MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August",
          "September", "October", "November", "December"]
NAMES = ["Ada", "Brook", "Cyril", "Dana", "Emil", "Fern", "Gus", "Hana", "Ivo", "Jun",
         "Kit", "Lena", "Milo", "Nia", "Otto", "Pia"]

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>"""

ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>""" % (PKG_REL, OFFICE_REL)

WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="%s" xmlns:r="%s"><bookViews><workbookView activeTab="0"/></bookViews><sheets><sheet name="Data" sheetId="1" r:id="rId1"/><sheet name="Summary" sheetId="2" r:id="rId2"/></sheets></workbook>""" % (MAIN, OFFICE_REL)

WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="%s/worksheet" Target="worksheets/sheet2.xml"/><Relationship Id="rId3" Type="%s/styles" Target="styles.xml"/><Relationship Id="rId4" Type="%s/sharedStrings" Target="sharedStrings.xml"/></Relationships>""" % (PKG_REL, OFFICE_REL, OFFICE_REL, OFFICE_REL, OFFICE_REL)

# Cell styles (xf index): 0 General, 1 id 14, 2 dd/mm/yyyy, 3 mmmm d, yyyy,
# 4 yyyy-mm-dd hh:mm, 5 0.00 (id 2), 6 h:mm AM/PM (id 18).
STYLES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="%s"><numFmts count="3"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/><numFmt numFmtId="165" formatCode="mmmm d, yyyy"/><numFmt numFmtId="166" formatCode="yyyy-mm-dd hh:mm"/></numFmts><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="7"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="166" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="2" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="18" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>""" % MAIN

SHEET_START = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="%s">'
               '<dimension ref="%s"/><sheetData>')
SHEET_END = "</sheetData></worksheet>"


class SharedStrings:
    """The shared-string table, filled while the sheets are written."""

    def __init__(self):
        self.index, self.count = {}, 0

    def ref(self, text):
        self.count += 1
        i = self.index.get(text)
        if i is None:
            i = self.index[text] = len(self.index)
        return i

    def xml_chunks(self):
        yield ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               '<sst xmlns="%s" count="%d" uniqueCount="%d">' % (MAIN, self.count, len(self.index)))
        batch = []
        for text in self.index:  # insertion order is index order
            batch.append("<si><t>%s</t></si>" % escape(text))
            if len(batch) == 4096:
                yield "".join(batch)
                batch = []
        yield "".join(batch) + "</sst>"


def text_date(day, shape):
    if shape == 0:
        return "%d/%d/%d" % (day.month, day.day, day.year)
    if shape == 1:
        return "%02d-%s-%d" % (day.day, MONTHS[day.month - 1][:3], day.year)
    return day.isoformat()


def data_rows(rows, sst, rnd):
    header = ["date", "dd/mm/yyyy", "mmmm d, yyyy", "date-time", "text date", "number",
              "name", "note", "time", "due"]
    cells = "".join('<c r="%s1" t="s"><v>%d</v></c>' % (chr(65 + i), sst.ref(h))
                    for i, h in enumerate(header))
    yield '<row r="1">%s</row>' % cells
    start = (dt.date(2000, 1, 1) - EPOCH).days
    for r in range(2, rows + 2):
        serial = start + rnd.randrange(12000)
        day = EPOCH + dt.timedelta(days=serial)
        minutes = rnd.randrange(1440)
        number = rnd.randrange(10_000_000) / 100
        name = NAMES[r % len(NAMES)]
        yield ('<row r="{r}"><c r="A{r}" s="1"><v>{s}</v></c><c r="B{r}" s="2"><v>{s2}</v></c>'
               '<c r="C{r}" s="3"><v>{s3}</v></c><c r="D{r}" s="4"><v>{dtv}</v></c>'
               '<c r="E{r}" t="s"><v>{td}</v></c><c r="F{r}"{fs}><v>{num}</v></c>'
               '<c r="G{r}" t="s"><v>{nm}</v></c>'
               '<c r="H{r}" t="inlineStr"><is><t>row {r} of {name}</t></is></c>'
               '<c r="I{r}" s="6"><v>{tm}</v></c>'
               '<c r="J{r}" s="1"><f>A{r}+30</f><v>{due}</v></c></row>').format(
            r=r, s=serial, s2=serial + 1, s3=serial + 2,
            dtv=repr(serial + minutes / 1440), td=sst.ref(text_date(day, r % 3)),
            fs="" if r % 7 == 0 else ' s="5"', num=repr(number), nm=sst.ref(name),
            name=name, tm=repr(minutes / 1440), due=serial + 30)


def summary_rows(rows, sst, rnd):
    start = (dt.date(2010, 1, 1) - EPOCH).days
    for r in range(1, rows + 1):
        serial = start + rnd.randrange(5000)
        day = EPOCH + dt.timedelta(days=serial)
        yield ('<row r="{r}"><c r="A{r}" s="3"><v>{s}</v></c><c r="B{r}" t="s"><v>{td}</v></c>'
               '<c r="C{r}"><v>{n}</v></c><c r="D{r}" t="s"><v>{nm}</v></c>'
               '<c r="E{r}" s="1"><f>A{r}+7</f><v>{w}</v></c></row>').format(
            r=r, s=serial, td=sst.ref(text_date(day, (r + 1) % 3)), n=r * 3,
            nm=sst.ref(NAMES[r % len(NAMES)]), w=serial + 7)


def write_part(z, name, chunks, large):
    info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    with z.open(info, "w", force_zip64=large) as w:
        batch = []
        for chunk in chunks:
            batch.append(chunk)
            if len(batch) == 2000:
                w.write("".join(batch).encode("utf-8"))
                batch = []
        w.write("".join(batch).encode("utf-8"))


def generate(path, rows, seed=1):
    rnd = random.Random(seed)
    sst = SharedStrings()
    small = max(10, rows // 100)
    large = rows > 1_000_000
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        for name, text in [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
                           ("xl/workbook.xml", WORKBOOK),
                           ("xl/_rels/workbook.xml.rels", WORKBOOK_RELS),
                           ("xl/styles.xml", STYLES)]:
            write_part(z, name, [text], False)

        def sheet(ref, body):
            yield SHEET_START % (MAIN, ref)
            yield from body
            yield SHEET_END
        write_part(z, "xl/worksheets/sheet1.xml",
                   sheet("A1:J%d" % (rows + 1), data_rows(rows, sst, rnd)), large)
        write_part(z, "xl/worksheets/sheet2.xml",
                   sheet("A1:E%d" % small, summary_rows(small, sst, rnd)), False)
        write_part(z, "xl/sharedStrings.xml", sst.xml_chunks(), large)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--rows", type=int, default=100_000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    generate(args.output, args.rows, args.seed)


if __name__ == "__main__":
    main()
