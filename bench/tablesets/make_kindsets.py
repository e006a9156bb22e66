#!/usr/bin/python3
"""Makes the pictures of tables split by kind, with the text each cell holds.

The split rule: every picture belongs to one kind (a way a table comes to be in a picture:
a chat window's screenshot, a terminal's box-drawing table, Gaussian grain, ...), and a
kind belongs to one half, whole. The tuning half (kinds/tuning) is where changes to the
recogniser are tried; the measured half (kinds/measured) holds kinds that no change is
tuned on, so its figure says what the recogniser does with kinds it never met. Each broad
concern has kinds on both sides where that is sensible. While tuning, only the measured
half's totals are read (the benchmark's VASTEL_TABLE_TOTALS=1). KINDS below names every
kind, its half and its concern; manifest.json beside the halves records them with every
picture's kind.

The measured kinds' own making (their looks, windows, settings and pictures) is in
measured_kinds.py, which this imports. Tuning engineers never open measured_kinds.py: a
kind whose making was read while tuning measures nothing held out any more (it then moves
to the tuning half, and its description says why). This file holds what the tuning kinds
are made of: the contents and drawing helpers both halves use, the tuning kinds' looks,
windows and pictures.

The pictures come from real renderers: Chromium (headless) screenshots at 0.75x to 3x of
tables and of whole windows drawn in HTML, light and dark; xterm under Xvfb with a
monospace font; a terminal drawn by a Qt program of its own (QPainter, offscreen); list views of Tk (wish), of Java Swing and of GTK 3 under Xvfb; LibreOffice Calc and Writer printed to PDF and rasterised by pdftoppm at 72
to 150 dpi; and photo-like copies of such pictures (grain, vignette, resampling, tilt,
blur, JPEG). The pictures, truth.json of each half and manifest.json are committed; run
this again only to change the set. It needs what make_tablesets.py needs (chromium,
libreoffice-calc-nogui, libreoffice-writer-nogui, poppler-utils, python3-pil,
python3-openpyxl) and ghostscript, mupdf-tools, python3-markdown, xvfb, xterm, x11-apps (xwd), xdotool, pandoc, tk (wish), openjdk-17-jdk (javac,
and a runtime that draws on X), python3-gi with gir1.2-gtk-3.0 (Debian's /usr/bin/python3 runs
the GTK view), and g++, pkg-config and qt6-base-dev, which the project's build needs anyway.

usage: make_kindsets.py [output folder, default: kinds/ beside this script] [--only NAME ...]

--only makes again only the pictures whose names start with one of the NAMEs and keeps
the others and their truth as they are (with a NAME no picture has, it writes the manifest
again from the halves' truth).

truth.json holds, for every picture, what make_tablesets.py's truth holds ("rows": every
grid position's text, a line break where a cell has two lines; "merges"; "header_rows")
and: "kind" (the picture's kind, as KINDS names it), "contents" (what the table holds),
"above" and "below" (the lines of text outside the table, a window's title and sentences,
a caption, a terminal's prompt; the recogniser may keep them as lines above and below the
grid, never as its rows), "marks" (the grid positions holding ✓ or ✗) and "made" (how the
picture was drawn).
"""

import contextlib
import hashlib
import html
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_tablesets as base  # noqa: E402
import measured_kinds  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
HALVES = ("tuning", "measured")

# ---------------------------------------------------------------------------------------
# Kinds: name -> (half, concern, what the kind is).

KINDS = {
    "window-chat": ("tuning", "a table in a screenshot of a whole window",
                    "a chat program's window at 1x and 2x, light and dark: title bar, a sentence above and "
                    "below, the table in a message, an input box and a button row"),
    "window-mobile": ("tuning", "a table in a screenshot of a whole window",
                      "a mobile page in Chromium's device emulation at 2.5x and 3x, light and dark: status bar, "
                      "navigation bar, a switch or a line above, a line below, a button and a bottom tab bar"),
    "window-app-inset": ("tuning", "a table in a screenshot of a whole window",
                         "a phone app's screen in the style of an inset grouped list, drawn by Chromium at a phone's "
                         "viewport at 3x, light and dark: status bar with the camera's island, a large title, a search "
                         "field and a section's name above, the table on a rounded card with hairlines inset from "
                         "its left, a note, a button, a tab bar with icons and the home indicator below"),
    "window-app-material": ("tuning", "a table in a screenshot of a whole window",
                            "a phone app's screen in the style of Material apps, drawn by Chromium at 2.625x and "
                            "3.5x, light and dark: a status bar and an app bar in the brand colour with a menu "
                            "icon, tabs with the current one underlined, rows ruled across the screen, a round "
                            "floating button, a navigation bar with a pill and the gesture bar"),
    "window-websheet": ("tuning", "a table in a screenshot of a whole window",
                        "a web spreadsheet's window at 1x and 2x: document title, menu, toolbar, name box and "
                        "formula bar above a ruled sheet, sheet tabs and a sum line below"),
    "marks-web": ("tuning", "check and cross marks",
                  "✓ and ✗ in ruled web tables, 1x plain and 2x green and red"),
    "rules-dashed": ("tuning", "dashed, dotted and rounded rules",
                     "a solid frame with dashed row rules, with and without lines down, 1x and 2x"),
    "frame-rounded": ("tuning", "dashed, dotted and rounded rules", "a rounded 2 px frame round row rules, 1x and 2x"),
    "rules-dotted-calc": ("tuning", "dashed, dotted and rounded rules",
                          "a LibreOffice Calc print with a solid frame and dotted, dash-dot or hairline row rules, "
                          "96 to 150 dpi"),
    "terminal-box-light": ("tuning", "terminal tables",
                           "psql's box-drawing output (─│┼, framed and unframed) in a light terminal drawn by "
                           "Chromium in DejaVu Sans Mono, 1x and 2x, with the prompt and row count"),
    "terminal-ascii-light": ("tuning", "terminal tables", "MySQL's +---+ output in a light terminal drawn by Chromium"),
    "terminal-dark-web": ("tuning", "terminal tables",
                          "MySQL's +---+ and psql's box-drawing output in dark terminals drawn by Chromium in Nimbus "
                          "Mono PS and Noto Sans Mono CJK, 1x and 2x, with the prompt and row count"),
    "terminal-xterm-other-fonts": ("tuning", "terminal tables",
                                   "MySQL's +---+ output in dark xterms (Xvfb) in Nimbus Mono PS at 16 pt and in X's "
                                   "own bitmap font 9x15, grey on violet and green on black"),
    "rules-dotted-gradient": ("tuning", "dashed, dotted and rounded rules",
                              "row rules drawn as dots by a repeating background (no border style) inside a solid "
                              "frame, by Chromium at 1.25x and 3x"),
    "grain-gaussian": ("tuning", "grain", "Gaussian grey grain of σ 3, 4.5 and 6 over screenshots, JPEG 92"),
    "small-zoomed-out": ("tuning", "small text", "a page zoomed out to 0.75x by Chromium (10.5 px letters)"),
    "header-chevrons": ("tuning", "header rows with controls",
                        "sort chevrons drawn as strokes right of every heading in a navy band, rows ruled under "
                        "them, 1x and 2x"),
    "header-grid-icons": ("tuning", "header rows with controls",
                          "a web data grid's header, light and dark, at 1x, 1.5x and 2x: a sort arrow and a "
                          "filter funnel drawn as strokes after every heading"),
    "list-view-tk": ("tuning", "header rows with controls",
                     "Tk's ttk::treeview under Xvfb in the clam, alt and default themes, tk scaling 1x, 1.5x and 2x, "
                     "light and dark: raised header sections with a sort arrow in the sorted one and a funnel in "
                     "another, an icon before every name, rows striped by tags without rules, one selected, a "
                     "path above and a status line below, two lists sunk in a ttk::frame with padding inside it (clam "
                     "and alt); files, processes, an account register, downloads, departures, invoices"),
    "list-view-web": ("tuning", "header rows with controls",
                      "a desktop-style list view drawn by Chromium at 1x, 1.5x and 2x, light and dark (a file "
                      "manager, a mail client, a download list) in a window with a title bar, a toolbar and a "
                      "status line: header sections parted by short separators with a sort arrow, no rules between "
                      "rows, alternating row colours, one row selected, an icon before every name, sizes set right"),
    "list-view-swing": ("tuning", "header rows with controls",
                        "Java Swing's JTable in a JScrollPane under Xvfb in the Metal, Nimbus and Motif looks at 1x, 1.5x "
                        "and 2x, light and dark: a TableRowSorter's indicator in the sorted heading, an icon before "
                        "every name, one row selected, grid lines on, rows only or off, Nimbus's own striped rows, "
                        "a title bar Metal draws or a label above and a status line below, a bevel or a line border "
                        "round four scroll panes with an empty border inside it; music, stock, jobs, customers, "
                        "bookings, meter readings, a fuel log"),
    "list-view-gtk": ("tuning", "header rows with controls",
                      "GTK 3's GtkTreeView in a GtkScrolledWindow under Xvfb in Adwaita and its dark variant, "
                      "GDK_SCALE 1x and 2x, GDK_DPI_SCALE 1.25 and 1.5: the theme's sort indicator, an icon of the "
                      "theme before every name, striped rows, one row selected, numbers set right, grid lines "
                      "off, rows, columns or both, a header bar or a toolbar above and a status bar below in "
                      "some, a header band in a program's colour, many short rows, empty striped rows below the "
                      "list's, one made 0.7 of its size, four sunk in a GtkFrame with 6 to 18 pixels of padding inside it; "
                      "package updates, library loans, a timesheet, fund holdings, marks, a forecast, meter "
                      "readings, a fuel log, invoices"),
    "list-view-small": ("tuning", "header rows with controls",
                        "Tk and Swing list views (as list-view-tk and list-view-swing draw them, other contents) "
                        "shown smaller by a bilinear filter to 0.6 to 0.8 of their size, or saved as JPEG 75, "
                        "as a chat program's preview or a photo passes them on"),
    # Measured until its maker was read whole while a tuning kind of header controls was
    # added (93.9 % -> 100 % then): no longer a held-out measure.
    "header-filter-buttons": ("tuning", "header rows with controls",
                              "filter buttons (▾ in a box) at the right of every heading in a coloured band (measured "
                              "once: moved to the tuning half as its maker was read while tuning)"),
    "headings-close": ("tuning", "headings closer than the body's gap",
                       "long headings set close, short body texts far apart, without lines, 1x and 2x"),
    "reading-symbols-web": ("tuning", "reading", "µs, ×, λ and full-width （） in web tables, 1x and 2x"),
    "reading-spaced-web": ("tuning", "reading", "typed spaces between Chinese and Latin letters or digits, 1x"),
    "workbook-caption-web": ("tuning", "what the workbook says",
                             "an income statement with a caption above, negatives in parentheses, thousands "
                             "separators, 1x and 2x"),
    "photo-tilted": ("tuning", "photo-like copies of the new kinds", "new kinds tilted 0.8 to 1.2 degrees, JPEG 80"),
    # Tuning kinds of the concerns the office prints and the monospace ledger measure, made by
    # the same renderers at other resolutions or in other fonts.
    "reading-office-other-dpi": ("tuning", "reading",
                                 "µs, ×, λ and （） in a LibreOffice Writer print at 96 and 150 dpi, typed mixed "
                                 "spaces in a Calc print at 96 and 150 dpi"),
    "reading-mono-other-fonts": ("tuning", "reading",
                                 "amounts such as ¥18,000.00 in a ledger set in DejaVu Sans Mono at 1x and in "
                                 "Nimbus Mono PS at 1.5x"),
    # Amounts set in fixed-pitch figures, made otherwise than the measured ledger: many
    # amounts a picture, so that a figure changed without a word shows up.
    "reading-mono-calc": ("tuning", "reading",
                          "statements and ledgers printed by LibreOffice Calc with the cells in DejaVu Sans Mono at "
                          "96 dpi, Nimbus Mono PS at 120 dpi and Noto Sans Mono CJK at 110 dpi, many amounts "
                          "with ¥ or $, negatives and thousands separators"),
    "reading-tabular-web": ("tuning", "reading",
                            "statements and ledgers drawn by Chromium with their amounts in tabular figures of a "
                            "proportional font (font-variant-numeric: tabular-nums) at 1.25x and in DejaVu Sans "
                            "Mono and Nimbus Mono PS on dark pages, 11 to 15 px"),
    # Fixed-pitch amounts at the sizes a terminal or a dense web page sets them, where
    # a figure's strokes are a pixel or two apart.
    "reading-mono-small": ("tuning", "reading",
                           "balances and expense claims in fixed-pitch figures at 10 to 13 px: psql's and MySQL's "
                           "output in xterm in DejaVu Sans Mono at 9 to 11 pt, light and dark, grey antialiased, "
                           "subpixel antialiased (LCD colour fringes), unhinted and fully hinted bold, and in Nimbus "
                           "Mono PS (a Courier) at 11 pt subpixel antialiased; Chromium tables in Noto Sans Mono CJK "
                           "at 11 to 14 px (1x to 2x), DejaVu Sans Mono at 10 to 12 px (1x, 2x), Nimbus Mono PS at "
                           "11 px at 1.75x and DejaVu Sans's bold tabular figures at 11 px at 1.25x; €, $, £ and "
                           "¥, negatives, thousands separators, cents, dates and times"),
    "small-print-other-dpi": ("tuning", "small text", "LibreOffice Calc prints at 64 and 80 dpi, a Writer print at 72 dpi"),
    "marks-office": ("tuning", "check and cross marks", "✓ and ✗ in a Calc print at 96 dpi and a Writer print at 150 dpi"),
    "two-line-office": ("tuning", "cells of two lines", "wrapped cells of two lines in Calc prints at 96 and 150 dpi"),
    "workbook-office-other-dpi": ("tuning", "what the workbook says",
                                  "Calc prints of an accounting-formatted statement with a caption row above at 96 "
                                  "and 150 dpi"),
    "small-print-band": ("tuning", "small text",
                         "LibreOffice Calc prints at 60 and 68 dpi in the font a new sheet gets (Liberation Sans, "
                         "drawn by Nimbus Sans where it is missing), white bold headings on a dark band and a bold "
                         "sum row"),
    "small-print-fonts": ("tuning", "small text",
                          "LibreOffice Calc prints at 72 to 85 dpi in DejaVu Sans, Nimbus Sans and Noto Serif CJK, "
                          "and in Noto Sans CJK at 9 pt"),
    "grain-clumped-other": ("tuning", "grain",
                            "clumped grain of σ 3.5 to 7 (blurred noise, with and without a vignette) on tables of "
                            "other styles, light and dark, some with a dark or coloured header band"),
    "grain-photo-jpeg": ("tuning", "grain",
                         "a noisy photo saved as a small JPEG: grey grain σ 5, softened, JPEG 55 to 60"),
    "two-line-web-other": ("tuning", "cells of two lines",
                           "cells of two lines in web tables drawn by Chromium at 1.5x and 2x"),
    "two-line-writer": ("tuning", "cells of two lines", "cells of two lines in a LibreOffice Writer print, 110 dpi"),
    "grain-shaded-paper": ("tuning", "grain",
                           "grey or clumped grain of σ 3 to 5 on paper dimmed to grey and shaded darker towards one "
                           "side (a page photographed under a lamp), on tables with yellow, dark, green and teal "
                           "header bands, 1x to 2x, JPEG 80 to 90"),
    "small-resampled-other": ("tuning", "small text",
                              "1x and 1.5x screenshots shown at 0.55 to 0.8 of their size (resampled, 9 to 11 px "
                              "letters) in teal, green, financial and dark-header table styles"),
    "small-thumbnail": ("tuning", "small text",
                        "1x and 1.25x screenshots made smaller the quick way, as a chat program's preview or a remote "
                        "desktop's window does (nearest neighbour, or bilinear without smoothing) to 0.6 to 0.85 of "
                        "their size (8.5 to 10.5 px letters), some saved as JPEG 80 to 85; amounts, dates, codes and "
                        "times"),
    "small-smoothed-jpeg": ("tuning", "small text",
                            "1x to 1.5x screenshots made smaller by box, bicubic and Hamming filters to 0.5 to 0.71 of "
                            "their size, or drawn by Chromium at a 0.9 device scale or with the page zoomed to 0.8 "
                            "and 0.7, then saved as JPEG 70 to 85 (8.5 to 10.5 px letters); amounts, dates, codes and "
                            "times"),
    "small-resampled-filters": ("tuning", "small text",
                                "1x to 1.5x screenshots made smaller by area averaging, bicubic and Lanczos filters "
                                "to 0.55 to 0.85 of their size, 1.5x to 0.5 and 2x to 0.38 to 0.45, by nearest "
                                "neighbour and by bilinear sampling without smoothing to 0.75 and 0.8, a 3x screenshot "
                                "halved twice by averaging, with and without JPEG 55 to 90 or lossy WebP 70 (9 to 11 "
                                "px letters); balances, claims, statements, payments, timesheets, orders, accounts, "
                                "stock, versions, measurements, cities and a schedule: currency signs, negatives, "
                                "thousands separators, dates, times, per cents"),
    # Command output users copy from a terminal: aligned by spaces, no rules.
    "command-output-web": ("tuning", "terminal tables",
                           "docker ps, kubectl get pods, df -h, ps aux and column -t of a CSV, aligned by spaces "
                           "without rules, under the prompt in terminals drawn by Chromium, light and dark, DejaVu "
                           "Sans Mono and Nimbus Mono PS at 14 px, 1x and 2x"),
    "command-output-qt": ("tuning", "terminal tables",
                          "ls -l, free -h, systemctl list-units, top, ps auxww with long commands wrapping, psql's "
                          "and MySQL's results, aligned by spaces or by | and +---+, in a terminal drawn by a Qt "
                          "program (QPainter, cells of whole pixels as VTE lays them out, GNOME's and Tango's "
                          "palettes) under a coloured prompt with the git branch, DejaVu Sans Mono and Nimbus Mono "
                          "PS at 10 and 12 pt, 1x, 1.25x and 2x"),
    "admin-badges-web": ("tuning", "web tables with badges, avatars and row actions",
                         "an admin page's table drawn by Chromium, light and dark, 1x, 1.25x and 2x: rules between "
                         "rows, ruled round every cell, or zebra rows with or without rules (Ant-Design-like, "
                         "Bulma-like, Nord-like and Dracula-like palettes), status pills, outlined chips or a "
                         "coloured dot before the word, an avatar (a face or initials) or a folder icon before a "
                         "name, action links (编辑 删除) at the right or a column of ⋯ buttons without a heading, "
                         "filter chips above or a pagination bar below; Chinese and English"),
    "markdown-light": ("tuning", "rendered Markdown tables",
                       "Markdown tables rendered as a code host's light README page by Chromium, 1x and 2x: a "
                       "heading ruled under and a paragraph above, framed cells, even rows shaded, inline code, "
                       "columns set right or centred"),
    "pdf-report-writer": ("tuning", "tables in PDF pages",
                          "a report written in LibreOffice Writer (title, paragraph, table with a shaded header, "
                          "paragraph) printed to PDF and rasterised by pdftoppm at 96 and 200 dpi"),
    "markdown-dark-web": ("tuning", "rendered Markdown tables",
                          "Markdown tables with inline code, bold, links, emoji and an empty cell, made HTML by "
                          "Python-Markdown and drawn dark by Chromium: a code host's dark README page at 1x, 1.25x "
                          "(a wide table scrolled in its box) and 2x, a documentation site's dark theme with zebra "
                          "rows, a chat program's dark answer bubble, a notes program's dark theme at 1.5x (a line "
                          "broken by hand in a cell) and a notebook's dark rendered cell at 1x and 2x (a header rule "
                          "and zebra rows only); and Qt's own Markdown in a dark QTextBrowser at 1x and 2x (✓ and ✗, "
                          "a table wider than the pane, its long cells wrapped by Qt)"),
    "pdf-print-chromium": ("tuning", "tables in PDF pages",
                           "invoices and a two-page bank statement written in HTML, printed to PDF by Chromium and "
                           "rasterised by Ghostscript or MuPDF at 96, 120 and 200 dpi: a logo and addresses beside "
                           "the title, a totals block under the items or totals rows in the table, a note and a "
                           "footer line, the statement's rows running onto a second page"),
}

# ---------------------------------------------------------------------------------------
# Contents: (rows, head, name) as make_tablesets.py's makers return them.

name = base.name
grouped = base.grouped
money = base.money


def checklist(rng):
    features = ["单点登录", "审计日志", "数据导出", "自定义域名", "API 访问", "多语言", "离线模式", "双因素认证", "工单支持",
                "SLA 99.9%"]
    rows = [["功能", "基础版", "专业版", "企业版"]]
    for feature in rng.sample(features, 7):
        level = rng.randint(0, 3)
        rows.append([feature] + ["✓" if i >= level else "✗" for i in range(3)])
    return rows, 1, "feature checklist"


def test_matrix(rng):
    tests = ["unit", "integration", "e2e-login", "e2e-export", "lint", "fuzz", "bench-smoke", "docs"]
    rows = [["Test", "Linux", "macOS", "Windows", "Time"]]
    for test in rng.sample(tests, 6):
        rows.append([test] + [rng.choice(["✓", "✓", "✓", "✗"]) for _ in range(3)] +
                    [f"{rng.randint(1, 59)}.{rng.randint(0, 9)} s"])
    return rows, 1, "test matrix"


def bills(rng):
    merchants = ["星巴克", "美团外卖", "滴滴出行", "京东商城", "盒马鲜生", "中国移动", "瑞幸咖啡", "全家便利店", "国家电网"]
    rows = [["日期", "商户", "金额"]]
    for _ in range(rng.randint(6, 8)):
        rows.append([f"11-{rng.randint(1, 28):02d}", rng.choice(merchants), money(rng, 8, 900)])
    return rows, 1, "bills"


def quotes(rng):
    stocks = [("600519", "贵州茅台"), ("000858", "五粮液"), ("601318", "中国平安"), ("000333", "美的集团"),
              ("600036", "招商银行"), ("300750", "宁德时代"), ("002594", "比亚迪"), ("601012", "隆基绿能")]
    rows = [["代码", "名称", "现价", "涨跌幅"]]
    for code, label in rng.sample(stocks, rng.randint(6, 7)):
        rows.append([code, label, f"{rng.randint(10, 1800):,}.{rng.randint(0, 99):02d}",
                     f"{rng.choice(['+', '-'])}{rng.randint(0, 9)}.{rng.randint(0, 99):02d}%"])
    return rows, 1, "quotes"


def budget(rng):
    rows = [["部门", "预算", "实际", "差额"]]
    for dept in rng.sample(["研发部", "市场部", "销售部", "人力资源", "财务部", "行政部", "客服部"], rng.randint(5, 6)):
        plan = rng.randint(50, 900) * 1000
        actual = plan + rng.randint(-90, 90) * 1000
        rows.append([dept, grouped(plan), grouped(actual), grouped(actual - plan)])
    return rows, 1, "budget"


def expenses(rng):
    items = ["A4 复印纸", "签字笔 0.5mm", "订书钉 24/6", "档案盒", "白板笔", "计算器", "便利贴 76x76", "长尾夹 32mm",
             "墨盒 HP 803", "鼠标垫", "硒鼓 CF230A", "电池 5 号"]
    rows = [["日期", "物品", "数量", "单价", "金额"]]
    sum_ = 0
    for item in rng.sample(items, rng.randint(6, 8)):
        count = rng.randint(1, 40)
        cents = rng.randint(150, 30000)
        sum_ += count * cents
        rows.append([f"2025-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}", item, str(count),
                     f"¥{cents / 100:,.2f}", f"¥{count * cents / 100:,.2f}"])
    rows.append(["合计", "", "", "", f"¥{sum_ / 100:,.2f}"])
    return rows, 1, "expenses with a sum row"


def budget_total(rng):
    rows = [["部门", "预算", "实际", "完成率"]]
    plans = actuals = 0
    for dept in rng.sample(["研发部", "市场部", "销售部", "人力资源", "财务部", "行政部", "客服部"], rng.randint(5, 6)):
        plan = rng.randint(50, 900) * 1000
        actual = plan + rng.randint(-90, 90) * 1000
        plans, actuals = plans + plan, actuals + actual
        rows.append([dept, grouped(plan), grouped(actual), f"{actual / plan:.1%}"])
    rows.append(["合计", grouped(plans), grouped(actuals), f"{actuals / plans:.1%}"])
    return rows, 1, "budget with a sum row"


def query_rows(rng):
    rows = [["id", "package", "version", "size_mb", "license"]]
    for i, package in enumerate(rng.sample(base.PACKAGES, rng.randint(6, 8))):
        rows.append([str(rng.randint(1, 400)), package, f"{rng.randint(0, 9)}.{rng.randint(0, 30)}.{rng.randint(0, 20)}",
                     f"{rng.randint(0, 99)}.{rng.randint(0, 9)}", rng.choice(["MIT", "BSD-3", "Apache-2.0", "Zlib"])])
    return rows, 1, "query result"


def services(rng):
    rows = [["name", "status", "cpu_pct", "mem_mib", "uptime"]]
    for service in rng.sample(["nginx", "postgres", "redis", "worker-1", "worker-2", "scheduler", "api", "metrics"],
                              rng.randint(5, 7)):
        rows.append([service, rng.choice(["running", "running", "stopped", "restarting"]),
                     f"{rng.randint(0, 99)}.{rng.randint(0, 9)}", str(rng.randint(12, 4096)),
                     f"{rng.randint(1, 40)}d {rng.randint(0, 23)}h"])
    return rows, 1, "services"


def long_headings(rng):
    rows = [["Transaction reference", "Amount (USD)", "Settlement date", "Merchant category"]]
    for _ in range(rng.randint(5, 7)):
        rows.append([f"TX-{rng.randint(1000, 9999)}", f"{rng.randint(1, 999)}.{rng.randint(0, 99):02d}",
                     f"{rng.randint(1, 28):02d}/{rng.randint(1, 12):02d}", rng.choice(["Food", "Fuel", "Travel", "Books"])])
    return rows, 1, "long headings"


def long_headings_cn(rng):
    rows = [["商品编号", "本月销售数量", "上月销售数量", "库存周转天数"]]
    for _ in range(rng.randint(5, 7)):
        rows.append([f"P{rng.randint(100, 999)}", str(rng.randint(1, 999)), str(rng.randint(1, 999)),
                     str(rng.randint(3, 90))])
    return rows, 1, "long headings"


def symbols(rng):
    makers = [
        ("响应时间", lambda: f"{rng.randint(20, 900)} µs", "（典型值）"),
        ("采样间隔", lambda: f"{rng.randint(1, 500)}µs", "（可调）"),
        ("分辨率", lambda: f"{rng.choice([1920, 2560, 3840])}×{rng.choice([1080, 1440, 2160])}", "（最大）"),
        ("外形尺寸", lambda: f"{rng.randint(10, 60)}×{rng.randint(10, 40)}×{rng.randint(2, 9)} cm", "（不含支架）"),
        ("激光波长", lambda: f"λ = {rng.choice([405, 532, 650, 780])} nm", "（单模）"),
        ("放大倍数", lambda: f"{rng.randint(2, 40)}×", "（光学）"),
        ("截止波长", lambda: f"λc {rng.randint(1200, 1600)} nm", "（G.652）"),
        ("抖动", lambda: f"{rng.randint(1, 99)}.{rng.randint(0, 9)} µs", "（峰峰值）"),
    ]
    rows = [["参数", "规格", "备注"]]
    for label, make, note in rng.sample(makers, 6):
        rows.append([label, make(), note])
    return rows, 1, "units and symbols"


def spaced(rng):
    products = ["USB-C 扩展坞 8合1", "iPhone 15 手机壳", "Type-C 数据线 2米", "HDMI 2.1 高清线 3m", "小米 14 Pro 钢化膜",
                "27 英寸 4K 显示器", "Wi-Fi 6 路由器 AX3000", "Kindle 保护套 6 英寸", "M.2 固态硬盘 1TB", "AA 电池 12 粒装"]
    rows = [["商品", "规格", "数量", "单价"]]
    for product in rng.sample(products, 7):
        rows.append([product, rng.choice(["黑色 标准版", "白色 Pro 版", "灰色 1 只装", "蓝色 2 件套"]),
                     str(rng.randint(1, 20)), money(rng, 9, 3000)])
    return rows, 1, "spaced mixed text"


def ledger(rng):
    summaries = ["收到货款", "支付房租", "采购原材料", "报销差旅费", "收到投资款", "支付工资", "缴纳税费", "银行利息"]
    rows = [["日期", "摘要", "借方", "贷方", "余额"]]
    balance = rng.randint(10, 90) * 1000
    for _ in range(rng.randint(6, 7)):
        amount = rng.choice([rng.randint(1, 50) * 1000, rng.randint(100, 99999) + rng.randint(0, 99) / 100])
        debit = rng.random() < 0.5
        balance += amount if debit else -amount
        cash = f"¥{amount:,.2f}"
        rows.append([f"2025-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}", rng.choice(summaries),
                     cash if debit else "", "" if debit else cash, f"¥{balance:,.2f}"])
    return rows, 1, "ledger"


def signed_money(rng, sign, lo, hi, negative=0.0):
    """An amount with its currency sign, a minus before the sign as often as `negative`."""
    value = rng.randint(lo, hi) + rng.randint(0, 99) / 100
    return ("-" if rng.random() < negative else "") + f"{sign}{value:,.2f}"


def statement(rng):
    """A bank statement: many amounts, each row's balance carried from the one before."""
    summaries = ["工资收入", "房租", "超市购物", "信用卡还款", "理财赎回", "水电燃气", "转账给张伟", "餐饮", "基金定投",
                 "退款", "利息", "手机话费"]
    rows = [["日期", "摘要", "支出", "收入", "余额"]]
    balance = rng.randint(5_000, 200_000) + rng.randint(0, 99) / 100
    for _ in range(rng.randint(8, 10)):
        amount = rng.choice([rng.randint(1, 999), rng.randint(1000, 99_999), rng.randint(1, 90) * 100]) \
            + rng.choice([0, rng.randint(1, 99) / 100])
        out = rng.random() < 0.6
        balance += -amount if out else amount
        rows.append([f"2025-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}", rng.choice(summaries),
                     f"¥{amount:,.2f}" if out else "", "" if out else f"¥{amount:,.2f}", f"¥{balance:,.2f}"])
    return rows, 1, "statement"


def accounts(rng):
    """Quarterly amounts by account in dollars, a change column with negatives."""
    names = ["Cash", "Receivables", "Inventory", "Prepaid rent", "Equipment", "Payables", "Accrued wages",
             "Deferred revenue", "Short-term debt", "Retained earnings", "Tax payable", "Interest"]
    rows = [["Account", "Q1", "Q2", "Q3", "Change"]]
    for label in rng.sample(names, rng.randint(8, 10)):
        q = [rng.randint(100, 999_999) + rng.randint(0, 99) / 100 for _ in range(3)]
        change = q[2] - q[1]
        rows.append([label] + [f"${v:,.2f}" for v in q] + [f"{'-' if change < 0 else ''}${abs(change):,.2f}"])
    return rows, 1, "accounts"


def postings(rng):
    """A journal's postings: amounts in yuan and dollars with a rate, figures of every digit."""
    accounts_ = ["银行存款", "应收账款", "原材料", "库存商品", "应付账款", "管理费用", "销售费用", "预付账款"]
    rows = [["凭证号", "科目", "外币", "汇率", "人民币"]]
    for _ in range(rng.randint(8, 10)):
        usd = rng.randint(10, 60_000) + rng.randint(0, 99) / 100
        rate = rng.randint(69_000, 73_999) / 10_000
        sign = "-" if rng.random() < 0.3 else ""
        rows.append([f"记-{rng.randint(1, 399):03d}", rng.choice(accounts_), f"{sign}${usd:,.2f}", f"{rate:.4f}",
                     f"{sign}¥{usd * rate:,.2f}"])
    return rows, 1, "postings"


def income(rng):
    """An income statement: costs in parentheses, as accountants write negatives."""
    lines = [("营业收入", 1), ("营业成本", -1), ("毛利", 0), ("销售费用", -1), ("管理费用", -1), ("研发费用", -1),
             ("财务费用", -1), ("营业利润", 0), ("所得税", -1), ("净利润", 0)]
    years = [0, 0]
    rows = [["项目", "2025年", "2024年"]]
    for label, sign in lines:
        values = []
        for y in range(2):
            if sign == 0:
                value = years[y]
            else:
                value = sign * rng.randint(100_000, 9_000_000) if sign < 0 else rng.randint(20_000_000, 90_000_000)
                years[y] += value
            values.append(value)
        rows.append([label] + [f"({grouped(-v)})" if v < 0 else grouped(v) for v in values])
    return rows, 1, "income statement"


def two_lines(rng):
    rows = [["任务", "负责人", "进展", "截止"]]
    tasks = ["接口联调", "支付回调", "报表导出", "权限改造", "日志采集", "首页改版", "消息推送"]
    notes = ["完成 80%\n待测试", "已提测\n修复中", "方案评审\n下周开发", "已上线\n观察中", "阻塞\n等待依赖"]
    for task in rng.sample(tasks, 5):
        rows.append([task, name(rng) + "\n" + rng.choice(["后端", "前端", "测试", "产品"]), rng.choice(notes),
                     f"12-{rng.randint(1, 28):02d}"])
    return rows, 1, "cells of two lines"


def two_lines_addresses(rng):
    rows = [["门店", "地址", "营业时间"]]
    for city in rng.sample(base.CITIES_CN, 5):
        rows.append([city + rng.choice(["旗舰店", "万达店", "中心店"]),
                     f"{city}市{rng.choice(['中山路', '人民路', '解放路', '建设路'])}{rng.randint(1, 300)}号\n"
                     f"{rng.randint(1, 5)}层 {rng.choice('ABC')}{rng.randint(100, 399)}",
                     rng.choice(["10:00-22:00", "09:00-21:00"]) + "\n" + rng.choice(["周一至周日", "节假日照常"])])
    return rows, 1, "cells of two lines"


def spending(rng):
    shops = ["瑞幸咖啡", "盒马鲜生", "滴滴出行", "美团外卖", "京东", "中国石化", "7-Eleven", "Apple Store", "话费充值",
             "地铁乘车"]
    rows = [["日期", "商户", "金额"]]
    for shop in rng.sample(shops, rng.randint(6, 7)):
        rows.append([f"11-{rng.randint(1, 30):02d}", shop, f"-{rng.randint(3, 899)}.{rng.randint(0, 99):02d}"])
    return rows, 1, "card spending"


def rates(rng):
    rows = [["币种", "买入", "卖出", "涨跌"]]
    for code, around in rng.sample([("美元 USD", 7.18), ("欧元 EUR", 7.86), ("日元 JPY", 0.0478), ("英镑 GBP", 9.12),
                                    ("港币 HKD", 0.921), ("澳元 AUD", 4.71), ("加元 CAD", 5.24)], 6):
        buy = around * (1 + rng.uniform(-0.01, 0.01))
        digits = 4 if around > 1 else 5
        rows.append([code, f"{buy:.{digits}f}", f"{buy * 1.006:.{digits}f}",
                     f"{rng.choice(['+', '-'])}{rng.randint(0, 99) / 100:.2f}%"])
    return rows, 1, "exchange rates"


