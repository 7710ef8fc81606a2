#!/usr/bin/python3
"""Reads a spreadsheet back for the tests and prints what it holds as JSON.

  xls_readback.py xls FILE    every sheet of an .xls through xlrd (Debian's python3-xlrd)
  xls_readback.py xlsx FILE   the page setup of the first sheet of an .xlsx
"""
import json
import sys
import xml.etree.ElementTree as ET
import zipfile


def read_xls(path):
    import xlrd

    book = xlrd.open_workbook(path, formatting_info=True)
    xfs = []
    for xf in book.xf_list:
        font = book.font_list[xf.font_index]
        b = xf.border
        a = xf.alignment
        xfs.append({
            "font": font.name, "size": font.height / 20.0, "bold": bool(font.bold),
            "borders": [b.left_line_style, b.top_line_style, b.right_line_style, b.bottom_line_style],
            "halign": a.hor_align, "valign": a.vert_align, "wrap": bool(a.text_wrapped),
            "format": book.format_map[xf.format_key].format_str,
        })
    sheets = []
    for sh in book.sheets():
        cells = []
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                value = cell.value
                if cell.ctype == xlrd.XL_CELL_DATE:
                    value = "%04d-%02d-%02d" % xlrd.xldate_as_tuple(cell.value, book.datemode)[:3]
                cells.append({"r": r, "c": c, "type": cell.ctype, "value": value, "xf": cell.xf_index})
        sheets.append({
            "name": sh.name,
            "cells": cells,
            "merges": [list(m) for m in sh.merged_cells],
            "widths": {str(c): info.width for c, info in sh.colinfo_map.items()},
            "heights": {str(r): {"twips": info.height, "custom": bool(info.height_mismatch)}
                        for r, info in sh.rowinfo_map.items()},
        })
    pages = read_page_records(path)
    for sheet, page in zip(sheets, pages):
        sheet["page"] = page
    return {"xfs": xfs, "sheets": sheets}


def read_page_records(path):
    """The page setup records of each sheet, which xlrd reads past: margins and SETUP."""
    import struct
    from xlrd import compdoc

    with open(path, "rb") as f:
        stream = compdoc.CompDoc(f.read()).get_named_stream("Workbook")
    pages, page, pos = [], None, 0
    names = {0x26: "left", 0x27: "right", 0x28: "top", 0x29: "bottom"}
    while pos + 4 <= len(stream):
        rtype, size = struct.unpack_from("<HH", stream, pos)
        data = stream[pos + 4:pos + 4 + size]
        pos += 4 + size
        if rtype == 0x0809 and struct.unpack_from("<H", data, 2)[0] == 0x0010:
            page = {}
        elif page is None:
            continue
        elif rtype in names:
            page[names[rtype]] = struct.unpack_from("<d", data)[0]
        elif rtype == 0x00A1:
            paper, scale, _, _, _, flags = struct.unpack_from("<6H", data)
            header, footer = struct.unpack_from("<dd", data, 16)
            page.update({"paper": paper, "scale": scale, "portrait": bool(flags & 2),
                         "valid": not flags & 4, "header": header, "footer": footer})
        elif rtype == 0x000A:
            pages.append(page)
            page = None
    return pages


def read_xlsx_page(path):
    ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    setup = root.find("m:pageSetup", ns)
    margins = root.find("m:pageMargins", ns)
    return {"setup": dict(setup.attrib) if setup is not None else {},
            "margins": dict(margins.attrib) if margins is not None else {}}


def main():
    mode, path = sys.argv[1], sys.argv[2]
    result = read_xls(path) if mode == "xls" else read_xlsx_page(path)
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
