"""Prints what openpyxl reads from a workbook, as JSON: per sheet its name, the cell
values row by row, the merged ranges, the cells' comments, and for every cell its fill
colour, bold flag, border styles and colours and alignment, and the rows given a height
of their own (in points, by row number)."""
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for sheet in book.worksheets:
    rows = []
    styles = {}
    comments = {}
    for row in sheet.iter_rows():
        values = []
        for cell in row:
            values.append(cell.value)
            if cell.comment is not None:
                comments[cell.coordinate] = cell.comment.text
            if cell.value is None:
                continue
            border = cell.border
            styles[cell.coordinate] = {
                "fill": cell.fill.fgColor.rgb if cell.fill.fill_type == "solid" else None,
                "bold": bool(cell.font.b),
                "border": [side.style for side in (border.left, border.right, border.top, border.bottom)],
                "borderColor": border.left.color.rgb if border.left.color is not None else None,
                "horizontal": cell.alignment.horizontal,
                "wrap": bool(cell.alignment.wrap_text),
            }
        while values and values[-1] is None:
            values.pop()
        rows.append(values)
    widths = {letter: dim.width for letter, dim in sheet.column_dimensions.items()}
    heights = {str(number): dim.height for number, dim in sheet.row_dimensions.items()
               if dim.customHeight and dim.height is not None}
    sheets.append({
        "name": sheet.title,
        "rows": rows,
        "merged": sorted(str(r) for r in sheet.merged_cells.ranges),
        "comments": comments,
        "styles": styles,
        "widths": widths,
        "heights": heights,
    })
print(json.dumps(sheets, ensure_ascii=False))
