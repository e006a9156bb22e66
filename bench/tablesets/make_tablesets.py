#!/usr/bin/python3
"""Makes the pictures of tables people copy, with the text each cell holds.

The pictures come from real renderers: Chromium (headless) screenshots of HTML tables
styled as common sites and office exports show them, at 1x and 2x, light and dark;
LibreOffice Calc and Writer tables printed to PDF and rasterised by pdftoppm at 96 to
150 dpi; and photo-like copies of such screenshots (tilted 0.5 to 2 degrees, blurred,
saved as JPEG at quality 40 to 80).

Every configuration is made twice, from two seeds of its contents: once for the tuning
half (where changes to the recogniser are tried) and once for the measured half (which
no change is tuned on). The pictures and truth.json are committed beside this script;
run it again only to change the set (it needs chromium, libreoffice-calc-nogui,
libreoffice-writer-nogui, poppler-utils, python3-pil and python3-openpyxl).

usage: make_tablesets.py [output folder, default: this script's folder] [--half NAME [--mix]] [--only NAME ...]

--only makes again only the configurations whose names start with one of the NAMEs, in
both halves, and keeps the other pictures and their truth as they are.
--half makes one more set of every configuration from seeds of its own, in the folder
NAME: more pictures to try changes on, never committed (the benchmark reads it with
VASTEL_TABLE_FOLDER=<output folder>/NAME in place of the tuning half).
--mix, with --half, draws each configuration's contents in a look, scale (1x to 4x), print
resolution, tilt, blur and JPEG quality picked from its seed, so that such a set also
tries combinations the fixed configurations never make.
"""

import hashlib
import html
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------------------------------
# Contents. A maker returns (rows, head, kind): rows a list of rows, each a list of cells,
# a cell a text or a tuple (text, rowspan, colspan); `head` how many of the first rows are
# the header.

SURNAMES = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤"
GIVEN = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉萍红娥玲芬燕彬鹏辉晨宇轩浩然子涵欣怡梓睿思远嘉琪佳慧"
CITIES_CN = ["北京", "上海", "广州", "深圳", "杭州", "成都", "武汉", "南京", "西安", "重庆", "苏州", "天津", "长沙", "郑州", "青岛", "厦门"]
STATUS = ["已发货", "待付款", "已完成", "已取消", "退款中", "配送中"]
CITIES = [("São Paulo", "Brazil"), ("Zürich", "Switzerland"), ("Tokyo", "Japan"), ("Berlin", "Germany"),
          ("Toronto", "Canada"), ("Kraków", "Poland"), ("Lagos", "Nigeria"), ("Lima", "Peru"),
          ("Oslo", "Norway"), ("Madrid", "Spain"), ("Seoul", "South Korea"), ("Montréal", "Canada"),
          ("Nairobi", "Kenya"), ("Dublin", "Ireland"), ("Austin", "USA"), ("Porto", "Portugal")]
PACKAGES = ["libcurl", "openssl", "zlib", "sqlite", "protobuf", "grpc", "boost", "fmt", "spdlog", "yaml-cpp",
            "libpng", "harfbuzz", "freetype", "icu", "pcre2", "lz4", "zstd", "expat"]
COURSES = ["语文", "数学", "英语", "物理", "化学", "生物", "历史", "地理", "体育", "音乐", "美术", "政治"]
PRODUCTS = ["笔记本电脑", "无线鼠标", "机械键盘", "显示器", "移动硬盘", "路由器", "打印机", "耳机", "投影仪", "扫描仪"]


def name(rng):
    return rng.choice(SURNAMES) + "".join(rng.choice(GIVEN) for _ in range(rng.choice([1, 2])))


def grouped(value):
    return f"{value:,}"


def money(rng, lo, hi, yuan=True):
    value = rng.randint(lo, hi) + rng.randint(0, 99) / 100
    return ("¥" if yuan else "") + f"{value:,.2f}"


def orders(rng):
    rows = [["订单号", "下单日期", "客户", "金额", "状态"]]
    for _ in range(rng.randint(6, 9)):
        rows.append([f"SO-{rng.randint(10000, 99999)}", f"2025-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}",
                     name(rng), money(rng, 20, 30000), rng.choice(STATUS)])
    return rows, 1, "orders"