def steps(rng):
    rows = [["日期", "步数", "距离km", "千卡"]]
    for day in ["周一", "周二", "周三", "周四", "周五", "周六", "周日"]:
        count = rng.randint(1200, 19000)
        rows.append([day, grouped(count), f"{count * 0.00071:.1f}", str(count // 28)])
    return rows, 1, "steps"


def purchases(rng):
    items = [("A4 打印纸", "70g 500张"), ("中性笔", "0.5mm 黑"), ("订书机", "24/6"), ("文件夹", "A4 蓝色"),
             ("硒鼓", "HP 88A"), ("便利贴", "76x76"), ("U 盘", "64GB"), ("白板笔", "红蓝黑")]
    rows = [["序号", "物料名称", "规格", "数量", "单价", "金额"]]
    for i, (item, size) in enumerate(rng.sample(items, rng.randint(6, 7))):
        count = rng.randint(1, 60)
        price = rng.randint(2, 480) + rng.choice([0, 0.5, 0.9])
        rows.append([str(i + 1), item, size, str(count), f"{price:.2f}", f"{count * price:,.2f}"])
    return rows, 1, "purchases"


def employees(rng):
    rows = [["emp_no", "name", "dept", "salary", "hired"]]
    names = ["alice", "bob", "carol", "dave", "erin", "frank", "grace", "heidi", "ivan", "judy"]
    for who in rng.sample(names, rng.randint(5, 7)):
        rows.append([str(rng.randint(10001, 19999)), who, rng.choice(["sales", "dev", "ops", "hr"]),
                     str(rng.randint(38, 160) * 500), f"20{rng.randint(10, 25)}-{rng.randint(1, 12):02d}-"
                                                       f"{rng.randint(1, 28):02d}"])
    return rows, 1, "employees"


def shop_orders(rng):
    rows = [["id", "客户", "城市", "total", "status"]]
    for _ in range(rng.randint(5, 7)):
        rows.append([str(rng.randint(100, 999)), name(rng), rng.choice(base.CITIES_CN),
                     f"{rng.randint(10, 9999)}.{rng.randint(0, 99):02d}", rng.choice(["paid", "shipped", "refund"])])
    return rows, 1, "shop orders"


def figures(rng, count):
    """Digits as amounts, codes and times hold them, the ones small letters blur into each other
    (0 and 8, 1 and 7, 3 and 8, 5 and 6, 6 and 8) more often than the others."""
    return "".join(rng.choice("01234567890813567986") for _ in range(count))


def amount(rng, lo_digits, hi_digits):
    whole = int(rng.choice("123456789") + figures(rng, rng.randint(lo_digits, hi_digits) - 1))
    return f"{whole:,}.{figures(rng, 2)}"


def european(value):
    return f"{value:,.2f}".replace(",", " ").replace(".", ",").replace(" ", ".")


def payments(rng):
    rows = [["日期", "单号", "时间", "金额", "手续费"]]
    for _ in range(rng.randint(6, 8)):
        rows.append([f"2026-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}", f"PO-{rng.choice('3568')}{figures(rng, 4)}",
                     f"{rng.randint(0, 23):02d}:{rng.randint(0, 5)}{figures(rng, 1)}",
                     "¥" + amount(rng, 3, 5), f"{rng.randint(0, 9)}.{figures(rng, 2)}"])
    return rows, 1, "payments"


def timesheet(rng):
    rows = [["Date", "Job", "In", "Out", "Hours", "Rate"]]
    for _ in range(rng.randint(6, 8)):
        start = rng.randint(6 * 60, 10 * 60)
        end = start + rng.randint(5 * 60, 10 * 60)
        rows.append([f"{rng.randint(1, 12):02d}/{rng.randint(1, 28):02d}/2026", f"J-{figures(rng, 4)}{rng.choice('ABEHK')}",
                     f"{start // 60:02d}:{start % 60:02d}", f"{end // 60:02d}:{end % 60:02d}",
                     f"{(end - start) / 60:.2f}", f"{rng.randint(18, 96)}.{rng.choice(['00', '50', figures(rng, 2)])}"])
    return rows, 1, "timesheet"


def shipments(rng):
    rows = [["SKU", "Qty", "Weight kg", "Unit price", "Total", "ETA"]]
    for _ in range(rng.randint(6, 8)):
        count = int(rng.choice("123456789") + figures(rng, rng.randint(0, 2)))
        price = int(rng.choice("123456789") + figures(rng, rng.randint(1, 3))) + int(figures(rng, 2)) / 100
        rows.append([f"SKU-{figures(rng, 4)}-{rng.choice('ABCDEF')}", str(count), f"{rng.randint(0, 60)}.{figures(rng, 2)}",
                     f"{price:,.2f}", f"{count * price:,.2f}", f"12-{rng.randint(1, 28):02d}"])
    return rows, 1, "shipments"


def german_statement(rng):
    """A German bank statement: points group the thousands and a comma parts the cents."""
    rows = [["Datum", "Beleg", "Betrag", "Saldo"]]
    balance = int(figures(rng, 5)) + 10_000
    for _ in range(rng.randint(6, 8)):
        cents = int(rng.choice("123456789") + figures(rng, rng.randint(2, 5)))
        balance += cents if rng.random() < 0.4 else -cents // 3
        rows.append([f"{rng.randint(1, 28):02d}.{rng.randint(1, 12):02d}.2026", f"B{figures(rng, 5)}",
                     european(cents / 100) + " €", european(balance / 100) + " €"])
    return rows, 1, "bank statement"


def balances(rng):
    """Balances of accounts kept in several currencies: an opening and a closing amount with the
    movements between, negatives where an account is overdrawn."""
    names = ["Operating", "Payroll", "Petty cash", "Euro clearing", "Sterling float", "Tax reserve", "Escrow",
             "Card settlement", "Supplier prepay", "FX hedge", "Savings", "Deposits"]
    signs = ["€", "$", "£", "¥"]
    rows = [["Account", "Opening", "In", "Out", "Closing"]]
    for label in rng.sample(names, rng.randint(8, 10)):
        sign = rng.choice(signs)
        opening = int(rng.choice("123456789") + figures(rng, rng.randint(2, 5))) + int(figures(rng, 2)) / 100
        opening = -opening if rng.random() < 0.2 else opening
        paid_in = int(rng.choice("123456789") + figures(rng, rng.randint(1, 4))) + int(figures(rng, 2)) / 100
        paid_out = int(rng.choice("123456789") + figures(rng, rng.randint(1, 5))) + int(figures(rng, 2)) / 100
        closing = opening + paid_in - paid_out

        def money_(value):
            return f"{'-' if value < 0 else ''}{sign}{abs(value):,.2f}"
        rows.append([label, money_(opening), money_(paid_in), money_(paid_out), money_(closing)])
    return rows, 1, "balances"


def claims(rng):
    """Expense claims: a claim's number, its amount, the tax in it and what is paid, a reversal
    written as a negative."""
    kinds = ["差旅费", "交通费", "餐费", "办公用品", "培训费", "通讯费", "招待费", "快递费"]
    rows = [["单号", "类别", "金额", "税额", "实付"]]
    for _ in range(rng.randint(8, 10)):
        value = int(rng.choice("123456789") + figures(rng, rng.randint(1, 4))) + int(figures(rng, 2)) / 100
        tax = round(value * rng.choice([0.03, 0.06, 0.09, 0.13]), 2)
        sign = "-" if rng.random() < 0.2 else ""
        rows.append([f"BX{figures(rng, 6)}", rng.choice(kinds), f"{sign}¥{value:,.2f}", f"{sign}{tax:,.2f}",
                     f"{sign}¥{value - tax:,.2f}"])
    return rows, 1, "expense claims"


def size_text(rng):
    """A size as a file manager writes it: bytes, or one decimal of KB, MB or GB."""
    unit = rng.choice(["bytes", "KB", "KB", "MB", "MB", "GB"])
    if unit == "bytes":
        return f"{rng.randint(12, 999)} bytes"
    return f"{rng.randint(1, 999) if unit != 'GB' else rng.randint(1, 9)}.{rng.randint(0, 9)} {unit}"


def file_list(rng):
    """A file manager's list: sizes, modification dates and times, types."""
    files = [("季度报告.docx", "Word 文档"), ("预算 2026.xlsx", "Excel 表格"), ("IMG_4821.jpg", "JPEG 图像"),
             ("setup-3.2.1.tar.gz", "压缩包"), ("会议纪要.pdf", "PDF 文档"), ("notes.txt", "纯文本"),
             ("backup_0915.zip", "压缩包"), ("合同扫描件.pdf", "PDF 文档"), ("screenshot 14.png", "PNG 图像"),
             ("main.cpp", "C++ 源码"), ("发票-10086.pdf", "PDF 文档"), ("video_0412.mp4", "MP4 视频")]
    rows = [["名称", "大小", "修改日期", "类型"]]
    for file, kind in rng.sample(files, rng.randint(7, 9)):
        rows.append([file, size_text(rng), f"2026-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d} "
                     f"{rng.randint(0, 23):02d}:{rng.randint(0, 59):02d}", kind])
    return rows, 1, "file list"


def process_list(rng):
    """A system monitor's processes: PIDs, CPU percentages, memory and start times."""
    names = ["firefox", "Xorg", "pulseaudio", "gnome-shell", "code", "python3", "sshd", "dockerd", "chromium",
             "thunderbird", "systemd", "nautilus", "postgres", "java"]
    rows = [["进程名", "PID", "CPU %", "内存", "用户", "启动时间"]]
    for proc in rng.sample(names, rng.randint(7, 9)):
        rows.append([proc, str(rng.randint(300, 48000)), f"{rng.randint(0, 99)}.{rng.randint(0, 9)}",
                     f"{rng.randint(2, 999)}.{rng.randint(0, 9)} MiB", rng.choice(["root", "li", "li", "postgres"]),
                     f"{rng.randint(0, 23):02d}:{rng.randint(0, 59):02d}:{rng.randint(0, 59):02d}"])
    return rows, 1, "process list"


def register(rng):
    """A finance program's account register: dates, payees, amounts and the running balance."""
    payees = ["Salary", "Rent", "Grocery Mart", "Electric Co.", "Coffee House", "Insurance", "Gas Station",
              "Refund", "Phone Bill", "Bookstore", "Pharmacy", "Interest"]
    rows = [["Date", "Num", "Payee", "Amount", "Balance"]]
    balance = rng.randint(1_000, 20_000) + rng.randint(0, 99) / 100
    chosen = rng.sample(payees, rng.randint(7, 9))
    dates = sorted((rng.randint(1, 12), rng.randint(1, 28)) for _ in chosen)
    for payee, (month, day) in zip(chosen, dates):
        value = rng.randint(3, 4_999) + rng.randint(0, 99) / 100
        value = value if payee in ("Salary", "Refund", "Interest") else -value
        balance += value
        rows.append([f"{month:02d}/{day:02d}/2026", str(rng.randint(1001, 1999)), payee,
                     f"{'-' if value < 0 else ''}{abs(value):,.2f}", f"{balance:,.2f}"])
    return rows, 1, "account register"


def downloads(rng):
    """A download manager: sizes, progress, speeds and times left."""
    files = ["ubuntu-24.04-desktop.iso", "LibreOffice_7.6.deb", "数据集-2026.zip", "课程录像 03.mp4",
             "firmware-v2.1.8.bin", "照片备份.tar", "report-final.pdf", "node-v20.11.tar.xz", "地图包 华东.dat"]
    rows = [["文件名", "大小", "进度", "速度", "剩余时间"]]
    for file in rng.sample(files, rng.randint(6, 8)):
        rows.append([file, f"{rng.randint(1, 999)}.{rng.randint(0, 9)} MB", f"{rng.randint(0, 100)}%",
                     f"{rng.randint(1, 999)} KB/s" if rng.random() < 0.5 else f"{rng.randint(1, 9)}.{rng.randint(0, 9)} MB/s",
                     f"{rng.randint(0, 59):02d}:{rng.randint(0, 59):02d}"])
    return rows, 1, "downloads"


def mail_list(rng):
    """A mail client's message list: senders, subjects, sizes, dates and times."""
    senders = ["张伟", "李娜", "GitHub", "王芳", "财务部", "Amazon", "刘洋", "HR 小组", "陈静", "notifications"]
    subjects = ["发票 #20431 已开具", "Re: 周五例会时间", "Your order has shipped", "11 月报销汇总", "PR #872 merged",
                "项目进度 第 3 周", "年度体检安排", "Invoice 2026-118", "机票行程单", "密码即将过期"]
    rows = [["发件人", "主题", "日期", "大小"]]
    for sender, subject in zip(rng.sample(senders, 8), rng.sample(subjects, 8)):
        rows.append([sender, subject, f"2026-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d} "
                     f"{rng.randint(0, 23):02d}:{rng.randint(0, 59):02d}", f"{rng.randint(2, 980)} KB"])
    return rows, 1, "mail list"


def music_library(rng):
    """A music player's library: track lengths, file sizes, bit rates, play counts and when added."""
    tracks = [("晴天", "周杰伦"), ("Hey Jude", "The Beatles"), ("So What", "Miles Davis"), ("海阔天空", "Beyond"),
              ("Clair de Lune", "Debussy"), ("夜空中最亮的星", "逃跑计划"), ("Bohemian Rhapsody", "Queen"),
              ("Take Five", "Dave Brubeck"), ("后来", "刘若英"), ("Hotel California", "Eagles"), ("童年", "罗大佑")]
    rows = [["Title", "Artist", "Time", "Size", "Bitrate", "Plays", "Added"]]
    for title, artist in rng.sample(tracks, rng.randint(7, 8)):
        seconds = rng.randint(150, 560)
        rate = rng.choice([128, 192, 256, 320, 320])
        rows.append([title, artist, f"{seconds // 60}:{seconds % 60:02d}", f"{seconds * rate / 8000:.1f} MB",
                     f"{rate} kbps", f"{int(rng.choice('123456789') + figures(rng, rng.randint(0, 3))):,}",
                     f"2026-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d} {rng.randint(0, 23):02d}:"
                     f"{rng.randint(0, 59):02d}"])
    return rows, 1, "music library"


def stock_list(rng):
    """A warehouse's stock: counts and values with thousands separators, turnover rates and dates."""
    goods = ["A4 打印纸", "中性笔 0.5mm", "订书机", "硒鼓 88A", "U 盘 64GB", "白板笔", "文件夹", "扫描仪",
             "路由器", "显示器支架", "鼠标垫", "移动硬盘 2TB"]
    rows = [["商品", "编号", "库存", "单价", "库存金额", "周转率", "入库日期"]]
    for item in rng.sample(goods, rng.randint(7, 8)):
        count = int(rng.choice("123456789") + figures(rng, rng.randint(0, 3)))
        price = int(rng.choice("123456789") + figures(rng, rng.randint(0, 2))) + int(figures(rng, 2)) / 100
        rows.append([item, f"{rng.choice('ABCH')}-{figures(rng, 5)}", f"{count:,}", f"{price:,.2f}",
                     f"{count * price:,.2f}", f"{rng.randint(0, 40)}.{figures(rng, 1)}%",
                     f"2026-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}"])
    return rows, 1, "stock list"


def job_list(rng):
    """A batch queue's jobs: PIDs, start times, elapsed times, CPU, memory and how far each is."""
    jobs = ["nightly-backup", "render scene 12", "转码 第3集", "索引重建", "report-q3.pdf", "数据同步", "thumbnail batch",
            "日志归档", "import orders.csv", "模型训练 v2", "mail digest"]
    rows = [["Job", "PID", "Started", "Elapsed", "CPU %", "Memory", "Done"]]
    for job in rng.sample(jobs, rng.randint(7, 8)):
        rows.append([job, str(rng.randint(1200, 65000)), f"11-{rng.randint(1, 28):02d} {rng.randint(0, 23):02d}:"
                     f"{rng.randint(0, 59):02d}", f"{rng.randint(0, 9):02d}:{rng.randint(0, 59):02d}:{rng.randint(0, 59):02d}",
                     f"{rng.randint(0, 99)}.{figures(rng, 1)}", f"{rng.randint(12, 980)}.{figures(rng, 1)} MB",
                     f"{rng.randint(0, 100)}%"])
    return rows, 1, "job list"


def contact_list(rng):
    """A shop's customers: phone numbers, order counts, amounts spent, shares and the last order's time."""
    people = [("王芳", "上海"), ("Anna Schmidt", "Berlin"), ("李娜", "杭州"), ("刘洋", "成都"), ("John Carter", "Boston"),
              ("陈静", "深圳"), ("Marta Rossi", "Milano"), ("赵磊", "武汉"), ("Kenji Sato", "Osaka"), ("周敏", "南京")]
    rows = [["Name", "Phone", "City", "Orders", "Spent", "Share", "Last order"]]
    for person, city in rng.sample(people, rng.randint(7, 8)):
        rows.append([person, f"1{rng.choice('3589')}{figures(rng, 1)}-{figures(rng, 4)}-{figures(rng, 4)}", city,
                     str(rng.randint(1, 240)), amount(rng, 2, 5), f"{rng.randint(0, 12)}.{figures(rng, 1)}%",
                     f"{rng.randint(1, 12):02d}/{rng.randint(1, 28):02d}/2026 {rng.randint(0, 23):02d}:"
                     f"{rng.randint(0, 59):02d}"])
    return rows, 1, "contact list"


def package_updates(rng):
    """A package updater's list: versions, download sizes in kB with thousands separators and
    what each update adds to or frees on the disk."""
    packages = [("firefox-esr", "115.6.0esr-1", "115.7.0esr-1"), ("libreoffice-core", "4:7.4.7-1", "4:7.4.7-1+deb12u1"),
                ("linux-image-amd64", "6.1.66-1", "6.1.69-1"), ("openssl", "3.0.11-1", "3.0.13-1"),
                ("tzdata", "2024a-0", "2024b-0"), ("python3.11", "3.11.2-6", "3.11.2-6+deb12u1"),
                ("thunderbird", "1:115.5.0-1", "1:115.6.0-1"), ("curl", "7.88.1-10", "7.88.1-10+deb12u5"),
                ("fonts-noto-cjk", "1:20220127", "1:20230817"), ("gimp", "2.10.34-1", "2.10.36-1"),
                ("vim", "2:9.0.1378", "2:9.0.2103"), ("postgresql-15", "15.5-0", "15.6-0")]
    rows = [["软件包", "当前版本", "新版本", "下载大小", "磁盘变化", "优先级"]]
    for name, old, new in rng.sample(packages, rng.randint(8, 9)):
        change = rng.randint(-900, 4_800)
        rows.append([name, old, new, f"{int(rng.choice('123456789') + figures(rng, rng.randint(1, 4))):,} kB",
                     f"{'+' if change >= 0 else '-'}{abs(change):,} kB", rng.choice(["重要", "可选", "安全", "安全"])])
    return rows, 1, "package updates"


def library_loans(rng):
    """A library's loans: card numbers, lending and due dates, days overdue, fines and renewals."""
    books = ["百年孤独", "三体", "The Pragmatic Programmer", "活着", "Clean Code", "围城", "Dune", "人类简史",
             "算法导论 第3版", "Sapiens", "红楼梦", "Design Patterns"]
    rows = [["书名", "读者证号", "借出日期", "应还日期", "逾期天数", "罚金", "续借"]]
    for book in rng.sample(books, rng.randint(7, 9)):
        month, day = rng.randint(1, 11), rng.randint(1, 28)
        late = rng.choice([0, 0, rng.randint(1, 45)])
        rows.append([book, f"R{figures(rng, 7)}", f"2026-{month:02d}-{day:02d}",
                     f"2026-{month + 1:02d}-{day:02d}", str(late), f"¥{late * 0.5:.2f}", str(rng.randint(0, 2))])
    return rows, 1, "library loans"


def time_entries(rng):
    """A time tracker's entries: dates, start and end times, hours, an hourly rate and the amount."""
    projects = ["Website redesign", "客户支持", "API migration", "年度审计", "Mobile app", "数据清洗", "Onboarding",
                "Invoice run", "培训课程", "Security review"]
    rows = [["Date", "Project", "Start", "End", "Hours", "Rate", "Amount"]]
    for project in rng.sample(projects, rng.randint(7, 9)):
        start = rng.randint(7 * 4, 11 * 4) * 15
        end = start + rng.randint(2, 36) * 15
        rate = rng.choice([45, 60, 85, 120, 150])
        hours = (end - start) / 60
        rows.append([f"{rng.randint(1, 12):02d}/{rng.randint(1, 28):02d}/2026", project,
                     f"{start // 60:02d}:{start % 60:02d}", f"{end // 60:02d}:{end % 60:02d}", f"{hours:.2f}",
                     f"${rate:.2f}", f"${hours * rate:,.2f}"])
    return rows, 1, "time entries"


def holdings(rng):
    """A fund account's holdings: codes, units, cost and current prices, market values with
    thousands separators and signed day changes in per cent."""
    funds = ["沪深300指数", "中证500ETF", "纳斯达克100", "货币基金A", "医药健康混合", "新能源车ETF", "国债ETF",
             "红利低波", "科创50", "黄金ETF", "恒生科技"]
    rows = [["代码", "名称", "持有份额", "成本价", "现价", "市值", "日涨跌"]]
    for fund in rng.sample(funds, rng.randint(7, 9)):
        units = int(rng.choice("123456789") + figures(rng, rng.randint(2, 4))) + int(figures(rng, 2)) / 100
        cost = rng.randint(500, 4_999) / 1000
        price = cost * rng.uniform(0.8, 1.25)
        change = rng.randint(-450, 450) / 100
        rows.append([f"{rng.choice('15')}{figures(rng, 5)}", fund, f"{units:,.2f}", f"{cost:.3f}", f"{price:.3f}",
                     f"{units * price:,.2f}", f"{change:+.2f}%"])
    return rows, 1, "holdings"


def hourly_weather(rng):
    """An hour-by-hour forecast: many short rows of temperatures, humidity, wind and rain."""
    rows = [["时间", "温度", "体感", "湿度", "风速", "降水"]]
    temperature = rng.uniform(2, 18)
    for hour in range(rng.randint(6, 8), rng.randint(21, 24)):
        temperature += rng.uniform(-1.5, 1.8)
        rows.append([f"{hour:02d}:00", f"{temperature:.1f}°", f"{temperature - rng.uniform(0, 4):.1f}°",
                     f"{rng.randint(35, 98)}%", f"{rng.randint(0, 12)}.{figures(rng, 1)} m/s",
                     f"{rng.choice([0, 0, 0, rng.randint(1, 80)]) / 10:.1f} mm"])
    return rows, 1, "hourly weather"


def exam_scores(rng):
    """A class's marks: student numbers, three subjects out of 150, the total and the rank."""
    names = ["王子涵", "李欣怡", "张浩然", "刘一诺", "陈雨桐", "杨梓睿", "赵思远", "黄可馨", "周子墨", "吴佳琪",
             "徐天佑", "孙语嫣"]
    rows = [["学号", "姓名", "语文", "数学", "英语", "总分", "名次"]]
    marks = []
    for name in rng.sample(names, rng.randint(9, 11)):
        scores = [rng.randint(72, 148) for _ in range(3)]
        marks.append([f"2026{figures(rng, 4)}", name] + [str(v) for v in scores] + [str(sum(scores))])
    for rank, row in enumerate(sorted(marks, key=lambda row: -int(row[5])), 1):
        row.append(str(rank))
    rows += marks
    return rows, 1, "exam scores"


def meter_readings(rng):
    """A utility's meter readings: meter numbers, the previous and current readings with
    thousands separators, the units used, a tariff and the charge."""
    streets = ["梧桐路 12 号", "Elm Street 4", "解放大道 208 号", "Harbour View 17", "青年路 3 号楼", "Mill Lane 9",
               "朝阳里 6 号", "Station Road 41", "新华街 77 号", "Orchard Close 2"]
    rows = [["表号", "地址", "上次读数", "本次读数", "用量 (kWh)", "单价", "电费"]]
    for street in rng.sample(streets, rng.randint(7, 8)):
        before = rng.randint(1_200, 48_000)
        used = rng.randint(35, 980)
        tariff = rng.choice([0.538, 0.588, 0.638, 0.8883])
        rows.append([f"DB{figures(rng, 8)}", street, f"{before:,}", f"{before + used:,}", str(used), f"{tariff:.4f}",
                     f"¥{used * tariff:,.2f}"])
    return rows, 1, "meter readings"


def departures(rng):
    """An airport's departures: flight numbers, destinations, times, gates, the delay in
    minutes and the seats still free."""
    places = ["Lisbon", "成都双流", "Helsinki", "昆明长水", "Nairobi", "Osaka Kansai", "西安咸阳", "Reykjavík",
              "Toronto Pearson", "乌鲁木齐", "Santiago"]
    rows = [["Flight", "Destination", "Departs", "Gate", "Delay (min)", "Seats free", "Fare"]]
    for place in rng.sample(places, rng.randint(7, 8)):
        hour, minute = rng.randint(6, 22), rng.choice([0, 5, 15, 20, 35, 40, 50, 55])
        rows.append([f"{rng.choice(['CA', 'MU', 'AY', 'KQ', 'TP', 'FI'])}{rng.randint(100, 9899)}", place,
                     f"{hour:02d}:{minute:02d}", f"{rng.choice('ABCDE')}{rng.randint(1, 48)}",
                     str(rng.choice([0, 0, rng.randint(5, 190)])), str(rng.randint(0, 64)),
                     f"€{rng.randint(39, 1_890):,}.{rng.choice(['00', '50', '99'])}"])
    return rows, 1, "departures"


def room_bookings(rng):
    """A guest house's bookings: rooms, guests, arrival dates, nights, the nightly rate, the
    deposit paid and what is still owed."""
    guests = ["Amara Okafor", "林嘉怡", "Tomás Herrera", "Ingrid Solberg", "陈思源", "Priya Raman", "Lukas Brandt",
              "高木 遥", "Noah Fischer", "Sofia Costa", "马文博"]
    rows = [["Room", "Guest", "Arrives", "Nights", "Rate", "Deposit", "Balance due"]]
    for guest in rng.sample(guests, rng.randint(7, 9)):
        nights, rate = rng.randint(1, 14), rng.choice([68, 85, 112, 140, 195, 260])
        deposit = rng.choice([0, rate, rate * min(nights, 2)])
        rows.append([f"{rng.randint(1, 4)}{rng.randint(1, 19):02d}", guest,
                     f"2026-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}", str(nights), f"{rate:.2f}",
                     f"{deposit:,.2f}", f"{nights * rate - deposit:,.2f}"])
    return rows, 1, "room bookings"


def fuel_log(rng):
    """A car's fuel log: dates, stations, litres and the price per litre to three places,
    what was paid, the odometer with thousands separators and the consumption since the last fill."""
    stations = ["Shell Ringstraße", "中石化 西湖加油站", "Aral Nord", "BP Harbour Rd", "中石油 东三环", "Esso Lindenhof",
                "TotalEnergies A7", "Circle K Centrum", "中海油 滨江"]
    rows = [["Date", "Station", "Litres", "€/L", "Paid", "Odometer", "L/100 km"]]
    odometer = rng.randint(18000, 96000)
    month, day = rng.randint(1, 3), rng.randint(1, 9)
    for station in rng.sample(stations, rng.randint(8, 9)):
        litres = rng.randint(2200, 5800) / 100
        price = rng.randint(1589, 1999) / 1000
        distance = rng.randint(380, 820)
        odometer += distance
        day += rng.randint(2, 6)
        if day > 28:
            month, day = month + 1, day - 28
        rows.append([f"2026-{month:02d}-{day:02d}", station, f"{litres:.2f}", f"{price:.3f}", f"{litres * price:,.2f}",
                     f"{odometer:,}", f"{litres / distance * 100:.1f}"])
    return rows, 1, "fuel log"


def invoices_due(rng):
    """Invoices a small firm has sent: numbers, customers, issue and due dates, net, tax and
    gross amounts with thousands separators, and the days overdue."""
    customers = ["Nordwind GmbH", "杭州青禾科技", "Larsen & Vik AS", "Café Moreau", "深圳远航物流", "Ostrava Steel",
                 "Green Leaf Ltd", "上海明川设计", "Atelier Rossi", "Kowalski Sp. z o.o."]
    rows = [["Invoice", "Customer", "Issued", "Due", "Net", "Tax", "Gross", "Overdue"]]
    number = rng.randint(2026001, 2026400)
    for customer in rng.sample(customers, rng.randint(8, 9)):
        number += rng.randint(1, 9)
        net = rng.randint(12000, 4800000) / 100
        tax = round(net * rng.choice([0.06, 0.13, 0.19, 0.2]), 2)
        month, day = rng.randint(8, 10), rng.randint(1, 28)
        rows.append([f"INV-{number}", customer, f"2026-{month:02d}-{day:02d}", f"2026-{month + 1:02d}-{day:02d}",
                     f"{net:,.2f}", f"{tax:,.2f}", f"{net + tax:,.2f}", str(rng.choice([0, 0, 3, 12, 27, 41]))])
    return rows, 1, "invoices due"


# ---------------------------------------------------------------------------------------
# Looks of web tables (CSS), beside make_tablesets.py's LOOKS.

LOOKS = dict(base.LOOKS)
LOOKS.update({
    "dashed-frame": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'DejaVu Sans', 'Noto Sans CJK SC'; color: #222222;
                border: 1px solid #555555; }
        th, td { padding: 6px 14px; text-align: left; border-bottom: 1px dashed #8a8a8a; }
        th { font-weight: bold; border-bottom: 1px solid #555555; }"""),
    "dashed-grid": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'Nimbus Sans', 'Noto Sans CJK SC'; color: #1a1a1a;
                border: 1px solid #666666; }
        th, td { padding: 5px 12px; border-left: 1px solid #666666; border-bottom: 1px dashed #9a9a9a; }
        th { background: #eef1f4; }"""),
    "dotted-gradient": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'Nimbus Sans', 'Noto Sans CJK SC'; color: #1d1d1d;
                border: 1px solid #3a3a3a; }
        th, td { padding: 6px 14px 7px 14px; text-align: right;
                 background: radial-gradient(circle, #5a5a5a 0.7px, transparent 0.9px) left bottom / 4px 2px repeat-x; }
        th:first-child, td:first-child { text-align: left; }
        th { font-weight: bold; }"""),
    "dotted-gradient-tinted": ("#f6f3ea", """
        table { border-collapse: collapse; font: 13px 'DejaVu Sans', 'Noto Sans CJK SC'; color: #2b2b2b;
                border: 1.5px solid #6b5d3f; }
        th, td { padding: 5px 10px 6px 10px; text-align: left;
                 background: radial-gradient(circle, #8a7a55 0.8px, transparent 1px) left bottom / 5px 2px repeat-x; }
        td:nth-child(n+4) { text-align: right; }
        th { font-weight: 600; }"""),
    "rounded": ("#ffffff", """
        table { border-collapse: separate; border-spacing: 0; font: 14px 'DejaVu Sans', 'Noto Sans CJK SC';
                color: #24292f; border: 2px solid #b8c0c8; border-radius: 8px; overflow: hidden; }
        th, td { padding: 7px 14px; text-align: left; border-bottom: 1px solid #d8dee4; }
        tbody tr:last-child td { border-bottom: none; }
        th { background: #f6f8fa; font-weight: 600; }"""),
    "marks-plain": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'DejaVu Sans', 'Noto Sans CJK SC'; color: #202122; }
        th, td { border: 1px solid #a2a9b1; padding: 4px 12px; }
        th { background: #eaecf0; }
        td + td { text-align: center; }"""),
    "marks-coloured": ("#ffffff", """
        table { border-collapse: collapse; font: 15px 'Nimbus Sans', 'Noto Sans CJK SC'; color: #1f2328; }
        th, td { border: 1px solid #d0d7de; padding: 6px 13px; }
        th { font-weight: 600; background: #f6f8fa; }
        td + td { text-align: center; }
        .yes { color: #1a7f37; font-weight: bold; } .no { color: #cf222e; font-weight: bold; }"""),
    "close-headings": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'DejaVu Sans', 'Noto Sans CJK SC'; color: #222222; }
        th, td { padding: 4px 5px; }
        th { font-weight: bold; border-bottom: 1px solid #888888; }
        th:nth-child(odd), td:nth-child(odd) { text-align: left; }
        th:nth-child(even), td:nth-child(even) { text-align: right; }"""),
    "chevron-band": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'Nimbus Sans', 'Noto Sans CJK SC'; color: #1b1f24; }
        th, td { border-bottom: 1px solid #d0d7de; padding: 7px 14px; text-align: left; }
        thead th { background: #1f3a5f; color: #ffffff; font-weight: 600; }
        th svg { margin-left: 10px; vertical-align: middle; }"""),
    "grid-icons-light": ("#ffffff", """
        table { border-collapse: collapse; font: 13px 'Noto Sans CJK SC'; color: #202124; }
        th, td { border-bottom: 1px solid #e0e0e0; padding: 8px 12px; text-align: left; }
        thead th { background: #f1f3f4; color: #3c4043; font-weight: 500; border-bottom: 1px solid #c6c6c6; }
        th svg { margin-left: 6px; vertical-align: -2px; color: #80868b; }"""),
    "grid-icons-dark": ("#1f1f1f", """
        table { border-collapse: collapse; font: 13px 'Noto Sans CJK SC'; color: #e8eaed; }
        th, td { border-bottom: 1px solid #3c4043; padding: 8px 12px; text-align: left; }
        thead th { background: #2d2f31; color: #bdc1c6; font-weight: 500; border-bottom: 1px solid #5f6368; }
        th svg { margin-left: 6px; vertical-align: -2px; color: #9aa0a6; }"""),
    "filter-band": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'Nimbus Sans', 'Noto Sans CJK SC'; color: #000000; }
        th, td { border: 1px solid #8eaadb; padding: 4px 8px; }
        th { background: #4472c4; color: #ffffff; font-weight: bold; text-align: left; padding-right: 4px; }
        th .filter { display: inline-block; margin-left: 14px; width: 13px; height: 13px; line-height: 13px;
                     border: 1px solid #9aa3ad; background: #ffffff; color: #333333; font-size: 9px;
                     text-align: center; vertical-align: middle; }
        tbody tr:nth-child(even) { background: #d9e2f3; }"""),
    "ledger-mono-dejavu": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'DejaVu Sans Mono', 'Noto Sans Mono CJK SC'; color: #1a1a1a; }
        th, td { border: 1px solid #c8c8c8; padding: 4px 10px; }
        td:nth-child(n+3) { text-align: right; }
        th { background: #f0f0f0; }"""),
    "ledger-mono-nimbus": ("#fdfdfb", """
        table { border-collapse: collapse; font: 13px 'Nimbus Mono PS', 'Noto Sans Mono CJK SC'; color: #202020; }
        th, td { border-bottom: 1px solid #bbbbbb; padding: 5px 12px; }
        td:nth-child(n+3) { text-align: right; }
        th { border-bottom: 2px solid #444444; text-align: left; }"""),
    # Tabular figures of a proportional font: the digits of one width, the rest as the font sets it.
    "tabular-sans": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'Noto Sans CJK SC'; color: #1f2328;
                font-variant-numeric: tabular-nums; }
        th, td { border-bottom: 1px solid #d0d7de; padding: 6px 12px; }
        td:nth-child(n+3) { text-align: right; }
        th { text-align: left; font-weight: bold; background: #f6f8fa; }"""),
    "tabular-nimbus": ("#fafafa", """
        table { border-collapse: collapse; font: 13px 'Nimbus Sans', 'Noto Sans CJK SC'; color: #222222;
                font-variant-numeric: tabular-nums; border: 1px solid #9e9e9e; }
        th, td { border: 1px solid #cfcfcf; padding: 4px 10px; }
        td:nth-child(n+2) { text-align: right; }
        th { background: #e8eaf0; }"""),
    "ledger-mono-dark": ("#1e1e1e", """
        table { border-collapse: collapse; font: 12px 'DejaVu Sans Mono', 'Noto Sans CJK SC'; color: #d4d4d4; }
        th, td { border-bottom: 1px solid #3c3c3c; padding: 5px 12px; }
        td:nth-child(n+3) { text-align: right; }
        th { color: #9cdcfe; text-align: left; border-bottom: 1px solid #6a6a6a; }"""),
    "ledger-mono-nimbus-dark": ("#16202a", """
        table { border-collapse: collapse; font: 15px 'Nimbus Mono PS', 'Noto Sans CJK SC'; color: #e6edf3; }
        th, td { border: 1px solid #30404f; padding: 4px 10px; }
        td:nth-child(n+3) { text-align: right; }
        th { background: #223140; color: #ffffff; }"""),
    "ledger-mono-small": ("#ffffff", """
        table { border-collapse: collapse; font: 11px 'Noto Sans CJK SC'; color: #111111; }
        td:nth-child(n+3) { font-family: 'DejaVu Sans Mono'; text-align: right; }
        th, td { border: 1px solid #b0b0b0; padding: 3px 8px; }
        th { background: #eef3e8; }"""),
    "mono-noto-12": ("#ffffff", """
        table { border-collapse: collapse; font: 12px 'Noto Sans Mono CJK SC'; color: #1b1b1b; }
        th, td { border-bottom: 1px solid #d6d6d6; padding: 4px 10px; }
        td:nth-child(n+2) { text-align: right; }
        th { text-align: left; border-bottom: 1px solid #8c8c8c; }
        tbody tr:nth-child(even) { background: #f5f7fa; }"""),
    "mono-dejavu-10": ("#ffffff", """
        table { border-collapse: collapse; font: 10px 'DejaVu Sans Mono', 'Noto Sans CJK SC'; color: #000000; }
        th, td { border: 1px solid #bcbcbc; padding: 2px 6px; }
        td:nth-child(n+3) { text-align: right; }
        th { background: #e4ecf7; }"""),
    "mono-dejavu-11-dark": ("#1b1d23", """
        table { border-collapse: collapse; font: 11px 'DejaVu Sans Mono', 'Noto Sans CJK SC'; color: #c8ccd4; }
        th, td { border-bottom: 1px solid #353a45; padding: 4px 9px; }
        td:nth-child(n+2) { text-align: right; }
        th { color: #e5c07b; text-align: left; }"""),
    "mono-noto-13-dark": ("#101418", """
        table { border-collapse: collapse; font: 13px 'Noto Sans Mono CJK SC'; color: #dfe6ee; }
        th, td { border: 1px solid #2e3946; padding: 3px 9px; }
        td:nth-child(n+2) { text-align: right; }
        th { background: #1b2530; color: #9fc4ff; }"""),
    "mono-dejavu-12": ("#fcfcfc", """
        table { border-collapse: collapse; font: 12px 'DejaVu Sans Mono', 'Noto Sans CJK SC'; color: #24292e; }
        th, td { border-top: 1px solid #e1e4e8; padding: 5px 10px; }
        td:nth-child(n+3) { text-align: right; }
        th { text-align: left; border-top: none; border-bottom: 2px solid #d1d5da; }"""),
    "mono-noto-14": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'Noto Sans Mono CJK SC'; color: #202020; }
        th, td { border: 1px solid #c4c4c4; padding: 3px 8px; }
        td:nth-child(n+3) { text-align: right; }
        th { background: #f3f3f3; font-weight: normal; }"""),
    "mono-nimbus-11": ("#ffffff", """
        table { border-collapse: collapse; font: 11px 'Nimbus Mono PS', 'Noto Sans CJK SC'; color: #1a1a1a; }
        th, td { border: 1px solid #c8c8c8; padding: 3px 8px; }
        td:nth-child(n+3) { text-align: right; }
        th { background: #eef1f5; }"""),
    "tabular-dejavu-bold": ("#fdfdfd", """
        table { border-collapse: collapse; font: 11px 'DejaVu Sans', 'Noto Sans CJK SC'; color: #1d1d1f;
                font-variant-numeric: tabular-nums; }
        th, td { border-bottom: 1px solid #dadce0; padding: 4px 10px; }
        td:nth-child(n+2) { text-align: right; font-weight: bold; }
        th { text-align: left; color: #5f6368; }"""),
    "mono-noto-11": ("#f8f8f4", """
        table { border-collapse: collapse; font: 11px 'Noto Sans Mono CJK SC'; color: #111111; }
        th, td { border-bottom: 1px solid #cfcfc4; padding: 4px 8px; }
        td:nth-child(n+3) { text-align: right; }
        th { text-align: left; border-bottom: 1px solid #777766; }"""),
    "two-line": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'DejaVu Sans', 'Noto Sans CJK SC'; color: #202122; }
        th, td { border: 1px solid #a2a9b1; padding: 4px 10px; vertical-align: middle; line-height: 1.35; }
        th { background: #eaecf0; }"""),
    "two-line-striped": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'Nimbus Sans', 'Noto Sans CJK SC'; color: #1f2328; }
        th, td { border-bottom: 1px solid #d0d7de; padding: 6px 14px; text-align: left; vertical-align: top;
                 line-height: 1.3; }
        th { border-bottom: 2px solid #57606a; }
        tbody tr:nth-child(even) { background: #f6f8fa; }"""),
    "income": ("#ffffff", """
        table { border-collapse: collapse; font: 15px 'DejaVu Serif', 'Noto Serif CJK SC'; color: #111111; }
        th, td { padding: 4px 16px; text-align: right; }
        th:first-child, td:first-child { text-align: left; }
        thead th { border-top: 2px solid #111; border-bottom: 1px solid #111; }
        tbody tr:last-child td { border-bottom: 2px solid #111; font-weight: bold; }
        p.caption { font: bold 15px 'Noto Sans CJK SC'; margin: 0 0 8px 0; color: #111; }"""),
})

CHEVRONS = ('<svg width="9" height="14" viewBox="0 0 9 14"><polyline points="1,5 4.5,1.5 8,5" fill="none" '
            'stroke="#9fb3c8" stroke-width="1.5"/><polyline points="1,9 4.5,12.5 8,9" fill="none" stroke="#9fb3c8" '
            'stroke-width="1.5"/></svg>')
# A data grid's controls: an arrow the column is sorted by and a funnel to filter it, both
# drawn as strokes in the heading's grey.
GRID_ICONS = ('<svg width="10" height="12" viewBox="0 0 10 12"><path d="M5 11 V2 M1.5 5.5 L5 2 L8.5 5.5" fill="none" '
              'stroke="currentColor" stroke-width="1.4"/></svg>'
              '<svg width="12" height="12" viewBox="0 0 12 12"><path d="M1 2 H11 L7 6.5 V10.5 L5 11.5 V6.5 Z" '
              'fill="none" stroke="currentColor" stroke-width="1.2" stroke-linejoin="round"/></svg>')
FILTER_BUTTON = '<span class="filter">▾</span>'


def web_page(rows, head, look, above=(), header_extra=""):
    """A page with the table in `look`, the lines `above` set as its caption."""
    page, css = LOOKS[look]
    marked = base.table_element(rows, head, header_extra)
    marked = marked.replace(">✓<", '><span class="yes">✓</span><').replace(">✗<", '><span class="no">✗</span><')
    caption = "".join(f'<p class="caption">{html.escape(line)}</p>' for line in above)
    return f"""<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"><style>
        html, body {{ margin: 0; background: {page}; }}
        body {{ padding: 24px; }}
        th, td {{ white-space: nowrap; }}
        {css}
        </style></head><body>{caption}{marked}</body></html>"""


# ---------------------------------------------------------------------------------------
# Whole windows. Each returns (page html, lines above the table, lines below, desktop
# colour the window is cut from, viewport size).

def chat_window(rows, head, dark):
    ink, paper, pane, bubble, rule, grey = (("#e6e6e6", "#1f2023", "#27282c", "#33353a", "#45474d", "#9a9ca3") if dark
                                             else ("#1f2329", "#ffffff", "#f5f6f7", "#ffffff", "#dee0e3", "#8f959e"))
    head_fill = "#3a3c42" if dark else "#f2f3f5"
    above = ["产品讨论组（12）", "王伟 10:32", "本周订单汇总如下，麻烦大家核对一下："]
    below = ["有问题今天下班前告诉我，谢谢！", "取消 发送(S)"]
    page = f"""<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"><style>
      html, body {{ margin: 0; background: #3a6ea5; }}
      .win {{ display: inline-block; margin: 20px; width: 820px; background: {pane}; color: {ink};
              font: 14px 'Noto Sans CJK SC'; border: 1px solid {rule}; }}
      .title {{ height: 38px; line-height: 38px; background: {paper}; border-bottom: 1px solid {rule};
                text-align: center; font-weight: 500; position: relative; }}
      .title .ctl {{ position: absolute; right: 14px; top: 13px; }}
      .title .ctl i {{ display: inline-block; width: 11px; height: 11px; border-radius: 6px; margin-left: 8px;
                       background: {grey}; }}
      .msgs {{ padding: 16px 20px 8px 20px; }}
      .msg {{ display: flex; margin-bottom: 14px; }}
      .avatar {{ width: 34px; height: 34px; border-radius: 17px; background: #3370ff; flex: none;
                 margin-right: 10px; }}
      .who {{ font-size: 12px; color: {grey}; margin-bottom: 4px; }}
      .bubble {{ background: {bubble}; border-radius: 6px; padding: 9px 12px; display: inline-block;
                 border: 1px solid {rule}; }}
      table {{ border-collapse: separate; border-spacing: 0; border: 1px solid {rule}; border-radius: 6px;
               background: {bubble}; }}
      th, td {{ white-space: nowrap; border-right: 1px solid {rule}; border-bottom: 1px solid {rule};
                padding: 6px 12px; text-align: left; }}
      th:last-child, td:last-child {{ border-right: none; }}
      tbody tr:last-child td {{ border-bottom: none; }}
      th {{ background: {head_fill}; font-weight: 500; }}
      .input {{ background: {paper}; border-top: 1px solid {rule}; padding: 10px 20px 12px 20px; }}
      .tools i {{ display: inline-block; width: 18px; height: 18px; border: 2px solid {grey}; border-radius: 4px;
                  margin-right: 14px; }}
      .box {{ height: 54px; }}
      .buttons {{ text-align: right; }}
      .buttons span {{ display: inline-block; padding: 5px 16px; border-radius: 4px; margin-left: 8px;
                       border: 1px solid {rule}; }}
      .buttons .send {{ background: #3370ff; color: #ffffff; border-color: #3370ff; }}
    </style></head><body><div class="win">
      <div class="title">{html.escape(above[0])}<span class="ctl"><i></i><i></i><i></i></span></div>
      <div class="msgs">
        <div class="msg"><div class="avatar"></div><div><div class="who">{html.escape(above[1])}</div>
          <div class="bubble">{html.escape(above[2])}</div></div></div>
        <div class="msg"><div class="avatar"></div><div><div class="who">&nbsp;</div>
          {base.table_element(rows, head)}</div></div>
        <div class="msg"><div class="avatar"></div><div><div class="bubble">{html.escape(below[0])}</div></div></div>
      </div>
      <div class="input"><div class="tools"><i></i><i></i><i></i><i></i></div><div class="box"></div>
        <div class="buttons"><span>取消</span><span class="send">发送(S)</span></div></div>
    </div></body></html>"""
    return page, above, below, "#3a6ea5", (1100, 1000)


def mobile_screen(rows, head, dark, title, above_line, below_line, button, style):
    """A mobile page as a phone shows it (Chromium's viewport at a phone's size and device
    pixel ratio): status bar, navigation bar, a switch of three or a line above the table,
    a line below it, a button and a bottom tab bar. `style` is "lines" (hairline rules
    between rows), "zebra" (banded rows, no lines) or "card" (a ruled table on a card)."""
    ink, paper, pane, rule, grey, accent, band = (
        ("#f2f2f7", "#000000", "#1c1c1e", "#38383a", "#8e8e93", "#0a84ff", "#2c2c2e") if dark
        else ("#1c1c1e", "#ffffff", "#f2f2f7", "#d1d1d6", "#8e8e93", "#007aff", "#f4f5f7"))
    table_css = {
        "lines": f"th, td {{ padding: 11px 6px; border-bottom: 0.5px solid {rule}; text-align: left; }}"
                 f" th {{ color: {grey}; font-weight: 500; font-size: 13px; }}"
                 " td:last-child, th:last-child { text-align: right; }",
        "zebra": f"th, td {{ padding: 9px 7px; text-align: right; }} th:first-child, td:first-child {{ text-align: left; }}"
                 f" th {{ font-weight: 600; }} tbody tr:nth-child(odd) {{ background: {band}; }}",
        "card": f"table {{ border: 1px solid {rule}; }} th, td {{ padding: 8px 8px; border: 1px solid {rule};"
                f" text-align: center; }} th {{ background: {band}; font-weight: 600; }}",
        # No lines, no bands, under a coloured app bar.
        "plain": "th, td { padding: 8px 4px; text-align: left; } th { font-weight: 700; font-size: 14px; }"
                 " td:nth-child(n+2), th:nth-child(n+2) { text-align: right; }",
    }[style]
    bar = ("#6750a4", "#ffffff", "#4f378b") if style == "plain" else (paper, ink, paper)
    switch = ""
    lines_above = ["9:41", title]
    if above_line:
        lines_above.append(above_line)
    else:
        switch = '<div class="seg"><span>日</span><span class="on">周</span><span>月</span></div>'
        lines_above.append("日 周 月")
    tabs = ["首页", "账单", "统计", "我的"]
    page = f"""<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8">
    <meta name="viewport" content="width=device-width, initial-scale=1"><style>
      html, body {{ margin: 0; background: {pane}; color: {ink}; font: 15px 'Noto Sans CJK SC'; }}
      .status {{ height: 44px; display: flex; align-items: center; justify-content: space-between;
                 padding: 0 22px 0 28px; font: 600 15px 'Nimbus Sans'; background: {bar[2]}; color: {bar[1]}; }}
      .bars i {{ display: inline-block; width: 3px; margin-right: 2px; background: {ink}; border-radius: 1px; }}
      .wifi {{ display: inline-block; width: 14px; height: 7px; border: 3px solid {ink}; border-bottom: none;
               border-radius: 10px 10px 0 0; margin: 0 6px; }}
      .battery {{ display: inline-block; width: 22px; height: 10px; border: 1.5px solid {grey}; border-radius: 3px;
                  padding: 1px; vertical-align: middle; }}
      .battery b {{ display: block; width: 70%; height: 100%; background: {ink}; border-radius: 1px; }}
      .nav {{ height: 44px; display: flex; align-items: center; justify-content: space-between; padding: 0 12px;
              background: {bar[0]}; color: {bar[1]}; border-bottom: 0.5px solid {rule}; }}
      .nav .back {{ width: 10px; height: 10px; border-left: 2.5px solid {accent}; border-bottom: 2.5px solid {accent};
                    transform: rotate(45deg); margin-left: 6px; }}
      .nav .title {{ font-weight: 600; font-size: 17px; }}
      .nav .more i {{ display: inline-block; width: 4px; height: 4px; border-radius: 2px; background: {accent};
                      margin-left: 3px; }}
      .body {{ padding: 14px 16px 0 16px; }}
      .note {{ color: {grey}; font-size: 13px; margin: 2px 0 10px 2px; }}
      .seg {{ display: flex; background: {band}; border-radius: 8px; padding: 2px; margin-bottom: 12px; }}
      .seg span {{ flex: 1; text-align: center; padding: 5px 0; font-size: 13px; border-radius: 7px; }}
      .seg .on {{ background: {paper}; box-shadow: 0 1px 3px rgba(0,0,0,0.2); font-weight: 600; }}
      .sheet {{ background: {paper}; border-radius: 12px; padding: 4px 10px; }}
      table {{ border-collapse: collapse; width: 100%; }}
      th, td {{ white-space: nowrap; }}
      {table_css}
      .below {{ margin: 12px 2px; font-size: 14px; }}
      .button {{ margin: 18px 0 0 0; background: {accent}; color: #ffffff; text-align: center; padding: 12px 0;
                 border-radius: 10px; font-size: 16px; font-weight: 500; }}
      .tabs {{ position: fixed; left: 0; right: 0; bottom: 0; height: 64px; background: {paper};
               border-top: 0.5px solid {rule}; display: flex; }}
      .tabs div {{ flex: 1; text-align: center; font-size: 10px; color: {grey}; padding-top: 7px; }}
      .tabs div.on {{ color: {accent}; }}
      .tabs i {{ display: block; margin: 0 auto 3px auto; width: 20px; height: 20px; border: 2px solid currentColor;
                 box-sizing: border-box; border-radius: 5px; }}
      .tabs div:nth-child(2) i {{ border-radius: 10px; }}
      .tabs div:nth-child(4) i {{ border-radius: 10px 10px 3px 3px; }}
    </style></head><body>
      <div class="status"><span>9:41</span><span><span class="bars"><i style="height:4px"></i><i style="height:6px"></i>
        <i style="height:8px"></i><i style="height:10px"></i></span><span class="wifi"></span>
        <span class="battery"><b></b></span></span></div>
      <div class="nav"><span class="back"></span><span class="title">{html.escape(title)}</span>
        <span class="more"><i></i><i></i><i></i></span></div>
      <div class="body">
        {switch or f'<div class="note">{html.escape(above_line)}</div>'}
        <div class="sheet">{base.table_element(rows, head)}</div>
        <div class="below">{html.escape(below_line)}</div>
        <div class="button">{html.escape(button)}</div>
      </div>
      <div class="tabs">{"".join(f'<div class="{"on" if i == 1 else ""}"><i></i>{t}</div>' for i, t in enumerate(tabs))}</div>
    </body></html>"""
    below = [below_line, button, " ".join(tabs)]
    return page, lines_above, below, None, (390, 780)


def app_screen(rows, head, dark, style, title, section, note, button):
    """A phone app's screen drawn as the platforms' own apps are (Chromium at a phone's
    viewport and device pixel ratio). `style` "inset" is an inset grouped list: a large
    title, a search field, a section's name, the table on a rounded card with hairlines
    between its rows starting a margin in from the card's left, a note, a button, a tab bar
    with icons and the home indicator. "material" is an app bar in the brand colour with a
    menu icon, tabs with the current one underlined, the table's rows parted by rules
    across the screen, a round floating button over its corner, a navigation bar with a pill
    round the current icon and the gesture bar."""
    ink, paper, pane, rule, grey, accent = (
        ("#ffffff", "#1c1c1e", "#000000", "#3a3a3c", "#98989f", "#0a84ff") if dark
        else ("#000000", "#ffffff", "#f2f2f7", "#c6c6c8", "#8a8a8e", "#007aff"))
    tabs = ["概览", "明细", "趋势", "设置"]
    if style == "inset":
        head_cells = "th { color: %s; font-weight: 400; font-size: 13px; }" % grey
        page_css = f"""
          .status {{ height: 47px; display: flex; align-items: center; justify-content: space-between;
                     padding: 0 30px 0 36px; font: 600 16px 'Nimbus Sans'; }}
          .island {{ width: 120px; height: 34px; border-radius: 17px; background: #000000; }}
          .large {{ font: 700 32px 'Noto Sans CJK SC'; padding: 6px 16px 8px 16px; }}
          .search {{ margin: 0 16px 18px 16px; background: {'#1c1c1e' if dark else '#e3e3e8'}; border-radius: 10px;
                     padding: 7px 10px; color: {grey}; font-size: 16px; }}
          .section {{ color: {grey}; font-size: 13px; margin: 0 32px 6px 32px; }}
          .card {{ margin: 0 16px; background: {paper}; border-radius: 10px; padding: 0 0 0 16px; }}
          table {{ border-collapse: collapse; width: 100%; font-size: 16px; }}
          th, td {{ padding: 11px 16px 11px 0; text-align: left; border-bottom: 0.5px solid {rule}; }}
          tr:last-child td {{ border-bottom: none; }}
          td:last-child, th:last-child {{ text-align: right; }}
          {head_cells}
          .note {{ color: {grey}; font-size: 13px; margin: 8px 32px 0 32px; }}
          .button {{ margin: 22px 16px 0 16px; background: {paper}; color: {accent}; text-align: center;
                     padding: 12px 0; border-radius: 10px; font-size: 17px; }}
          .tabs {{ position: fixed; left: 0; right: 0; bottom: 0; height: 83px; background: {paper if dark else '#f9f9f9'};
                   border-top: 0.5px solid {rule}; display: flex; }}
          .tabs div {{ flex: 1; text-align: center; font-size: 10px; color: {grey}; padding-top: 6px; }}
          .tabs div.on {{ color: {accent}; }}
          .tabs i {{ display: block; margin: 0 auto 2px auto; width: 24px; height: 22px; background: currentColor;
                     border-radius: 6px; }}
          .tabs div:nth-child(2) i {{ border-radius: 12px; }}
          .home {{ position: fixed; bottom: 8px; left: 50%; margin-left: -67px; width: 134px; height: 5px;
                   border-radius: 3px; background: {ink}; }}"""
        body = f"""
          <div class="status"><span>9:41</span><span class="island"></span><span>5G ▮▮▮</span></div>
          <div class="large">{html.escape(title)}</div>
          <div class="search">搜索</div>
          <div class="section">{html.escape(section)}</div>
          <div class="card">{base.table_element(rows, head)}</div>
          <div class="note">{html.escape(note)}</div>
          <div class="button">{html.escape(button)}</div>
          <div class="tabs">{"".join(f'<div class="{"on" if i == 1 else ""}"><i></i>{t}</div>' for i, t in enumerate(tabs))}</div>
          <div class="home"></div>"""
        above = ["9:41 5G", title, "搜索", section]
        below = [note, button, " ".join(tabs)]
        size = (390, 844)
    else:
        brand, on_brand, pill = ("#004a77", "#cfe5ff", "#004a77") if dark else ("#0061a4", "#ffffff", "#d1e4ff")
        page_css = f"""
          .status {{ height: 28px; display: flex; align-items: center; justify-content: space-between;
                     padding: 0 16px; font: 500 14px 'Nimbus Sans'; background: {brand}; color: {on_brand}; }}
          .bar {{ height: 64px; display: flex; align-items: center; background: {brand}; color: {on_brand};
                  padding: 0 16px; font-size: 22px; }}
          .menu {{ width: 18px; margin-right: 28px; }}
          .menu i {{ display: block; height: 2px; background: {on_brand}; margin: 4px 0; }}
          .tabrow {{ display: flex; background: {brand}; color: {on_brand}; font-size: 14px; font-weight: 500; }}
          .tabrow span {{ flex: 1; text-align: center; padding: 12px 0 10px 0; opacity: 0.75; }}
          .tabrow span.on {{ opacity: 1; border-bottom: 3px solid {on_brand}; }}
          .list {{ background: {paper}; padding: 8px 0 0 0; }}
          table {{ border-collapse: collapse; width: 100%; font-size: 15px; }}
          th, td {{ padding: 14px 16px; text-align: left; border-bottom: 1px solid {rule}; }}
          th {{ font-weight: 500; font-size: 13px; color: {accent if dark else '#0061a4'}; }}
          td:nth-child(n+2), th:nth-child(n+2) {{ text-align: right; }}
          .note {{ color: {grey}; font-size: 13px; padding: 12px 16px; background: {paper}; }}
          .fab {{ position: fixed; right: 16px; bottom: 96px; width: 56px; height: 56px; border-radius: 16px;
                  background: {pill}; color: {brand if not dark else on_brand}; font: 28px 'DejaVu Sans';
                  text-align: center; line-height: 56px; box-shadow: 0 3px 6px rgba(0,0,0,0.3); }}
          .nav {{ position: fixed; left: 0; right: 0; bottom: 0; height: 80px; background: {pane if dark else '#eef1f8'};
                  display: flex; }}
          .nav div {{ flex: 1; text-align: center; font-size: 12px; color: {ink}; padding-top: 12px; }}
          .nav i {{ display: block; margin: 0 auto 4px auto; width: 24px; height: 18px; border: 2px solid {ink};
                    border-radius: 4px; }}
          .nav div.on i {{ width: 56px; height: 28px; border: none; border-radius: 14px; background: {pill}; margin-top: -5px; }}
          .gesture {{ position: fixed; bottom: 6px; left: 50%; margin-left: -54px; width: 108px; height: 4px;
                      border-radius: 2px; background: {grey}; }}"""
        body = f"""
          <div class="status"><span>10:24</span><span>▾ ◢ ▮</span></div>
          <div class="bar"><span class="menu"><i></i><i></i><i></i></span><span>{html.escape(title)}</span></div>
          <div class="tabrow"><span>{html.escape(section)}</span><span class="on">明细</span><span>图表</span></div>
          <div class="list">{base.table_element(rows, head)}</div>
          <div class="note">{html.escape(note)}</div>
          <div class="fab">+</div>
          <div class="nav">{"".join(f'<div class="{"on" if i == 1 else ""}"><i></i>{t}</div>' for i, t in enumerate(tabs))}</div>
          <div class="gesture"></div>"""
        above = ["10:24", title, f"{section} 明细 图表"]
        below = [note, "+", " ".join(tabs)]
        size = (412, 892)
    page = f"""<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8">
    <meta name="viewport" content="width=device-width, initial-scale=1"><style>
      html, body {{ margin: 0; background: {pane}; color: {ink}; font: 15px 'Noto Sans CJK SC'; }}
      th, td {{ white-space: nowrap; }}
      {page_css}
    </style></head><body>{body}</body></html>"""
    return page, above, below, None, size


def web_sheet(rows, head, dark, file_name, cell, formula, total):
    """A spreadsheet in a browser: the document's title bar, a menu, a toolbar, the name box
    and the formula bar above the sheet's ruled cells, the sheet tabs and a sum line below."""
    ink, paper, chrome, rule, grid, grey, accent = (
        ("#e3e3e3", "#1f1f1f", "#2b2b2b", "#444746", "#3c3c3c", "#9aa0a6", "#8ab4f8") if dark
        else ("#1f1f1f", "#ffffff", "#f9fbfd", "#c7c7c7", "#e2e2e2", "#5f6368", "#0b57d0"))
    menus = ["文件", "编辑", "查看", "插入", "格式", "数据", "工具", "帮助"]
    sheets = ["采购", "库存", "汇总"]
    page = f"""<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"><style>
      html, body {{ margin: 0; background: #5b6670; }}
      .win {{ display: inline-block; margin: 18px; width: 900px; background: {chrome}; color: {ink};
              font: 13px 'Noto Sans CJK SC'; border: 1px solid {rule}; }}
      .top {{ display: flex; align-items: center; padding: 8px 12px 2px 12px; }}
      .logo {{ width: 22px; height: 28px; background: #188038; border-radius: 3px; margin-right: 10px; }}
      .doc {{ font-size: 17px; }}
      .star {{ width: 12px; height: 12px; border: 1.5px solid {grey}; margin-left: 10px; transform: rotate(45deg); }}
      .share {{ margin-left: auto; background: #c2e7ff; color: #001d35; border-radius: 16px; padding: 6px 18px;
                font-weight: 500; }}
      .menu {{ padding: 0 12px 6px 44px; }}
      .menu span {{ margin-right: 16px; }}
      .tools {{ display: flex; align-items: center; background: {paper if dark else '#edf2fa'}; border-radius: 18px;
                margin: 0 10px; padding: 5px 14px; }}
      .tools i {{ display: inline-block; width: 16px; height: 16px; border: 1.5px solid {grey}; border-radius: 3px;
                  margin-right: 12px; }}
      .tools span {{ margin-right: 14px; }}
      .fbar {{ display: flex; align-items: center; border-bottom: 1px solid {rule}; padding: 6px 10px;
               background: {paper}; margin-top: 6px; }}
      .name {{ width: 70px; border-right: 1px solid {rule}; padding-right: 8px; margin-right: 10px; }}
      .fx {{ font: italic 14px 'DejaVu Serif'; color: {grey}; margin-right: 12px; }}
      .sheet {{ background: {paper}; padding: 0 0 24px 0; }}
      table {{ border-collapse: collapse; font: 13px 'Noto Sans CJK SC'; }}
      th, td {{ white-space: nowrap; border: 1px solid {grid}; padding: 3px 8px; min-width: 40px; }}
      th {{ font-weight: bold; text-align: left; }}
      td {{ text-align: right; }} td:nth-child(2), td:nth-child(3) {{ text-align: left; }}
      .foot {{ display: flex; align-items: center; border-top: 1px solid {rule}; padding: 4px 10px; }}
      .foot .plus {{ font: 18px 'DejaVu Sans'; color: {grey}; margin-right: 16px; }}
      .foot .tab {{ padding: 4px 14px; margin-right: 4px; border-radius: 4px; }}
      .foot .tab.on {{ background: {paper}; color: {accent}; font-weight: 500; box-shadow: 0 1px 2px rgba(0,0,0,0.3); }}
      .foot .sum {{ margin-left: auto; border: 1px solid {rule}; border-radius: 4px; padding: 3px 10px; }}
    </style></head><body><div class="win">
      <div class="top"><div class="logo"></div><div class="doc">{html.escape(file_name)}</div><div class="star"></div>
        <div class="share">共享</div></div>
      <div class="menu">{"".join(f"<span>{m}</span>" for m in menus)}</div>
      <div class="tools"><i></i><i></i><i></i><span>100%</span><i></i><span>默认字体</span><span>10</span><i></i><i></i><i></i></div>
      <div class="fbar"><span class="name">{html.escape(cell)}</span><span class="fx">fx</span><span>{html.escape(formula)}</span></div>
      <div class="sheet">{base.table_element(rows, head)}</div>
      <div class="foot"><span class="plus">+</span>{"".join(f'<span class="tab{" on" if i == 0 else ""}">{t}</span>' for i, t in enumerate(sheets))}
        <span class="sum">{html.escape(total)}</span></div>
    </div></body></html>"""
    above = [file_name + " 共享", " ".join(menus), "100% 默认字体 10", f"{cell} fx {formula}"]
    below = [" ".join(["+"] + sheets) + " " + total]
    return page, above, below, "#5b6670", (1000, 760)


# ---------------------------------------------------------------------------------------
# Terminal tables: the text as psql and MySQL print a result.

def width_of(text):
    return sum(2 if ord(ch) > 0x2E80 else 1 for ch in text)


def pad(text, width, right):
    room = " " * (width - width_of(text))
    return room + text if right else text + room


def terminal_text(rows, style):
    """`rows` (one header row, no spans) as a client prints them: "psql-frame" (psql's
    unicode lines with border 2), "psql" (border 1: no outer frame), "psql-ascii" (psql's
    default: border 1 in "|", "-" and "+") or "mysql"."""
    columns = len(rows[0])
    widths = [max(width_of(row[c]) for row in rows) for c in range(columns)]
    # Figures and money (psql sets its money type right as well: "-$1,234.56").
    numeric = [all(row[c].lstrip("-").lstrip("$€£¥").replace(".", "").replace(",", "").isdigit() for row in rows[1:])
               for c in range(columns)]

    def line(row, header):
        cells = [pad(row[c], widths[c], numeric[c] and not header) if not (header and style.startswith("psql"))
                 else row[c].center(widths[c]) for c in range(columns)]
        if style in ("psql", "psql-ascii"):
            return " " + (" │ " if style == "psql" else " | ").join(cells)
        bar = "│" if style == "psql-frame" else "|"
        return f"{bar} " + f" {bar} ".join(cells) + f" {bar}"

    def rule(left, mid, right, dash):
        return left + mid.join(dash * (w + 2) for w in widths) + right
    if style in ("psql", "psql-ascii"):
        out = [line(rows[0], True), rule("", "┼", "", "─") if style == "psql" else rule("", "+", "", "-")]
        out += [line(row, False) for row in rows[1:]]
    elif style == "psql-frame":
        out = [rule("┌", "┬", "┐", "─"), line(rows[0], True), rule("├", "┼", "┤", "─")]
        out += [line(row, False) for row in rows[1:]] + [rule("└", "┴", "┘", "─")]
    else:
        out = [rule("+", "+", "+", "-"), line(rows[0], True), rule("+", "+", "+", "-")]
        out += [line(row, False) for row in rows[1:]] + [rule("+", "+", "+", "-")]
    return [text.rstrip() for text in out]


def terminal_page(lines, scale, work, ink="#1c1c1c", paper="#fbfbf8"):
    text = html.escape("\n".join(lines))
    page = f"""<!DOCTYPE html><html><head><meta charset="utf-8"><style>
      html, body {{ margin: 0; background: {paper}; }}
      pre {{ margin: 18px; font: 14px 'DejaVu Sans Mono'; color: {ink}; }}
    </style></head><body><pre>{text}</pre></body></html>"""
    return base.cut(base.chromium_shot(page, scale, work), base.hex_colour(paper), 12 * scale)


def dark_terminal_page(lines, scale, work, font, ink, paper):
    """A terminal's dark window as a browser-based terminal draws it: `font` at 15 px."""
    text = html.escape("\n".join(lines))
    page = f"""<!DOCTYPE html><html><head><meta charset="utf-8"><style>
      html, body {{ margin: 0; background: {paper}; }}
      pre {{ margin: 16px; font: 15px/1.2 '{font}'; color: {ink}; }}
    </style></head><body><pre>{text}</pre></body></html>"""
    return base.cut(base.chromium_shot(page, scale, work), base.hex_colour(paper), 10 * scale)


def read_xwd(path):
    """An X window dump (xwd's format: a big-endian header, then the pixels) as a picture."""
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, colours = fields[7], fields[11], fields[12], fields[19]
    if bits_per_pixel != 32:
        raise RuntimeError(f"xwd: {bits_per_pixel} bits per pixel")
    start = header_size + colours * 12
    mode = "BGRX" if byte_order == 0 else "XRGB"
    return Image.frombuffer("RGB", (width, height), data[start:start + bytes_per_line * height], "raw", mode,
                            bytes_per_line, 1).copy()


@contextlib.contextmanager
def xvfb(work):
    """An X server of its own for the time of the block; yields the environment to run clients in."""
    # Started as the tests' with-xvfb.sh starts it, the number it picks read from a fifo: a
    # server given a pipe of Python's own turned xterm's display away ("Can't open display").
    fifo = os.path.join(work, "display")
    if os.path.exists(fifo):
        os.remove(fifo)
    os.mkfifo(fifo)
    server = subprocess.Popen(f"exec Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>'{fifo}'", shell=True,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        with open(fifo, encoding="ascii") as f:
            display = ":" + f.readline().strip()
        yield dict(os.environ, DISPLAY=display)
    finally:
        server.terminate()
        server.wait(timeout=30)


def settled_window(window_id, env, dump, what):
    """The X window's picture, taken once two dumps are alike."""
    last = None
    for _ in range(100):
        subprocess.run(["xwd", "-silent", "-id", window_id, "-out", dump], env=env, check=True, timeout=30)
        picture = read_xwd(dump)
        if picture.tobytes() == last:
            return picture
        last = picture.tobytes()
        time.sleep(0.1)
    raise RuntimeError(f"{what} did not settle")


def xterm_shot(lines, work, font_size, ink, paper, font="DejaVu Sans Mono"):
    """The lines as xterm shows them under Xvfb, in `font`."""
    listing = os.path.join(work, "listing.txt")
    with open(listing, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    with xvfb(work) as env:
        columns = max(width_of(line) for line in lines) + 2
        # The cursor is hidden and the listing stays on screen until the window is closed.
        # A name "core:<font>" is one of X's own bitmap fonts (xterm's default kind).
        face = ["-fn", font[5:]] if font.startswith("core:") else ["-fa", font, "-fs", str(font_size)]
        term = subprocess.Popen(["xterm"] + face + ["-bg", paper, "-fg", ink,
                                 "-geometry", f"{columns}x{len(lines) + 2}+0+0", "-b", "10", "+sb", "-u8",
                                 "-e", "sh", "-c", f"printf '\\033[?25l'; cat '{listing}'; exec sleep 600"],
                                env=env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "xterm.log"), "w"))
        try:
            dump = os.path.join(work, "term.xwd")
            picture, last = None, None
            # Taken once the window is shown with the whole listing: two dumps alike, with ink.
            for _ in range(600):
                if term.poll() is not None:
                    raise RuntimeError(f"xterm ended with {term.returncode}: " + open(os.path.join(work, "xterm.log")).read())
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "xterm"], env=env,
                                       capture_output=True, text=True, timeout=30).stdout.split()
                if found and subprocess.run(["xwd", "-silent", "-id", found[0], "-out", dump], env=env,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                            timeout=30).returncode == 0:
                    picture = read_xwd(dump)
                    if last is not None and picture.tobytes() == last and picture.getextrema() != ((0, 0),) * 3:
                        return picture
                    last = picture.tobytes()
                time.sleep(0.1)
            raise RuntimeError("xterm showed no listing")
        finally:
            term.terminate()
            term.wait(timeout=30)


# ---------------------------------------------------------------------------------------
# Desktop list views: Tk's ttk::treeview under Xvfb.

# A name's icon and a sort arrow, as a web file manager or mail client draws them.
LIST_ICONS = {
    "file": '<svg width="16" height="18" viewBox="0 0 16 18"><path d="M2 1 H10 L14 5 V17 H2 Z" fill="{fill}" '
            'stroke="{edge}" stroke-width="1"/><path d="M10 1 V5 H14" fill="none" stroke="{edge}" stroke-width="1"/>'
            '</svg>',
    "mail": '<svg width="18" height="14" viewBox="0 0 18 14"><rect x="1" y="1" width="16" height="12" rx="1.5" '
            'fill="{fill}" stroke="{edge}"/><path d="M1.5 2 L9 8 L16.5 2" fill="none" stroke="{edge}"/></svg>',
}
SORT_ARROW = ('<svg width="8" height="5" viewBox="0 0 8 5" class="sort"><path d="{path}" fill="currentColor"/>'
              '</svg>')


def list_window(rows, head, dark, icon, title, path, status, sort, right, selected):
    """A desktop-style list view drawn by Chromium: a window's title bar and toolbar, header
    sections parted by short separators with an arrow in the sorted one, rows told apart by
    alternating colours alone (no rules), an icon before every name, one row selected, a
    status line below."""
    ink, paper, alt, pane, rule, grey, accent = (
        ("#e4e4e4", "#242424", "#2c2c2c", "#303030", "#4a4a4a", "#9a9a9a", "#3d6fb6") if dark
        else ("#1e1e1e", "#ffffff", "#f4f6f9", "#ececec", "#c9c9c9", "#6f6f6f", "#2f6fd0"))
    fill, edge = ("#5a7fb8", "#a9c1e6") if dark else ("#e8f0fc", "#5b84c4")
    glyph = LIST_ICONS[icon].format(fill=fill, edge=edge)
    column, direction = sort
    arrow = SORT_ARROW.format(path="M0 0 H8 L4 5 Z" if direction == "down" else "M0 5 H8 L4 0 Z")
    cells = []
    for r, row in enumerate(rows):
        tag = "th" if r < head else "td"
        line = []
        for c, text in enumerate(row):
            body = html.escape(text)
            if tag == "td" and c == 0:
                body = f'<span class="icon">{glyph}</span>{body}'
            if tag == "th" and c == column:
                body = f'{body}{arrow}'
            kind = ' class="num"' if c in right else ""
            line.append(f"<{tag}{kind}>{body}</{tag}>")
        mark = ' class="picked"' if r - head == selected else ""
        cells.append(f"<tr{mark}>{''.join(line)}</tr>")
    table = (f"<table><thead>{''.join(cells[:head])}</thead><tbody>{''.join(cells[head:])}</tbody></table>")
    page = f"""<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"><style>
      html, body {{ margin: 0; background: #4b6584; }}
      .win {{ display: inline-block; margin: 18px; background: {paper}; color: {ink};
              font: 13px 'Noto Sans CJK SC'; border: 1px solid {rule}; border-radius: 6px 6px 0 0; }}
      .title {{ height: 34px; line-height: 34px; background: {pane}; text-align: center; position: relative;
                border-bottom: 1px solid {rule}; border-radius: 6px 6px 0 0; font-weight: 600; }}
      .title .ctl {{ position: absolute; right: 12px; top: 11px; line-height: 0; }}
      .title .ctl i {{ display: inline-block; width: 12px; height: 12px; border-radius: 6px; margin-left: 8px;
                       background: {grey}; }}
      .tools {{ display: flex; align-items: center; padding: 7px 10px; background: {pane};
                border-bottom: 1px solid {rule}; }}
      .tools b {{ display: inline-block; width: 22px; height: 22px; border: 1px solid {rule}; border-radius: 4px;
                  margin-right: 6px; }}
      .tools .path {{ flex: 1; margin-left: 8px; padding: 3px 10px; border: 1px solid {rule}; border-radius: 4px;
                      background: {paper}; }}
      table {{ border-collapse: collapse; margin: 0; }}
      th, td {{ white-space: nowrap; text-align: left; padding: 3px 14px 3px 10px; }}
      th {{ font-weight: 400; color: {grey}; background: {pane}; position: relative;
            border-bottom: 1px solid {rule}; padding-top: 5px; padding-bottom: 5px; }}
      th + th::before {{ content: ""; position: absolute; left: 0; top: 25%; height: 50%;
                         border-left: 1px solid {rule}; }}
      th .sort {{ margin-left: 8px; vertical-align: 2px; color: {grey}; }}
      .num {{ text-align: right; }}
      tbody tr:nth-child(even) {{ background: {alt}; }}
      tr.picked {{ background: {accent} !important; color: #ffffff; }}
      .icon {{ display: inline-block; width: 24px; vertical-align: -3px; }}
      .status {{ padding: 5px 12px; border-top: 1px solid {rule}; background: {pane}; color: {grey}; font-size: 12px; }}
    </style></head><body><div class="win">
      <div class="title">{html.escape(title)}<span class="ctl"><i></i><i></i><i></i></span></div>
      <div class="tools"><b></b><b></b><b></b><span class="path">{html.escape(path)}</span></div>
      {table}
      <div class="status">{html.escape(status)}</div>
    </div></body></html>"""
    return page, [title, path], [status], "#4b6584", (1200, 900)


def list_view(dark, icon, title, path, status, sort, right, selected):
    def window(rows, head):
        return list_window(rows, head, dark, icon, title, path, status, sort, right, selected)
    # The rows are drawn sorted as the arrow says.
    window.sort = sort
    return window




TK_VIEW = r"""
encoding system utf-8
set s $factor
tk scaling [expr {96.0 / 72 * $s}]
ttk::style theme use $theme
if {$family ne ""} {
    font configure TkDefaultFont -family $family
    font configure TkHeadingFont -family $family
}
proc px {n} { global s; return [expr {int(round($n * $s))}] }
# A triangle pointing up or down, as a heading's sort indicator.
proc arrow {colour up} {
    set w [px 9]; set h [px 5]
    set img [image create photo -width $w -height $h]
    for {set y 0} {$y < $h} {incr y} {
        set row [expr {$up ? $y : $h - 1 - $y}]
        set half [expr {($row + 1) * $w / 2.0 / $h}]
        set x0 [expr {int(round($w / 2.0 - $half))}]
        set x1 [expr {int(round($w / 2.0 + $half))}]
        if {$x1 > $x0} { $img put $colour -to $x0 $y $x1 [expr {$y + 1}] }
    }
    return $img
}
# A funnel drawn in outline: the icon a heading shows where its column can be filtered.
proc funnel {colour} {
    set w [px 10]; set h [px 10]
    set img [image create photo -width $w -height $h]
    $img put $colour -to 0 0 $w [px 1]
    for {set y 1} {$y < $h} {incr y} {
        set x0 [expr {$y < $h / 2 ? $y * $w / $h : [px 4]}]
        set x1 [expr {$y < $h / 2 ? $w - $y * $w / $h : $w - [px 4]}]
        $img put $colour -to $x0 $y [expr {$x0 + 1}] [expr {$y + 1}]
        $img put $colour -to [expr {$x1 - 1}] $y $x1 [expr {$y + 1}]
    }
    return $img
}
# A document's or a program's icon: a filled square with a darker border and a band.
proc icon {fill edge} {
    set w [px 14]; set h [px 16]
    set img [image create photo -width $w -height $h]
    $img put $edge -to 0 0 $w $h
    $img put $fill -to 1 1 [expr {$w - 1}] [expr {$h - 1}]
    $img put $edge -to [px 3] [px 6] [expr {$w - [px 3]}] [px 8]
    return $img
}
set f [open $source r]
fconfigure $f -encoding utf-8
set lines [split [string trimright [read $f] "\n"] "\n"]
close $f
set columns [lindex $lines 0]
set rows {}
for {set i 1} {$i < [llength $lines]} {incr i $columns} {
    lappend rows [lrange $lines $i [expr {$i + $columns - 1}]]
}
set heading [lindex $rows 0]
set body [lrange $rows 1 end]
if {$dark} {
    ttk::style configure . -background $window -foreground $ink
    ttk::style configure Treeview -background $paper -fieldbackground $paper -foreground $ink
    ttk::style configure Treeview.Heading -background $band -foreground $ink -lightcolor $band -darkcolor $band \
        -bordercolor $edge
    ttk::style map Treeview.Heading -background [list active $band]
}
ttk::style map Treeview -background [list selected $selected] -foreground [list selected $selectedInk]
ttk::style configure Treeview -rowheight [expr {[font metrics TkDefaultFont -linespace] + [px $rowPad]}]
. configure -background [ttk::style lookup . -background]
wm geometry . +0+0
ttk::frame .f -padding [px 8]
ttk::label .f.path -text $above
if {$framed} {
    # A sunken frame round the list, an empty border between it and the list; made before
    # the list so that the list stands above it.
    ttk::frame .f.box -relief sunken -borderwidth [px 2] -padding [px 6]
}
set ids {}
for {set c 1} {$c < $columns} {incr c} { lappend ids "c$c" }
ttk::treeview .f.t -columns $ids -show {tree headings} \
    -height [llength $body] -selectmode browse
ttk::scrollbar .f.sb -orient vertical -command {.f.t yview}
.f.t configure -yscrollcommand {.f.sb set}
ttk::label .f.status -text $below
set arrowImage [arrow $iconInk [expr {$sortDirection eq "up"}]]
set funnelImage [funnel $iconInk]
set fileIcon [icon $iconFill $iconEdge]
set stripe 0
for {set c 0} {$c < $columns} {incr c} {
    set id [expr {$c == 0 ? "#0" : "c$c"}]
    set width [font measure TkHeadingFont [lindex $heading $c]]
    foreach row $body {
        set width [expr {max($width, [font measure TkDefaultFont [lindex $row $c]])}]
    }
    set width [expr {$width + [px 26] + ($c == 0 ? [px 36] : 0)}]
    set anchor [expr {$c in $right ? "e" : "w"}]
    .f.t column $id -width $width -minwidth $width -stretch 0 -anchor $anchor
    set image {}
    if {$c == $sortColumn} { set image $arrowImage } elseif {$c == $funnelColumn} { set image $funnelImage }
    .f.t heading $id -text [lindex $heading $c] -anchor $anchor -image $image
}
.f.t tag configure odd -background $stripeColour
set index 0
foreach row $body {
    set item [.f.t insert {} end -text [lindex $row 0] -image $fileIcon -values [lrange $row 1 end] \
        -tags [expr {$index % 2 ? "odd" : "even"}]]
    if {$index == $selectedRow} { .f.t selection set $item; .f.t focus $item }
    incr index
}
if {$framed} {
    grid .f.t .f.sb -in .f.box -sticky nsew
    grid .f.path -sticky w -pady [list 0 [px 6]]
    grid .f.box -sticky nsew
    grid .f.status -sticky w -pady [list [px 6] 0]
} else {
    grid .f.path - -sticky w -pady [list 0 [px 6]]
    grid .f.t .f.sb -sticky nsew
    grid .f.status - -sticky w -pady [list [px 6] 0]
}
pack .f -fill both -expand 1
focus .f.t
update
after 300 { puts [wm frame .]; flush stdout }
"""

TK_LOOKS = {
    # name: (dark, window, paper, ink, band, edge, stripe, selected, selected ink, icon ink, icon fill, icon edge)
    "light": (False, "", "", "", "", "", "#eef3f8", "#3874d8", "#ffffff", "#555555", "#fbe7a1", "#b08a2e"),
    "light-grey": (False, "", "", "", "", "", "#f2f2f2", "#c3d9f5", "#000000", "#404040", "#cfe2ff", "#4a76b8"),
    "dark": (True, "#2b2b2b", "#1e1f22", "#dcdcdc", "#3a3c40", "#55585e", "#26282b", "#2f5a94", "#ffffff",
             "#b0b0b0", "#6b8fc7", "#9fbbe6"),
}


def tk_view(rows, head, work, theme, factor, look, sort, right, selected=None, funnel=None, row_pad=4,
            family="", above="", below="", framed=False):
    """The rows in a ttk::treeview as a desktop program's list shows them, under Xvfb: the
    first column the tree's own with an icon before every name, the sorted column's heading
    with an arrow, rows striped by tags, one selected, a path above and a status line below,
    and where `framed` a sunken ttk::frame round the list with padding inside it."""
    dark, window, paper, ink, band, edge, stripe, picked, picked_ink, icon_ink, icon_fill, icon_edge = TK_LOOKS[look]
    source = os.path.join(work, "view.txt")
    with open(source, "w", encoding="utf-8") as f:
        f.write("\n".join([str(len(rows[0]))] + [cell for row in rows for cell in row]) + "\n")
    script = os.path.join(work, "view.tcl")
    settings = dict(factor=factor, theme=theme, family=family, source=source, dark=int(dark), window=window,
                    paper=paper, ink=ink, band=band, edge=edge, stripeColour=stripe, selected=picked,
                    selectedInk=picked_ink, iconInk=icon_ink, iconFill=icon_fill, iconEdge=icon_edge, rowPad=row_pad,
                    above=above, below=below, sortColumn=sort[0], sortDirection=sort[1],
                    funnelColumn=-1 if funnel is None else funnel, selectedRow=-1 if selected is None else selected,
                    right=" ".join(str(c) for c in right), framed=int(framed))
    with open(script, "w", encoding="utf-8") as f:
        for key, value in settings.items():
            f.write(f"set {key} {{{value}}}\n")
        f.write(TK_VIEW)
    with xvfb(work) as env:
        wish = subprocess.Popen(["wish", script], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            window_id = wish.stdout.readline().strip()
            if not window_id:
                raise RuntimeError("wish showed no window: " + wish.stderr.read())
            return settled_window(window_id, env, os.path.join(work, "view.xwd"), "the list view")
        finally:
            wish.terminate()
            wish.wait(timeout=30)


def sorted_rows(rows, head, column, direction):
    """The body sorted by `column` as a list view sorted by it shows it: by the number a
    text starts with where every cell has one (sizes by their unit), else by the text."""
    units = {"bytes": 1, "KB": 1e3, "MB": 1e6, "GB": 1e9, "MiB": 1, "KB/s": 1e3, "MB/s": 1e6}

    def key(row):
        words = row[column].replace(",", "").replace("%", "").split()
        try:
            return float(words[0]) * (units.get(words[1], 1) if len(words) > 1 else 1)
        except ValueError:
            return row[column]
    body = rows[head:]
    try:
        body = sorted(body, key=key, reverse=direction == "down")
    except TypeError:
        body = sorted(body, key=lambda row: row[column], reverse=direction == "down")
    return rows[:head] + body


# ---------------------------------------------------------------------------------------
# Desktop list views: Java Swing's JTable under Xvfb.

SWING_VIEW = r"""import java.awt.*;
import java.awt.geom.*;
import java.awt.image.BufferedImage;
import java.io.*;
import java.nio.charset.StandardCharsets;
import java.nio.file.*;
import java.util.*;
import java.util.List;
import javax.imageio.ImageIO;
import javax.swing.*;
import javax.swing.plaf.ColorUIResource;
import javax.swing.plaf.metal.*;
import javax.swing.table.*;

public class ListView {
    static Properties settings = new Properties();

    static String get(String key) { return settings.getProperty(key, ""); }
    static Color colour(String key) { return Color.decode(get(key)); }

    // Sizes sort by their unit, amounts and percentages by their value, the rest by text.
    static double unit(String word) {
        switch (word) {
            case "KB": case "KB/s": return 1e3;
            case "MB": case "MB/s": return 1e6;
            case "GB": return 1e9;
            default: return 1;
        }
    }
    static Double number(String text) {
        String[] words = text.replace(",", "").replace("%", "").trim().split("\\s+");
        try {
            return Double.parseDouble(words[0]) * (words.length > 1 ? unit(words[1]) : 1);
        } catch (NumberFormatException e) {
            return null;
        }
    }
    static int compare(String a, String b) {
        Double x = number(a), y = number(b);
        if (x != null && y != null) return Double.compare(x, y);
        return a.compareTo(b);
    }

    // A dark palette for Metal: the theme's "white" is the paper and its "black" the ink.
    static class DarkMetal extends DefaultMetalTheme {
        public String getName() { return "Dark"; }
        protected ColorUIResource getPrimary1() { return new ColorUIResource(colour("primary1")); }
        protected ColorUIResource getPrimary2() { return new ColorUIResource(colour("primary2")); }
        protected ColorUIResource getPrimary3() { return new ColorUIResource(colour("primary3")); }
        protected ColorUIResource getSecondary1() { return new ColorUIResource(colour("secondary1")); }
        protected ColorUIResource getSecondary2() { return new ColorUIResource(colour("secondary2")); }
        protected ColorUIResource getSecondary3() { return new ColorUIResource(colour("secondary3")); }
        protected ColorUIResource getBlack() { return new ColorUIResource(colour("ink")); }
        protected ColorUIResource getWhite() { return new ColorUIResource(colour("paper")); }
    }

    // A small document-like glyph before every name, drawn in the table's own scale.
    static class Glyph implements Icon {
        public int getIconWidth() { return 14; }
        public int getIconHeight() { return 14; }
        public void paintIcon(Component c, Graphics g, int x, int y) {
            Graphics2D g2 = (Graphics2D) g.create();
            g2.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
            g2.setColor(colour("iconFill"));
            g2.fill(new RoundRectangle2D.Double(x + 1, y + 1, 12, 12, 3, 3));
            g2.setColor(colour("iconEdge"));
            g2.draw(new RoundRectangle2D.Double(x + 1, y + 1, 12, 12, 3, 3));
            g2.fill(new Ellipse2D.Double(x + 4, y + 7, 4, 4));
            g2.drawLine(x + 8, y + 9, x + 8, y + 3);
            g2.drawLine(x + 8, y + 3, x + 11, y + 4);
            g2.dispose();
        }
    }

    public static void main(String[] args) throws Exception {
        try (Reader in = new InputStreamReader(new FileInputStream(args[0]), StandardCharsets.UTF_8)) {
            settings.load(in);
        }
        List<String> lines = Files.readAllLines(Paths.get(get("source")), StandardCharsets.UTF_8);
        int columns = Integer.parseInt(lines.get(0));
        String[] heading = new String[columns];
        List<String[]> body = new ArrayList<>();
        for (int i = 1; i + columns <= lines.size(); i += columns) {
            String[] row = lines.subList(i, i + columns).toArray(new String[0]);
            if (i == 1) heading = row; else body.add(row);
        }
        String[] head = heading;
        SwingUtilities.invokeAndWait(() -> show(head, body));
    }

    // The window as Swing paints it where the screen's scale is fractional (a 1.5 transform
    // over the whole window): X11's Java rounds its scale down to a whole number.
    static void paint(JFrame frame, double scale, String path) {
        JRootPane root = frame.getRootPane();
        BufferedImage picture = new BufferedImage((int) Math.ceil(root.getWidth() * scale),
                (int) Math.ceil(root.getHeight() * scale), BufferedImage.TYPE_INT_RGB);
        Graphics2D g = picture.createGraphics();
        g.setColor(root.getBackground());
        g.fillRect(0, 0, picture.getWidth(), picture.getHeight());
        g.scale(scale, scale);
        root.paint(g);
        g.dispose();
        try {
            ImageIO.write(picture, "png", new File(path));
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    static void show(String[] heading, List<String[]> body) {
        try {
            boolean dark = get("dark").equals("1");
            if (get("look").equals("metal")) {
                if (dark) MetalLookAndFeel.setCurrentTheme(new DarkMetal());
                UIManager.setLookAndFeel(new MetalLookAndFeel());
            } else if (get("look").equals("motif")) {
                UIManager.setLookAndFeel("com.sun.java.swing.plaf.motif.MotifLookAndFeel");
            } else {
                if (dark) {
                    for (String key : new String[] {"control", "info", "nimbusBase", "nimbusBlueGrey", "nimbusFocus",
                            "nimbusLightBackground", "nimbusSelectionBackground", "text", "nimbusSelectedText",
                            "nimbusDisabledText"}) {
                        if (!get(key).isEmpty()) UIManager.put(key, colour(key));
                    }
                }
                UIManager.setLookAndFeel("javax.swing.plaf.nimbus.NimbusLookAndFeel");
                if (!get("stripe").isEmpty()) UIManager.put("Table.alternateRowColor", colour("stripe"));
            }
        } catch (Exception e) {
            throw new RuntimeException(e);
        }
        if (!get("font").isEmpty()) {
            Font font = new Font(get("font"), Font.PLAIN, Integer.parseInt(get("fontSize")));
            for (Object key : Collections.list(UIManager.getLookAndFeelDefaults().keys())) {
                if (key.toString().endsWith(".font")) UIManager.getLookAndFeelDefaults().put(key, font);
            }
        }
        JFrame.setDefaultLookAndFeelDecorated(get("titleBar").equals("1"));
        JFrame frame = new JFrame(get("title"));
        DefaultTableModel model = new DefaultTableModel(body.toArray(new Object[0][]), heading) {
            public boolean isCellEditable(int r, int c) { return false; }
        };
        JTable table = new JTable(model);
        TableRowSorter<TableModel> sorter = new TableRowSorter<>(model);
        for (int c = 0; c < heading.length; c++) sorter.setComparator(c, (a, b) -> compare(a.toString(), b.toString()));
        table.setRowSorter(sorter);
        int sorted = Integer.parseInt(get("sortColumn"));
        sorter.setSortKeys(List.of(new RowSorter.SortKey(sorted,
                get("sortDirection").equals("up") ? SortOrder.ASCENDING : SortOrder.DESCENDING)));
        Set<Integer> right = new HashSet<>();
        for (String c : get("right").split(" ")) if (!c.isEmpty()) right.add(Integer.parseInt(c));
        Icon glyph = new Glyph();
        for (int c = 0; c < heading.length; c++) {
            DefaultTableCellRenderer renderer = new DefaultTableCellRenderer();
            if (c == 0) { renderer.setIcon(glyph); renderer.setIconTextGap(6); }
            renderer.setHorizontalAlignment(right.contains(c) ? SwingConstants.RIGHT : SwingConstants.LEFT);
            table.getColumnModel().getColumn(c).setCellRenderer(renderer);
        }
        String grid = get("grid");
        if (grid.equals("none")) {
            table.setShowGrid(false);
            table.setIntercellSpacing(new Dimension(0, 0));
        } else if (grid.equals("rows")) {
            table.setShowVerticalLines(false);
            table.setShowHorizontalLines(true);
            table.setIntercellSpacing(new Dimension(0, 1));
        } else {
            table.setShowGrid(true);
            table.setIntercellSpacing(new Dimension(1, 1));
        }
        if (!get("gridColour").isEmpty()) table.setGridColor(colour("gridColour"));
        FontMetrics metrics = table.getFontMetrics(table.getFont());
        table.setRowHeight(metrics.getHeight() + Integer.parseInt(get("rowPad")));
        table.setAutoResizeMode(JTable.AUTO_RESIZE_OFF);
        int total = 0;
        for (int c = 0; c < heading.length; c++) {
            TableColumn column = table.getColumnModel().getColumn(c);
            TableCellRenderer header = table.getTableHeader().getDefaultRenderer();
            int width = header.getTableCellRendererComponent(table, heading[c], false, false, -1, c)
                    .getPreferredSize().width + 8;
            for (int r = 0; r < table.getRowCount(); r++) {
                width = Math.max(width, table.prepareRenderer(table.getCellRenderer(r, c), r, c).getPreferredSize().width + 14);
            }
            column.setPreferredWidth(width);
            total += width;
        }
        table.setPreferredScrollableViewportSize(new Dimension(total, table.getRowHeight() * table.getRowCount()));
        int selected = Integer.parseInt(get("selectedRow"));
        if (selected >= 0) table.setRowSelectionInterval(selected, selected);
        JPanel pane = new JPanel(new BorderLayout(0, 6));
        pane.setBorder(BorderFactory.createEmptyBorder(8, 8, 8, 8));
        if (!get("above").isEmpty()) pane.add(new JLabel(get("above")), BorderLayout.NORTH);
        JScrollPane scroll = new JScrollPane(table);
        // A frame round the list (a lowered bevel or a line), an empty border between it and the table.
        int inside = get("frameInside").isEmpty() ? 0 : Integer.parseInt(get("frameInside"));
        if (get("frame").equals("bevel")) {
            scroll.setBorder(BorderFactory.createCompoundBorder(BorderFactory.createLoweredBevelBorder(),
                    BorderFactory.createEmptyBorder(inside, inside, inside, inside)));
        } else if (get("frame").equals("line")) {
            scroll.setBorder(BorderFactory.createCompoundBorder(BorderFactory.createLineBorder(colour("frameColour")),
                    BorderFactory.createEmptyBorder(inside, inside, inside, inside)));
        }
        pane.add(scroll, BorderLayout.CENTER);
        if (!get("below").isEmpty()) pane.add(new JLabel(get("below")), BorderLayout.SOUTH);
        frame.setContentPane(pane);
        frame.pack();
        frame.setLocation(0, 0);
        frame.setVisible(true);
        // The rows as the view shows them, for the truth.
        StringBuilder shown = new StringBuilder();
        for (int r = 0; r < table.getRowCount(); r++) {
            for (int c = 0; c < heading.length; c++) {
                shown.append(table.getValueAt(r, c)).append('\n');
            }
        }
        new javax.swing.Timer(400, e -> {
            if (!get("paintScale").isEmpty()) paint(frame, Double.parseDouble(get("paintScale")), get("picture"));
            PrintStream out = new PrintStream(new FileOutputStream(FileDescriptor.out), true, StandardCharsets.UTF_8);
            out.print(shown);
            out.println("shown");
            out.flush();
        }) {{ setRepeats(false); }}.start();
    }
}
"""

SWING_LOOKS = {
    # Dark Metal is a theme of its own (the theme's "white" the paper, its "black" the ink);
    # dark Nimbus is Nimbus's own palette keys, from which it derives every other colour.
    "metal-light": dict(look="metal", dark=0, iconFill="#fbe7a1", iconEdge="#8a6a1e"),
    "metal-dark": dict(look="metal", dark=1, paper="#1f2124", ink="#dddddd", primary1="#8fb4e8",
                       primary2="#4f7cc0", primary3="#2f5a94", secondary1="#8a8f96", secondary2="#55595f",
                       secondary3="#2d2f33", iconFill="#6b8fc7", iconEdge="#b9cff0"),
    "nimbus-light": dict(look="nimbus", dark=0, iconFill="#cfe2ff", iconEdge="#3b66a8"),
    "motif": dict(look="motif", dark=0, iconFill="#e6d9a8", iconEdge="#6b5a2a"),
    "nimbus-dark": dict(look="nimbus", dark=1, control="#3a3d41", info="#3a3d41", nimbusBase="#1c2a3a",
                        nimbusBlueGrey="#4a5058", nimbusFocus="#6f9fd8", nimbusLightBackground="#25272b",
                        nimbusSelectionBackground="#3c6aa8", nimbusSelectedText="#ffffff", text="#e2e2e2",
                        nimbusDisabledText="#8a8a8a", stripe="#2e3135", iconFill="#5f83bb", iconEdge="#a9c1e6"),
}


def swing_classes(work):
    """The Swing list view compiled once a run, into the run's work folder."""
    classes = os.path.join(work, "swing")
    if not os.path.exists(os.path.join(classes, "ListView.class")):
        os.makedirs(classes, exist_ok=True)
        source = os.path.join(classes, "ListView.java")
        with open(source, "w", encoding="utf-8") as f:
            f.write(SWING_VIEW)
        subprocess.run(["javac", "-encoding", "UTF-8", "-d", classes, source], check=True, timeout=300)
    return classes


def swing_view(rows, head, work, look, factor, sort, right, grid, selected=None, title="", title_bar=False,
               above="", below="", text="on", row_pad=4, frame=None):
    """The rows in a JTable in a JScrollPane as a Swing program's list shows them, under
    Xvfb: sorted by a TableRowSorter (its indicator in the sorted heading), an icon before
    every name, one row selected, grid lines as `grid` says ("all", "rows" or "none"), a
    title bar the look draws itself, a label above and a status line below where given, and
    where `frame` is given ("bevel" or "line", the empty border's width, the line's colour)
    that frame round the scroll pane in place of the look's own border.
    Returns the picture and the rows in the order the view shows them."""
    classes = swing_classes(work)
    source = os.path.join(work, "swing-view.txt")
    with open(source, "w", encoding="utf-8") as f:
        f.write("\n".join([str(len(rows[0]))] + [cell for row in rows for cell in row]) + "\n")
    settings = dict(SWING_LOOKS[look], source=source, title=title, titleBar=int(title_bar), above=above,
                    below=below, sortColumn=sort[0], sortDirection=sort[1], right=" ".join(str(c) for c in right),
                    grid=grid, rowPad=row_pad, selectedRow=-1 if selected is None else selected)
    if frame:
        settings.update(frame=frame[0], frameInside=frame[1], frameColour=frame[2] if len(frame) > 2 else "")
    # X11's Java rounds a fractional scale down: such a scale is painted by Swing itself.
    whole = float(factor).is_integer()
    picture_path = os.path.join(work, "swing-view.png")
    if not whole:
        settings.update(paintScale=factor, picture=picture_path)
    properties = os.path.join(work, "swing-view.properties")
    with open(properties, "w", encoding="utf-8") as f:
        for key, value in settings.items():
            f.write(f"{key}={value}\n")
    with xvfb(work) as env:
        java = subprocess.Popen(["java", f"-Dsun.java2d.uiScale={int(factor) if whole else 1}",
                                 f"-Dawt.useSystemAAFontSettings={text}", "-cp", classes, "ListView", properties],
                                env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, encoding="utf-8")
        try:
            cells = []
            for line in java.stdout:
                if line == "shown\n":
                    break
                cells.append(line.rstrip("\n"))
            else:
                raise RuntimeError("java showed no window: " + java.stderr.read())
            columns = len(rows[0])
            shown = rows[:head] + [cells[i:i + columns] for i in range(0, len(cells), columns)]
            if not whole:
                return Image.open(picture_path).convert("RGB"), shown
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "ListView"], env=env,
                                   capture_output=True, text=True, timeout=30).stdout.split()
            if not found:
                raise RuntimeError("no Swing window found")
            dump = os.path.join(work, "swing-view.xwd")
            pictures = []
            for window_id in found:
                subprocess.run(["xwd", "-silent", "-id", window_id, "-out", dump], env=env, check=True, timeout=30)
                pictures.append(read_xwd(dump))
            # The frame is the largest of the program's windows.
            window_id = found[max(range(len(found)), key=lambda i: pictures[i].width * pictures[i].height)]
            return settled_window(window_id, env, dump, "the Swing list view"), shown
        finally:
            java.terminate()
            java.wait(timeout=30)


# ---------------------------------------------------------------------------------------
# Desktop list views: GTK 3's GtkTreeView under Xvfb (python3-gi).

GTK_VIEW = r"""import json
import sys

import gi
gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

s = json.load(open(sys.argv[1], encoding="utf-8"))
settings = Gtk.Settings.get_default()
settings.set_property("gtk-application-prefer-dark-theme", bool(s["dark"]))
settings.set_property("gtk-enable-animations", False)
settings.set_property("gtk-cursor-blink", False)
# Text as a GNOME desktop sets it (grayscale or subpixel, slight hinting), said here rather
# than left to whatever X resources a machine has.
settings.set_property("gtk-xft-antialias", 1)
settings.set_property("gtk-xft-hinting", 1)
settings.set_property("gtk-xft-hintstyle", "hintslight")
settings.set_property("gtk-xft-rgba", s["rgba"])
if s["font"]:
    settings.set_property("gtk-font-name", s["font"])

rows = s["rows"]
# One heading row, as a list view has.
head, body = rows[0], rows[1:]
columns = len(head)
# The cells' texts, then the icon's name and the row's background (None: the theme's).
store = Gtk.ListStore(*([str] * (columns + 2)))
for i, row in enumerate(body):
    store.append(row + [s["icons"][i % len(s["icons"])], s["stripe"] if s["stripe"] and i % 2 else None])
# Rows left empty below the list's own (a form's list with room for more), striped as the rest.
for i in range(len(body), len(body) + s["blank"]):
    store.append([""] * columns + [None, s["stripe"] if s["stripe"] and i % 2 else None])
if s["band"]:
    # A header band in the program's own colour, as a program's stylesheet sets it.
    band = Gtk.CssProvider()
    band.load_from_data(("treeview.view header button { background-image: none; background-color: %s; color: %s; "
                         "border-color: %s; }" % tuple(s["band"])).encode())
    Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), band, Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)

view = Gtk.TreeView(model=store)
# Adwaita draws no stripes of its own for the hint; the stripes are the cell background
# column above, as programs that want them set it.
view.set_rules_hint(bool(s["stripe"]))
view.set_grid_lines({"none": Gtk.TreeViewGridLines.NONE, "rows": Gtk.TreeViewGridLines.HORIZONTAL,
                     "columns": Gtk.TreeViewGridLines.VERTICAL, "all": Gtk.TreeViewGridLines.BOTH}[s["grid"]])
for c, title in enumerate(head):
    column = Gtk.TreeViewColumn(title)
    right = c in s["right"]
    if c == 0:
        icon = Gtk.CellRendererPixbuf()
        column.pack_start(icon, False)
        column.add_attribute(icon, "icon-name", columns)
        column.add_attribute(icon, "cell-background", columns + 1)
    text = Gtk.CellRendererText(xalign=1.0 if right else 0.0)
    column.pack_start(text, True)
    column.add_attribute(text, "text", c)
    column.add_attribute(text, "cell-background", columns + 1)
    column.set_alignment(1.0 if right else 0.0)
    column.set_clickable(True)
    column.set_resizable(True)
    if c == s["sortColumn"]:
        column.set_sort_indicator(True)
        column.set_sort_order(Gtk.SortType.ASCENDING if s["sortDirection"] == "up" else Gtk.SortType.DESCENDING)
    view.append_column(column)
if s["selected"] is not None:
    view.get_selection().select_path(Gtk.TreePath(s["selected"]))

window = Gtk.Window(title=s["title"] or "List")
window.move(0, 0)
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
window.add(box)
if s["bar"] == "header":
    bar = Gtk.HeaderBar(title=s["title"], subtitle=s["subtitle"] or None)
    bar.pack_start(Gtk.Button.new_from_icon_name("view-refresh-symbolic", Gtk.IconSize.BUTTON))
    bar.pack_end(Gtk.Button.new_from_icon_name("open-menu-symbolic", Gtk.IconSize.BUTTON))
    window.set_titlebar(bar)
elif s["bar"] == "toolbar":
    bar = Gtk.Toolbar()
    for name in ("list-add-symbolic", "document-save-symbolic", "edit-delete-symbolic", "view-refresh-symbolic"):
        bar.insert(Gtk.ToolButton(icon_name=name), -1)
    bar.insert(Gtk.SeparatorToolItem(draw=False, expand=True), -1)
    if s["search"]:
        item = Gtk.ToolItem()
        entry = Gtk.SearchEntry(placeholder_text=s["search"])
        item.add(entry)
        bar.insert(item, -1)
    box.pack_start(bar, False, False, 0)
scrolled = Gtk.ScrolledWindow()
# Every row shown: the list is as tall as its rows. A scrollbar beside it is shown once the
# list has that height, as a list that scrolls only once rows are added.
scrolled.set_policy(Gtk.PolicyType.NEVER, Gtk.PolicyType.NEVER)
scrolled.set_shadow_type(Gtk.ShadowType.IN)
scrolled.add(view)
if s["frame"]:
    # The list sunk in a frame of its own inside the window, an empty border between the
    # frame and the list: the frame is the GtkFrame's, the scrolled window draws none.
    margin, padding = s["frame"]
    scrolled.set_shadow_type(Gtk.ShadowType.NONE)
    frame = Gtk.Frame(shadow_type=Gtk.ShadowType.IN, margin=margin)
    inner = Gtk.Box(border_width=padding)
    inner.pack_start(scrolled, True, True, 0)
    frame.add(inner)
    box.pack_start(frame, True, True, 0)
else:
    box.pack_start(scrolled, True, True, 0)
if s["status"]:
    status = Gtk.Statusbar()
    status.push(0, s["status"])
    box.pack_start(status, False, False, 0)
window.connect("destroy", Gtk.main_quit)
window.show_all()
view.grab_focus()


def shown():
    print(window.get_window().get_xid(), flush=True)
    return False


def with_scrollbar():
    scrolled.set_min_content_height(view.get_allocated_height())
    # A classic scrollbar, as where the desktop turns overlay scrolling off.
    scrolled.set_overlay_scrolling(False)
    scrolled.set_policy(Gtk.PolicyType.NEVER, Gtk.PolicyType.ALWAYS)
    GLib.timeout_add(300, shown)
    return False


# The view measures the rows after the first ones lazily, and a list whose rows were slow to
# measure (a font loaded for the first Chinese letter) asked for two rows and kept that height:
# it is asked again until its height stays.
heights = []


def settle():
    heights.append((view.get_preferred_height().natural_height, view.get_allocated_height()))
    if len(heights) >= 4 and len(set(heights[-4:])) == 1 and heights[-1][0] == heights[-1][1]:
        GLib.timeout_add(100, with_scrollbar if s["scrollbar"] else shown)
        return False
    view.queue_resize()
    return True


GLib.timeout_add(100, settle)
Gtk.main()
"""

GTK_LOOKS = {
    # name: (dark, stripe colour over the theme's view background)
    "adwaita": (False, "#f3f3f2"),
    "adwaita-dark": (True, "#353535"),
}


def gtk_view(rows, head, work, look, scale, text_scale, sort, right, grid, selected=None, stripes=True, icons=(),
             title="", subtitle="", bar=None, search="", status="", scrollbar=False, font="", rgba="grayscale",
             band=None, blank=0, frame=None):
    """The rows in a GtkTreeView in a GtkScrolledWindow as a GTK 3 program's list shows them,
    under Xvfb in Adwaita or Adwaita's dark variant: `scale` the whole window's (GDK_SCALE),
    `text_scale` the text's alone (GDK_DPI_SCALE), the sorted column's heading with the
    theme's indicator, an icon of the theme before every name, one row selected, grid lines
    as `grid` says ("none", "rows", "columns" or "all"), a header bar or a toolbar above and
    a status bar below where given, a header band of the program's colours (background,
    ink, border), `blank` empty rows below the list's and a frame round the list where given
    (`frame`: the frame's margin in the window and the empty border inside it)."""
    dark, stripe = GTK_LOOKS[look]
    program = os.path.join(work, "gtk-view.py")
    with open(program, "w", encoding="utf-8") as f:
        f.write(GTK_VIEW)
    settings = os.path.join(work, "gtk-view.json")
    with open(settings, "w", encoding="utf-8") as f:
        json.dump(dict(rows=rows, dark=dark, stripe=stripe if stripes else None,
                       icons=list(icons) or ["text-x-generic"], grid=grid, right=right, sortColumn=sort[0],
                       sortDirection=sort[1], selected=selected, title=title, subtitle=subtitle, bar=bar,
                       search=search, status=status, scrollbar=scrollbar, font=font, rgba=rgba, band=band,
                       blank=blank, frame=frame), f, ensure_ascii=False)
    config = os.path.join(work, "gtk-config")
    os.makedirs(config, exist_ok=True)
    with xvfb(work) as env:
        # Nothing of the machine's desktop reaches the drawing: no settings.ini or gtk.css of
        # the user's, no dconf, no accessibility bus.
        env.update(GDK_SCALE=str(scale), GDK_DPI_SCALE=str(text_scale), XDG_CONFIG_HOME=config,
                   GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1", LANG="C.UTF-8")
        for key in ("GTK_THEME", "GTK_CSD", "GTK_MODULES"):
            env.pop(key, None)
        gtk = subprocess.Popen(["/usr/bin/python3", program, settings], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
        try:
            window_id = gtk.stdout.readline().strip()
            if not window_id:
                raise RuntimeError("GTK showed no window: " + gtk.stderr.read())
            return settled_window(window_id, env, os.path.join(work, "gtk-view.xwd"), "the GTK list view")
        finally:
            gtk.terminate()
            gtk.wait(timeout=30)


# ---------------------------------------------------------------------------------------
# LibreOffice.

def clear_office(work):
    for name_ in os.listdir(work):
        if name_.startswith("office"):
            os.remove(os.path.join(work, name_))


def calc_print(rows, head, dpi, work, caption=None, accounting=False, font=10, row_rule=None, down=True,
               family="Noto Sans CJK SC", band=None, total=False):
    """The table as Calc prints it: figures as numbers, in the accounting format where
    `accounting` (negatives in parentheses), under a caption in the first row. With
    `row_rule` (an openpyxl border style: "dotted", "dashDot", "hair", ...) the rows are
    parted by such rules inside a solid frame, the header by a solid one, and the columns by
    thin lines where `down`. `family` is the cells' font, `font` its size in points. With
    `band` (a colour) the header is set in white bold on a band of it, and with `total` the
    last row (a sum row) is bold."""
    from openpyxl import Workbook
    from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
    clear_office(work)
    book = Workbook()
    sheet = book.active
    thin = Side(style="thin", color="808080")
    grid, merges = base.grid_of(rows)
    top = 0
    if caption:
        sheet.cell(row=1, column=1, value=caption).font = Font(name=family, size=font + 1)
        top = 2
    for r, row in enumerate(grid):
        for c, text in enumerate(row):
            value = text
            plain = text.replace(",", "").strip("()")
            if accounting and r >= head and plain.isdigit():
                value = -int(plain) if text.startswith("(") else int(plain)
            cell = sheet.cell(row=top + r + 1, column=c + 1, value=value)
            if isinstance(value, int):
                cell.number_format = "#,##0_);(#,##0)"
            if row_rule:
                frame = Side(style="medium", color="000000")
                parted = Side(style=row_rule, color="000000")
                inner = thin if down else Side(style=None)
                cell.border = Border(left=frame if c == 0 else inner, right=frame if c == len(row) - 1 else inner,
                                     top=frame if r == 0 else (thin if r == head else parted),
                                     bottom=frame if r == len(grid) - 1 else (thin if r == head - 1 else parted))
            else:
                cell.border = Border(left=thin, right=thin, top=thin, bottom=thin)
            cell.font = Font(name=family, size=font, bold=r < head or (total and r == len(grid) - 1),
                             color="FFFFFF" if band and r < head else None)
            if r < head and not row_rule:
                cell.fill = PatternFill("solid", fgColor=band or "DDEBF7")
            right = isinstance(value, int) or (text[:1] in tuple("0123456789¥") and r >= head)
            cell.alignment = Alignment(horizontal="right" if right else ("center" if text in "✓✗" else "left"),
                                       vertical="center", wrap_text="\n" in text)
    for merge in merges:
        sheet.merge_cells(merge)
    # A workbook from openpyxl has no row heights, and Calc keeps a row one line tall:
    # a cell of two lines would be drawn over the next row.
    for r, row in enumerate(grid):
        lines = max(text.count("\n") + 1 for text in row)
        if lines > 1:
            sheet.row_dimensions[top + r + 1].height = lines * (font + 4) + 2
    for c in range(len(grid[0])):
        longest = max(width_of(line) for row in grid for line in row[c].split("\n"))
        sheet.column_dimensions[base.column_name(c)].width = max(6, longest + 3)
    sheet.page_setup.orientation = "landscape"
    sheet.page_setup.fitToWidth = 1
    sheet.page_setup.fitToHeight = 0
    sheet.sheet_properties.pageSetUpPr.fitToPage = True
    source = os.path.join(work, "office.xlsx")
    book.save(source)
    return base.office_print(source, "calc", dpi, work)


def writer_print(rows, head, dpi, work):
    """The table as Writer prints it; a line break in a cell ("<br>") is one in Writer too."""
    clear_office(work)
    return base.office_print(base.writer_source(rows, head, work), "writer", dpi, work)


# ---------------------------------------------------------------------------------------
# Command output aligned by spaces (no rules): what docker, kubectl, df, ps and column -t
# print, in a terminal drawn by Chromium. The header row is the table's first row; a
# heading of two words ("CONTAINER ID", "Mounted on") is one cell.

def docker_ps(rng):
    images = [("nginx:1.25-alpine", '"/docker-entrypoint.…"', "0.0.0.0:8080->80/tcp"),
              ("postgres:16", '"docker-entrypoint.s…"', "5432/tcp"),
              ("redis:7.2", '"docker-entrypoint.s…"', "6379/tcp"),
              ("grafana/grafana:10.4.2", '"/run.sh"', "0.0.0.0:3000->3000/tcp"),
              ("prom/prometheus:v2.51.0", '"/bin/prometheus --c…"', "9090/tcp"),
              ("traefik:v3.0", '"/entrypoint.sh --ap…"', "0.0.0.0:80->80/tcp"),
              ("minio/minio:latest", '"/usr/bin/docker-ent…"', ""),
              ("busybox:1.36", '"sh -c \'sleep 3600\'"', "")]
    names = ["web-1", "db-1", "cache-1", "grafana-1", "metrics-1", "proxy-1", "store-1", "worker-1"]
    rows = [["CONTAINER ID", "IMAGE", "COMMAND", "CREATED", "STATUS", "PORTS", "NAMES"]]
    for i in rng.sample(range(len(images)), rng.randint(5, 7)):
        image, command, ports = images[i]
        created = rng.choice(["2 hours ago", "3 days ago", "About a minute ago", "47 minutes ago", "5 weeks ago"])
        status = rng.choice([f"Up {rng.randint(2, 50)} minutes", f"Up {rng.randint(2, 9)} days (healthy)",
                             f"Exited ({rng.choice([0, 1, 137])}) {rng.randint(2, 9)} hours ago", "Up 2 hours"])
        rows.append(["".join(rng.choice("0123456789abcdef") for _ in range(12)), image, command, created, status,
                     ports if not status.startswith("Exited") else "", names[i]])
    return rows, 1, "docker ps"


def kubectl_pods(rng):
    rows = [["NAME", "READY", "STATUS", "RESTARTS", "AGE"]]
    for app in rng.sample(["api", "web", "worker", "scheduler", "redis", "ingress-nginx-controller", "postgres",
                           "metrics-server"], rng.randint(6, 8)):
        suffix = "".join(rng.choice("bcdfghjklmnpqrstvwxz2456789") for _ in range(5))
        name_ = f"{app}-{rng.randint(5, 9)}{''.join(rng.choice('bcdf6789') for _ in range(8))}-{suffix}"
        status = rng.choice(["Running", "Running", "Running", "Pending", "CrashLoopBackOff", "Completed"])
        ready = {"Running": "1/1", "Pending": "0/1", "CrashLoopBackOff": "0/1", "Completed": "0/1"}[status]
        if status == "Running" and rng.random() < 0.3:
            ready = "2/2"
        restarts = "0" if status in ("Pending", "Completed") or rng.random() < 0.5 else \
            f"{rng.randint(1, 14)} ({rng.randint(2, 59)}m ago)"
        rows.append([name_, ready, status, restarts, rng.choice([f"{rng.randint(2, 40)}d", f"{rng.randint(1, 23)}h",
                                                               f"{rng.randint(2, 59)}m", f"{rng.randint(1, 9)}h{rng.randint(10, 59)}m"])])
    return rows, 1, "kubectl get pods"


def df_h(rng):
    rows = [["Filesystem", "Size", "Used", "Avail", "Use%", "Mounted on"]]
    mounts = [("udev", "/dev"), ("tmpfs", "/run"), ("/dev/nvme0n1p2", "/"), ("tmpfs", "/dev/shm"),
              ("/dev/nvme0n1p1", "/boot/efi"), ("/dev/sda1", "/data"), ("/dev/mapper/vg0-home", "/home"),
              ("tmpfs", "/run/user/1000")]
    for device, mount in mounts[:3] + rng.sample(mounts[3:], rng.randint(3, 4)):
        size = rng.choice([rng.randint(2, 99), rng.randint(100, 950)])
        unit = rng.choice(["G", "G", "M"]) if size < 100 else "G"
        used = rng.randint(0, size)
        share = round(100 * used / size)
        rows.append([device, f"{size}{unit}", f"{used}{unit}" if used else "0", f"{size - used}{unit}", f"{share}%", mount])
    return rows, 1, "df -h"


def ps_aux(rng):
    rows = [["USER", "PID", "%CPU", "%MEM", "VSZ", "RSS", "TTY", "STAT", "START", "TIME", "COMMAND"]]
    commands = [("root", "/sbin/init splash", "Ss"), ("root", "/usr/sbin/sshd -D", "Ss"),
                ("postgres", "postgres: checkpointer", "Ss"), ("li", "/usr/bin/gnome-shell", "Rsl"),
                ("li", "bash", "Ss"), ("www-data", "nginx: worker process", "S"), ("li", "python3 manage.py runserver", "Sl+"),
                ("root", "/usr/lib/systemd/systemd-journald", "Ss"), ("li", "vim notes.md", "S+")]
    pid = rng.randint(1, 900)
    for user, command, stat in rng.sample(commands, rng.randint(6, 8)):
        pid += rng.randint(3, 4000)
        rows.append([user, str(pid), f"{rng.randint(0, 35)}.{rng.randint(0, 9)}", f"{rng.randint(0, 12)}.{rng.randint(0, 9)}",
                     str(rng.randint(2000, 4_000_000)), str(rng.randint(900, 900_000)),
                     rng.choice(["?", "pts/0", "pts/1"]), stat, f"{rng.randint(7, 11):02d}:{rng.randint(0, 59):02d}",
                     f"{rng.randint(0, 12)}:{rng.randint(0, 59):02d}", command])
    return rows, 1, "ps aux"


def csv_columns(rng):
    rows = [["region", "city", "orders", "revenue", "avg_basket", "updated"]]
    for region, city in rng.sample([("north", "Beijing"), ("east", "Shanghai"), ("south", "Guangzhou"),
                                    ("south", "Shenzhen"), ("east", "Hangzhou"), ("west", "Chengdu"),
                                    ("central", "Wuhan"), ("west", "Xi'an")], rng.randint(6, 7)):
        orders = rng.randint(120, 9800)
        revenue = orders * rng.randint(40, 400) + rng.randint(0, 99) / 100
        rows.append([region, city, str(orders), f"{revenue:.2f}", f"{revenue / orders:.2f}",
                     f"2025-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}"])
    return rows, 1, "column -t of a CSV"


def spaced_columns(rows, tool):
    """`rows` as `tool` sets them: "tabwriter" (docker and kubectl: every column as wide as
    its widest text and three spaces), "df" (figures set right, one space between),
    "ps" (procps's fixed widths, one space between) or "column" (column -t: two spaces)."""
    count = len(rows[0])
    widths = [max(len(row[c]) for row in rows) for c in range(count)]
    if tool in ("tabwriter", "column"):
        gap = 3 if tool == "tabwriter" else 2
        return ["".join(text if c == count - 1 else text.ljust(widths[c] + gap) for c, text in enumerate(row)).rstrip()
                for row in rows]
    if tool == "df":
        right = {1, 2, 3, 4}
        widths[0] = max(widths[0], 15)
    else:
        right = {1, 2, 3, 4, 5, 9}
        widths[0] = max(widths[0], 8)
        widths[1] = max(widths[1], 7)
        widths[4] = max(widths[4], 7)
        widths[5] = max(widths[5], 6)
        widths[6] = max(widths[6], 8)
    return [" ".join(text if c == count - 1 else text.rjust(widths[c]) if c in right else text.ljust(widths[c])
                     for c, text in enumerate(row)).rstrip() for row in rows]


def command_output(command, tool, font, dark, scale):
    """A drawer: the command's output under its prompt and the next prompt below, in a
    terminal page drawn by Chromium in `font`, light or dark. A terminal sets every
    character in its own place: no ligatures ("ff" is one glyph in Nimbus Mono PS, and every
    column after it in the row stood a place to the left)."""
    prompt = "li@build-07:~$"
    ink, paper = ("#d0d0d0", "#1d1f21") if dark else ("#202020", "#ffffff")

    def drawer(rows, head, work):
        # "{lines}" in the command: the rows it shows, as `head -n` takes them.
        lines = [f"{prompt} {command.format(lines=len(rows))}"] + spaced_columns(rows, tool) + [prompt]
        text = html.escape("\n".join(lines))
        page = f"""<!DOCTYPE html><html><head><meta charset="utf-8"><style>
          html, body {{ margin: 0; background: {paper}; }}
          pre {{ margin: 14px; font: 14px/1.3 '{font}'; color: {ink}; font-variant-ligatures: none; }}
        </style></head><body><pre>{text}</pre></body></html>"""
        picture = base.cut(base.chromium_shot(page, scale, work), base.hex_colour(paper), 10 * scale)
        made = f"Chromium {scale}x, a {'dark' if dark else 'light'} terminal, {font} 14 px, `{lines[0][len(prompt) + 1:]}`"
        return picture, made, [lines[0]], [prompt]
    return drawer


# ---------------------------------------------------------------------------------------
# Command output in a terminal drawn by a Qt program as VTE draws it: every character in a
# cell of whole pixels, a Chinese character over two cells, the shell's coloured prompt
# with the git branch, colours from the listing's own SGR codes.

QT_TERMINAL = r"""// A VTE-like terminal drawn by QPainter.
// usage: term <listing> <out.png> <family> <points> <scale> <columns> <padding> <fg> <bg> <16 colours>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <cmath>

struct Cell {
    QString text;
    int fg = -1, bg = -1; // -1: the terminal's own colours, -2: the other of them
    bool bold = false, wide = false, spacer = false;
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 11)
        return 2;
    QFile in(a[1]);
    if (!in.open(QIODevice::ReadOnly))
        return 3;
    const QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');
    const double points = a[4].toDouble(), scale = a[5].toDouble();
    const int columns = a[6].toInt();
    const QColor fg(a[8]), bg(a[9]);
    QList<QColor> palette;
    for (const QString &c : a[10].split(u','))
        palette.append(QColor(c));

    // The screen's cells; a line longer than the terminal goes on at the next line's start.
    QList<QList<Cell>> screen;
    for (const QString &line : lines) {
        QList<Cell> row;
        int fgNow = -1, bgNow = -1;
        bool bold = false, reverse = false;
        const QList<uint> code = line.toUcs4();
        for (qsizetype i = 0; i < code.size(); ++i) {
            if (code[i] == 0x1b && i + 1 < code.size() && code[i + 1] == '[') {
                qsizetype j = i + 2;
                QString params;
                while (j < code.size() && code[j] != 'm')
                    params += QChar(char16_t(code[j++]));
                for (const QString &p : params.split(u';')) {
                    const int n = p.toInt();
                    if (n == 0) { fgNow = bgNow = -1; bold = reverse = false; }
                    else if (n == 1) bold = true;
                    else if (n == 7) reverse = true;
                    else if (n >= 30 && n <= 37) fgNow = n - 30;
                    else if (n >= 90 && n <= 97) fgNow = n - 90 + 8;
                    else if (n == 39) fgNow = -1;
                }
                i = j;
                continue;
            }
            Cell cell;
            cell.text = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code[i]), 1);
            cell.fg = reverse ? (bgNow < 0 ? -2 : bgNow) : (bold && fgNow >= 0 && fgNow < 8 ? fgNow + 8 : fgNow);
            cell.bg = reverse ? (fgNow < 0 ? -2 : fgNow) : bgNow;
            cell.bold = bold;
            cell.wide = code[i] >= 0x2E80;
            if (row.size() + (cell.wide ? 2 : 1) > columns) {
                screen.append(row);
                row.clear();
            }
            row.append(cell);
            if (cell.wide) {
                Cell spacer = cell;
                spacer.text.clear();
                spacer.spacer = true;
                row.append(spacer);
            }
        }
        screen.append(row);
    }
    while (!screen.isEmpty() && screen.last().isEmpty())
        screen.removeLast();

    QFont font(a[3]);
    font.setPointSizeF(points);
    font.setStyleHint(QFont::Monospace);
    font.setKerning(false);
    QFont boldFont = font;
    boldFont.setBold(true);
    // Points at 96 dpi times the scale, as a desktop's text scaling sets them.
    const int dpm = int(std::lround(96.0 * scale / 0.0254));
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    const QFontMetricsF m(font, &image);
    // A cell is whole pixels: the widest printable ASCII advance rounded up.
    double advance = 0;
    for (char c = 0x21; c < 0x7f; ++c)
        advance = std::max(advance, m.horizontalAdvance(QChar(c)));
    const int cw = int(std::ceil(advance - 0.01));
    const int ascent = int(std::ceil(m.ascent()));
    const int ch = ascent + int(std::ceil(m.descent()));
    const int pad = int(std::lround(a[7].toDouble() * scale));

    image = QImage(2 * pad + columns * cw, 2 * pad + int(screen.size() + 1) * ch, QImage::Format_RGB32);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(bg);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    const auto colourOf = [&](int index, const QColor &own) {
        if (index == -2)
            return own == fg ? bg : fg;
        return index < 0 ? own : palette.value(index, own);
    };
    for (int r = 0; r < screen.size(); ++r) {
        for (int c = 0; c < screen[r].size(); ++c) {
            const Cell &cell = screen[r][c];
            const QRect box(pad + c * cw, pad + r * ch, cw, ch);
            if (cell.bg != -1)
                p.fillRect(box, colourOf(cell.bg, bg));
            if (cell.spacer || cell.text == QStringLiteral(" "))
                continue;
            p.setFont(cell.bold ? boldFont : font);
            p.setPen(colourOf(cell.fg, fg));
            double x = box.left();
            if (cell.wide)
                x += (2 * cw - QFontMetricsF(p.font(), &image).horizontalAdvance(cell.text)) / 2;
            p.drawText(QPointF(x, box.top() + ascent), cell.text);
        }
    }
    p.end();
    return image.save(a[2]) ? 0 : 4;
}
"""

# VTE's own palettes (GNOME's): the window's ink and paper, and the 16 colours.
VTE_LOOKS = {
    "dark": ("#D0CFCC", "#171421", "#171421,#C01C28,#26A269,#A2734C,#12488B,#A347BA,#2AA1B3,#D0CFCC,"
                                   "#5E5C64,#F66151,#33D17A,#E9AD0C,#2A7BDE,#C061CB,#33C7DE,#FFFFFF"),
    "light": ("#171421", "#FFFFFF", "#171421,#C01C28,#26A269,#A2734C,#12488B,#A347BA,#2AA1B3,#D0CFCC,"
                                    "#5E5C64,#F66151,#33D17A,#E9AD0C,#2A7BDE,#C061CB,#33C7DE,#FFFFFF"),
    "tango-dark": ("#D3D7CF", "#2E3436", "#2E3436,#CC0000,#4E9A06,#C4A000,#3465A4,#75507B,#06989A,#D3D7CF,"
                                         "#555753,#EF2929,#8AE234,#FCE94F,#729FCF,#AD7FA8,#34E2E2,#EEEEEC"),
}


def qt_program(program, source_text, module):
    """A small Qt drawer compiled once a run from `source_text` to `program` (in the run's
    work folder), linked with Qt's `module` ("Qt6Gui", "Qt6Widgets")."""
    if not os.path.exists(program):
        os.makedirs(os.path.dirname(program), exist_ok=True)
        source = program + ".cpp"
        with open(source, "w", encoding="utf-8") as f:
            f.write(source_text)
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", module], capture_output=True, text=True,
                               check=True).stdout.split()
        subprocess.run(["g++", "-std=c++20", "-O1", "-fPIC", source, "-o", program] + flags, check=True, timeout=300)
    return program


def qt_terminal_program(work):
    """The terminal drawer."""
    return qt_program(os.path.join(work, "qt-terminal", "term"), QT_TERMINAL, "Qt6Gui")


def sgr(text, code):
    return f"\033[{code}m{text}\033[0m" if code else text


def plain(line):
    out, i = [], 0
    while i < len(line):
        if line[i] == "\033":
            i = line.index("m", i) + 1
            continue
        out.append(line[i])
        i += 1
    return "".join(out)


def ls_long(rng):
    entries = [("d", "docs", ""), ("d", "src", ""), ("d", "tests", ""), ("-", "README.md", ""),
               ("-", "CMakeLists.txt", ""), ("x", "build.sh", ""), ("-", "季度报告.xlsx", ""),
               ("-", "notes.txt", ""), ("x", "deploy", ""), ("-", "会议纪要.docx", ""), ("d", "报表", ""),
               ("-", "LICENSE", "")]
    rows = []
    for kind, file, _ in sorted(rng.sample(entries, rng.randint(7, 9)), key=lambda e: e[1].lower()):
        mode = {"d": "drwxr-xr-x", "-": "-rw-r--r--", "x": "-rwxr-xr-x"}[kind]
        size = "4096" if kind == "d" else str(rng.choice([rng.randint(120, 999), rng.randint(1000, 99999),
                                                           rng.randint(100000, 2400000)]))
        rows.append([mode, str(rng.randint(2, 9) if kind == "d" else 1), "li", "li", size,
                     f"2025-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}",
                     f"{rng.randint(0, 23):02d}:{rng.randint(0, 59):02d}", file])
    return rows, 0, "ls -l"


def free_h(rng):
    total = rng.choice([7.6, 15.5, 31.2, 62.7])
    used = round(total * rng.uniform(0.2, 0.6), 1)
    cache = round(total * rng.uniform(0.1, 0.35), 1)
    free = round(total - used - cache, 1)
    shared = rng.randint(80, 900)
    swap = rng.choice(["2.0Gi", "4.0Gi", "975Mi"])
    swap_used = rng.choice(["0B", f"{rng.randint(12, 400)}Mi"])
    rows = [["", "total", "used", "free", "shared", "buff/cache", "available"],
            ["Mem:", f"{total}Gi", f"{used}Gi", f"{free}Gi", f"{shared}Mi", f"{cache}Gi",
             f"{round(total - used, 1)}Gi"],
            ["Swap:", swap, swap_used, swap if swap_used == "0B" else "1.7Gi", "", "", ""]]
    # free -t's sum of memory and swap.
    rows.append(["Total:", f"{round(total + 2, 1)}Gi", f"{used}Gi", f"{round(free + 2, 1)}Gi", "", "", ""])
    return rows, 1, "free -h"


def systemctl_units(rng):
    units = [("accounts-daemon.service", "Accounts Service"), ("cron.service", "Regular background program processing"),
             ("dbus.service", "D-Bus System Message Bus"), ("docker.service", "Docker Application Container Engine"),
             ("networking.service", "Raise network interfaces"), ("nginx.service", "A high performance web server"),
             ("postgresql@16-main.service", "PostgreSQL Cluster 16-main"), ("ssh.service", "OpenBSD Secure Shell server"),
             ("systemd-journald.service", "Journal Service"), ("systemd-timesyncd.service", "Network Time Synchronization"),
             ("ufw.service", "Uncomplicated firewall"), ("user@1000.service", "User Manager for UID 1000")]
    rows = [["UNIT", "LOAD", "ACTIVE", "SUB", "DESCRIPTION"]]
    for unit, what in sorted(rng.sample(units, rng.randint(7, 9))):
        state = rng.choice([("active", "running"), ("active", "running"), ("active", "exited")])
        rows.append([unit, "loaded", state[0], state[1], what])
    return rows, 1, "systemctl list-units"


def top_tasks(rng):
    rows = [["PID", "USER", "PR", "NI", "VIRT", "RES", "SHR", "S", "%CPU", "%MEM", "TIME+", "COMMAND"]]
    for user, command in rng.sample([("li", "gnome-shell"), ("li", "firefox-esr"), ("root", "Xorg"), ("li", "code"),
                                     ("postgres", "postgres"), ("root", "dockerd"), ("li", "vastel"),
                                     ("root", "systemd-journal"), ("li", "pipewire"), ("root", "kworker/2:1-events")],
                                    rng.randint(7, 9)):
        rows.append([str(rng.randint(300, 98000)), user, rng.choice(["20", "20", "rt", "-2"]),
                     rng.choice(["0", "0", "-11"]), str(rng.randint(4000, 9_800_000)), str(rng.randint(800, 990_000)),
                     str(rng.randint(600, 200_000)), rng.choice(["S", "S", "R", "I"]),
                     f"{rng.randint(0, 45)}.{rng.randint(0, 9)}", f"{rng.randint(0, 9)}.{rng.randint(0, 9)}",
                     f"{rng.randint(0, 90)}:{rng.randint(0, 59):02d}.{rng.randint(0, 99):02d}", command])
    rows[1:] = sorted(rows[1:], key=lambda row: -float(row[8]))
    return rows, 1, "top"


def ps_aux_long(rng):
    rows, head, _ = ps_aux(rng)
    long_ones = ["/usr/lib/firefox-esr/firefox-esr -contentproc -childID 4 -isForBrowser -prefsLen 31337 "
                 "-prefMapSize 244787 -jsInitLen 277276 -parentBuildID 20251118 tab",
                 "/usr/share/code/code --type=renderer --enable-crash-reporter --lang=en-US --num-raster-threads=4",
                 "/usr/bin/python3 /usr/bin/celery -A vastel.tasks worker --loglevel=INFO --concurrency=4",
                 "/usr/lib/jvm/java-17-openjdk-amd64/bin/java -Xms512m -Xmx2g -jar /opt/app/server.jar --port 8081"]
    for row, command in zip(rng.sample(rows[1:], 3), rng.sample(long_ones, 3)):
        row[-1] = command
    return rows, head, "ps aux"


def ascii_client_rows(rng):
    rows, head, _ = rng.choice([query_rows, employees, services])(rng)
    return rows, head, "query result"


def prompt_line(command, dark):
    """bash's prompt as Debian sets it with the git branch after the folder, coloured."""
    user, where, branch = "li@devbox", "~/src/vastel", "main"
    text = f"{user}:{where} ({branch})$ {command}"
    coloured = sgr(user, "1;32") + ":" + sgr(where, "1;34") + " " + sgr(f"({branch})", "33") + "$ " + command
    return text, coloured


def qt_listing(rows, tool, rng):
    """The output's lines above the table, the table's lines and those below, coloured."""
    count = len(rows[0])
    widths = [max(width_of(row[c]) for row in rows) for c in range(count)]

    def joined(row, right, gap=" ", last_free=True):
        cells = [text if c == count - 1 and last_free else pad(text, widths[c], c in right)
                 for c, text in enumerate(row)]
        return gap.join(cells).rstrip()
    if tool == "ls":
        lines = []
        for row in rows:
            line = joined(row[:-1] + [""], {1, 4})
            colour = "1;34" if row[0].startswith("d") else "1;32" if "x" in row[0][1:4] else ""
            lines.append(line + " " + sgr(row[-1], colour))
        return [f"total {sum(int(r[4]) for r in rows) // 1024}"], lines, []
    if tool == "free":
        lines = [row[0].ljust(7) + "".join(" " + text.rjust(11) for text in row[1:]) for row in rows]
        return [], [line.rstrip() for line in lines], []
    if tool == "systemctl":
        lines = ["  " + joined(row, set()) for row in rows]
        below = ["LOAD   = Reflects whether the unit definition was properly loaded.",
                 "ACTIVE = The high-level unit activation state, i.e. generalization of SUB.",
                 "SUB    = The low-level unit activation state, values depend on unit type.",
                 f"{len(rows) - 1} loaded units listed. Pass --all to see loaded but inactive units, too."]
        return [], lines, below
    if tool == "top":
        form = [7, -9, 3, 3, 7, 6, 6, 1, 5, 5, 9, 0]

        def line(row):
            return " ".join(text.rjust(w) if w > 0 else text.ljust(-w) if w < 0 else text for text, w in zip(row, form))
        tasks = rng.randint(240, 400)
        running = rng.randint(1, 3)
        above = [f"top - {rng.randint(8, 22):02d}:{rng.randint(0, 59):02d}:{rng.randint(0, 59):02d} up "
                 f"{rng.randint(1, 20)} days,  {rng.randint(0, 23)}:{rng.randint(10, 59)},  2 users,  load average: "
                 f"0.{rng.randint(10, 99)}, 0.{rng.randint(10, 99)}, 0.{rng.randint(10, 99)}",
                 f"Tasks: {tasks} total,   {running} running, {tasks - running} sleeping,   0 stopped,   0 zombie",
                 f"%Cpu(s):  {rng.randint(1, 9)}.{rng.randint(0, 9)} us,  1.{rng.randint(0, 9)} sy,  0.0 ni, "
                 f"9{rng.randint(0, 6)}.{rng.randint(0, 9)} id,  0.{rng.randint(0, 9)} wa,  0.0 hi,  0.1 si,  0.0 st",
                 f"MiB Mem :  15876.4 total,   {rng.randint(1000, 5000)}.{rng.randint(0, 9)} free,   "
                 f"{rng.randint(4000, 8000)}.{rng.randint(0, 9)} used,   {rng.randint(3000, 6000)}.{rng.randint(0, 9)} buff/cache",
                 f"MiB Swap:   2048.0 total,   2048.0 free,      0.0 used.   {rng.randint(7000, 9900)}.{rng.randint(0, 9)} avail Mem"]
        head = line(rows[0])
        return above, [sgr(head.ljust(100), "7")] + [line(row) for row in rows[1:]], []
    if tool == "ps":
        return [], spaced_columns(rows, "ps"), []
    if tool in ("psql-ascii", "mysql"):
        lines = terminal_text(rows, tool)
        below = [f"({len(rows) - 1} rows)" if tool == "psql-ascii"
                 else f"{len(rows) - 1} rows in set (0.0{rng.randint(0, 9)} sec)"]
        return [], lines, below
    return [], spaced_columns(rows, tool), []


def qt_command(command, tool, font, points, scale, look, columns=100):
    """A drawer: the command's output in a terminal drawn by a Qt program (QPainter, as VTE
    lays out its cells) in `font` at `points` at the desktop's `scale`, under the coloured
    prompt, the next prompt below; `look` one of VTE_LOOKS. A line longer than `columns`
    wraps onto the next, as a terminal shows it."""
    ink, paper, palette = VTE_LOOKS[look]

    def drawer(rows, head, work):
        rng = random.Random(seed_of(command + tool + font))
        above, table, below = qt_listing(rows, tool, rng)
        if tool == "top":
            lines = above + [""] + table
            above_text = above
            below_text = []
        else:
            client = {"psql-ascii": "shop=> ", "mysql": "mysql> "}.get(tool)
            if client:
                query = "SELECT * FROM results ORDER BY 1;"
                first, first_coloured = client + query, client + query
                last, last_coloured = client, client
            else:
                first, first_coloured = prompt_line(command, look != "light")
                last, last_coloured = prompt_line("", look != "light")
                last, last_coloured = last.rstrip(), last_coloured.rstrip()
            lines = [first_coloured] + above + table + below + [last_coloured]
            above_text = [first] + above
            below_text = below + [last]
        listing = os.path.join(work, "listing.txt")
        with open(listing, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        shot = os.path.join(work, "terminal.png")
        subprocess.run([qt_terminal_program(work), listing, shot, font, str(points), str(scale), str(columns), "4",
                        ink, paper, palette], check=True, timeout=120,
                       env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), stderr=subprocess.DEVNULL)
        picture = Image.open(shot).convert("RGB")
        made = (f"a Qt program's terminal drawn by QPainter as VTE lays out its cells, {look}, {font} {points} pt at "
                f"{scale}x, {columns} columns, `{command}`")
        return picture, made, [plain(text) for text in above_text], [plain(text) for text in below_text]
    return drawer


# ---------------------------------------------------------------------------------------
# An admin page's table: rules between rows, a grey header, status pills, avatars or icons
# before a name, and the row's actions at the right. What the table holds is what a user
# reads in it: a pill's word and the action links' words (joined by a space) are cells'
# text; an avatar or an icon is not text, and a column of icon-only buttons (⋯) holds no
# text and is no column of the table.

def users_admin(rng):
    rows = [["用户", "邮箱", "角色", "状态", "最近登录", "操作"]]
    for _ in range(rng.randint(6, 7)):
        person = name(rng)
        rows.append([person, f"{rng.choice(['li', 'wang', 'zhang', 'chen', 'liu', 'zhao'])}{rng.randint(1, 99)}@corp.cn",
                     rng.choice(["管理员", "编辑", "访客", "审核员"]), rng.choice(["启用", "启用", "停用", "待审核"]),
                     f"2025-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d} {rng.randint(0, 23):02d}:{rng.randint(0, 59):02d}",
                     "编辑 删除"])
    return rows, 1, "users with actions"


def orders_admin(rng):
    rows = [["订单号", "客户", "金额", "支付状态", "下单时间", "操作"]]
    for _ in range(rng.randint(6, 8)):
        rows.append([f"SO{rng.randint(20250000, 20259999)}", name(rng), money(rng, 20, 20000),
                     rng.choice(["已支付", "待付款", "已退款", "已取消", "已支付"]),
                     f"12-{rng.randint(1, 28):02d} {rng.randint(8, 22):02d}:{rng.randint(0, 59):02d}", "详情"])
    return rows, 1, "orders with actions"


def projects_admin(rng):
    rows = [["项目", "负责人", "进度", "状态", "截止日期"]]
    for project in rng.sample(["官网改版", "数据中台", "移动端 App", "客服系统", "支付网关", "会员积分", "报表平台", "权限中心"],
                              rng.randint(5, 7)):
        progress = rng.randint(0, 100)
        rows.append([project, name(rng), f"{progress}%", "已完成" if progress == 100 else rng.choice(["进行中", "已暂停", "进行中"]),
                     f"2026-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}"])
    return rows, 1, "projects with a menu"


def servers_admin(rng):
    rows = [["主机名", "IP 地址", "环境", "CPU", "内存", "操作"]]
    for _ in range(rng.randint(6, 7)):
        rows.append([f"{rng.choice(['web', 'db', 'cache', 'job', 'gw'])}-{rng.randint(1, 24):02d}",
                     f"10.{rng.randint(0, 9)}.{rng.randint(0, 255)}.{rng.randint(1, 254)}",
                     rng.choice(["生产", "测试", "预发布"]), f"{rng.randint(1, 99)}%", f"{rng.randint(2, 95)}%",
                     "监控 重启 删除"])
    return rows, 1, "servers with actions"


FIRST_NAMES = ["Olivia", "Liam", "Emma", "Noah", "Ava", "Lucas", "Mia", "Ethan", "Sofia", "Mason", "Chloe", "Jacob",
               "Grace", "Daniel", "Hannah", "Samuel", "Nora", "Owen"]
LAST_NAMES = ["Carter", "Nguyen", "Patel", "Kowalski", "Brooks", "Fischer", "Okafor", "Moreau", "Lindqvist", "Reyes",
              "Tanaka", "Sullivan", "Haddad", "Novak"]


def invoices_admin(rng):
    rows = [["Invoice", "Customer", "Amount", "Status", "Due date", "Actions"]]
    for _ in range(rng.randint(6, 8)):
        rows.append([f"INV-{rng.randint(1000, 9999)}", rng.choice(["Acme Corp", "Globex Ltd", "Initech", "Umbrella Co",
                                                                  "Stark Supply", "Wayne Foods", "Hooli", "Vandelay"]),
                     "$" + money(rng, 80, 24000, yuan=False), rng.choice(["Paid", "Paid", "Pending", "Overdue", "Draft"]),
                     f"{rng.choice(['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun'])} {rng.randint(1, 28)}, 2026", "View Edit"])
    return rows, 1, "invoices with actions"


def staff_admin(rng):
    rows = [["Name", "Department", "Email", "Status", "Joined"]]
    count = rng.randint(6, 7)
    for first, last in zip(rng.sample(FIRST_NAMES, count), rng.sample(LAST_NAMES, count)):
        rows.append([f"{first} {last}", rng.choice(["Finance", "Sales", "Support", "Engineering", "Legal"]),
                     f"{first.lower()}.{last.lower()}@example.com", rng.choice(["Active", "Active", "Invited", "Suspended"]),
                     f"2024-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}"])
    return rows, 1, "staff with a menu"


PILLS = {"启用": "green", "已支付": "green", "已完成": "green", "生产": "red", "停用": "grey", "已取消": "grey",
         "已暂停": "grey", "待审核": "orange", "待付款": "orange", "进行中": "blue", "测试": "blue", "预发布": "orange",
         "已退款": "red", "Paid": "green", "Pending": "orange", "Overdue": "red", "Draft": "grey", "Active": "green",
         "Invited": "blue", "Suspended": "grey"}

# An avatar (a head and shoulders on a coloured disc) and a project's icon (a folder).
AVATAR = ('<svg class="avatar" width="28" height="28" viewBox="0 0 28 28"><circle cx="14" cy="14" r="14" fill="{colour}"/>'
          '<circle cx="14" cy="11" r="5" fill="#ffffff" fill-opacity="0.9"/>'
          '<path d="M5 24 C7 17 21 17 23 24 Z" fill="#ffffff" fill-opacity="0.9"/></svg>')
FOLDER = ('<svg class="avatar" width="20" height="18" viewBox="0 0 20 18"><path d="M1 3 H8 L10 5 H19 V17 H1 Z" '
          'fill="{colour}"/></svg>')
MENU = ('<svg width="18" height="4" viewBox="0 0 18 4"><circle cx="2" cy="2" r="1.8" fill="#606266"/>'
        '<circle cx="9" cy="2" r="1.8" fill="#606266"/><circle cx="16" cy="2" r="1.8" fill="#606266"/></svg>')


# Other looks of the same page: a Material-like dark theme (a near-black surface, rules
# between rows, tinted pills in pastel letters) and a light table ruled round every cell.
ADMIN_LOOKS = {
    "light": "",
    "dark": """
          html, body { background: #121212; }
          body { font: 14px 'Noto Sans', 'Noto Sans CJK SC'; color: #e3e3e3; }
          th, td { border-bottom: 1px solid #3a3a3a; }
          th { background: #1f1f1f; color: #b0b0b0; }
          .green { background: #1e3a28; color: #7fd59a; }
          .grey { background: #2e2e2e; color: #a8a8a8; }
          .orange { background: #43321a; color: #f2b863; }
          .blue { background: #1c2f4a; color: #8ab4f8; }
          .red { background: #4a2020; color: #f28b82; }
          a { color: #8ab4f8; }""",
    "grid": """
          th, td { border: 1px solid #dcdfe6; padding: 8px 12px; }
          th { background: #fafafa; color: #303133; }""",
    # Zebra rows: an Ant-Design-like light table (faint rules, every other row tinted), a
    # Bulma-like one (a thicker rule under the header), one with no rules at all, and two
    # dark ones in other palettes (a Nord-like blue-grey without rules, a Dracula-like
    # purple-grey with rules).
    "ant": """
          body { font: 14px 'Noto Sans', 'Noto Sans CJK SC'; color: #1f1f1f; }
          th, td { padding: 14px 16px; border-bottom: 1px solid #f0f0f0; }
          th { background: #fafafa; color: #1f1f1f; }
          tr:nth-child(even) td { background: #f4f7fc; }""",
    "bulma": """
          body { font: 14px 'Nimbus Sans', 'Noto Sans CJK SC'; color: #4a4a4a; }
          th, td { padding: 8px 12px; border-bottom: 1px solid #dbdbdb; }
          th { background: #ffffff; color: #363636; border-bottom: 2px solid #dbdbdb; }
          tr:nth-child(even) td { background: #f5f5f5; }""",
    "bare": """
          th, td { border: none; padding: 10px 16px; }
          th { background: #ffffff; color: #303133; }
          tr:nth-child(even) td { background: #f1f3f6; }""",
    "nord": """
          html, body { background: #2e3440; }
          body { font: 14px 'Noto Sans', 'Noto Sans CJK SC'; color: #d8dee9; }
          th, td { border: none; }
          th { background: #3b4252; color: #eceff4; }
          tr:nth-child(even) td { background: #353c4a; }
          .green { background: #3b4a3f; color: #a3be8c; }
          .grey { background: #434c5e; color: #b4bccb; }
          .orange { background: #4d4438; color: #ebcb8b; }
          .blue { background: #3a4a5e; color: #88c0d0; }
          .red { background: #4d3a40; color: #bf616a; }
          a { color: #88c0d0; }""",
    "dracula": """
          html, body { background: #282a36; }
          body { font: 14px 'Nimbus Sans', 'Noto Sans CJK SC'; color: #f8f8f2; }
          th, td { border-bottom: 1px solid #44475a; }
          th { background: #21222c; color: #bd93f9; }
          tr:nth-child(even) td { background: #2f3140; }
          .green { background: transparent; color: #50fa7b; }
          .grey { background: transparent; color: #a0a4b8; }
          .orange { background: transparent; color: #ffb86c; }
          .blue { background: transparent; color: #8be9fd; }
          .red { background: transparent; color: #ff5555; }
          a { color: #8be9fd; }""",
}
ADMIN_GROUNDS = {"dark": "#121212", "nord": "#2e3440", "dracula": "#282a36"}

# Other ways a status is shown than a filled pill: an outlined chip (its border in the
# word's colour) and a coloured dot before the word in the text's own colour.
BADGE_CSS = {
    "pill": "",
    "outline": """
          .pill { background: transparent !important; border: 1px solid currentColor; border-radius: 4px;
                  padding: 1px 8px; }""",
    "dot": """
          .pill { background: transparent !important; color: inherit !important; padding: 0; }
          .pill::before { content: ""; display: inline-block; width: 7px; height: 7px; border-radius: 50%;
                          margin-right: 6px; vertical-align: 1px; background: var(--dot); }
          .pill.green { --dot: #52c41a; } .pill.grey { --dot: #bfbfbf; } .pill.orange { --dot: #faad14; }
          .pill.blue { --dot: #1677ff; } .pill.red { --dot: #ff4d4f; }""",
}


def initials(text):
    """What an avatar without a photo shows: an English name's initials, a Chinese name's
    last two characters (as chat and office programs draw them)."""
    words = text.split()
    return "".join(w[0] for w in words[:2]).upper() if len(words) > 1 else text[-2:]


def admin_table(title, avatar=None, icon=None, pills=(), actions=None, menu=False, scale=1, look="light",
                badge="pill", letters=False, chips=(), pager=None):
    """A drawer: the table under a page title, an avatar or an icon before column `avatar`'s
    or `icon`'s texts, the texts of the columns `pills` in pills, the words of column
    `actions` as links, and with `menu` a last column of ⋯ buttons without a heading;
    `look` one of ADMIN_LOOKS, `badge` one of BADGE_CSS; with `letters` the avatars hold
    the name's initials instead of a face; `chips` a row of filter chips between the title
    and the table, `pager` a pagination bar under it (its text, then its page buttons)."""
    colours = ["#5b8ff9", "#f6bd16", "#5ad8a6", "#e8684a", "#9270ca", "#6dc8ec"]

    def drawer(rows, head, work):
        def cell(tag, text, c, r):
            shown = html.escape(text)
            if tag == "td" and c in pills:
                shown = f'<span class="pill {PILLS.get(text, "grey")}">{shown}</span>'
            elif tag == "td" and c == actions:
                shown = "".join(f'<a>{html.escape(word)}</a>' for word in text.split(" "))
            elif tag == "td" and c == avatar and letters:
                shown = (f'<b class="letters" style="background: {colours[r % len(colours)]}">'
                         f'{html.escape(initials(text))}</b><span>{shown}</span>')
            elif tag == "td" and c == avatar:
                shown = AVATAR.format(colour=colours[r % len(colours)]) + f"<span>{shown}</span>"
            elif tag == "td" and c == icon:
                shown = FOLDER.format(colour=colours[(r * 2) % len(colours)]) + f"<span>{shown}</span>"
            return f"<{tag}>{shown}</{tag}>"
        extra_css = ""
        if letters:
            extra_css += """
          b.letters { display: inline-block; width: 28px; height: 28px; line-height: 28px; border-radius: 50%;
                      margin-right: 8px; color: #ffffff; font-size: 11px; font-weight: 600; text-align: center;
                      vertical-align: middle; }"""
        top = bottom = ""
        if chips:
            extra_css += """
          .chips { margin: 0 0 12px 0; } .chips span { display: inline-block; margin-right: 8px; padding: 3px 12px;
                   border: 1px solid #c9ccd3; border-radius: 14px; font-size: 13px; }
          .chips span.on { border-color: #2f6fd6; color: #2f6fd6; }"""
            top = '<div class="chips">' + "".join(
                f'<span{" class=on" if i == 0 else ""}>{html.escape(chip)}</span>' for i, chip in enumerate(chips)) + "</div>"
        if pager:
            extra_css += """
          .pager { margin-top: 14px; font-size: 13px; } .pager b { display: inline-block; min-width: 26px; height: 26px;
                   line-height: 26px; margin-left: 6px; text-align: center; border: 1px solid #c9ccd3;
                   padding: 0 6px; border-radius: 4px; font-weight: normal; }
          .pager b.on { background: #2f6fd6; border-color: #2f6fd6; color: #ffffff; }"""
            words = pager.split(" | ")
            bottom = f'<div class="pager"><span>{html.escape(words[0])}</span>' + "".join(
                f'<b{" class=on" if word == "1" else ""}>{html.escape(word)}</b>' for word in words[1:]) + "</div>"
        body = []
        for r, row in enumerate(rows):
            tag = "th" if r < head else "td"
            extra = (f"<{tag}></{tag}>" if r < head else f'<{tag} class="menu">{MENU}</{tag}>') if menu else ""
            body.append("<tr>" + "".join(cell(tag, text, c, r) for c, text in enumerate(row)) + extra + "</tr>")
        page = f"""<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"><style>
          html, body {{ margin: 0; background: #ffffff; }}
          body {{ padding: 24px; font: 14px 'Nimbus Sans', 'Noto Sans CJK SC'; color: #303133; }}
          h3 {{ font-size: 16px; font-weight: 600; margin: 0 0 16px 0; }}
          table {{ border-collapse: collapse; }}
          th, td {{ padding: 12px 16px; text-align: left; white-space: nowrap; border-bottom: 1px solid #ebeef5; }}
          th {{ background: #f5f7fa; color: #606266; font-weight: 600; }}
          td svg, td span {{ vertical-align: middle; }}
          svg.avatar {{ margin-right: 8px; }}
          .pill {{ display: inline-block; padding: 2px 10px; border-radius: 10px; font-size: 12px; line-height: 18px; }}
          .green {{ background: #e7f6ec; color: #2a9a4a; }}
          .grey {{ background: #f0f1f3; color: #7a7e86; }}
          .orange {{ background: #fdf3e2; color: #d4880f; }}
          .blue {{ background: #e8f1fd; color: #2f6fd6; }}
          .red {{ background: #fdecec; color: #d9453c; }}
          a {{ color: #2f6fd6; margin-right: 14px; }}
          td.menu {{ text-align: center; padding: 12px 12px; }}{ADMIN_LOOKS[look]}{BADGE_CSS[badge]}{extra_css}
        </style></head><body><h3>{html.escape(title)}</h3>{top}<table>{''.join(body)}</table>{bottom}</body></html>"""
        ground = base.hex_colour(ADMIN_GROUNDS.get(look, "#ffffff"))
        picture = base.cut(base.chromium_shot(page, scale, work), ground, 10 * scale)
        shape = {"light": "(rules between rows, a grey header)",
                 "dark": "in a Material-like dark theme (rules between rows, a darker header)",
                 "grid": "ruled round every cell (a light grey header)",
                 "ant": "in an Ant-Design-like look (zebra rows, faint rules between rows)",
                 "bulma": "in a Bulma-like look (zebra rows, rules between rows, a thicker one under the header)",
                 "bare": "with zebra rows and no rules at all",
                 "nord": "in a Nord-like dark palette (zebra rows, no rules)",
                 "dracula": "in a Dracula-like dark palette (zebra rows, rules between rows)"}[look]
        statuses = {"pill": "status pills", "outline": "status chips outlined in their colour",
                    "dot": "a coloured dot before each status"}[badge]
        made = (f"Chromium {scale}x, an admin page's table {shape}"
                + (", an avatar with the name's initials before every name" if avatar is not None and letters
                   else ", an avatar before every name" if avatar is not None else "")
                + (", an icon before every name" if icon is not None else "")
                + (", " + statuses if pills else "") + (", action links at the right" if actions is not None else "")
                + (", a column of ⋯ buttons without a heading" if menu else "")
                + (", filter chips above" if chips else "") + (", a pagination bar below" if pager else ""))
        above = [title] + ([" ".join(chips)] if chips else [])
        return picture, made, above, [" ".join(pager.split(" | "))] if pager else []
    return drawer


# ---------------------------------------------------------------------------------------
# A Markdown table as a code host renders a README: a heading ruled under, a paragraph
# above, every cell framed, even rows shaded, inline code in grey boxes, columns set as the
# Markdown's colons say.

def sampled_rows(rng, heading, entries, contents):
    """The heading over five or six of `entries` taken in a random order."""
    return [heading] + [list(entry) for entry in rng.sample(entries, rng.randint(5, 6))], 1, contents


def options_md(rng):
    return sampled_rows(rng, ["Option", "Type", "Default", "Description"],
                        [("--threads", "int", "4", "Worker threads"), ("--cache-dir", "path", "~/.cache/tool", "Where results are kept"),
                         ("--timeout", "seconds", "30", "Give up after this long"), ("--format", "string", "json", "Output format"),
                         ("--retries", "int", "3", "Attempts per request"), ("--verbose", "bool", "false", "Log every step"),
                         ("--max-size", "bytes", "10485760", "Largest file read")], "README options")


def benchmarks_md(rng):
    rows = [["Benchmark", "Before", "After", "Change"]]
    for bench in rng.sample(["parse/small", "parse/large", "render/1k rows", "render/10k rows", "startup", "query/cold",
                             "query/warm", "export/csv"], rng.randint(5, 7)):
        before = rng.randint(50, 9000) / 10
        after = before * rng.uniform(0.55, 1.15)
        rows.append([bench, f"{before:.1f} ms", f"{after:.1f} ms", f"{(after - before) / before:+.1%}"])
    return rows, 1, "benchmarks"


def settings_md(rng):
    return sampled_rows(rng, ["参数", "说明", "默认值"],
                        [("port", "监听端口", "8080"), ("log_level", "日志级别", "info"), ("max_conn", "最大连接数", "1024"),
                         ("data_dir", "数据目录", "/var/lib/app"), ("timeout", "超时时间（秒）", "30"),
                         ("enable_tls", "是否启用 TLS", "false"), ("workers", "工作进程数", "4")], "settings")


def platforms_md(rng):
    rows = [["Platform", "Architecture", "Supported", "Since"]]
    for platform, arch in rng.sample([("Linux", "x86_64"), ("Linux", "aarch64"), ("macOS", "arm64"), ("macOS", "x86_64"),
                                      ("Windows", "x86_64"), ("FreeBSD", "amd64"), ("Android", "arm64-v8a")], rng.randint(5, 6)):
        rows.append([platform, arch, rng.choice(["Yes", "Yes", "No", "Partial"]), f"v{rng.randint(0, 3)}.{rng.randint(1, 20)}"])
    return rows, 1, "platforms"


def markdown_page(heading, before, after, code=(), right=(), centre=(), scale=1):
    """A drawer: the table under `heading` and the paragraph `before`, the paragraph `after`
    below; the cells of the columns `code` in inline code, `right` and `centre` aligned as
    "---:" and ":---:" set them."""
    def drawer(rows, head, work):
        def cell(tag, text, c):
            align = ' align="right"' if c in right else ' align="center"' if c in centre else ""
            shown = f"<code>{html.escape(text)}</code>" if tag == "td" and c in code else html.escape(text)
            return f"<{tag}{align}>{shown}</{tag}>"
        table = ("<table><thead><tr>" + "".join(cell("th", t, c) for c, t in enumerate(rows[0])) + "</tr></thead><tbody>"
                 + "".join("<tr>" + "".join(cell("td", t, c) for c, t in enumerate(row)) + "</tr>" for row in rows[head:])
                 + "</tbody></table>")
        page = f"""<!DOCTYPE html><html><head><meta charset="utf-8"><style>
          html, body {{ margin: 0; background: #ffffff; }}
          body {{ padding: 32px; width: 820px; font: 16px/1.5 'Noto Sans', 'Nimbus Sans', 'Noto Sans CJK SC'; color: #1f2328; }}
          h2 {{ font-size: 24px; font-weight: 600; line-height: 1.25; margin: 0 0 16px 0; padding-bottom: 0.3em;
                border-bottom: 1px solid #d1d9e0; }}
          p {{ margin: 0 0 16px 0; }}
          table {{ border-collapse: collapse; border-spacing: 0; }}
          th, td {{ padding: 6px 13px; border: 1px solid #d1d9e0; }}
          th {{ font-weight: 600; }}
          tbody tr:nth-child(2n) {{ background: #f6f8fa; }}
          code {{ padding: 0.2em 0.4em; font: 85% 'DejaVu Sans Mono'; background: rgba(129, 139, 152, 0.12);
                  border-radius: 6px; }}
        </style></head><body><h2>{html.escape(heading)}</h2><p>{html.escape(before)}</p>{table}
        <p style="margin-top: 16px">{html.escape(after)}</p></body></html>"""
        picture = base.cut(base.chromium_shot(page, scale, work), (255, 255, 255), 12 * scale)
        made = (f"Chromium {scale}x, a Markdown table rendered as a code host's light page"
                + (", inline code in cells" if code else "") + (", columns set right" if right else "")
                + (", columns centred" if centre else ""))
        return picture, made, [heading, before], [after]
    return drawer


# ---------------------------------------------------------------------------------------
# A report's page: a title, a paragraph, the table (a shaded header, figures set right, a
# bold total where it has one) and a paragraph under it, written in Writer, exported to
# PDF and the page rasterised by pdftoppm.

def regional_report(rng):
    rows = [["地区", "第一季度", "第二季度", "第三季度", "合计"]]
    sums = [0, 0, 0, 0]
    for region in rng.sample(["华北", "华东", "华南", "华中", "西南", "西北", "东北"], rng.randint(5, 6)):
        figures_ = [rng.randint(80, 9000) * 100 for _ in range(3)]
        values = figures_ + [sum(figures_)]
        sums = [a + b for a, b in zip(sums, values)]
        rows.append([region] + [grouped(v) for v in values])
    rows.append(["合计"] + [grouped(v) for v in sums])
    return rows, 1, "regional sales report"


def expense_report(rng):
    rows = [["费用项目", "预算（元）", "实际（元）", "差异", "执行率"]]
    for item in rng.sample(["差旅费", "办公费", "培训费", "招待费", "通讯费", "租赁费", "维修费", "咨询费"], rng.randint(6, 7)):
        plan = rng.randint(20, 900) * 100
        actual = round(plan * rng.uniform(0.6, 1.2), -1)
        rows.append([item, f"{plan:,.2f}", f"{actual:,.2f}", f"{actual - plan:,.2f}", f"{actual / plan:.1%}"])
    return rows, 1, "expense report"


def staff_report(rng):
    rows = [["部门", "在职人数", "本月入职", "本月离职", "离职率"]]
    for dept in rng.sample(["研发部", "产品部", "市场部", "销售部", "人力资源部", "财务部", "客服中心"], rng.randint(5, 7)):
        staff = rng.randint(8, 240)
        left = rng.randint(0, max(1, staff // 15))
        rows.append([dept, str(staff), str(rng.randint(0, 12)), str(left), f"{left / staff:.1%}"])
    return rows, 1, "staff report"


def project_report(rng):
    rows = [["Project", "Owner", "Budget (USD)", "Spent (USD)", "Due", "Status"]]
    for project in rng.sample(["Data platform", "Mobile app", "Billing revamp", "Support portal", "Search", "Onboarding",
                               "Analytics"], rng.randint(5, 6)):
        budget_ = rng.randint(20, 900) * 1000
        rows.append([project, rng.choice(["A. Chen", "M. Rossi", "J. Smith", "K. Tanaka", "L. Wang"]), f"{budget_:,}",
                     f"{round(budget_ * rng.uniform(0.1, 1.1)):,}", f"2026-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}",
                     rng.choice(["On track", "At risk", "Done", "On hold"])])
    return rows, 1, "project report"


def report_page(title, before, after, dpi, total=False):
    """A drawer: the report as Writer lays out a document of a title, a paragraph, the
    table and a paragraph, printed to PDF and the page rasterised at `dpi`, cut to what the
    page holds."""
    def drawer(rows, head, work):
        clear_office(work)

        def cell(tag, text, r, c):
            figure = c > 0 and text[:1].isdigit() or text[:1] == "-" and text[1:2].isdigit()
            attributes = (' bgcolor="#d9e2f3"' if r < head else "") + (' align="right"' if figure else "")
            shown = html.escape(text)
            if total and r == len(rows) - 1:
                shown = f"<b>{shown}</b>"
            return f"<{tag}{attributes}>{shown}</{tag}>"
        table = "".join("<tr>" + "".join(cell("th" if r < head else "td", t, r, c) for c, t in enumerate(row)) + "</tr>"
                        for r, row in enumerate(rows))
        page = f"""<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"></head><body>
          <h2>{html.escape(title)}</h2><p>{html.escape(before)}</p>
          <table width="100%" border="1" cellspacing="0" cellpadding="4">{table}</table>
          <p>{html.escape(after)}</p></body></html>"""
        source = os.path.join(work, "office.html")
        with open(source, "w", encoding="utf-8") as f:
            f.write(page)
        picture = base.cut(base.office_print(source, "writer", dpi, work), (255, 255, 255), max(6, dpi // 12))
        return picture, f"LibreOffice Writer, a report page printed to PDF, pdftoppm {dpi} dpi", [title, before], [after]
    return drawer


# ---------------------------------------------------------------------------------------
# Markdown tables written as people write them (inline code, bold, links and emoji in
# cells, columns set by the delimiter row's colons, an empty cell), made HTML by
# Python-Markdown and drawn dark by Chromium: a code host's dark README page, a
# documentation site's dark theme with zebra rows, and a chat program's dark bubble. A
# colour emoji before a cell's words is drawn as a picture, as an icon is: it is no text of
# the cell, so the truth leaves it out.

def changelog_md(rng):
    rows = [["Version", "Released", "Highlights", "Downloads"]]
    notes = ["Add PDF export", "Fix #1423 crash on empty input", "Breaking: drop Python 3.8", "Faster startup on cold cache",
             "Fix #987 wrong totals in CSV", "Add dark theme", "Docs: new quick start", "Fix #2051 memory leak in parser"]
    major, minor = rng.randint(1, 3), rng.randint(4, 9)
    month = rng.randint(1, 6)
    count = rng.randint(5, 6)
    for i, note in enumerate(rng.sample(notes, count)):
        version = f"v{major}.{minor + count - 1 - i}.{rng.randint(0, 3)}"
        downloads = "" if i == 0 else grouped(rng.randint(800, 90000))
        rows.append([version + ("-rc1" if i == 0 else ""), f"2025-{month + count - i:02d}-{rng.randint(1, 28):02d}", note, downloads])
    return rows, 1, "changelog"


def dependencies_md(rng):
    rows = [["Package", "Version", "License", "Size", "Weekly downloads"]]
    for package in rng.sample(["left-pad", "chalk", "yaml", "zod", "dayjs", "undici", "picomatch", "semver", "ws"], rng.randint(5, 7)):
        rows.append([package, f"{rng.randint(0, 9)}.{rng.randint(0, 30)}.{rng.randint(0, 12)}", rng.choice(["MIT", "ISC", "Apache-2.0",
                     "BSD-2-Clause"]), f"{rng.randint(20, 9000) / 10:.1f} kB", grouped(rng.randint(10000, 90000000))])
    return rows, 1, "dependencies"


def endpoints_md(rng):
    return sampled_rows(rng, ["方法", "路径", "限流", "说明"],
                        [("GET", "/api/v1/users", "600/分钟", "用户列表，支持分页"), ("GET", "/api/v1/users/{id}", "600/分钟", "单个用户"),
                         ("POST", "/api/v1/users", "60/分钟", "需要管理员权限"), ("PUT", "/api/v1/orders/{id}", "120/分钟", "修改订单"),
                         ("DELETE", "/api/v1/orders/{id}", "", "仅限未付款订单"), ("GET", "/api/v1/stats", "30/分钟", "按日汇总"),
                         ("POST", "/api/v1/login", "10/分钟", "返回访问令牌")], "API endpoints")


def cities_md(rng):
    rows = [["城市", "常住人口（万）", "面积（km²）", "GDP（亿元）"]]
    for city, people, area in rng.sample([("上海", 2487, 6341), ("北京", 2186, 16411), ("深圳", 1779, 1997), ("广州", 1882, 7434),
                                          ("成都", 2140, 14335), ("杭州", 1252, 16850), ("武汉", 1377, 8569)], rng.randint(5, 6)):
        rows.append([city, f"{people + rng.randint(-30, 30) + rng.randint(0, 9) / 10:,.1f}", grouped(area),
                     f"{rng.randint(15000, 48000) + rng.randint(0, 99) / 100:,.2f}"])
    return rows, 1, "cities"


def milestones_md(rng):
    rows = [["模块", "负责人", "进度", "截止日期"]]
    for module in rng.sample(["打包", "安装程序", "同步服务", "文档", "性能测试", "界面翻译", "发布说明"], rng.randint(5, 6)):
        rows.append([module, "@" + rng.choice(["zhangwei", "li-na", "wangfang", "chenjie", "liuyang"]), f"{rng.randint(1, 20) * 5}%",
                     f"2026-{rng.randint(1, 6):02d}-{rng.randint(1, 28):02d}"])
    return rows, 1, "milestones"


EMOJI = {"Add": "✨", "Fix": "🐛", "Breaking:": "💥", "Faster": "⚡", "Docs:": "📝", "打包": "📦", "安装程序": "💿",
         "同步服务": "🔄", "文档": "📝", "性能测试": "⏱️", "界面翻译": "🌐", "发布说明": "📣", "Release": "🚀", "Test": "🧪",
         "Update": "🔒", "Remove": "🔥", "Translate": "🌐", "Done": "✅", "Doing": "🔄", "Blocked": "⛔", "网关": "🚪",
         "订单服务": "🛒", "搜索索引": "🔍", "baseline-cnn": "🏁"}


def markdown_source(rows, head, code=(), bold=(), links=(), emoji=(), right=(), centre=(), more=None):
    """The Markdown a person writes for `rows`: the columns `code` in backticks, `bold` in
    stars, `links` as links; in every cell a word "#123" is a link to the issue and a first
    word ending in a colon is bold; the columns `emoji` start with the emoji EMOJI gives their
    first word. `more` gives columns added at the right (heading, then a function of the row)."""
    def marked(text, r, c):
        if not text or r < head:
            return text
        words = text.split(" ")
        words = [f"[{w}](https://example.org/issues/{w[1:]})" if w[:1] == "#" and w[1:].isdigit() else w for w in words]
        if words[0].endswith(":"):
            words[0] = f"**{words[0]}**"
        shown = " ".join(words)
        if c in code:
            shown = f"`{shown}`"
        if c in bold:
            shown = f"**{shown}**"
        if c in links:
            shown = f"[{shown}](https://example.org/{text.strip('@')})"
        if c in emoji and text.split(" ")[0] in EMOJI:
            shown = EMOJI[text.split(" ")[0]] + " " + shown
        return shown.replace("|", "\\|")
    table = [list(row) for row in rows]
    if more:
        for r, row in enumerate(table):
            row += [heading if r < head else make(rows[r]) for heading, make in more]
    lines = ["| " + " | ".join(marked(t, r, c) for c, t in enumerate(row)) + " |" for r, row in enumerate(table)]
    rule = "|" + "|".join(":---:" if c in centre else "---:" if c in right else "---" for c in range(len(table[0]))) + "|"
    return "\n".join(lines[:head] + [rule] + lines[head:]) + "\n"


def markdown_html(source):
    import markdown
    return markdown.markdown(source, extensions=["tables"])


# A code host's README page in its dark colours (a near-black page, framed cells, even rows a
# shade lighter, blue links, inline code in a grey box). A table wider than the page scrolls
# inside its box: the page is taken scrolled to its left end, the box cut inside the padding
# of the first column it cannot show whole, its scrollbar drawn under it.
GITHUB_DARK = """
  html, body {{ margin: 0; background: #0d1117; }}
  body {{ padding: 32px; width: {width}px; font: 16px/1.5 'DejaVu Sans', 'Noto Sans CJK SC'; color: #f0f6fc; }}
  h2 {{ font-size: 24px; font-weight: 600; line-height: 1.25; margin: 0 0 16px 0; padding-bottom: 0.3em;
        border-bottom: 1px solid #3d444db3; }}
  p {{ margin: 0 0 16px 0; }}
  a {{ color: #4493f8; text-decoration: none; }}
  table {{ display: block; width: max-content; max-width: 100%; overflow: hidden; border-collapse: collapse;
           border-spacing: 0; font-variant: tabular-nums; }}
  th, td {{ padding: 6px 13px; border: 1px solid #3d444d; }}
  th {{ font-weight: 600; }}
  tr {{ background: #0d1117; border-top: 1px solid #3d444db3; }}
  tbody tr:nth-child(2n) {{ background: #151b23; }}
  code {{ padding: 0.2em 0.4em; font: 85% 'DejaVu Sans Mono'; background: #656c7633; border-radius: 6px; }}
  .bar {{ height: 8px; border-radius: 4px; background: #3d444d66; margin-top: 2px; }}
  .bar i {{ display: block; height: 8px; border-radius: 4px; background: #9198a1; }}
"""

# A documentation site's dark theme: a slate page, rules between rows only, every other row
# lighter, the header on a darker band.
DOCS_DARK = """
  html, body {{ margin: 0; background: #0f172a; }}
  body {{ padding: 28px; width: {width}px; font: 15px/1.7 'Noto Sans CJK SC'; color: #cbd5e1; }}
  h2 {{ font-size: 22px; font-weight: 700; color: #f1f5f9; margin: 0 0 10px 0; }}
  p {{ margin: 0 0 14px 0; }}
  a {{ color: #38bdf8; text-decoration: underline; }}
  strong {{ color: #f8fafc; }}
  table {{ border-collapse: collapse; width: 100%; font-size: 14px; }}
  th {{ background: #020617; color: #e2e8f0; font-weight: 600; padding: 10px 14px; border-bottom: 2px solid #334155; }}
  td {{ padding: 9px 14px; border-bottom: 1px solid #1e293b; }}
  tbody tr:nth-child(2n+1) {{ background: #172033; }}
  code {{ padding: 2px 6px; font: 13px 'DejaVu Sans Mono'; color: #fda4af; background: #1e293b; border-radius: 4px; }}
"""


def markdown_dark(heading, before, after, look, scale, cut_after=None, **markup):
    """A drawer: the Markdown table (marked up as `markup` says) under `heading` and the
    paragraph `before`, `after` below, in the dark `look` at `scale`. With `cut_after` the
    table is wider than the page and its box shows whole only that many columns."""
    def drawer(rows, head, work):
        table = markdown_html(markdown_source(rows, head, **markup))
        width = 620 if cut_after else 860
        style = (GITHUB_DARK if look == "github" else DOCS_DARK).format(width=width)
        scroll = ""
        if cut_after:
            scroll = f"""<div class="bar"><i></i></div><script>
              const table = document.querySelector('table');
              table.style.maxWidth = 'none';
              const cell = table.querySelector('th:nth-child({cut_after + 1})');
              const left = table.getBoundingClientRect().left;
              const shown = cell.getBoundingClientRect().left - left + 7;
              const box = document.createElement('div');
              box.style.overflow = 'hidden';
              box.style.width = shown + 'px';
              table.parentNode.insertBefore(box, table);
              box.appendChild(table);
              const bar = document.querySelector('.bar');
              bar.style.width = shown + 'px';
              bar.firstChild.style.width = Math.round(shown * shown / table.scrollWidth) + 'px';
            </script>"""
        page = f"""<!DOCTYPE html><html><head><meta charset="utf-8"><style>{style}</style></head><body>
          <h2>{html.escape(heading)}</h2><p>{html.escape(before)}</p>{table}{scroll}
          <p style="margin-top: 16px">{html.escape(after)}</p></body></html>"""
        ground = (13, 17, 23) if look == "github" else (15, 23, 42)
        picture = base.cut(base.chromium_shot(page, scale, work), ground, 12 * scale)
        made = (f"Python-Markdown, Chromium {scale}x, " + ("a code host's dark README page" if look == "github"
                                                           else "a documentation site's dark theme, zebra rows")
                + (", a wide table scrolled, its box cut in a column's padding" if cut_after else "")
                + "".join(f", {k} {[h for h, _ in v] if k == 'more' else list(v)}" for k, v in markup.items() if v))
        return picture, made, [heading, before], [after]
    return drawer


def chat_markdown(question, before, after, scale, **markup):
    """A drawer: a chat program's dark conversation: the user's question in a blue bubble at
    the right, the answer in a dark bubble at the left, the Markdown table inside it between
    a sentence before and one after."""
    def drawer(rows, head, work):
        table = markdown_html(markdown_source(rows, head, **markup))
        page = f"""<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"><style>
          html, body {{ margin: 0; background: #17181c; }}
          body {{ padding: 24px; width: 760px; font: 14px/1.6 'Nimbus Sans', 'Noto Sans CJK SC'; color: #e3e3e8; }}
          .me {{ text-align: right; margin-bottom: 18px; }}
          .me span {{ display: inline-block; background: #2f5bd3; color: #ffffff; padding: 8px 14px; border-radius: 16px 16px 4px 16px; }}
          .bot {{ display: flex; }}
          .avatar {{ width: 30px; height: 30px; border-radius: 15px; background: #6d4aff; flex: none; margin-right: 10px; }}
          .bubble {{ background: #26272d; border-radius: 4px 16px 16px 16px; padding: 12px 16px; }}
          .bubble p {{ margin: 0 0 10px 0; }}
          table {{ border-collapse: collapse; margin: 4px 0 12px 0; font-size: 13px; }}
          th, td {{ padding: 5px 12px; border: 1px solid #3f4149; }}
          th {{ background: #31333a; font-weight: 700; }}
        </style></head><body><div class="me"><span>{html.escape(question)}</span></div>
          <div class="bot"><div class="avatar"></div><div class="bubble"><p>{html.escape(before)}</p>{table}
          <p style="margin: 0">{html.escape(after)}</p></div></div></body></html>"""
        picture = base.cut(base.chromium_shot(page, scale, work), (23, 24, 28), 10 * scale)
        return picture, f"Python-Markdown, Chromium {scale}x, a chat program's dark answer bubble", [question, before], [after]
    return drawer


# ---------------------------------------------------------------------------------------
# Markdown tables in more dark renderers: Qt's own Markdown (QTextDocument::setMarkdown in
# a QTextBrowser with a dark palette, drawn by a small helper at 1x and 2x; a table wider
# than the pane has its columns squeezed and long cells wrapped by Qt, and the helper says
# where each cell's lines break), a notes program's dark theme drawn by Chromium at 1.5x
# (every cell framed, a hand-made line break in a cell) and a notebook's dark rendered
# Markdown cell (a header rule, zebra rows, no other lines) under a code cell.

def release_steps_md(rng):
    rows = [["Step", "Owner", "Done", "Due", "Notes"]]
    steps = [("Fix #1423 crash on empty input", "needs a regression test"), ("Add dark theme", ""),
             ("Release notes for 4.2", "draft in the wiki, waits for the translators to confirm the wording"),
             ("Test on arm64 runners", "two flaky jobs"), ("Update lock file", ""),
             ("Remove the old sync API", "announced in 4.0, removed only after the mobile clients moved"),
             ("Translate the installer", "12 of 14 languages")]
    for step, note in rng.sample(steps, rng.randint(5, 6)):
        rows.append([step, "@" + rng.choice(["li-na", "chenjie", "mrossi", "ktanaka", "asmith"]), rng.choice(["✓", "✓", "✗"]),
                     f"2026-{rng.randint(1, 6):02d}-{rng.randint(1, 28):02d}", note])
    return rows, 1, "release checklist"


def services_md(rng):
    rows = [["服务", "版本", "副本数", "健康检查", "内存（MiB）", "备注"]]
    services_ = [("网关", "需要先升级证书，再滚动重启所有节点"), ("用户服务", ""), ("订单服务", "高峰期扩容到 12 个副本"),
                 ("支付回调", "仅在主机房部署"), ("搜索索引", "夜间重建，期间只读"), ("消息推送", ""), ("报表导出", "每日 02:00 运行")]
    for service, note in rng.sample(services_, rng.randint(5, 6)):
        rows.append([service, f"{rng.randint(1, 4)}.{rng.randint(0, 20)}.{rng.randint(0, 9)}", str(rng.randint(1, 12)),
                     rng.choice(["✓", "✓", "✗"]), grouped(rng.randint(96, 6000)), note])
    return rows, 1, "services"


def experiments_md(rng):
    rows = [["Model", "Params", "Accuracy", "F1", "Latency (ms)", "Converged"]]
    for model in rng.sample(["baseline-cnn", "resnet18", "resnet50", "vit-tiny", "vit-small", "distilbert", "mobilenet-v3"],
                            rng.randint(5, 6)):
        accuracy = rng.randint(7000, 9700) / 100
        rows.append([model, f"{rng.randint(2, 900) / 10:.1f}M", f"{accuracy:.2f}%", f"{accuracy / 100 - rng.randint(1, 40) / 1000:.3f}",
                     f"{rng.randint(30, 4000) / 10:.1f}", rng.choice(["✓", "✓", "✗"])])
    return rows, 1, "experiments"


def tasks_md(rng):
    rows = [["Task", "Status", "Priority", "Due", "Estimate"]]
    tasks = ["Write the onboarding guide", "Migrate CI to the new runners", "Review Q3 budget", "Fix login timeout on Safari",
             "Plan the offsite", "Rotate the API keys", "Archive old tickets"]
    for task in rng.sample(tasks, rng.randint(5, 6)):
        rows.append([task, rng.choice(["Done", "Doing", "Blocked", "Todo"]), rng.choice(["High", "Medium", "Low"]),
                     f"{rng.randint(1, 28)} {rng.choice(['Jan', 'Feb', 'Mar', 'Apr'])}", f"{rng.randint(1, 16) / 2:g} d"])
    return rows, 1, "tasks"


def stations_md(rng):
    rows = [["站点", "PM2.5", "PM10", "AQI", "等级", "更新时间"]]
    for station in rng.sample(["海淀万柳", "朝阳农展馆", "东城天坛", "丰台花园", "石景山古城", "顺义新城", "昌平镇"], rng.randint(5, 6)):
        pm25 = rng.randint(8, 180)
        rows.append([station, str(pm25), str(pm25 + rng.randint(5, 90)), str(round(pm25 * 1.4)),
                     rng.choice(["优", "良", "轻度污染", "中度污染"]), f"{rng.randint(6, 22):02d}:00"])
    return rows, 1, "air quality"


QT_MARKDOWN = r"""
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPalette>
#include <QStyleFactory>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <QTextTable>

// usage: qt-markdown source.md out.png width height base text link font pixel-size margin
// Draws the Markdown in a QTextBrowser with a dark palette and writes beside the picture
// (out.png.json) every table cell's lines as Qt laid them out.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStringList a = app.arguments();
    QFile source(a[1]);
    if (!source.open(QIODevice::ReadOnly))
        return 1;
    QPalette palette = app.palette();
    const QColor ground(a[5]);
    palette.setColor(QPalette::Base, ground);
    palette.setColor(QPalette::Window, ground.darker(120));
    palette.setColor(QPalette::Button, ground.lighter(140));
    palette.setColor(QPalette::Text, QColor(a[6]));
    palette.setColor(QPalette::WindowText, QColor(a[6]));
    palette.setColor(QPalette::ButtonText, QColor(a[6]));
    palette.setColor(QPalette::Link, QColor(a[7]));
    app.setPalette(palette);
    QTextBrowser view;
    QFont font(a[8]);
    font.setPixelSize(a[9].toInt());
    view.document()->setDefaultFont(font);
    view.document()->setDocumentMargin(a[10].toInt());
    view.setMarkdown(QString::fromUtf8(source.readAll()));
    view.resize(a[3].toInt(), a[4].toInt());
    view.show();
    app.processEvents();
    if (!view.grab().save(a[2]))
        return 1;
    QJsonArray tables;
    for (QTextFrame *frame : view.document()->rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        QJsonArray rows;
        for (int r = 0; r < table->rows(); ++r) {
            QJsonArray cells;
            for (int c = 0; c < table->columns(); ++c) {
                QStringList lines;
                const QTextTableCell cell = table->cellAt(r, c);
                for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                    const QTextBlock block = it.currentBlock();
                    for (int i = 0; block.layout() && i < block.layout()->lineCount(); ++i) {
                        const QTextLine line = block.layout()->lineAt(i);
                        lines << block.text().mid(line.textStart(), line.textLength()).trimmed();
                    }
                }
                cells.append(QJsonArray::fromStringList(lines));
            }
            rows.append(cells);
        }
        tables.append(rows);
    }
    QFile layout(a[2] + QStringLiteral(".json"));
    if (!layout.open(QIODevice::WriteOnly))
        return 1;
    layout.write(QJsonDocument(tables).toJson());
    return 0;
}
"""


def qt_markdown(heading, before, after, scale, size, ground, ink, link, font, pixels, **markup):
    """A drawer: the Markdown (heading, paragraph, table, paragraph) in a QTextBrowser of
    `size` (at 1x) with a dark palette, at `scale`. A cell Qt wraps is one of several lines
    in the truth, broken where Qt broke it."""
    def drawer(rows, head, work):
        helper = qt_program(os.path.join(work, "qt-markdown"), QT_MARKDOWN, "Qt6Widgets")
        source = os.path.join(work, "qt-markdown.md")
        with open(source, "w", encoding="utf-8") as f:
            f.write(f"## {heading}\n\n{before}\n\n{markdown_source(rows, head, **markup)}\n{after}\n")
        shot = os.path.join(work, "qt-markdown.png")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_SCALE_FACTOR=str(scale), LANG="C.UTF-8")
        for key in ("QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_FONT_DPI", "QT_AUTO_SCREEN_SCALE_FACTOR"):
            env.pop(key, None)
        subprocess.run([helper, source, shot, str(size[0]), str(size[1]), ground, ink, link, font, str(pixels), "12"],
                       check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        with open(shot + ".json", encoding="utf-8") as f:
            laid_out = json.load(f)[0]
        for r, row in enumerate(rows):
            for c, text in enumerate(row):
                lines = laid_out[r][c]
                if len(lines) < 2:
                    continue
                first = lines[0].split(" ", 1)
                if c in markup.get("emoji", ()) and r >= head and first[0] == EMOJI.get(text.split(" ")[0]):
                    lines = [first[1]] + lines[1:]
                # A line breaks at a space between words, or anywhere between Chinese characters.
                if "".join(lines).replace(" ", "") != text.replace(" ", ""):
                    raise RuntimeError(f"Qt laid out {text!r} as {lines!r}")
                row[c] = "\n".join(lines)
        picture = Image.open(shot).convert("RGB")
        picture = base.cut(picture, picture.getpixel((picture.width // 2, picture.height - 3)), 8 * scale)
        made = (f"Qt's Markdown in a QTextBrowser, dark palette {ground}, {font} {pixels} px, {scale}x"
                + "".join(f", {k} {list(v)}" for k, v in markup.items() if v))
        return picture, made, [heading, before], [after]
    return drawer


# A notes program's dark theme: every cell framed, the header on a lighter band, no zebra.
NOTES_DARK = """
  html, body {{ margin: 0; background: #1e1e1e; }}
  body {{ padding: 30px; width: {width}px; font: 16px/1.6 'Nimbus Sans', 'Noto Sans CJK SC'; color: #dadada; }}
  h2 {{ font-size: 1.5em; font-weight: 700; color: #e8e8e8; margin: 0 0 12px 0; }}
  p {{ margin: 0 0 14px 0; }}
  a {{ color: #a88bfa; text-decoration: underline; }}
  strong {{ color: #f0f0f0; }}
  table {{ border-collapse: collapse; }}
  th, td {{ padding: 4px 10px; border: 1px solid #363636; }}
  th {{ background: #262626; font-weight: 700; }}
  code {{ padding: 1px 4px; font: 0.875em 'Nimbus Mono PS'; color: #e3b577; background: #2a2a2a; border-radius: 4px; }}
"""

# A notebook's dark theme: the rendered Markdown cell's table centred, a rule under the
# header, odd rows on the page's colour and even rows lighter, no other lines; a code cell
# with its prompt above it.
NOTEBOOK_DARK = """
  html, body {{ margin: 0; background: #111111; }}
  body {{ padding: 20px; width: {width}px; font: 13px/1.5 'DejaVu Sans', 'Noto Sans CJK SC'; color: #e0e0e0; }}
  .cell {{ display: flex; margin-bottom: 14px; }}
  .prompt {{ width: 64px; flex: none; font: 13px 'DejaVu Sans Mono'; color: #7aa4d6; text-align: right; padding: 6px 8px 0 0; }}
  .input {{ flex: 1; background: #212121; border: 1px solid #424242; padding: 6px 8px; font: 13px 'DejaVu Sans Mono'; }}
  .md {{ flex: 1; padding: 0 8px; }}
  h2 {{ font-size: 1.6em; font-weight: 700; margin: 0.4em 0 0.6em 0; }}
  p {{ margin: 0 0 1em 0; }}
  table {{ border-collapse: collapse; border-spacing: 0; border: none; margin: 0 auto 1em auto; font-size: 12px; }}
  thead {{ border-bottom: 1px solid #616161; }}
  td, th {{ padding: 0.5em; line-height: normal; border: none; }}
  th {{ font-weight: bold; }}
  tbody tr:nth-child(odd) {{ background: #111111; }}
  tbody tr:nth-child(even) {{ background: #212121; }}
  code {{ font: 12px 'DejaVu Sans Mono'; background: #2b2b2b; padding: 1px 5px; }}
"""


def dark_note(heading, before, after, look, scale, breaks=(), **markup):
    """A drawer: the Markdown table under `heading` and `before`, `after` below, made HTML by
    Python-Markdown and drawn by Chromium at `scale` in a notes program's ("notes") or a
    notebook's ("notebook") dark theme. `breaks` gives (column, word): the writer broke the
    line ("<br>") before the word in every cell of the column holding it."""
    def drawer(rows, head, work):
        for c, word in breaks:
            for row in rows[head:]:
                if " " + word + " " in row[c]:
                    row[c] = row[c].replace(" " + word + " ", "\n" + word + " ", 1)
        written = [[text.replace("\n", "<br>") for text in row] for row in rows]
        table = markdown_html(markdown_source(written, head, **markup))
        if look == "notes":
            style = NOTES_DARK.format(width=760)
            body = f"<h2>{html.escape(heading)}</h2><p>{html.escape(before)}</p>{table}<p>{html.escape(after)}</p>"
            ground = (30, 30, 30)
        else:
            style = NOTEBOOK_DARK.format(width=900)
            body = (f'<div class="cell"><div class="prompt">[7]:</div><div class="input">df.describe().round(2)</div></div>'
                    f'<div class="cell"><div class="prompt"></div><div class="md"><h2>{html.escape(heading)}</h2>'
                    f"<p>{html.escape(before)}</p>{table}<p>{html.escape(after)}</p></div></div>")
            ground = (17, 17, 17)
        page = f"""<!DOCTYPE html><html><head><meta charset="utf-8"><style>{style}</style></head><body>{body}</body></html>"""
        picture = base.cut(base.chromium_shot(page, scale, work), ground, 12 * scale)
        made = (f"Python-Markdown, Chromium {scale}x, " + ("a notes program's dark theme" if look == "notes"
                                                           else "a notebook's dark rendered Markdown cell")
                + (", a line broken by hand in a cell" if breaks else "")
                + "".join(f", {k} {list(v)}" for k, v in markup.items() if v))
        above = [heading, before] if look == "notes" else ["[7]:", "df.describe().round(2)", heading, before]
        return picture, made, above, [after]
    return drawer


# ---------------------------------------------------------------------------------------
# Invoices and statements written in HTML and printed to PDF by Chromium, the page
# rasterised by Ghostscript or MuPDF: a logo and the seller's address beside the title, the
# buyer's address, the items, a totals block under them, a footer line at the page's foot;
# a statement's rows running onto a second page, whose table repeats the header.

def invoice_items(rng):
    rows = [["Description", "Qty", "Unit price", "Amount"]]
    for item in rng.sample(["Website maintenance (monthly)", "Hosting, business plan", "SSL certificate", "Logo redesign",
                            "Copywriting, 5 pages", "On-site training (day)", "Support hours", "Domain renewal"], rng.randint(4, 6)):
        qty = rng.randint(1, 12)
        price = rng.randint(15, 2400) + rng.choice([0, 0.5, 0.99])
        rows.append([item, str(qty), f"{price:,.2f}", f"{qty * price:,.2f}"])
    return rows, 1, "invoice items"


def invoice_items_cn(rng):
    rows = [["序号", "项目", "数量", "单价（元）", "金额（元）"]]
    for i, item in enumerate(rng.sample(["服务器租用（月）", "数据库维护", "技术支持（小时）", "软件许可证", "网络安全检测", "数据迁移服务"],
                                        rng.randint(4, 5))):
        qty = rng.randint(1, 24)
        price = rng.randint(80, 9000) + rng.choice([0, 0.5])
        rows.append([str(i + 1), item, str(qty), f"{price:,.2f}", f"{qty * price:,.2f}"])
    total = sum(float(r[4].replace(",", "")) for r in rows[1:])
    rows.append(["", "", "", "合计", f"{total:,.2f}"])
    rows.append(["", "", "", "税额（6%）", f"{total * 0.06:,.2f}"])
    rows.append(["", "", "", "价税合计", f"{total * 1.06:,.2f}"])
    return rows, 1, "invoice items with totals"


def statement_rows(rng, count, balance, day=1):
    out = []
    for _ in range(count):
        day += rng.choice([0, 0, 1, 1, 2])
        credit = rng.random() < 0.3
        value = rng.randint(500, 900000) / 100 if credit else rng.randint(300, 120000) / 100
        balance += value if credit else -value
        out.append([f"2025-11-{min(day, 30):02d}", rng.choice(["POS 消费 超市", "转账 王芳", "网上支付 水电费", "ATM 取款", "转账 李强",
                                                                  "网上支付 话费", "快捷支付 外卖"] if not credit else
                                                                 ["工资", "转账收入 陈杰", "利息", "退款"]),
                    "" if credit else f"{value:,.2f}", f"{value:,.2f}" if credit else "", f"{balance:,.2f}"])
    return out, balance


STATEMENT_HEAD = ["交易日期", "摘要", "支出", "收入", "余额"]


def statement_first_page(rng):
    rows, _ = statement_rows(rng, 25, rng.randint(2000000, 9000000) / 100)
    return [STATEMENT_HEAD] + rows, 1, "bank statement, first page"


def statement_second_page(rng):
    rows, _ = statement_rows(rng, rng.randint(7, 10), rng.randint(2000000, 9000000) / 100, day=24)
    return [STATEMENT_HEAD] + rows, 1, "bank statement, second page"


LOGO = ('<svg width="46" height="46" viewBox="0 0 46 46"><rect width="46" height="46" rx="10" fill="{colour}"/>'
        '<path d="M12 32 L23 12 L34 32 Z" fill="#ffffff"/></svg>')


def printed_page(body, style, dpi, work, renderer, page=1, pages=1, cut=False):
    """`body` printed to A4 PDF by Chromium (no header or footer of its own) and page `page`
    rasterised at `dpi` by Ghostscript or MuPDF; the PDF must have `pages` pages."""
    source = os.path.join(work, "print.html")
    pdf = os.path.join(work, "print.pdf")
    with open(source, "w", encoding="utf-8") as f:
        f.write(f"""<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"><style>
          @page {{ size: A4; margin: 14mm 14mm 12mm 14mm; }}
          html, body {{ margin: 0; }} {style}</style></head><body>{body}</body></html>""")
    for old in (pdf, os.path.join(work, "page.png")):
        if os.path.exists(old):
            os.remove(old)
    subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-pdf-header-footer",
                    f"--user-data-dir={os.path.join(work, 'profile')}", f"--print-to-pdf={pdf}", "file://" + source],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    shot = os.path.join(work, "page.png")
    if renderer == "gs":
        subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", f"-r{dpi}", "-dTextAlphaBits=4",
                        "-dGraphicsAlphaBits=4", f"-dFirstPage={page}", f"-dLastPage={page}", f"-sOutputFile={shot}", pdf],
                       check=True, timeout=120)
    else:
        subprocess.run(["mutool", "draw", "-q", "-r", str(dpi), "-o", shot, pdf, str(page)], check=True, timeout=120)
    info = subprocess.run(["mutool", "info", pdf], capture_output=True, text=True, check=True).stdout
    count = int(info.split("Pages:")[1].split()[0])
    if count != pages:
        raise SystemExit(f"the printed page has {count} pages, not {pages}: the table did not break where its truth does")
    picture = Image.open(shot).convert("RGB")
    return base.cut(picture, (255, 255, 255), max(8, dpi // 8)) if cut else picture


INVOICE_STYLE = """
  body {{ font: 10.5pt/1.45 {font}; color: #222222; }}
  .top {{ display: flex; justify-content: space-between; align-items: flex-start; }}
  .seller {{ display: flex; gap: 12px; }}
  .seller b {{ font-size: 13pt; }}
  .title {{ text-align: right; }}
  .title h1 {{ margin: 0 0 4px 0; font-size: 22pt; letter-spacing: 2px; color: {accent}; }}
  .buyer {{ margin: 22px 0 18px 0; }}
  .buyer .label {{ color: #777777; font-size: 9pt; text-transform: uppercase; }}
  table {{ border-collapse: collapse; width: 100%; }}
  th {{ background: {accent}; color: #ffffff; text-align: left; padding: 6px 8px; font-weight: 600; }}
  td {{ padding: 6px 8px; border-bottom: 1px solid #d8d8d8; }}
  .figure {{ text-align: right; }}
  .ruled td, .ruled th {{ border: 1px solid #9a9a9a; }}
  .ruled th {{ background: #e8eef7; color: #222222; }}
  .ruled tr.sum td {{ border: none; }}
  .ruled tr.sum td:nth-last-child(-n+2) {{ border: 1px solid #9a9a9a; font-weight: 600; }}
  .totals {{ margin: 14px 0 0 auto; width: 46%; }}
  .totals div {{ display: flex; justify-content: space-between; padding: 3px 8px; }}
  .totals .due {{ background: #f0f0f0; font-weight: 700; border-top: 2px solid {accent}; }}
  .note {{ margin-top: 26px; color: #555555; font-size: 9.5pt; }}
  .page {{ position: relative; height: 268mm; break-after: page; }}
  .page:last-child {{ break-after: auto; }}
  .foot {{ position: absolute; left: 0; right: 0; bottom: 0; border-top: 1px solid #bbbbbb; padding-top: 5px;
           font-size: 8.5pt; color: #666666; display: flex; justify-content: space-between; }}
"""


def head_block(logo_colour, seller, title, facts, buyer_label, buyer):
    """The top of an invoice or statement: a logo and the seller's lines at the left, the
    title and its facts at the right, the buyer's lines under them; and those lines in order."""
    block = (f'<div class="top"><div class="seller">{LOGO.format(colour=logo_colour)}<div><b>{html.escape(seller[0])}</b>'
             + "".join(f"<div>{html.escape(t)}</div>" for t in seller[1:]) + '</div></div><div class="title">'
             + f"<h1>{html.escape(title)}</h1>" + "".join(f"<div>{html.escape(t)}</div>" for t in facts) + "</div></div>"
             + f'<div class="buyer"><div class="label">{html.escape(buyer_label)}</div>'
             + "".join(f"<div>{html.escape(t)}</div>" for t in buyer) + "</div>")
    return block, list(seller) + [title] + list(facts) + [buyer_label] + list(buyer)


def items_table(rows, head, ruled=False, sums=0):
    """The rows as an HTML table: figures set right, the last `sums` rows a totals block in
    the last two columns."""
    def cell(tag, text, c):
        figure = c > 0 and (text[:1].isdigit() or text[:1] == "-" and text[1:2].isdigit())
        return f'<{tag}{" class=figure" if figure else ""}>{html.escape(text)}</{tag}>'
    out = []
    for r, row in enumerate(rows):
        tag = "th" if r < head else "td"
        attribute = ' class="sum"' if sums and r >= len(rows) - sums else ""
        out.append(f"<tr{attribute}>" + "".join(cell(tag, t, c) for c, t in enumerate(row)) + "</tr>")
    return (f'<table class="{"ruled" if ruled else "plain"}"><thead>' + "".join(out[:head]) + "</thead><tbody>"
            + "".join(out[head:]) + "</tbody></table>")


def invoice_print(dpi, renderer, cut=False):
    """A drawer: an English invoice (items ruled between rows under a coloured header, a
    totals block under them at the right, a note, a footer line) printed by Chromium."""
    def drawer(rows, head, work):
        subtotal = sum(float(r[-1].replace(",", "")) for r in rows[head:])
        top, above = head_block("#1f6f8b", ["Northwind Studio Ltd.", "12 Harbour Road", "Bristol BS1 4QA",
                                            "billing@northwind.example"], "INVOICE",
                                ["Invoice no. INV-2025-0419", "Issued 3 November 2025", "Due 3 December 2025"], "Bill to",
                                ["Acme Trading Ltd.", "4 Mill Lane", "Leeds LS2 7EW"])
        totals = [("Subtotal", f"{subtotal:,.2f}"), ("VAT 20%", f"{subtotal * 0.2:,.2f}"),
                  ("Total due (GBP)", f"{subtotal * 1.2:,.2f}")]
        note = "Please pay by bank transfer within 30 days. Sort code 20-45-77, account 41958302."
        foot = ["Northwind Studio Ltd. · Registered in England no. 09876543", "Page 1 of 1"]
        body = (f'<div class="page">{top}{items_table(rows, head)}<div class="totals">'
                + "".join(f'<div class="{"due" if i == 2 else ""}"><span>{a}</span><span>{b}</span></div>'
                          for i, (a, b) in enumerate(totals))
                + f'</div><p class="note">{note}</p><div class="foot"><span>{foot[0]}</span><span>{foot[1]}</span></div></div>')
        style = INVOICE_STYLE.format(font="'Nimbus Sans', 'Noto Sans CJK SC'", accent="#1f6f8b")
        picture = printed_page(body, style, dpi, work, renderer, cut=cut)
        made = f"an invoice printed to PDF by Chromium, {'Ghostscript' if renderer == 'gs' else 'MuPDF'} {dpi} dpi"
        return picture, made + (", cut to its text" if cut else ", the whole page"), above, \
            [f"{a} {b}" for a, b in totals] + [note, " ".join(foot)]
    return drawer


def invoice_print_cn(dpi, renderer, cut=False):
    """A drawer: a Chinese invoice, every item cell ruled, the totals rows in the table's
    last two columns, printed by Chromium."""
    def drawer(rows, head, work):
        top, above = head_block("#c0392b", ["杭州云帆信息技术有限公司", "地址：杭州市西湖区文三路 398 号", "电话：0571-8812 6600"], "发 票",
                                ["发票号码：No. 20251187", "开票日期：2025年11月18日"], "购买方",
                                ["上海明远贸易有限公司", "纳税人识别号：91310115MA1K4QXX2B"])
        note = "备注：请于收到发票后 15 日内付款。"
        foot = ["开户行：招商银行杭州分行 账号：5719 0812 3344 001", "第 1 页 共 1 页"]
        sums = sum(1 for r in rows if not r[0])
        body = (f'<div class="page">{top}{items_table(rows, head, ruled=True, sums=sums)}<p class="note">{note}</p>'
                f'<div class="foot"><span>{foot[0]}</span><span>{foot[1]}</span></div></div>')
        style = INVOICE_STYLE.format(font="'Noto Sans CJK SC'", accent="#c0392b")
        picture = printed_page(body, style, dpi, work, renderer, cut=cut)
        made = (f"a Chinese invoice printed to PDF by Chromium, {'Ghostscript' if renderer == 'gs' else 'MuPDF'} {dpi} dpi, "
                "totals rows in the table" + (", cut to its text" if cut else ", the whole page"))
        return picture, made, above, [note, " ".join(foot)]
    return drawer


def statement_print(page, dpi, renderer):
    """A drawer: a bank statement of two pages printed by Chromium, page `page` taken whole:
    the rows given are that page's; the other page's rows are made here."""
    def drawer(rows, head, work):
        rng = random.Random("\n".join("|".join(r) for r in rows))
        other, _ = statement_rows(rng, 25 if page == 2 else 8, rng.randint(2000000, 9000000) / 100, day=1 if page == 2 else 25)
        pages = [[STATEMENT_HEAD] + other, rows] if page == 2 else [rows, [STATEMENT_HEAD] + other]
        top, above = head_block("#0b5394", ["华夏城市银行", "个人账户对账单", "客服热线 95500"], "对账单",
                                ["账号：6222 0210 0123 4567", "币种：人民币", "期间：2025-11-01 至 2025-11-30"], "户名",
                                ["陈晓明", "上海市浦东新区张杨路 1500 号"])
        closing = f"期末余额：{rows[-1][-1]}"
        body = ""
        for i, page_rows in enumerate(pages):
            last = i == len(pages) - 1
            foot = f'<div class="foot"><span>本对账单仅供参考，以银行记录为准。</span><span>第 {i + 1} 页，共 2 页</span></div>'
            body += (f'<div class="page">{top if i == 0 else ""}{items_table(page_rows, 1)}'
                     + (f'<p class="note">{closing}</p>' if last else "") + f"{foot}</div>")
        style = INVOICE_STYLE.format(font="'Noto Sans CJK SC'", accent="#0b5394") + " td, th { padding: 4px 8px; }"
        picture = printed_page(body, style, dpi, work, renderer, page=page, pages=2)
        made = (f"a bank statement of two pages printed to PDF by Chromium, page {page}, "
                f"{'Ghostscript' if renderer == 'gs' else 'MuPDF'} {dpi} dpi, the whole page")
        below = ([closing] if page == 2 else []) + [f"本对账单仅供参考，以银行记录为准。 第 {page} 页，共 2 页"]
        return picture, made, above if page == 1 else [], below
    return drawer


# ---------------------------------------------------------------------------------------
# Photo-like copies.

def gauss_plane(rng, size, sigma):
    """A plane of Gaussian noise centred on 128 (from `rng`, so a set is made again alike)."""
    count = size[0] * size[1]
    gauss = rng.gauss
    return Image.frombytes("L", size, bytes(min(255, max(0, int(128.5 + gauss(0, sigma)))) for _ in range(count)))


def add_plane(channel, noise):
    return ImageChops.add(channel, noise, scale=1.0, offset=-128)


def grey_grain(picture, rng, sigma):
    """The same noise in every channel."""
    noise = gauss_plane(rng, picture.size, sigma)
    return Image.merge("RGB", [add_plane(c, noise) for c in picture.split()])


def clumped_grain(picture, rng, sigma):
    """Noise blurred into specks a few pixels wide."""
    # A blur of radius 0.8 leaves about 0.35 of the noise's spread; it is brought back up.
    noise = gauss_plane(rng, picture.size, sigma).filter(ImageFilter.GaussianBlur(0.8))
    noise = noise.point(lambda v: max(0, min(255, int(128 + (v - 128) / 0.35 + 0.5))))
    return Image.merge("RGB", [add_plane(c, noise) for c in picture.split()])


# Grain as a phone camera leaves it, by the name a picture's `how` gives it; the measured
# kinds add their own.
GRAINS = {"grey": grey_grain, "clumped": clumped_grain}


def grain(picture, rng, kind, sigma):
    return GRAINS[kind](picture, rng, sigma)


def vignette(picture, strength):
    """Corners darker by `strength` (0 to 1), as a phone's lens leaves them."""
    ring = Image.radial_gradient("L").resize(picture.size, Image.BICUBIC)
    shade = ring.point(lambda v: int(255 - strength * 255 * min(1.0, v / 255) ** 2))
    return ImageChops.multiply(picture, Image.merge("RGB", [shade] * 3))


def shaded(picture, light, strength, side):
    """Paper dimmed to `light` (0 to 1) and darker by `strength` more towards `side` ("left",
    "right", "top" or "bottom"), as a page photographed under a lamp to one side is."""
    ramp = Image.linear_gradient("L")  # dark at the top
    ramp = {"top": ramp, "bottom": ramp.rotate(180), "left": ramp.rotate(-90), "right": ramp.rotate(90)}[side]
    ramp = ramp.resize(picture.size, Image.BICUBIC)
    shade = ramp.point(lambda v: int(255 * light * (1 - strength * (1 - v / 255))))
    return ImageChops.multiply(picture, Image.merge("RGB", [shade] * 3))


# ---------------------------------------------------------------------------------------
# The pictures: (name, kind, maker, how). `how` keys: look + scale (a web table), window,
# terminal (web: style, scale; web-dark: style, scale, font, ink, paper; xterm: style, size,
# font, ink, paper), drawn (a drawer of the kind's own: rows, head, work folder -> picture,
# how it was made), office (calc or writer, dpi, ...),
# and the copies made of the picture: resample (factor), grain (kind, sigma), vignette,
# tilt, blur, jpeg (quality).

def mobile(dark, title, above, below, button, style):
    return lambda rows, head: mobile_screen(rows, head, dark, title, above, below, button, style)


def app(dark, style, title, section, note, button):
    return lambda rows, head: app_screen(rows, head, dark, style, title, section, note, button)


def websheet(dark, file_name, cell, formula, total):
    return lambda rows, head: web_sheet(rows, head, dark, file_name, cell, formula, total)


def chat(dark):
    return lambda rows, head: chat_window(rows, head, dark)


PICTURES = [
    ("list-view-tk-clam-files-1x", "list-view-tk", file_list,
     dict(tk=dict(theme="clam", factor=1, look="light", sort=(0, "up"), right=[1], selected=2, funnel=3,
                  above="/home/li/文档", below="已选中 1 个项目"))),
    ("list-view-tk-alt-processes-1.5x", "list-view-tk", process_list,
     dict(tk=dict(theme="alt", factor=1.5, look="light-grey", sort=(2, "down"), right=[1, 2, 3], selected=0,
                  above="所有进程", below="显示全部进程"))),
    ("list-view-tk-default-register-2x", "list-view-tk", register,
     dict(tk=dict(theme="default", factor=2, look="light", sort=(0, "up"), right=[1, 3, 4], selected=4, funnel=2,
                  above="Checking account", below="Cleared and uncleared transactions"))),
    ("list-view-tk-clam-downloads-dark-1.5x", "list-view-tk", downloads,
     dict(tk=dict(theme="clam", factor=1.5, look="dark", sort=(2, "down"), right=[1, 2, 3, 4], selected=1,
                  above="下载列表", below="正在下载"))),
    ("list-view-tk-default-processes-dark-1x", "list-view-tk", process_list,
     dict(tk=dict(theme="default", factor=1, look="dark", sort=(1, "up"), right=[1, 2, 3, 5], selected=3, funnel=4,
                  row_pad=2, above="进程", below="按 PID 排序"))),
    ("list-view-web-files-1x", "list-view-web", file_list,
     dict(window=list_view(False, "file", "文档 — 文件", "/home/li/文档/2026", "已选中 1 个项目", (1, "down"), [1], 2),
          scale=1)),
    ("list-view-web-mail-dark-2x", "list-view-web", mail_list,
     dict(window=list_view(True, "mail", "收件箱", "搜索邮件", "2 封未读", (2, "down"), [3], 0), scale=2)),
    ("list-view-web-downloads-1.5x", "list-view-web", downloads,
     dict(window=list_view(False, "file", "下载", "搜索下载内容", "正在下载，可随时暂停", (2, "down"), [1, 2, 3, 4], 3),
          scale=1.5)),
    ("list-view-web-register-dark-1.25x", "list-view-web", register,
     dict(window=list_view(True, "file", "Checking account", "Search payee or memo", "Cleared balance shown",
                           (0, "up"), [1, 3, 4], 5), scale=1.25)),
    ("list-view-swing-metal-music-1x", "list-view-swing", music_library,
     dict(swing=dict(look="metal-light", factor=1, sort=(5, "down"), right=[2, 3, 4, 5], grid="all", selected=2,
                     title="Music — Library", title_bar=True, below="All songs in the library"))),
    ("list-view-swing-nimbus-stock-1.5x", "list-view-swing", stock_list,
     dict(swing=dict(look="nimbus-light", factor=1.5, sort=(2, "down"), right=[2, 3, 4, 5], grid="none", selected=0,
                     above="仓库 A — 全部商品", below="已选中 1 项"))),
    ("list-view-swing-metal-jobs-dark-2x", "list-view-swing", job_list,
     dict(swing=dict(look="metal-dark", factor=2, sort=(1, "up"), right=[1, 4, 5, 6], grid="rows", selected=3,
                     title="Batch queue", title_bar=True, above="Running and waiting jobs"))),
    ("list-view-swing-nimbus-customers-dark-1x", "list-view-swing", contact_list,
     dict(swing=dict(look="nimbus-dark", factor=1, sort=(4, "down"), right=[3, 4, 5], grid="none", selected=1,
                     above="Customers", below="Sorted by amount spent"))),
    ("list-view-swing-metal-stock-aliased-1.5x", "list-view-swing", stock_list,
     dict(swing=dict(look="metal-light", factor=1.5, sort=(6, "up"), right=[2, 3, 4, 5], grid="all", selected=4,
                     title="库存 — 办公用品", title_bar=True, below="按入库日期排序", text="off"))),
    ("list-view-swing-nimbus-jobs-2x", "list-view-swing", job_list,
     dict(swing=dict(look="nimbus-light", factor=2, sort=(5, "down"), right=[1, 4, 5, 6], grid="all", selected=2,
                     row_pad=6))),
    ("list-view-swing-metal-music-dark-1.5x", "list-view-swing", music_library,
     dict(swing=dict(look="metal-dark", factor=1.5, sort=(6, "up"), right=[2, 3, 5], grid="none", selected=5,
                     title="Music — Recently added", title_bar=True, below="Playing: 2 of 8"))),
    ("list-view-small-swing-metal-stock-1.5x-0.6", "list-view-small", stock_list,
     dict(swing=dict(look="metal-light", factor=1.5, sort=(4, "down"), right=[2, 3, 4, 5], grid="all", selected=1,
                     title="库存 — 仓库 B", title_bar=True, below="按库存金额排序"), shrink=(0.6, "bilinear"))),
    ("list-view-small-tk-clam-music-1x-0.8", "list-view-small", music_library,
     dict(tk=dict(theme="clam", factor=1, look="light", sort=(5, "down"), right=[2, 3, 5], selected=1, funnel=1,
                  above="Music library", below="Sorted by plays"), shrink=(0.8, "bilinear"))),
    ("list-view-small-swing-nimbus-jobs-dark-2x-0.7-jpeg", "list-view-small", job_list,
     dict(swing=dict(look="nimbus-dark", factor=2, sort=(4, "down"), right=[1, 4, 5, 6], grid="none", selected=0,
                     above="Jobs on build-02", below="Sorted by CPU"), shrink=(0.7, "bilinear"), jpeg=75)),
    ("list-view-small-tk-default-customers-1.5x-jpeg", "list-view-small", contact_list,
     dict(tk=dict(theme="default", factor=1.5, look="light-grey", sort=(3, "up"), right=[3, 4, 5], selected=4,
                  above="客户", below="按订单数排序"), jpeg=75)),
    ("list-view-gtk-packages-1x", "list-view-gtk", package_updates,
     dict(gtk=dict(look="adwaita", scale=1, text_scale=1, sort=(3, "down"), right=[3, 4], grid="none", selected=2,
                   icons=["package-x-generic"], title="软件更新", subtitle="Debian 12 安全与常规更新", bar="header",
                   status="下载总计约 48 MB"))),
    ("list-view-gtk-loans-dark-2x", "list-view-gtk", library_loans,
     dict(gtk=dict(look="adwaita-dark", scale=2, text_scale=1, sort=(3, "up"), right=[4, 5, 6], grid="rows",
                   selected=3, icons=["x-office-document"], bar="toolbar", search="搜索书名或读者",
                   status="当前借出"))),
    ("list-view-gtk-timesheet-1.25x", "list-view-gtk", time_entries,
     dict(gtk=dict(look="adwaita", scale=1, text_scale=1.25, sort=(4, "down"), right=[4, 5, 6], grid="all",
                   selected=0, stripes=False, icons=["x-office-calendar"], title="Timesheet",
                   subtitle="Week 48", bar="header", status="Billable hours this week"))),
    ("list-view-gtk-holdings-dark-1.5x", "list-view-gtk", holdings,
     dict(gtk=dict(look="adwaita-dark", scale=1, text_scale=1.5, sort=(6, "down"), right=[2, 3, 4, 5, 6],
                   grid="none", selected=4, icons=["x-office-spreadsheet"], status="数据更新于 15:00",
                   scrollbar=True))),
    ("list-view-gtk-holdings-2x", "list-view-gtk", holdings,
     dict(gtk=dict(look="adwaita", scale=2, text_scale=1, sort=(5, "down"), right=[2, 3, 4, 5, 6], grid="columns",
                   selected=1, icons=["x-office-spreadsheet"], bar="toolbar"))),
    ("list-view-gtk-packages-dark-1x", "list-view-gtk", package_updates,
     dict(gtk=dict(look="adwaita-dark", scale=1, text_scale=1, sort=(0, "up"), right=[3, 4], grid="all", selected=5,
                   stripes=False, icons=["package-x-generic", "application-x-executable"], title="更新管理器",
                   bar="header", font="Noto Sans CJK SC 10", scrollbar=True))),
    ("list-view-gtk-loans-subpixel-1x", "list-view-gtk", library_loans,
     dict(gtk=dict(look="adwaita", scale=1, text_scale=1, sort=(4, "down"), right=[4, 5, 6], grid="none",
                   selected=1, icons=["x-office-document"], status="逾期图书按天计罚金", rgba="rgb"))),
    ("list-view-gtk-scores-band-1x", "list-view-gtk", exam_scores,
     dict(gtk=dict(look="adwaita", scale=1, text_scale=1, sort=(5, "down"), right=[2, 3, 4, 5, 6], grid="none",
                   selected=5, icons=["x-office-document"], band=("#1f6f8b", "#ffffff", "#185a71"),
                   title="成绩管理", subtitle="高二 (3) 班 期中考试", bar="header", status="按总分排序"))),
    ("list-view-gtk-weather-many-rows-1.5x", "list-view-gtk", hourly_weather,
     dict(gtk=dict(look="adwaita", scale=1, text_scale=1.5, sort=(0, "up"), right=[1, 2, 3, 4, 5], grid="none",
                   selected=3, icons=["weather-clear-symbolic", "weather-few-clouds-symbolic", "weather-overcast-symbolic"],
                   status="逐小时预报"))),
    ("list-view-gtk-packages-empty-rows-dark-2x", "list-view-gtk", package_updates,
     dict(gtk=dict(look="adwaita-dark", scale=2, text_scale=1, sort=(4, "down"), right=[3, 4], grid="none",
                   selected=1, icons=["package-x-generic"], bar="toolbar", status="已选择 1 个更新", blank=4))),
    ("list-view-gtk-timesheet-band-dark-1.25x-0.7", "list-view-gtk", time_entries,
     dict(gtk=dict(look="adwaita-dark", scale=1, text_scale=1.25, sort=(0, "up"), right=[4, 5, 6], grid="rows",
                   selected=3, icons=["x-office-calendar"], band=("#6b3fa0", "#ffffff", "#553080"),
                   title="Timesheet", subtitle="November", bar="header", status="Sorted by date"),
          shrink=(0.7, "bilinear"))),
    ("list-view-gtk-meters-framed-1x", "list-view-gtk", meter_readings,
     dict(gtk=dict(look="adwaita", scale=1, text_scale=1, sort=(4, "down"), right=[2, 3, 4, 5, 6], grid="none",
                   selected=2, icons=["x-office-spreadsheet"], status="抄表日期 2026-11-30", frame=(12, 6)))),
    ("list-view-tk-clam-departures-framed-dark-1.5x", "list-view-tk", departures,
     dict(tk=dict(theme="clam", factor=1.5, look="dark", sort=(2, "up"), right=[4, 5, 6], selected=3,
                  above="Departures — Terminal 2", below="Times are local", framed=True))),
    ("list-view-swing-metal-bookings-framed-2x", "list-view-swing", room_bookings,
     dict(swing=dict(look="metal-light", factor=2, sort=(2, "up"), right=[3, 4, 5, 6], grid="none", selected=1,
                     above="Bookings — December", below="Balance due on arrival", frame=("bevel", 6)))),
    ("list-view-swing-nimbus-meters-framed-dark-1.5x", "list-view-swing", meter_readings,
     dict(swing=dict(look="nimbus-dark", factor=1.5, sort=(4, "down"), right=[2, 3, 4, 5, 6], grid="none",
                     selected=4, above="抄表记录 — 11 月", below="按用量排序", frame=("line", 8, "#646a72")))),
    # Lists whose header's lines stand clear of a frame round them by more than the four
    # framed lists above do: a GtkFrame with 14 to 18 pixels of padding, a bevel with 14
    # pixels empty inside it (Metal, Motif), Tk's alt theme in a sunken frame.
    ("list-view-gtk-fuel-framed-1x", "list-view-gtk", fuel_log,
     dict(gtk=dict(look="adwaita", scale=1, text_scale=1, sort=(0, "up"), right=[2, 3, 4, 5, 6], grid="none",
                   selected=3, icons=["x-office-calendar"], status="8 fills", frame=(12, 14)))),
    ("list-view-gtk-invoices-framed-1.25x", "list-view-gtk", invoices_due,
     dict(gtk=dict(look="adwaita", scale=1, text_scale=1.25, sort=(6, "down"), right=[4, 5, 6, 7], grid="none",
                   selected=4, icons=["x-office-document"], status="Sorted by gross", frame=(16, 18)))),
    ("list-view-gtk-fuel-framed-dark-2x", "list-view-gtk", fuel_log,
     dict(gtk=dict(look="adwaita-dark", scale=2, text_scale=1, sort=(4, "down"), right=[2, 3, 4, 5, 6], grid="none",
                   selected=1, stripes=False, icons=["x-office-calendar"], status="Sorted by amount paid",
                   frame=(12, 14)))),
    ("list-view-swing-metal-fuel-framed-1x", "list-view-swing", fuel_log,
     dict(swing=dict(look="metal-light", factor=1, sort=(0, "up"), right=[2, 3, 4, 5, 6], grid="none", selected=2,
                     above="Fuel log", below="Since January", frame=("bevel", 14)))),
    ("list-view-swing-motif-fuel-framed-1x", "list-view-swing", fuel_log,
     dict(swing=dict(look="motif", factor=1, sort=(5, "down"), right=[2, 3, 4, 5, 6], grid="none", selected=2,
                     above="Fuel log", below="Latest first", frame=("bevel", 14)))),
    ("list-view-tk-alt-invoices-framed-1x", "list-view-tk", invoices_due,
     dict(tk=dict(theme="alt", factor=1, look="light", sort=(0, "up"), right=[4, 5, 6, 7], selected=2,
                  above="Invoices", below="Unpaid", framed=True))),
    ("header-chevrons-employees-1x", "header-chevrons", employees,
     dict(look="chevron-band", scale=1, header_extra=CHEVRONS)),
    ("header-chevrons-purchases-2x", "header-chevrons", purchases,
     dict(look="chevron-band", scale=2, header_extra=CHEVRONS)),
    ("header-grid-icons-budget-1x", "header-grid-icons", budget,
     dict(look="grid-icons-light", scale=1, header_extra=GRID_ICONS)),
    ("header-grid-icons-quotes-dark-2x", "header-grid-icons", quotes,
     dict(look="grid-icons-dark", scale=2, header_extra=GRID_ICONS)),
    ("header-grid-icons-orders-1.5x", "header-grid-icons", shop_orders,
     dict(look="grid-icons-light", scale=1.5, header_extra=GRID_ICONS)),
    ("header-grid-icons-bills-dark-1x", "header-grid-icons", bills,
     dict(look="grid-icons-dark", scale=1, header_extra=GRID_ICONS)),
    ("header-filter-orders-1x", "header-filter-buttons", base.orders,
     dict(look="filter-band", scale=1, header_extra=FILTER_BUTTON)),
    ("header-filter-finance-2x", "header-filter-buttons", base.finance,
     dict(look="filter-band", scale=2, header_extra=FILTER_BUTTON)),
    ("window-mobile-spending-3x", "window-mobile", spending,
     dict(window=mobile(False, "本月账单", "2026年11月 · 共 7 笔", "合计支出 ¥2,316.40", "导出明细", "lines"), scale=3)),
    ("window-mobile-rates-dark-2.5x", "window-mobile", rates,
     dict(window=mobile(True, "外汇牌价", "更新于 2026-12-16 15:00", "以上数据仅供参考", "刷新", "zebra"), scale=2.5)),
    ("window-mobile-steps-3x", "window-mobile", steps,
     dict(window=mobile(False, "运动记录", None, "本周平均 8,312 步", "分享给好友", "card"), scale=3)),
    ("window-mobile-employees-plain-3x", "window-mobile", employees,
     dict(window=mobile(False, "Team", "Updated today 09:12", "6 people in 4 teams", "Invite", "plain"), scale=3)),
    ("window-app-inset-spending-3x", "window-app-inset", spending,
     dict(window=app(False, "inset", "账单", "十一月", "共 7 笔，合计见月报", "导出 CSV"), scale=3)),
    ("window-app-inset-schedule-dark-3x", "window-app-inset", base.schedule,
     dict(window=app(True, "inset", "日程", "今天", "点按一项可查看详情", "添加日程"), scale=3)),
    ("window-app-material-rates-2.625x", "window-app-material", rates,
     dict(window=app(False, "material", "汇率", "概览", "数据每 10 分钟更新", ""), scale=2.625)),
    ("window-app-material-steps-dark-3.5x", "window-app-material", steps,
     dict(window=app(True, "material", "Fitness", "概览", "本周目标完成 5 天", ""), scale=3.5)),
    ("window-websheet-purchases-1x", "window-websheet", purchases,
     dict(window=websheet(False, "2026 办公用品采购", "F4", "=D4*E4", "求和: 12,480.50"), scale=1)),
    ("window-websheet-purchases-dark-2x", "window-websheet", purchases,
     dict(window=websheet(True, "采购台账", "B2", "A4 打印纸", "计数: 7"), scale=2)),
    ("terminal-dark-web-mysql-1x", "terminal-dark-web", employees,
     dict(terminal=("web-dark", "mysql", 1, "Nimbus Mono PS", "#eee8d5", "#002b36"),
          query="mysql> SELECT emp_no, name, dept, salary, hired FROM staff;")),
    ("terminal-dark-web-mysql-cn-2x", "terminal-dark-web", shop_orders,
     dict(terminal=("web-dark", "mysql", 2, "Noto Sans Mono CJK SC", "#ffffff", "#300a24"),
          query="mysql> SELECT * FROM orders LIMIT 7;")),
    # Noto Sans Mono CJK draws box-drawing characters full-width, as no terminal sets them.
    ("terminal-dark-web-psql-frame-1x", "terminal-dark-web", employees,
     dict(terminal=("web-dark", "psql-frame", 1, "Nimbus Mono PS", "#cccccc", "#0c0c0c"),
          query="hr=# SELECT * FROM staff WHERE hired > '2012-01-01';")),
    ("terminal-dark-web-psql-2x", "terminal-dark-web", employees,
     dict(terminal=("web-dark", "psql", 2, "Nimbus Mono PS", "#d4d4d4", "#1e1e1e"),
          query="hr=> SELECT * FROM staff;")),
    ("terminal-xterm-nimbus-employees-16", "terminal-xterm-other-fonts", employees,
     dict(terminal=("xterm", "mysql", 16, "Nimbus Mono PS", "#e0e0e0", "#282a36"),
          query="mysql> SELECT emp_no, name, dept, salary, hired FROM staff;")),
    ("terminal-xterm-fixed-services-9x15", "terminal-xterm-other-fonts", services,
     dict(terminal=("xterm", "mysql", 15, "core:9x15", "#4af626", "#000000"))),
    ("rules-dotted-gradient-steps-1.25x", "rules-dotted-gradient", steps, dict(look="dotted-gradient", scale=1.25)),
    ("rules-dotted-gradient-purchases-3x", "rules-dotted-gradient", purchases,
     dict(look="dotted-gradient-tinted", scale=3)),
    ("rules-dotted-calc-dotted-96dpi", "rules-dotted-calc", purchases,
     dict(office=("calc", 96), row_rule="dotted")),
    ("rules-dotted-calc-dashdot-150dpi", "rules-dotted-calc", steps,
     dict(office=("calc", 150), row_rule="dashDot", down=False)),
    ("rules-dotted-calc-hair-120dpi", "rules-dotted-calc", rates,
     dict(office=("calc", 120), row_rule="hair")),
    ("window-chat-orders-1x", "window-chat", base.orders, dict(window=chat(False), scale=1)),
    ("window-chat-datasheet-2x", "window-chat", base.datasheet, dict(window=chat(False), scale=2)),
    ("window-chat-dark-schedule-1x", "window-chat", base.schedule, dict(window=chat(True), scale=1)),
    ("marks-checklist-1x", "marks-web", checklist, dict(look="marks-plain", scale=1)),
    ("marks-tests-coloured-2x", "marks-web", test_matrix, dict(look="marks-coloured", scale=2)),
    ("rules-dashed-orders-1x", "rules-dashed", base.orders, dict(look="dashed-frame", scale=1)),
    ("rules-dashed-grid-inventory-2x", "rules-dashed", base.inventory, dict(look="dashed-grid", scale=2)),
    ("frame-rounded-versions-1x", "frame-rounded", base.versions, dict(look="rounded", scale=1)),
    ("frame-rounded-schedule-2x", "frame-rounded", base.schedule, dict(look="rounded", scale=2)),
    ("terminal-box-light-frame-1x", "terminal-box-light", query_rows, dict(terminal=("web", "psql-frame", 1))),
    ("terminal-box-light-2x", "terminal-box-light", services, dict(terminal=("web", "psql", 2))),
    ("terminal-ascii-light-1x", "terminal-ascii-light", query_rows, dict(terminal=("web", "mysql", 1))),
    ("grain-gaussian3-striped-orders", "grain-gaussian", base.orders,
     dict(look="striped-rules", scale=1, grain=("grey", 3), jpeg=92)),
    ("grain-gaussian4.5-stripes-cities-2x", "grain-gaussian", base.cities,
     dict(look="stripes-only", scale=2, grain=("grey", 4.5), jpeg=92)),
    ("grain-gaussian6-encyclopedia-finance", "grain-gaussian", base.finance,
     dict(look="encyclopedia", scale=1, grain=("grey", 6), jpeg=92)),
    ("small-zoomed-out-striped-inventory", "small-zoomed-out", base.inventory, dict(look="striped-rules", scale=0.75)),
    ("small-zoomed-out-encyclopedia-cities", "small-zoomed-out", base.cities, dict(look="encyclopedia", scale=0.75)),
    ("headings-close-1x", "headings-close", long_headings, dict(look="close-headings", scale=1)),
    ("headings-close-cn-2x", "headings-close", long_headings_cn, dict(look="close-headings", scale=2)),
    ("reading-symbols-1x", "reading-symbols-web", symbols, dict(look="code-host", scale=1)),
    ("reading-symbols-2x", "reading-symbols-web", symbols, dict(look="encyclopedia", scale=2)),
    ("reading-spaced-1x", "reading-spaced-web", spaced, dict(look="striped-rules", scale=1)),
    ("workbook-caption-income-1x", "workbook-caption-web", income, dict(look="income", scale=1, caption=True)),
    ("workbook-caption-income-2x", "workbook-caption-web", income, dict(look="income", scale=2, caption=True)),
    ("photo-tilted-marks", "photo-tilted", checklist, dict(look="marks-plain", scale=1, tilt=1.2, jpeg=80)),
    ("photo-tilted-dashed", "photo-tilted", base.orders, dict(look="dashed-frame", scale=1, tilt=-0.8, blur=0.4,
                                                               jpeg=80)),
    ("reading-office-writer-symbols-96dpi", "reading-office-other-dpi", symbols, dict(office=("writer", 96))),
    ("reading-office-writer-symbols-150dpi", "reading-office-other-dpi", symbols, dict(office=("writer", 150))),
    ("reading-office-calc-spaced-96dpi", "reading-office-other-dpi", spaced, dict(office=("calc", 96))),
    ("reading-office-calc-spaced-150dpi", "reading-office-other-dpi", spaced, dict(office=("calc", 150))),
    ("reading-mono-dejavu-ledger-1x", "reading-mono-other-fonts", ledger, dict(look="ledger-mono-dejavu", scale=1)),
    ("reading-mono-nimbus-ledger-1.5x", "reading-mono-other-fonts", ledger, dict(look="ledger-mono-nimbus", scale=1.5)),
    ("reading-mono-calc-statement-dejavu-96dpi", "reading-mono-calc", statement,
     dict(office=("calc", 96), family="DejaVu Sans Mono")),
    ("reading-mono-calc-accounts-nimbus-120dpi", "reading-mono-calc", accounts,
     dict(office=("calc", 120), family="Nimbus Mono PS")),
    ("reading-mono-calc-postings-noto-110dpi", "reading-mono-calc", postings,
     dict(office=("calc", 110), family="Noto Sans Mono CJK SC")),
    ("reading-mono-calc-accounts-dejavu-9pt-120dpi", "reading-mono-calc", accounts,
     dict(office=("calc", 120), family="DejaVu Sans Mono", font=9)),
    ("reading-mono-small-xterm-balances-dejavu-10pt", "reading-mono-small", balances,
     dict(terminal=("xterm", "psql", 10, "DejaVu Sans Mono", "#1e1e1e", "#ffffff"),
          query="books=> SELECT * FROM balances;")),
    ("reading-mono-small-xterm-claims-dark-9pt", "reading-mono-small", claims,
     dict(terminal=("xterm", "mysql", 9, "DejaVu Sans Mono", "#d0d0d0", "#2b2b2b"),
          query="mysql> SELECT * FROM claims;")),
    ("reading-mono-small-balances-noto-12px", "reading-mono-small", balances, dict(look="mono-noto-12", scale=1)),
    ("reading-mono-small-claims-dejavu-10px", "reading-mono-small", claims, dict(look="mono-dejavu-10", scale=1)),
    ("reading-mono-small-statement-dejavu-11px-dark", "reading-mono-small", statement,
     dict(look="mono-dejavu-11-dark", scale=1)),
    ("reading-mono-small-xterm-postings-11pt", "reading-mono-small", postings,
     dict(terminal=("xterm", "mysql", 11, "DejaVu Sans Mono", "#202020", "#f7f7f2"),
          query="mysql> SELECT * FROM postings;")),
    ("reading-mono-small-balances-noto-13px-dark-1.25x", "reading-mono-small", balances,
     dict(look="mono-noto-13-dark", scale=1.25)),
    ("reading-mono-small-claims-dejavu-12px-2x", "reading-mono-small", claims, dict(look="mono-dejavu-12", scale=2)),
    ("reading-mono-small-accounts-noto-12px", "reading-mono-small", accounts, dict(look="mono-noto-12", scale=1)),
    ("reading-mono-small-statement-noto-14px", "reading-mono-small", statement, dict(look="mono-noto-14", scale=1)),
    ("reading-mono-small-payments-noto-11px", "reading-mono-small", payments, dict(look="mono-noto-11", scale=1)),
    ("reading-mono-small-postings-noto-14px-1.5x", "reading-mono-small", postings, dict(look="mono-noto-14", scale=1.5)),
    ("reading-mono-small-claims-noto-11px-2x", "reading-mono-small", claims, dict(look="mono-noto-11", scale=2)),
    ("reading-mono-small-xterm-ledger-10pt", "reading-mono-small", ledger,
     dict(terminal=("xterm", "mysql", 10, "DejaVu Sans Mono", "#1a1a1a", "#fdfdfd"),
          query="mysql> SELECT * FROM ledger;")),
    ("reading-mono-small-ledger-dejavu-10px", "reading-mono-small", ledger, dict(look="mono-dejavu-10", scale=1)),
    ("reading-mono-small-ledger-noto-11px", "reading-mono-small", ledger, dict(look="mono-noto-11", scale=1)),
    # Drawn other ways than the pictures above: xterm's Xft with subpixel (LCD) antialiasing,
    # full hinting against none, a bold face and Nimbus Mono PS (a Courier), and Chromium at
    # fractional scales.
    ("reading-mono-small-xterm-balances-subpixel-10pt", "reading-mono-small", balances,
     dict(terminal=("xterm", "psql", 10, "DejaVu Sans Mono:rgba=rgb:antialias=true:hintstyle=hintslight",
                    "#1e1e1e", "#ffffff"), query="books=> SELECT * FROM balances;")),
    ("reading-mono-small-xterm-postings-subpixel-dark-9pt", "reading-mono-small", postings,
     dict(terminal=("xterm", "psql", 9, "DejaVu Sans Mono:rgba=rgb:antialias=true:hinting=false:hintstyle=hintnone",
                    "#dcdcdc", "#262626"), query="books=> SELECT * FROM postings;")),
    ("reading-mono-small-xterm-ledger-bold-hintfull-9pt", "reading-mono-small", ledger,
     dict(terminal=("xterm", "mysql", 9, "DejaVu Sans Mono:style=Bold:hinting=true:hintstyle=hintfull",
                    "#202020", "#fafafa"), query="mysql> SELECT * FROM ledger;")),
    ("reading-mono-small-xterm-claims-nimbus-subpixel-11pt", "reading-mono-small", claims,
     dict(terminal=("xterm", "mysql", 11, "Nimbus Mono PS:rgba=bgr:antialias=true:hintstyle=hintnone",
                    "#111111", "#f5f5f0"), query="mysql> SELECT * FROM claims;")),
    ("reading-mono-small-statement-nimbus-11px-1.75x", "reading-mono-small", statement,
     dict(look="mono-nimbus-11", scale=1.75)),
    ("reading-mono-small-accounts-tabular-dejavu-bold-1.25x", "reading-mono-small", accounts,
     dict(look="tabular-dejavu-bold", scale=1.25)),
    ("reading-tabular-web-statement-1.25x", "reading-tabular-web", statement, dict(look="tabular-sans", scale=1.25)),
    ("reading-tabular-web-accounts-1.25x", "reading-tabular-web", accounts, dict(look="tabular-nimbus", scale=1.25)),
    ("reading-tabular-web-postings-dark-1x", "reading-tabular-web", postings, dict(look="ledger-mono-dark", scale=1)),
    ("reading-tabular-web-accounts-dark-1x", "reading-tabular-web", accounts,
     dict(look="ledger-mono-nimbus-dark", scale=1)),
    ("reading-tabular-web-statement-small-1x", "reading-tabular-web", statement,
     dict(look="ledger-mono-small", scale=1)),
    ("small-print-calc-inventory-64dpi", "small-print-other-dpi", base.inventory, dict(office=("calc", 64))),
    ("small-print-calc-orders-80dpi", "small-print-other-dpi", base.orders, dict(office=("calc", 80))),
    ("small-print-writer-versions-72dpi", "small-print-other-dpi", base.versions, dict(office=("writer", 72))),
    ("marks-office-calc-tests-96dpi", "marks-office", test_matrix, dict(office=("calc", 96))),
    ("marks-office-writer-checklist-150dpi", "marks-office", checklist, dict(office=("writer", 150))),
    ("two-line-office-calc-tasks-96dpi", "two-line-office", two_lines, dict(office=("calc", 96))),
    ("two-line-office-calc-stores-150dpi", "two-line-office", two_lines_addresses, dict(office=("calc", 150))),
    ("workbook-office-calc-income-96dpi", "workbook-office-other-dpi", income,
     dict(office=("calc", 96), caption=True, accounting=True)),
    ("workbook-office-calc-income-150dpi", "workbook-office-other-dpi", income,
     dict(office=("calc", 150), caption=True, accounting=True)),
    ("small-print-band-expenses-60dpi", "small-print-band", expenses,
     dict(office=("calc", 60), family="Liberation Sans", band="1F4E78", total=True)),
    ("small-print-band-budget-68dpi", "small-print-band", budget_total,
     dict(office=("calc", 68), family="Liberation Sans", band="548235", total=True)),
    ("small-print-fonts-calc-science-dejavu-72dpi", "small-print-fonts", base.science,
     dict(office=("calc", 72), family="DejaVu Sans")),
    ("small-print-fonts-calc-cities-nimbus-72dpi", "small-print-fonts", base.cities,
     dict(office=("calc", 72), family="Nimbus Sans")),
    ("small-print-fonts-calc-kpi-serif-85dpi", "small-print-fonts", base.kpi,
     dict(office=("calc", 85), family="Noto Serif CJK SC")),
    ("small-print-fonts-calc-inventory-9pt-80dpi", "small-print-fonts", base.inventory,
     dict(office=("calc", 80), font=9)),
    ("grain-clumped-other-kpi-3.5", "grain-clumped-other", base.kpi,
     dict(look="encyclopedia", scale=1, grain=("clumped", 3.5), jpeg=90)),
    ("grain-clumped-other-inventory-7", "grain-clumped-other", base.inventory,
     dict(look="sheet-green", scale=1, grain=("clumped", 7), vignette=0.5, jpeg=85)),
    ("grain-clumped-other-versions-dark-2x", "grain-clumped-other", base.versions,
     dict(look="code-host-dark", scale=2, grain=("clumped", 5), vignette=0.3, jpeg=88)),
    ("grain-clumped-other-schedule-teal-6", "grain-clumped-other", base.schedule,
     dict(look="teal-header", scale=1, grain=("clumped", 6), vignette=0.45, jpeg=85)),
    ("grain-clumped-other-inventory-dark-header-1.5x", "grain-clumped-other", base.inventory,
     dict(look="dark-header", scale=1.5, grain=("clumped", 4), vignette=0.4, jpeg=88)),
    ("grain-photo-jpeg-schedule", "grain-photo-jpeg", base.schedule,
     dict(look="teal-header", scale=1, grain=("grey", 5), blur=0.6, jpeg=55)),
    ("grain-photo-jpeg-cities-1.5x", "grain-photo-jpeg", base.cities,
     dict(look="striped-rules", scale=1.5, grain=("grey", 5), blur=0.5, jpeg=60)),
    ("two-line-web-other-stores-2x", "two-line-web-other", two_lines_addresses, dict(look="two-line", scale=2)),
    ("two-line-web-other-tasks-striped-1.5x", "two-line-web-other", two_lines,
     dict(look="two-line-striped", scale=1.5)),
    ("two-line-writer-stores-110dpi", "two-line-writer", two_lines_addresses, dict(office=("writer", 110))),
    ("grain-shaded-paper-orders-yellow-1.25x", "grain-shaded-paper", base.orders,
     dict(look="yellow-header", scale=1.25, grain=("grey", 4), shaded=(0.85, 0.35, "left"), jpeg=85)),
    ("grain-shaded-paper-finance-dark-2x", "grain-shaded-paper", base.finance,
     dict(look="dark-header", scale=2, grain=("grey", 3), shaded=(0.8, 0.3, "right"), jpeg=90)),
    ("grain-shaded-paper-cities-green", "grain-shaded-paper", base.cities,
     dict(look="sheet-green", scale=1, grain=("grey", 5), shaded=(0.9, 0.4, "top"), jpeg=80)),
    ("grain-shaded-paper-schedule-teal-1.5x", "grain-shaded-paper", base.schedule,
     dict(look="teal-header", scale=1.5, grain=("clumped", 3), shaded=(0.75, 0.25, "bottom"), jpeg=85)),
    ("small-resampled-other-teal-schedule", "small-resampled-other", base.schedule,
     dict(look="teal-header", scale=1.5, resample=0.55)),
    ("small-resampled-other-green-inventory", "small-resampled-other", base.inventory,
     dict(look="sheet-green", scale=1, resample=0.8)),
    ("small-resampled-other-financial-finance", "small-resampled-other", base.finance,
     dict(look="financial", scale=1.5, resample=0.6)),
    ("small-resampled-other-dark-header-kpi", "small-resampled-other", base.kpi,
     dict(look="dark-header", scale=1, resample=0.8)),
    ("small-thumbnail-payments-nearest-0.71", "small-thumbnail", payments,
     dict(look="blue-header", scale=1, shrink=(0.71, "nearest"))),
    ("small-thumbnail-timesheet-chat-bilinear-0.6", "small-thumbnail", timesheet,
     dict(look="chat", scale=1.25, shrink=(0.6, "bilinear-sharp"), jpeg=80)),
    ("small-thumbnail-shipments-dense-nearest-0.83", "small-thumbnail", shipments,
     dict(look="dense", scale=1, shrink=(0.83, "nearest"), jpeg=85)),
    ("small-thumbnail-statement-dark-bilinear-0.67", "small-thumbnail", german_statement,
     dict(look="dark-striped", scale=1, shrink=(0.67, "bilinear-sharp"))),
    ("small-thumbnail-payments-yellow-bilinear-0.71", "small-thumbnail", payments,
     dict(look="yellow-header", scale=1, shrink=(0.71, "bilinear-sharp"))),
    ("small-resampled-filters-balances-area-0.75", "small-resampled-filters", balances,
     dict(look="sheet-green", scale=1, shrink=(0.75, "box"))),
    ("small-resampled-filters-claims-bicubic-0.6", "small-resampled-filters", claims,
     dict(look="code-host", scale=1.25, shrink=(0.6, "bicubic"), jpeg=85)),
    ("small-resampled-filters-statement-lanczos-0.55", "small-resampled-filters", statement,
     dict(look="teal-header", scale=1.5, shrink=(0.55, "lanczos"))),
    ("small-resampled-filters-accounts-area-0.85", "small-resampled-filters", accounts,
     dict(look="striped-rules", scale=1, shrink=(0.85, "box"), jpeg=80)),
    ("small-resampled-filters-balances-lanczos-0.68", "small-resampled-filters", balances,
     dict(look="blue-header", scale=1.25, shrink=(0.68, "lanczos"), jpeg=90)),
    ("small-resampled-filters-postings-bicubic-0.8", "small-resampled-filters", postings,
     dict(look="dark-header", scale=1, shrink=(0.8, "bicubic"))),
    ("small-resampled-filters-german-area-0.6", "small-resampled-filters", german_statement,
     dict(look="encyclopedia", scale=1.5, shrink=(0.6, "box"))),
    ("small-resampled-filters-payments-bicubic-0.7", "small-resampled-filters", payments,
     dict(look="yellow-header", scale=1, shrink=(0.7, "bicubic"), jpeg=80)),
    ("small-resampled-filters-timesheet-lanczos-0.8", "small-resampled-filters", timesheet,
     dict(look="notes", scale=1.25, shrink=(0.8, "lanczos"))),
    ("small-resampled-filters-claims-dark-lanczos-0.6", "small-resampled-filters", claims,
     dict(look="dark-striped", scale=1.5, shrink=(0.6, "lanczos"), jpeg=88)),
    ("small-resampled-filters-orders-bicubic-0.75", "small-resampled-filters", base.orders,
     dict(look="code-host", scale=1.5, shrink=(0.75, "bicubic"))),
    ("small-resampled-filters-finance-area-0.7", "small-resampled-filters", base.finance,
     dict(look="financial", scale=1.5, shrink=(0.7, "box"))),
    ("small-resampled-filters-inventory-lanczos-0.85", "small-resampled-filters", base.inventory,
     dict(look="striped-rules", scale=1.25, shrink=(0.85, "lanczos"), jpeg=85)),
    ("small-resampled-filters-kpi-bicubic-0.65", "small-resampled-filters", base.kpi,
     dict(look="blue-header", scale=1.25, shrink=(0.65, "bicubic"))),
    ("small-resampled-filters-orders-area-2x-0.4", "small-resampled-filters", base.orders,
     dict(look="encyclopedia", scale=2, shrink=(0.4, "box"))),
    ("small-resampled-filters-finance-bicubic-2x-0.45", "small-resampled-filters", base.finance,
     dict(look="dark-header", scale=2, shrink=(0.45, "bicubic"))),
    ("small-resampled-filters-statement-area-2x-0.4", "small-resampled-filters", statement,
     dict(look="blue-header", scale=2, shrink=(0.4, "box"), jpeg=85)),
    ("small-resampled-filters-versions-area-2x-0.4", "small-resampled-filters", base.versions,
     dict(look="code-host", scale=2, shrink=(0.4, "box"))),
    ("small-resampled-filters-science-bicubic-2x-0.42", "small-resampled-filters", base.science,
     dict(look="encyclopedia", scale=2, shrink=(0.42, "bicubic"))),
    ("small-resampled-filters-cities-lanczos-1.5x-0.5", "small-resampled-filters", base.cities,
     dict(look="striped-rules", scale=1.5, shrink=(0.5, "lanczos"))),
    ("small-resampled-filters-schedule-bicubic-2x-0.38", "small-resampled-filters", base.schedule,
     dict(look="teal-header", scale=2, shrink=(0.38, "bicubic"), jpeg=85)),
    # Made smaller other ways: nearest neighbour, bilinear sampling without smoothing (a fast
    # transform), a 3x screenshot halved twice by averaging (as mipmaps are), and saved as
    # JPEG at 55 and 65 (colour at a quarter of the pixels) and as lossy WebP.
    ("small-resampled-filters-balances-nearest-1.5x-0.75", "small-resampled-filters", balances,
     dict(look="sheet-green", scale=1.5, shrink=(0.75, "nearest"))),
    ("small-resampled-filters-claims-bilinear-sharp-1.25x-0.8", "small-resampled-filters", claims,
     dict(look="blue-header", scale=1.25, shrink=(0.8, "bilinear-sharp"))),
    ("small-resampled-filters-statement-halved-twice-3x", "small-resampled-filters", statement,
     dict(look="financial", scale=3, shrink=(0.25, "halved"))),
    ("small-resampled-filters-payments-bicubic-0.75-jpeg55", "small-resampled-filters", payments,
     dict(look="yellow-header", scale=1.25, shrink=(0.75, "bicubic"), jpeg=55)),
    ("small-resampled-filters-accounts-area-0.8-jpeg65", "small-resampled-filters", accounts,
     dict(look="teal-header", scale=1, shrink=(0.8, "box"), jpeg=65)),
    ("small-resampled-filters-postings-lanczos-0.7-webp", "small-resampled-filters", postings,
     dict(look="dark-header", scale=1.25, shrink=(0.7, "lanczos"), webp=70)),
    ("small-smoothed-jpeg-statement-financial-box-0.67", "small-smoothed-jpeg", german_statement,
     dict(look="financial", scale=1, shrink=(0.67, "box"), jpeg=75)),
    ("small-smoothed-jpeg-timesheet-notes-bicubic-0.5", "small-smoothed-jpeg", timesheet,
     dict(look="notes", scale=1.5, shrink=(0.5, "bicubic"), jpeg=70)),
    ("small-smoothed-jpeg-shipments-zoom-0.8", "small-smoothed-jpeg", shipments,
     dict(look="dense", scale=1, zoom=0.8, jpeg=85)),
    ("small-smoothed-jpeg-payments-device-0.9", "small-smoothed-jpeg", payments,
     dict(look="encyclopedia", scale=0.9, zoom=0.7, jpeg=80)),
    ("small-smoothed-jpeg-shipments-hamming-0.71", "small-smoothed-jpeg", shipments,
     dict(look="no-lines", scale=1.25, shrink=(0.571, "hamming"), jpeg=80)),
    # Command output aligned by spaces, in terminals drawn by Chromium.
    ("command-output-web-docker-dark-1x", "command-output-web", docker_ps,
     dict(drawn=command_output("docker ps", "tabwriter", "DejaVu Sans Mono", True, 1))),
    ("command-output-web-kubectl-light-2x", "command-output-web", kubectl_pods,
     dict(drawn=command_output("kubectl get pods", "tabwriter", "Nimbus Mono PS", False, 2))),
    ("command-output-web-df-light-1x", "command-output-web", df_h,
     dict(drawn=command_output("df -h", "df", "DejaVu Sans Mono", False, 1))),
    ("command-output-web-ps-dark-2x", "command-output-web", ps_aux,
     dict(drawn=command_output("ps aux | head -n {lines}", "ps", "Nimbus Mono PS", True, 2))),
    ("command-output-web-column-light-2x", "command-output-web", csv_columns,
     dict(drawn=command_output("column -t -s, sales.csv", "column", "DejaVu Sans Mono", False, 2))),
    # Command output in a terminal drawn by a Qt program.
    ("command-output-qt-ls-dark-1x", "command-output-qt", ls_long,
     dict(drawn=qt_command("ls -l --time-style=long-iso", "ls", "DejaVu Sans Mono", 10, 1, "dark"))),
    ("command-output-qt-free-light-1.25x", "command-output-qt", free_h,
     dict(drawn=qt_command("free -h -t", "free", "Nimbus Mono PS", 12, 1.25, "light"))),
    ("command-output-qt-systemctl-dark-2x", "command-output-qt", systemctl_units,
     dict(drawn=qt_command("systemctl list-units --type=service --no-pager", "systemctl", "DejaVu Sans Mono", 10, 2,
                           "dark"))),
    ("command-output-qt-top-light-1x", "command-output-qt", top_tasks,
     dict(drawn=qt_command("top", "top", "DejaVu Sans Mono", 12, 1, "light"))),
    ("command-output-qt-ps-dark-2x", "command-output-qt", ps_aux_long,
     dict(drawn=qt_command("ps auxww", "ps", "Nimbus Mono PS", 12, 2, "dark"))),
    ("command-output-qt-psql-light-1.25x", "command-output-qt", ascii_client_rows,
     dict(drawn=qt_command("psql shop", "psql-ascii", "DejaVu Sans Mono", 10, 1.25, "light"))),
    ("command-output-qt-mysql-tango-1x", "command-output-qt", ascii_client_rows,
     dict(drawn=qt_command("mysql shop", "mysql", "Nimbus Mono PS", 10, 1, "tango-dark"))),
    ("command-output-qt-df-tango-1.25x", "command-output-qt", df_h,
     dict(drawn=qt_command("df -h", "df", "DejaVu Sans Mono", 12, 1.25, "tango-dark"))),
    ("command-output-qt-ls-light-2x", "command-output-qt", ls_long,
     dict(drawn=qt_command("ls -l --time-style=long-iso", "ls", "Nimbus Mono PS", 12, 2, "light"))),
    # Admin tables with pills, avatars or icons and actions.
    ("admin-badges-web-users-1x", "admin-badges-web", users_admin,
     dict(drawn=admin_table("用户管理", avatar=0, pills=(3,), actions=5, scale=1))),
    ("admin-badges-web-orders-2x", "admin-badges-web", orders_admin,
     dict(drawn=admin_table("订单列表", avatar=1, pills=(3,), actions=5, menu=True, scale=2))),
    ("admin-badges-web-projects-1x", "admin-badges-web", projects_admin,
     dict(drawn=admin_table("项目看板", icon=0, pills=(3,), menu=True, scale=1))),
    ("admin-badges-web-servers-2x", "admin-badges-web", servers_admin,
     dict(drawn=admin_table("服务器", pills=(2,), actions=5, scale=2))),
    ("admin-badges-web-users-dark-2x", "admin-badges-web", users_admin,
     dict(drawn=admin_table("成员", avatar=0, pills=(3,), actions=5, menu=True, scale=2, look="dark"))),
    ("admin-badges-web-orders-grid-1x", "admin-badges-web", orders_admin,
     dict(drawn=admin_table("订单", avatar=1, pills=(3,), actions=5, scale=1, look="grid"))),
    ("admin-badges-web-invoices-ant-1x", "admin-badges-web", invoices_admin,
     dict(drawn=admin_table("Invoices", pills=(3,), actions=5, scale=1, look="ant", badge="outline",
                            pager="Total 86 items | ‹ | 1 | 2 | 3 | 4 | 5 | ›"))),
    ("admin-badges-web-users-bulma-1.25x", "admin-badges-web", users_admin,
     dict(drawn=admin_table("用户列表", avatar=0, pills=(3,), actions=5, scale=1.25, look="bulma", badge="dot",
                            letters=True, chips=("全部", "启用", "停用", "待审核")))),
    ("admin-badges-web-servers-bare-2x", "admin-badges-web", servers_admin,
     dict(drawn=admin_table("主机列表", pills=(2,), actions=5, scale=2, look="bare",
                            pager="共 42 条 | 上一页 | 1 | 2 | 3 | 下一页"))),
    ("admin-badges-web-staff-nord-1.25x", "admin-badges-web", staff_admin,
     dict(drawn=admin_table("Team members", avatar=0, pills=(3,), menu=True, scale=1.25, look="nord", badge="dot",
                            letters=True, chips=("All", "Active", "Invited", "Suspended")))),
    ("admin-badges-web-orders-dracula-2x", "admin-badges-web", orders_admin,
     dict(drawn=admin_table("订单管理", avatar=1, pills=(3,), actions=5, scale=2, look="dracula", badge="outline",
                            pager="共 128 条 | ‹ | 1 | 2 | 3 | ›"))),
    ("admin-badges-web-projects-ant-2x", "admin-badges-web", projects_admin,
     dict(drawn=admin_table("项目", icon=0, pills=(3,), menu=True, scale=2, look="ant",
                            chips=("全部项目", "进行中", "已完成")))),
    # Markdown tables on a code host's light page.
    ("markdown-light-options-1x", "markdown-light", options_md,
     dict(drawn=markdown_page("Options", "Every option can also be set in the config file.",
                              "Unknown options are an error.", code=(0, 2), scale=1))),
    ("markdown-light-benchmarks-2x", "markdown-light", benchmarks_md,
     dict(drawn=markdown_page("Benchmarks", "Median of 20 runs on the same machine.", "Lower is better.",
                              right=(1, 2, 3), scale=2))),
    ("markdown-light-settings-1x", "markdown-light", settings_md,
     dict(drawn=markdown_page("配置项", "以下参数可在 config.toml 中设置。", "修改后需重启服务。", code=(0,), centre=(2,), scale=1))),
    ("markdown-light-platforms-2x", "markdown-light", platforms_md,
     dict(drawn=markdown_page("Supported platforms", "Prebuilt packages are published for:",
                              "Other targets build from source.", centre=(2,), scale=2))),
    # Report tables on PDF pages from Writer.
    ("pdf-report-writer-regions-96dpi", "pdf-report-writer", regional_report,
     dict(drawn=report_page("2025年前三季度分地区销售额", "单位：元。数据截至 2025 年 9 月 30 日。",
                            "注：合计含各地区全部渠道。", 96, total=True))),
    ("pdf-report-writer-expenses-200dpi", "pdf-report-writer", expense_report,
     dict(drawn=report_page("部门费用执行情况", "本表列出本年度各项费用的预算与实际支出。", "执行率超过 100% 的项目需说明原因。", 200))),
    ("pdf-report-writer-staff-200dpi", "pdf-report-writer", staff_report,
     dict(drawn=report_page("人员变动月报", "统计口径：2025 年 11 月。", "离职率 = 本月离职 ÷ 在职人数。", 200))),
    ("pdf-report-writer-projects-96dpi", "pdf-report-writer", project_report,
     dict(drawn=report_page("Project portfolio, Q4", "Figures in US dollars as of 30 November.",
                            "Spent includes committed orders.", 96))),
    # Markdown tables in dark pages, made HTML by Python-Markdown.
    ("markdown-dark-web-changelog-1x", "markdown-dark-web", changelog_md,
     dict(drawn=markdown_dark("Changelog", "Every release is signed; see the notes for upgrade steps.",
                              "Older releases are listed in HISTORY.md.", "github", 1, code=(0,), emoji=(2,),
                              centre=(1,), right=(3,)))),
    ("markdown-dark-web-dependencies-1.25x", "markdown-dark-web", dependencies_md,
     dict(drawn=markdown_dark("Dependencies", "Runtime dependencies, as resolved by the lock file.",
                              "Run npm ls for the full tree.", "github", 1.25, cut_after=5, links=(0,), code=(1,),
                              right=(3, 4), more=[("Last publish", lambda row: f"{len(row[0])} months ago"),
                                                  ("Repository", lambda row: f"https://example.org/{row[0]}")]))),
    ("markdown-dark-web-milestones-2x", "markdown-dark-web", milestones_md,
     dict(drawn=markdown_dark("里程碑", "3.0 版本各模块的进度如下。", "进度每周一更新。", "github", 2, links=(1,), emoji=(0,),
                              centre=(2,)))),
    ("markdown-dark-web-endpoints-zebra-1.25x", "markdown-dark-web", endpoints_md,
     dict(drawn=markdown_dark("接口一览", "所有接口都需要在请求头中携带令牌。", "超出限流时返回 429。", "docs", 1.25, code=(0, 1),
                              centre=(0,), right=(2,)))),
    ("markdown-dark-web-chat-cities-1x", "markdown-dark-web", cities_md,
     dict(drawn=chat_markdown("帮我列一下这几个城市的人口、面积和 GDP", "好的，以下是 2024 年的数据：", "数据来自各市统计公报，仅供参考。", 1,
                              right=(1, 2, 3)))),
    ("markdown-dark-web-qt-release-1x", "markdown-dark-web", release_steps_md,
     dict(drawn=qt_markdown("Release checklist", "Each step is signed off by its owner before the tag is pushed.",
                            "Ask in the release channel if a step is blocked.", 1, (700, 420), "#1e1f22", "#dfe1e5",
                            "#56a8f5", "DejaVu Sans", 14, code=(1,), emoji=(0,), centre=(2,), right=(3,)))),
    ("markdown-dark-web-qt-services-2x", "markdown-dark-web", services_md,
     dict(drawn=qt_markdown("服务状态", "下表列出生产环境各服务的当前状态。", "如有异常请在值班群里说明。", 2, (540, 300),
                            "#2b2b2b", "#d4d4d4", "#6cb6ff", "Noto Sans CJK SC", 14, code=(1,), emoji=(0,), centre=(3,),
                            right=(2, 4)))),
    ("markdown-dark-web-notes-tasks-1.5x", "markdown-dark-web", tasks_md,
     dict(drawn=dark_note("Sprint 14", "Tasks carried over from the last sprint are marked.", "Estimates are in working days.",
                          "notes", 1.5, breaks=((0, "to"), (0, "on")), emoji=(1,), bold=(2,), centre=(3,), right=(4,)))),
    ("markdown-dark-web-notebook-experiments-1x", "markdown-dark-web", experiments_md,
     dict(drawn=dark_note("Results", "Validation set, 5 seeds, mean reported.", "Latency measured on one A100, batch size 1.",
                          "notebook", 1, code=(0,), emoji=(0,), right=(1, 2, 3, 4), centre=(5,)))),
    ("markdown-dark-web-notebook-stations-2x", "markdown-dark-web", stations_md,
     dict(drawn=dark_note("空气质量", "数据来自各监测站的小时均值。", "AQI 超过 100 时建议减少户外活动。", "notebook", 2,
                          right=(1, 2, 3), centre=(4,), bold=(3,)))),
    # Invoices and a statement printed to PDF by Chromium.
    ("pdf-print-chromium-invoice-gs-96dpi", "pdf-print-chromium", invoice_items,
     dict(drawn=invoice_print(96, "gs"))),
    ("pdf-print-chromium-invoice-cn-mutool-120dpi", "pdf-print-chromium", invoice_items_cn,
     dict(drawn=invoice_print_cn(120, "mutool", cut=True))),
    ("pdf-print-chromium-invoice-mutool-200dpi", "pdf-print-chromium", invoice_items,
     dict(drawn=invoice_print(200, "mutool", cut=True))),
    ("pdf-print-chromium-statement-first-mutool-120dpi", "pdf-print-chromium", statement_first_page,
     dict(drawn=statement_print(1, 120, "mutool"))),
    ("pdf-print-chromium-statement-second-gs-200dpi", "pdf-print-chromium", statement_second_page,
     dict(drawn=statement_print(2, 200, "gs"))),
]

measured_kinds.add_to(sys.modules[__name__])

CAPTIONS = {"income statement": ["表 2 2025年度利润表（单位：元）"]}


def shrink(picture, factor, way):
    """The picture made smaller as a program that shows a screenshot smaller does: "nearest"
    and "bilinear-sharp" (each new pixel from the one or four nearest old ones, no smoothing:
    a chat program's quick preview, a remote desktop's window) or a smoothing filter."""
    size = (round(picture.width * factor), round(picture.height * factor))
    if way == "halved":
        # Halved by averaging each 2x2 block until at `factor`, as a mipmap's levels are.
        while picture.width > size[0] * 1.5:
            picture = picture.reduce(2)
        return picture, f"halved by averaging to {factor} of its size"
    if way == "bilinear-sharp":
        step = 1 / factor
        # Pixel centres map to pixel centres, as a scaler that samples the four nearest pixels does.
        offset = (step - 1) / 2
        shrunk = picture.transform(size, Image.AFFINE, (step, 0, offset, 0, step, offset), Image.BILINEAR)
        return shrunk, f"made {factor} of its size by bilinear sampling without smoothing"
    filters = {"nearest": Image.NEAREST, "box": Image.BOX, "bilinear": Image.BILINEAR, "bicubic": Image.BICUBIC,
               "hamming": Image.HAMMING, "lanczos": Image.LANCZOS}
    return picture.resize(size, filters[way]), f"made {factor} of its size, {way} filter"


def seed_of(picture):
    return int(hashlib.sha256(f"kinds/{picture}".encode()).hexdigest()[:12], 16)


def draw(rows, head, contents, how, rng, work):
    """The picture, the colour round the table, the lines outside it and how it was made."""
    above, below = [], []
    if "window" in how:
        if hasattr(how["window"], "sort"):
            rows[:] = sorted_rows(rows, head, *how["window"].sort)
        page, above, below, desktop, size = how["window"](rows, head)
        shot = base.chromium_shot(page, how["scale"], work, size)
        picture = base.cut(shot, base.hex_colour(desktop), 0) if desktop else shot
        made = f"Chromium {how['scale']}x, a whole window"
        ground = picture.getpixel((0, 0))
    elif "terminal" in how:
        renderer, style = how["terminal"][:2]
        lines = terminal_text(rows, style)
        if "query" in how:
            above = [how["query"]]
            below = [f"({len(rows) - 1} rows)" if style.startswith("psql") else f"{len(rows) - 1} rows in set (0.01 sec)"]
        elif style.startswith("psql"):
            above = ["shop=> SELECT * FROM packages;"]
            below = [f"({len(rows) - 1} rows)"]
        else:
            above = ["mysql> SELECT * FROM services;" if contents == "services" else "mysql> SELECT * FROM packages;"]
            below = [f"{len(rows) - 1} rows in set (0.00 sec)"]
        lines = above + lines + below
        if renderer == "web-dark":
            scale, font, ink, paper = how["terminal"][2:]
            picture = dark_terminal_page(lines, scale, work, font, ink, paper)
            made = f"Chromium {scale}x, a dark terminal, {font}, {style}"
        elif renderer == "web":
            picture = terminal_page(lines, how["terminal"][2], work)
            made = f"Chromium {how['terminal'][2]}x, DejaVu Sans Mono, {style}"
        else:
            size, font, ink, paper = how["terminal"][2:]
            picture = base.cut(xterm_shot(lines, work, size, ink, paper, font), base.hex_colour(paper), 14)
            made = f"xterm {size} pt under Xvfb, {font}, {style}"
        ground = picture.getpixel((0, 0))
    elif "tk" in how:
        view = dict(how["tk"])
        rows_shown = sorted_rows(rows, head, *view["sort"])
        above, below = [view["above"]], [view["below"]]
        picture = tk_view(rows_shown, head, work, **view)
        rows[:] = rows_shown
        made = (f"Tk {view['theme']} theme, ttk::treeview under Xvfb, tk scaling {view['factor']}x, {view['look']}, "
                f"{'in a sunken ttk::frame with padding, ' if view.get('framed') else ''}"
                f"sorted by column {view['sort'][0] + 1} {view['sort'][1]}")
        ground = picture.getpixel((0, 0))
    elif "swing" in how:
        view = dict(how["swing"])
        picture, shown = swing_view(rows, head, work, **view)
        # The sorter's order is the truth's; it must be the order the indicator says.
        if shown != sorted_rows(rows, head, *view["sort"]):
            raise RuntimeError(f"the Swing view sorted otherwise than by column {view['sort'][0] + 1}")
        rows[:] = shown
        above = [text for text in (view.get("title") if view.get("title_bar") else "", view.get("above", "")) if text]
        below = [view["below"]] if view.get("below") else []
        made = (f"Java Swing JTable, {view['look']}, under Xvfb"
                + (f", uiScale {view['factor']}x" if float(view["factor"]).is_integer()
                   else f", painted by Swing at {view['factor']}x (X11's Java has whole scales only)")
                + f", grid {view['grid']}, text antialiasing {view.get('text', 'on')}, "
                f"{'a %s border round the scroll pane, %d pixels empty inside it, ' % view['frame'][:2] if view.get('frame') else ''}"
                f"sorted by column {view['sort'][0] + 1} {view['sort'][1]}")
        ground = picture.getpixel((0, 0))
    elif "gtk" in how:
        view = dict(how["gtk"])
        # The rows are given in the order the indicator says; GTK 3 points it down for an
        # ascending sort.
        rows[:] = sorted_rows(rows, head, *view["sort"])
        picture = gtk_view(rows, head, work, **view)
        above = [text for text in (view.get("title") if view.get("bar") == "header" else "", view.get("subtitle"),
                                   view.get("search") if view.get("bar") == "toolbar" else "") if text]
        below = [view["status"]] if view.get("status") else []
        made = (f"GTK 3 GtkTreeView in a GtkScrolledWindow, {view['look']}, under Xvfb, GDK_SCALE {view['scale']}, "
                f"GDK_DPI_SCALE {view['text_scale']}, grid {view['grid']}, "
                f"{'striped rows, ' if view.get('stripes', True) else ''}"
                f"{view['bar'] + ' above, ' if view.get('bar') else ''}"
                f"{'a scrollbar, ' if view.get('scrollbar') else ''}"
                f"{'a header band ' + view['band'][0] + ', ' if view.get('band') else ''}"
                f"{str(view['blank']) + ' empty rows below, ' if view.get('blank') else ''}"
                f"{'in a GtkFrame sunk in, margin %d and padding %d, ' % tuple(view['frame']) if view.get('frame') else ''}"
                f"text {view.get('rgba', 'grayscale')}{', ' + view['font'] if view.get('font') else ''}, "
                f"sorted by column {view['sort'][0] + 1} {view['sort'][1]}")
        ground = picture.getpixel((0, 0))
    elif "drawn" in how:
        # A kind that draws its picture a way of its own: the drawer gives the picture and
        # how it was made.
        drawn = how["drawn"](rows, head, work)
        picture, made = drawn[:2]
        # A drawer that sets lines above and below the table (a prompt, a title) gives them too.
        if len(drawn) > 2:
            above, below = drawn[2:]
        ground = picture.getpixel((0, 0))
    elif "office" in how:
        program, dpi = how["office"]
        above = CAPTIONS.get(contents, []) if how.get("caption") else []
        if program == "calc":
            shot = calc_print(rows, head, dpi, work, above[0] if above else None, how.get("accounting", False),
                              font=how.get("font", 10), row_rule=how.get("row_rule"), down=how.get("down", True),
                              family=how.get("family", "Noto Sans CJK SC"), band=how.get("band"),
                              total=how.get("total", False))
        else:
            shot = writer_print(rows, head, dpi, work)
        picture = base.cut(shot, (255, 255, 255), max(6, dpi // 12))
        made = f"LibreOffice {program.capitalize()} printed, pdftoppm {dpi} dpi"
        if "family" in how or "font" in how:
            made += f", {how.get('family', 'Noto Sans CJK SC')} {how.get('font', 10)} pt"
        if how.get("band"):
            made += f", white bold headings on #{how['band']}" + (", a bold sum row" if how.get("total") else "")
        if how.get("row_rule"):
            made += f", {how['row_rule']} row rules" + ("" if how.get("down", True) else ", no lines down")
        ground = (255, 255, 255)
    else:
        above = CAPTIONS.get(contents, []) if how.get("caption") else []
        page = web_page(rows, head, how["look"], above, how.get("header_extra", ""))
        if "zoom" in how:
            page = page.replace("<body>", f'<body style="zoom: {how["zoom"]}">')
        ground = base.hex_colour(LOOKS[how["look"]][0])
        scale = how["scale"]
        picture = base.cut(base.chromium_shot(page, scale, work), ground, max(8, round(10 * scale)))
        made = f"Chromium {scale}x, look {how['look']}" + (f", page zoomed to {how['zoom']}" if "zoom" in how else "")
    if "shrink" in how:
        picture, how_made = shrink(picture, *how["shrink"])
        made += ", " + how_made
    if "resample" in how:
        factor = how["resample"]
        picture = picture.resize((round(picture.width * factor), round(picture.height * factor)), Image.LANCZOS)
        made += f", resampled to {factor}"
    if "grain" in how:
        kind, sigma = how["grain"]
        picture = grain(picture, rng, kind, sigma)
        made += f", {kind} grain σ {sigma}"
    if "vignette" in how:
        picture = vignette(picture, how["vignette"])
        made += f", vignette {how['vignette']}"
    if "shaded" in how:
        light, strength, side = how["shaded"]
        picture = shaded(picture, light, strength, side)
        made += f", paper at {light} shaded by {strength} towards the {side}"
    if how.get("tilt") or how.get("blur"):
        picture = base.photo(picture, ground, how.get("tilt", 0.0), how.get("blur", 0.0))
        made += f", tilted {how.get('tilt', 0)}°, blurred {how.get('blur', 0)}"
    if "jpeg" in how:
        made += f", JPEG {how['jpeg']}"
    if "webp" in how:
        made += f", lossy WebP {how['webp']}"
    return picture, above, below, made


def marks_of(grid):
    return [[r, c] for r, row in enumerate(grid) for c, text in enumerate(row) if text in ("✓", "✗")]


def save(picture, path, quality):
    if quality and path.endswith(".webp"):
        picture.save(path, quality=quality, lossless=False)
        return
    if quality:
        picture.save(path, quality=quality)
        return
    picture.save(path, optimize=True)


def write_truths(out, truths):
    """Each half's truth.json and the manifest of kinds and pictures."""
    for half in HALVES:
        with open(os.path.join(out, half, "truth.json"), "w", encoding="utf-8") as f:
            json.dump(dict(sorted(truths[half].items())), f, ensure_ascii=False, indent=1)
            f.write("\n")
    manifest = {
        "rule": "Every picture has one kind and every kind one half, whole: the measured half holds kinds no change "
                "is tuned on; while tuning, only its totals are read.",
        # By name, so that where a kind is written in the makers moves nothing here.
        "kinds": {kind: {"half": half, "concern": concern, "what": what}
                  for kind, (half, concern, what) in sorted(KINDS.items())},
        "pictures": {f"{half}/{file}": truth["kind"] for half in HALVES for file, truth in sorted(truths[half].items())},
    }
    with open(os.path.join(out, "manifest.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, ensure_ascii=False, indent=1)
        f.write("\n")


def main():
    args = sys.argv[1:]
    only = args[args.index("--only") + 1:] if "--only" in args else None
    if only is not None:
        args = args[:args.index("--only")]
    out = os.path.abspath(args[0]) if args else os.path.join(HERE, "kinds")
    for picture, kind, _, _ in PICTURES:
        if kind not in KINDS:
            raise SystemExit(f"{picture}: no kind {kind}")
    work = tempfile.mkdtemp(prefix="kindsets-")
    truths = {}
    try:
        for half in HALVES:
            folder = os.path.join(out, half)
            truths[half] = {}
            if only is None and os.path.isdir(folder):
                shutil.rmtree(folder)
            os.makedirs(folder, exist_ok=True)
            if only is not None and os.path.exists(os.path.join(folder, "truth.json")):
                with open(os.path.join(folder, "truth.json"), encoding="utf-8") as f:
                    truths[half] = json.load(f)
        write_truths(out, truths)
        for picture_name, kind, maker, how in PICTURES:
            half = KINDS[kind][0]
            if only is not None and not any(picture_name.startswith(n) for n in only):
                continue
            rng = random.Random(seed_of(picture_name))
            rows, head, contents = maker(rng)
            picture, above, below, made = draw(rows, head, contents, how, rng, work)
            file = picture_name + (".jpg" if "jpeg" in how else ".webp" if "webp" in how else ".png")
            for old in (picture_name + ".jpg", picture_name + ".png", picture_name + ".webp"):
                if os.path.exists(os.path.join(out, half, old)):
                    os.remove(os.path.join(out, half, old))
                truths[half].pop(old, None)
            save(picture, os.path.join(out, half, file), how.get("jpeg", how.get("webp")))
            grid, merges = base.grid_of(rows)
            truths[half][file] = {"kind": kind, "contents": contents, "header_rows": head, "rows": grid,
                                  "merges": merges, "above": above, "below": below, "marks": marks_of(grid),
                                  "made": made}
            # Written after every picture, so that a run cut short keeps what it made.
            write_truths(out, truths)
            print(half, file, picture.size, flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
