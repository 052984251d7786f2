#!/usr/bin/python3
"""Reads an xlsx workbook with openpyxl and prints what a print-out test checks, as JSON:
sheets in order with their cells (value, type, font, fill, borders, alignment), merged ranges,
column widths, row heights, frozen pane, print titles, page breaks and page setup."""
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def colour(c):
    if c is None or c.type != "rgb" or not isinstance(c.rgb, str):
        return None
    return c.rgb[-6:]


def side(s):
    if s is None or s.style is None:
        return None
    return [s.style, colour(s.color)]


def cell_info(c):
    f = c.font
    info = {"v": c.value, "t": c.data_type}
    info["font"] = [f.name, f.sz, bool(f.b), bool(f.i), colour(f.color)]
    fill = c.fill
    info["fill"] = colour(fill.fgColor) if fill is not None and fill.fill_type == "solid" else None
    b = c.border
    info["border"] = [side(b.left), side(b.right), side(b.top), side(b.bottom)]
    a = c.alignment
    info["align"] = [a.horizontal, a.vertical, bool(a.wrap_text)]
    return info


def widths(ws):
    out = {}
    for dim in ws.column_dimensions.values():
        if not dim.customWidth:
            continue
        for i in range(dim.min, dim.max + 1):
            out[get_column_letter(i)] = dim.width
    return out


def main(path):
    wb = openpyxl.load_workbook(path)
    out = {"active": wb.active.title, "sheets": []}
    for ws in wb.worksheets:
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is None and not c.has_style:
                    continue
                cells[c.coordinate] = cell_info(c)
        ps = ws.page_setup
        footer = ws.oddFooter
        sheet = {
            "name": ws.title,
            "cells": cells,
            "merges": sorted(str(r) for r in ws.merged_cells.ranges),
            "widths": widths(ws),
            "heights": {str(k): v.height for k, v in ws.row_dimensions.items() if v.height is not None},
            "freeze": ws.freeze_panes,
            "print_titles": ws.print_title_rows,
            "orientation": ps.orientation,
            "fit": [1 if ps.fitToWidth is None else ps.fitToWidth, 1 if ps.fitToHeight is None else ps.fitToHeight, bool(ws.sheet_properties.pageSetUpPr.fitToPage)
                    if ws.sheet_properties.pageSetUpPr is not None else False],
            "centre": bool(ws.print_options.horizontalCentered),
            "margins": [ws.page_margins.left, ws.page_margins.right, ws.page_margins.top,
                        ws.page_margins.bottom],
            "footer": [footer.left.text, footer.center.text, footer.right.text],
            "max_row": ws.max_row,
            # rows after which a new printed page begins (manual page breaks)
            "breaks": [b.id for b in ws.row_breaks.brk],
        }
        out["sheets"].append(sheet)
    json.dump(out, sys.stdout, default=str)


if __name__ == "__main__":
    main(sys.argv[1])