def finance(rng):
    rows = [["Item", "Q1", "Q2", "Q3", "Q4", "Total"]]
    items = rng.sample(["Revenue", "Cost of sales", "Gross profit", "Marketing", "R&D", "Admin", "Other income",
                        "Interest", "Tax", "Depreciation"], 6)
    totals = [0] * 5
    for item in items:
        values = [rng.randint(10_000, 9_999_999) for _ in range(4)]
        row = [item] + [grouped(v) for v in values] + [grouped(sum(values))]
        for i, v in enumerate(values + [sum(values)]):
            totals[i] += v
        rows.append(row)
    rows.append(["Total"] + [grouped(v) for v in totals])
    return rows, 1, "finance"


def timetable(rng):
    days = ["周一", "周二", "周三", "周四", "周五"]
    rows = [["时段", "节次"] + days]
    for period, count in (("上午", 4), ("下午", 3)):
        for i in range(count):
            lesson = len([r for r in rows[1:]]) + 1
            row = [(period, count, 1)] if i == 0 else []
            row.append(f"第{lesson}节")
            row += [rng.choice(COURSES) for _ in days]
            rows.append(row)
    return rows, 1, "timetable"


def datasheet(rng):
    rows = [["参数", "型号A", "型号B", "型号C"]]
    makers = [
        ("建筑面积", lambda: f"{rng.randint(60, 300)}㎡"),
        ("工作温度", lambda: f"{rng.randint(-40, -5)}~{rng.randint(40, 85)}℃"),
        ("测量精度", lambda: f"±{rng.choice(['0.1', '0.2', '0.5', '1.0'])}%"),
        ("参考价格", lambda: money(rng, 800, 99999)),
        ("容积", lambda: f"{rng.randint(1, 20)}.{rng.randint(0, 9)}m³"),
        ("额定功率", lambda: f"{rng.randint(5, 40) * 100}W"),
        ("覆盖面积", lambda: f"{rng.randint(2, 900)}km²"),
        ("重量", lambda: f"{rng.randint(1, 99)}.{rng.randint(0, 9)}kg"),
        ("增长率", lambda: f"{rng.randint(1, 60)}.{rng.randint(0, 9)}%"),
        ("上市时间", lambda: f"{rng.randint(2019, 2025)}年{rng.randint(1, 12)}月"),
    ]
    for label, make in rng.sample(makers, 8):
        rows.append([label, make(), make(), make()])
    return rows, 1, "datasheet"


def science(rng):
    rows = [["Sample", "Mean ± SD", "n", "Size", "p"]]
    for i in range(rng.randint(6, 8)):
        rows.append([f"S{rng.randint(1, 99):02d}-{rng.choice('ABCD')}",
                     f"{rng.randint(10, 99)}.{rng.randint(0, 9)} ± {rng.randint(0, 3)}.{rng.randint(1, 9)}",
                     str(rng.randint(8, 400)), f"{rng.randint(10, 999)}.{rng.randint(0, 9)}M",
                     f"0.{rng.randint(1, 999):03d}"])
    return rows, 1, "science"


def versions(rng):
    rows = [["Package", "Version", "Released", "Size", "License"]]
    for package in rng.sample(PACKAGES, rng.randint(6, 8)):
        rows.append([package, f"v{rng.randint(0, 9)}.{rng.randint(0, 30)}.{rng.randint(0, 20)}",
                     f"{rng.randint(2019, 2025)}年{rng.randint(1, 12)}月", f"{rng.randint(1, 99)}.{rng.randint(0, 9)} MB",
                     rng.choice(["MIT", "BSD-3", "Apache-2.0", "LGPL-2.1", "Zlib"])])
    return rows, 1, "versions"


def cities(rng):
    rows = [["City", "Country", "Population", "Area (km²)", "Density"]]
    for city, country in rng.sample(CITIES, rng.randint(6, 8)):
        population = rng.randint(300_000, 22_000_000)
        area = rng.randint(90, 9_000)
        rows.append([city, country, grouped(population), grouped(area), grouped(population // area)])
    return rows, 1, "cities"


def kpi(rng):
    rows = [["指标", "Q1", "Q2", "Q3", "Q4", "同比"]]
    for label in rng.sample(["营业收入", "净利润", "毛利率", "活跃用户", "客单价", "复购率", "退货率", "新增门店"], 6):
        if label.endswith("率"):
            values = [f"{rng.randint(1, 60)}.{rng.randint(0, 9)}%" for _ in range(4)]
        elif label == "客单价":
            values = [money(rng, 50, 900) for _ in range(4)]
        else:
            values = [grouped(rng.randint(100, 990_000)) for _ in range(4)]
        rows.append([label] + values + [f"{rng.choice(['+', '-'])}{rng.randint(0, 40)}.{rng.randint(0, 9)}%"])
    return rows, 1, "kpi"


def two_level(rng):
    rows = [[("地区", 2, 1), ("2024年", 1, 2), ("2025年", 1, 2), ("合计", 2, 1)],
            ["上半年", "下半年", "上半年", "下半年"]]
    for city in rng.sample(CITIES_CN, rng.randint(5, 7)):
        values = [rng.randint(1000, 99999) for _ in range(4)]
        rows.append([city] + [grouped(v) for v in values] + [grouped(sum(values))])
    return rows, 2, "two-level header"


def schedule(rng):
    rows = [["时间", "事项", "负责人", "地点"]]
    hour = rng.randint(8, 10)
    for _ in range(rng.randint(5, 7)):
        minute = rng.choice([0, 15, 30, 45])
        rows.append([f"{hour:02d}:{minute:02d}", rng.choice(["需求评审", "周会", "客户演示", "代码走查", "发布准备", "午餐",
                                                             "培训", "复盘会", "面试"]),
                     name(rng), rng.choice(["3楼会议室", "线上", "A座201", "B座5楼", "1号厅"])])
        hour += 1
    return rows, 1, "schedule"


def inventory(rng):
    rows = [["编号", "商品", "库存", "单价", "更新日期"]]
    for _ in range(rng.randint(6, 8)):
        rows.append([f"P{rng.randint(1000, 9999)}", rng.choice(PRODUCTS), str(rng.randint(0, 2000)),
                     money(rng, 30, 9000), f"{rng.randint(2024, 2025)}年{rng.randint(1, 12)}月{rng.randint(1, 28)}日"])
    return rows, 1, "inventory"


def wide(rng):
    rows = [["项目"] + [f"{m}月" for m in range(1, 13)] + ["合计", "均值"]]
    for label in rng.sample(["销量", "退货", "新客", "老客", "访问", "转化"], 5):
        values = [rng.randint(10, 999) for _ in range(12)]
        rows.append([label] + [str(v) for v in values] + [grouped(sum(values)), str(sum(values) // 12)])
    return rows, 1, "fifteen columns"


# ---------------------------------------------------------------------------------------
# Looks: the CSS of a table as a site or an office export draws it. `page` is the page's
# colour, which the picture is cut from.

LOOKS = {
    "encyclopedia": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'DejaVu Sans', 'Noto Sans CJK SC'; color: #202122;
                background: #f8f9fa; border: 1px solid #a2a9b1; }
        th, td { border: 1px solid #a2a9b1; padding: 3px 8px; }
        th { background: #eaecf0; font-weight: bold; text-align: center; }"""),
    "code-host": ("#ffffff", """
        table { border-collapse: collapse; font: 16px 'Nimbus Sans', 'Noto Sans CJK SC'; color: #1f2328; }
        th, td { border: 1px solid #d0d7de; padding: 6px 13px; }
        th { font-weight: 600; }
        tbody tr:nth-child(2n) { background: #f6f8fa; }"""),
    "code-host-dark": ("#0d1117", """
        table { border-collapse: collapse; font: 16px 'Nimbus Sans', 'Noto Sans CJK SC'; color: #e6edf3; }
        th, td { border: 1px solid #3d444d; padding: 6px 13px; }
        th { font-weight: 600; }
        tbody tr:nth-child(2n) { background: #151b23; }"""),
    "striped-rules": ("#ffffff", """
        table { border-collapse: collapse; font: 15px 'DejaVu Sans', 'Noto Sans CJK SC'; color: #212529; }
        th, td { border-top: 1px solid #dee2e6; padding: 8px 12px; text-align: left; }
        thead th { border-bottom: 2px solid #dee2e6; }
        tbody tr:nth-child(odd) { background: #f2f2f2; }"""),
    "dark-header": ("#ffffff", """
        table { border-collapse: collapse; font: 15px 'DejaVu Sans', 'Noto Sans CJK SC'; color: #212529; }
        th, td { border-top: 1px solid #dee2e6; padding: 8px 12px; text-align: left; }
        thead th { background: #212529; color: #ffffff; border-color: #32383e; }"""),
    "blue-header": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'Nimbus Sans', 'Noto Sans CJK SC'; color: #000000; }
        th, td { border: 1px solid #8eaadb; padding: 4px 10px; }
        th { background: #4472c4; color: #ffffff; font-weight: bold; }
        tbody tr:nth-child(even) { background: #d9e2f3; }"""),
    "sheet-green": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'Nimbus Sans', 'Noto Sans CJK SC'; color: #000000; }
        th, td { border: 1px solid #d4d4d4; padding: 3px 8px; }
        th { background: #217346; color: #ffffff; font-weight: bold; }"""),
    "stripes-only": ("#ffffff", """
        table { border-collapse: collapse; font: 15px 'DejaVu Sans', 'Noto Sans CJK SC'; color: #333333; }
        th, td { padding: 9px 16px; text-align: left; }
        th { font-weight: bold; }
        tbody tr:nth-child(odd) { background: #f3f4f6; }"""),
    "no-lines": ("#ffffff", """
        table { border-collapse: collapse; font: 15px 'DejaVu Sans', 'Noto Sans CJK SC'; color: #222222; }
        th, td { padding: 5px 18px; text-align: center; }
        th { font-weight: bold; }"""),
    "financial": ("#ffffff", """
        table { border-collapse: collapse; font: 15px 'DejaVu Serif', 'Noto Serif CJK SC'; color: #111111; }
        th, td { padding: 5px 14px; text-align: right; }
        th:first-child, td:first-child { text-align: left; }
        thead th { border-top: 2px solid #111; border-bottom: 1px solid #111; }
        tbody tr:last-child td { border-top: 1px solid #111; border-bottom: 2px solid #111; font-weight: bold; }"""),
    "chat": ("#f5f6f7", """
        table { border-collapse: separate; border-spacing: 0; font: 14px 'Noto Sans CJK SC'; color: #1f2329;
                background: #ffffff; border: 1px solid #dee0e3; border-radius: 6px; }
        th, td { border-right: 1px solid #dee0e3; border-bottom: 1px solid #dee0e3; padding: 6px 12px; }
        th:last-child, td:last-child { border-right: none; }
        tbody tr:last-child td { border-bottom: none; }
        th { background: #f2f3f5; font-weight: 500; }"""),
    "dense": ("#ffffff", """
        table { border-collapse: collapse; font: 12px 'DejaVu Sans', 'Noto Sans CJK SC'; color: #000000; }
        th, td { border: 1px solid #b7b7b7; padding: 2px 5px; text-align: right; }
        th { background: #efefef; }
        td:first-child { text-align: left; }"""),
    "dark-striped": ("#212529", """
        table { border-collapse: collapse; font: 15px 'DejaVu Sans', 'Noto Sans CJK SC'; color: #dee2e6; }
        th, td { border-top: 1px solid #495057; padding: 8px 12px; text-align: left; }
        tbody tr:nth-child(odd) { background: #2c3034; }"""),
    "notes": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'Nimbus Sans', 'Noto Sans CJK SC'; color: #37352f; }
        th, td { border-bottom: 1px solid #e9e9e7; padding: 7px 10px; text-align: left; }
        th { color: #787774; font-weight: normal; }"""),
    "yellow-header": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'Noto Sans CJK SC'; color: #000000; }
        th, td { border: 1px solid #bfbfbf; padding: 4px 10px; }
        th { background: #ffe699; font-weight: bold; }"""),
    "teal-header": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'DejaVu Sans', 'Noto Sans CJK SC'; color: #1a1a1a; }
        th, td { border-bottom: 1px solid #cfd8dc; padding: 7px 14px; text-align: left; }
        th { background: #00897b; color: #ffffff; font-weight: bold; }"""),
}


def grid_of(rows):
    """The truth: every grid position's text (a merged cell's at its first position, empty
    elsewhere) and the merged cells in A1 notation."""
    taken = {}
    placed = []
    for r, row in enumerate(rows):
        c = 0
        for cell in row:
            while (r, c) in taken:
                c += 1
            text, rowspan, colspan = cell if isinstance(cell, tuple) else (cell, 1, 1)
            for dr in range(rowspan):
                for dc in range(colspan):
                    taken[(r + dr, c + dc)] = True
            placed.append((r, c, text, rowspan, colspan))
            c += colspan
    height = max(r for r, _ in taken) + 1
    width = max(c for _, c in taken) + 1
    grid = [[""] * width for _ in range(height)]
    merges = []
    for r, c, text, rowspan, colspan in placed:
        grid[r][c] = text
        if rowspan > 1 or colspan > 1:
            merges.append(f"{column_name(c)}{r + 1}:{column_name(c + colspan - 1)}{r + rowspan}")
    return grid, merges


def column_name(index):
    letters = ""
    n = index + 1
    while n > 0:
        n, rest = divmod(n - 1, 26)
        letters = chr(ord("A") + rest) + letters
    return letters


def table_element(rows, head, header_extra=""):
    """The <table> of `rows`, the first `head` of them in <thead>; a line break in a text is
    a <br>, and `header_extra` (a control a page draws beside a heading) ends every <th>."""
    def cell(tag, c):
        text, rowspan, colspan = c if isinstance(c, tuple) else (c, 1, 1)
        span = (f' rowspan="{rowspan}"' if rowspan > 1 else "") + (f' colspan="{colspan}"' if colspan > 1 else "")
        extra = header_extra if tag == "th" else ""
        return f"<{tag}{span}>{html.escape(text).replace(chr(10), '<br>')}{extra}</{tag}>"
    parts = ["<thead>"]
    for row in rows[:head]:
        parts.append("<tr>" + "".join(cell("th", c) for c in row) + "</tr>")
    parts.append("</thead><tbody>")
    for row in rows[head:]:
        parts.append("<tr>" + "".join(cell("td", c) for c in row) + "</tr>")
    parts.append("</tbody>")
    return f"<table>{''.join(parts)}</table>"


def table_html(rows, head, css, page):
    return f"""<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"><style>
        html, body {{ margin: 0; background: {page}; }}
        body {{ padding: 24px; }}
        th, td {{ white-space: nowrap; }}
        {css}
        </style></head><body>{table_element(rows, head)}</body></html>"""


def cut(picture, page, margin):
    """The picture cut to what differs from the page's colour, with a margin of page."""
    rgb = picture.convert("RGB")
    background = Image.new("RGB", rgb.size, page)
    difference = ImageChops.difference(rgb, background).convert("L").point(lambda v: 255 if v > 12 else 0)
    box = difference.getbbox()
    if not box:
        return rgb
    left, top, right, bottom = box
    return rgb.crop((max(0, left - margin), max(0, top - margin), min(rgb.width, right + margin),
                     min(rgb.height, bottom + margin)))


def hex_colour(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def chromium_shot(page_html, scale, work, size=(1600, 1000)):
    path = os.path.join(work, "page.html")
    shot = os.path.join(work, "shot.png")
    with open(path, "w", encoding="utf-8") as f:
        f.write(page_html)
    if os.path.exists(shot):
        os.remove(shot)
    subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                    "--force-color-profile=srgb", f"--force-device-scale-factor={scale}", f"--window-size={size[0]},{size[1]}",
                    f"--user-data-dir={os.path.join(work, 'profile')}", f"--screenshot={shot}", "file://" + path],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    return Image.open(shot).convert("RGB")


def office_shot(rows, head, program, dpi, work, header_colour):
    """The table as LibreOffice prints it (Calc from a workbook, Writer from a document),
    rasterised at `dpi`."""
    for name_ in os.listdir(work):
        if name_.startswith("office."):
            os.remove(os.path.join(work, name_))
    if program == "calc":
        from openpyxl import Workbook
        from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
        book = Workbook()
        sheet = book.active
        thin = Side(style="thin", color="808080")
        grid, merges = grid_of(rows)
        for r, row in enumerate(grid):
            for c, text in enumerate(row):
                cell = sheet.cell(row=r + 1, column=c + 1, value=text)
                cell.border = Border(left=thin, right=thin, top=thin, bottom=thin)
                cell.font = Font(name="Noto Sans CJK SC", size=10, bold=r < head,
                                 color="FFFFFF" if r < head and header_colour else "000000")
                if r < head and header_colour:
                    cell.fill = PatternFill("solid", fgColor=header_colour)
                numeric = text[:1] in tuple("0123456789¥+-±")
                cell.alignment = Alignment(horizontal="right" if numeric and r >= head else "left", vertical="center")
        for merge in merges:
            sheet.merge_cells(merge)
        for c in range(len(grid[0])):
            longest = max(sum(2 if ord(ch) > 0x2E80 else 1 for ch in row[c]) for row in grid)
            sheet.column_dimensions[column_name(c)].width = max(6, longest + 3)
        # Printed on one page across, as a user exporting a wide sheet sets it: otherwise
        # Calc carries the last columns over to a second page the picture never shows.
        sheet.page_setup.orientation = "landscape"
        sheet.page_setup.fitToWidth = 1
        sheet.page_setup.fitToHeight = 0
        sheet.sheet_properties.pageSetUpPr.fitToPage = True
        source = os.path.join(work, "office.xlsx")
        book.save(source)
    else:
        source = writer_source(rows, head, work)
    return office_print(source, program, dpi, work)


def writer_source(rows, head, work):
    """The table as a document Writer opens (office.html in `work`)."""
    # Writer's HTML import reads the table's own attributes, not a style sheet.
    page_html = table_html(rows, head, "", "#ffffff")
    # Writer's tables span the text's width, as a table inserted in a document does.
    page_html = page_html.replace("<table>", '<table width="100%" border="1" cellspacing="0" cellpadding="5">')
    for part in ("<thead>", "</thead>", "<tbody>", "</tbody>"):
        page_html = page_html.replace(part, "")
    source = os.path.join(work, "office.html")
    with open(source, "w", encoding="utf-8") as f:
        f.write(page_html)
    return source


def office_print(source, program, dpi, work):
    """`source` (in `work`) printed to PDF by LibreOffice and its first page rasterised at
    `dpi`."""
    profile = "file://" + os.path.join(work, "lo-profile")
    convert = ["soffice", f"-env:UserInstallation={profile}", "--headless"]
    if program == "writer":
        convert += ["--infilter=HTML (StarWriter)", "--convert-to", "pdf:writer_pdf_Export"]
    else:
        convert += ["--convert-to", "pdf"]
    subprocess.run(convert + ["--outdir", work, source], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=180)
    subprocess.run(["pdftoppm", "-r", str(dpi), "-f", "1", "-l", "1", "-png", os.path.join(work, "office.pdf"),
                    os.path.join(work, "office")], check=True, timeout=120)
    page = [n for n in os.listdir(work) if n.startswith("office-") and n.endswith(".png")][0]
    return Image.open(os.path.join(work, page)).convert("RGB")


def photo(picture, page, tilt=0.0, blur=0.0):
    """A copy as a camera or a scanner gives it: turned by `tilt` degrees, softened."""
    out = picture
    if tilt:
        pad = 12
        framed = Image.new("RGB", (out.width + 2 * pad, out.height + 2 * pad), page)
        framed.paste(out, (pad, pad))
        out = framed.rotate(tilt, resample=Image.BICUBIC, expand=True, fillcolor=page)
    if blur:
        out = out.filter(ImageFilter.GaussianBlur(blur))
    return out


# Each configuration: (name, maker, how it is drawn). `scale` is the device pixel ratio of
# a screenshot; `office` (program, dpi) a LibreOffice print; `photo` (tilt, blur, JPEG
# quality) a copy of the screenshot.
CONFIGS = [
    ("encyclopedia-cities-1x", cities, dict(look="encyclopedia", scale=1)),
    ("encyclopedia-cities-2x", cities, dict(look="encyclopedia", scale=2)),
    ("encyclopedia-timetable-1x", timetable, dict(look="encyclopedia", scale=1)),
    ("code-host-versions-1x", versions, dict(look="code-host", scale=1)),
    ("code-host-science-2x", science, dict(look="code-host", scale=2)),
    ("code-host-dark-versions-1x", versions, dict(look="code-host-dark", scale=1)),
    ("code-host-dark-orders-2x", orders, dict(look="code-host-dark", scale=2)),
    ("striped-rules-orders-1x", orders, dict(look="striped-rules", scale=1)),
    ("striped-rules-inventory-2x", inventory, dict(look="striped-rules", scale=2)),
    ("dark-header-kpi-1x", kpi, dict(look="dark-header", scale=1)),
    ("dark-header-science-2x", science, dict(look="dark-header", scale=2)),
    ("blue-header-finance-1x", finance, dict(look="blue-header", scale=1)),
    ("blue-header-orders-2x", orders, dict(look="blue-header", scale=2)),
    ("sheet-green-datasheet-1x", datasheet, dict(look="sheet-green", scale=1)),
    ("sheet-green-finance-2x", finance, dict(look="sheet-green", scale=2)),
    ("stripes-only-orders-1x", orders, dict(look="stripes-only", scale=1)),
    ("stripes-only-cities-2x", cities, dict(look="stripes-only", scale=2)),
    ("no-lines-two-level-1x", two_level, dict(look="no-lines", scale=1)),
    ("no-lines-two-level-2x", two_level, dict(look="no-lines", scale=2)),
    ("financial-finance-1x", finance, dict(look="financial", scale=1)),
    ("chat-schedule-1x", schedule, dict(look="chat", scale=1)),
    ("chat-datasheet-2x", datasheet, dict(look="chat", scale=2)),
    ("dense-wide-1x", wide, dict(look="dense", scale=1)),
    ("dense-wide-2x", wide, dict(look="dense", scale=2)),
    ("dark-striped-kpi-1x", kpi, dict(look="dark-striped", scale=1)),
    ("notes-inventory-1x", inventory, dict(look="notes", scale=1)),
    ("yellow-header-datasheet-1x", datasheet, dict(look="yellow-header", scale=1)),
    ("teal-header-schedule-2x", schedule, dict(look="teal-header", scale=2)),
    ("calc-orders-96dpi", orders, dict(office=("calc", 96), header="4472C4")),
    ("calc-finance-120dpi", finance, dict(office=("calc", 120), header=None)),
    ("calc-timetable-150dpi", timetable, dict(office=("calc", 150), header="217346")),
    ("writer-datasheet-96dpi", datasheet, dict(office=("writer", 96))),
    ("writer-versions-150dpi", versions, dict(office=("writer", 150))),
    ("photo-blue-finance-tilt1.5", finance, dict(look="blue-header", scale=1, photo=(1.5, 0.6, None))),
    ("photo-striped-orders-tilt0.5", orders, dict(look="striped-rules", scale=1, photo=(-0.5, 0, None))),
    ("photo-encyclopedia-cities-tilt2", cities, dict(look="encyclopedia", scale=1, photo=(2.0, 0.5, None))),
    ("photo-green-datasheet-tilt1-jpeg70", datasheet, dict(look="sheet-green", scale=1, photo=(-1.0, 0, 70))),
    ("photo-code-host-versions-blur", versions, dict(look="code-host", scale=1, photo=(0, 0.8, None))),
    ("photo-dense-wide-jpeg40", wide, dict(look="dense", scale=2, photo=(0, 0, 40))),
    ("photo-dark-header-kpi-jpeg60", kpi, dict(look="dark-header", scale=1, photo=(0, 0, 60))),
    ("photo-stripes-only-orders-jpeg50", orders, dict(look="stripes-only", scale=1, photo=(0, 0, 50))),
    ("photo-chat-schedule-tilt1.5-jpeg80", schedule, dict(look="chat", scale=1, photo=(1.5, 0.4, 80))),
]

HALVES = ("tuning", "measured")


def mixed(how, rng):
    """`how` with its drawing picked anew: a web table in any look at 1x to 4x, an office
    print at 96 to 200 dpi, and in about half the cases a photo-like copy."""
    if "office" in how:
        program = rng.choice(["calc", "writer"])
        header = rng.choice([None, "4472C4", "217346", "C00000"]) if program == "calc" else None
        return dict(office=(program, rng.choice([96, 110, 120, 144, 150, 200])), header=header)
    drawn = dict(look=rng.choice(sorted(LOOKS)), scale=rng.choice([1, 1, 2, 2, 3, 4]))
    if rng.random() < 0.5:
        tilt = rng.choice([0.0, rng.uniform(0.5, 2.0) * rng.choice([-1, 1])])
        blur = rng.choice([0.0, round(rng.uniform(0.3, 0.8), 2)])
        quality = rng.choice([None, rng.randint(40, 80)])
        if tilt or blur or quality:
            drawn["photo"] = (round(tilt, 2), blur, quality)
    return drawn


def mixed_name(config, maker, how):
    if "office" in how:
        program, dpi = how["office"]
        return f"{program}-{maker.__name__}-{dpi}dpi" + (f"-{how['header']}" if how.get("header") else "")
    name_ = f"{how['look']}-{maker.__name__.replace('_', '-')}-{how['scale']}x"
    if "photo" in how:
        tilt, blur, quality = how["photo"]
        name_ = "photo-" + name_ + (f"-tilt{tilt}" if tilt else "") + (f"-blur{blur}" if blur else "") + \
            (f"-jpeg{quality}" if quality else "")
    return name_


def seed_of(config, half):
    return int(hashlib.sha256(f"{config}/{half}".encode()).hexdigest()[:12], 16)


def main():
    args = sys.argv[1:]
    only = args[args.index("--only") + 1:] if "--only" in args else None
    if only is not None:
        args = args[:args.index("--only")]
    halves = HALVES
    mix = "--mix" in args
    if mix:
        args.remove("--mix")
    if "--half" in args:
        at = args.index("--half")
        halves = (args[at + 1],)
        args = args[:at] + args[at + 2:]
    out = os.path.abspath(args[0]) if args else HERE
    work = tempfile.mkdtemp(prefix="tablesets-")
    try:
        for half in halves:
            folder = os.path.join(out, half)
            truth = {}
            if only is None:
                if os.path.isdir(folder):
                    shutil.rmtree(folder)
                os.makedirs(folder)
            else:
                with open(os.path.join(folder, "truth.json"), encoding="utf-8") as f:
                    truth = json.load(f)
            for index, (config, maker, how) in enumerate(CONFIGS):
                if only is not None and not any(config.startswith(name) for name in only):
                    continue
                rng = random.Random(seed_of(config, half))
                rows, head, kind = maker(rng)
                if mix and halves != HALVES:
                    how = mixed(how, rng)
                    config = f"{index:02d}-" + mixed_name(config, maker, how)
                if "office" in how:
                    program, dpi = how["office"]
                    picture = cut(office_shot(rows, head, program, dpi, work, how.get("header")), (255, 255, 255),
                                  max(6, dpi // 12))
                    page = (255, 255, 255)
                else:
                    page_colour, css = LOOKS[how["look"]]
                    page = hex_colour(page_colour)
                    picture = cut(chromium_shot(table_html(rows, head, css, page_colour), how["scale"], work), page,
                                  10 * how["scale"])
                quality = None
                if "photo" in how:
                    tilt, blur, quality = how["photo"]
                    picture = photo(picture, page, tilt, blur)
                file = config + (".jpg" if quality else ".png")
                if quality:
                    picture.save(os.path.join(folder, file), quality=quality)
                else:
                    picture.save(os.path.join(folder, file), optimize=True)
                grid, merges = grid_of(rows)
                truth[file] = {"kind": kind, "header_rows": head, "rows": grid, "merges": merges}
                print(half, file, picture.size, flush=True)
            with open(os.path.join(folder, "truth.json"), "w", encoding="utf-8") as f:
                json.dump(truth, f, ensure_ascii=False, indent=1)
                f.write("\n")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
