#!/usr/bin/python3
"""The measured kinds of the sets split by kind: their looks, windows, settings and pictures.

Tuning engineers never open this file, nor the measured pictures: a kind whose making was
read while the recogniser was tuned is no longer a measure of kinds it never met, and goes
to the tuning half (its description in KINDS says so). What they may read of these kinds
is manifest.json's line for each and the benchmark's totals (VASTEL_TABLE_TOTALS=1).

make_kindsets.py imports this and calls add_to() with itself: the contents and the drawing
helpers both halves use stay there, what only the measured kinds use is here.
"""

import html

import make_tablesets as base

# Kinds: name -> (half, concern, what the kind is), as make_kindsets.KINDS.

KINDS = {
    "window-phone": ("measured", "a table in a screenshot of a whole window",
                     "a phone's screen at 3x: status bar, title bar, a line above and below, a button and a tab bar"),
    "window-spreadsheet": ("measured", "a table in a screenshot of a whole window",
                           "a spreadsheet's window: title, menu, toolbar, name box and formula bar above a ruled "
                           "table, sheet tabs and status bar below"),
    "marks-calc": ("measured", "check and cross marks", "✓ and ✗ in a LibreOffice Calc print"),
    "marks-striped-3x": ("measured", "check and cross marks", "coloured ✓ and ✗ in a striped table without lines at 3x"),
    "rules-dotted": ("measured", "dashed, dotted and rounded rules", "a solid frame with dotted row rules, 1x and 2x"),
    "terminal-ascii-dark": ("measured", "terminal tables", "MySQL's +---+ output in a dark xterm (Xvfb), two sizes"),
    "terminal-box-dark": ("measured", "terminal tables", "psql's box-drawing output in a dark xterm (Xvfb)"),
    "grain-chroma": ("measured", "grain", "colour grain (each channel its own, σ 5), softened, JPEG 85"),
    "grain-clumped": ("measured", "grain", "clumped grain (blurred noise, σ about 5) under a vignette, JPEG 88"),
    "small-resampled": ("measured", "small text", "a 2x screenshot shown at 0.75x (resampled, about 10 px letters)"),
    "small-calc-72dpi": ("measured", "small text", "a LibreOffice Calc print at 72 dpi (10 px letters)"),
    "header-sort-icons": ("measured", "header rows with controls", "sort arrows beside every heading in a dark band"),
    "headings-close-dark": ("measured", "headings closer than the body's gap", "the same on a dark page at 1.5x"),
    "reading-mono-amounts": ("measured", "reading", "amounts such as ¥18,000.00 in a monospace ledger, 1x and 2x"),
    "reading-office": ("measured", "reading",
                       "µs, ×, λ and （） in a LibreOffice Writer print, typed mixed spaces in a Calc print"),
    "workbook-calc-accounting": ("measured", "what the workbook says",
                                 "a Calc print of an accounting-formatted statement with a caption row above"),
    "two-line-web": ("measured", "cells of two lines", "cells of two lines in a ruled web table"),
    "two-line-calc": ("measured", "cells of two lines", "wrapped cells of two lines in a LibreOffice Calc print"),
    "photo-scaled-tilted": ("measured", "photo-like copies of the new kinds",
                            "new kinds scaled up 1.25 to 1.4 times and tilted, JPEG 70 to 75"),
}

# Looks of web tables (CSS), beside make_kindsets.LOOKS.

LOOKS = {
    "dotted-frame": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'Noto Sans CJK SC'; color: #222222; border: 1px solid #444444; }
        th, td { padding: 6px 14px; text-align: left; border-bottom: 1px dotted #777777; }
        th { font-weight: bold; border-bottom: 1px solid #444444; }"""),
    "dotted-thick": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'DejaVu Sans', 'Noto Sans CJK SC'; color: #202020;
                border: 1px solid #505050; }
        th, td { padding: 5px 12px; border-right: 1px solid #c0c0c0; border-bottom: 2px dotted #8c8c8c; }
        th { background: #f4f4f4; }"""),
    "marks-striped": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'Noto Sans CJK SC'; color: #333333; }
        th, td { padding: 8px 18px; text-align: center; }
        th:first-child, td:first-child { text-align: left; }
        th { font-weight: bold; }
        tbody tr:nth-child(odd) { background: #f3f4f6; }
        .yes { color: #16a34a; } .no { color: #dc2626; }"""),
    "close-headings-dark": ("#1e1f22", """
        table { border-collapse: collapse; font: 14px 'Noto Sans CJK SC'; color: #dcdde0; }
        th, td { padding: 5px 4px; }
        th { font-weight: bold; color: #ffffff; }
        th:nth-child(odd), td:nth-child(odd) { text-align: right; }
        th:nth-child(even), td:nth-child(even) { text-align: left; }"""),
    "sort-band": ("#ffffff", """
        table { border-collapse: collapse; font: 15px 'DejaVu Sans', 'Noto Sans CJK SC'; color: #212529; }
        th, td { border-top: 1px solid #dee2e6; padding: 8px 12px; text-align: left; }
        thead th { background: #343a40; color: #ffffff; }
        th svg { margin-left: 8px; vertical-align: middle; }"""),
    "ledger-mono": ("#ffffff", """
        table { border-collapse: collapse; font: 14px 'Noto Sans Mono CJK SC'; color: #1a1a1a; }
        th, td { border: 1px solid #c8c8c8; padding: 4px 10px; }
        td:nth-child(n+3) { text-align: right; }
        th { background: #f0f0f0; }"""),
}

SORT_ICON = ('<svg width="8" height="12" viewBox="0 0 8 12"><path d="M4 0 L8 5 L0 5 Z" fill="#adb5bd"/>'
             '<path d="M4 12 L8 7 L0 7 Z" fill="#6c757d"/></svg>')

# A dark xterm's font, ink and paper.
DARK_XTERM = ("DejaVu Sans Mono", "#d0d0d0", "#1d1f21")


# ---------------------------------------------------------------------------------------
# Whole windows, as make_kindsets' windows: (page html, lines above the table, lines below,
# desktop colour the window is cut from, viewport size).

def phone_screen(rows, head, title, summary, total):
    above = ["9:41 5G", "‹ " + title + " ···", summary]
    below = [total, "导出账单", "首页 账单 我的"]
    page = f"""<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"><style>
      html, body {{ margin: 0; height: 100%; background: #f4f5f7; font: 15px 'Noto Sans CJK SC'; color: #16181a; }}
      .status {{ height: 44px; display: flex; align-items: center; justify-content: space-between;
                 padding: 0 26px; font-weight: 600; background: #ffffff; }}
      .status .right {{ display: flex; align-items: center; font-size: 13px; }}
      .bars i {{ display: inline-block; width: 3px; background: #16181a; margin-right: 2px; vertical-align: bottom; }}
      .battery {{ width: 22px; height: 10px; border: 1.5px solid #16181a; border-radius: 3px; margin-left: 6px;
                  position: relative; }}
      .battery b {{ position: absolute; left: 1px; top: 1px; bottom: 1px; width: 14px; background: #16181a;
                    border-radius: 1px; }}
      .nav {{ height: 44px; line-height: 44px; text-align: center; font-size: 17px; font-weight: 600;
              background: #ffffff; position: relative; border-bottom: 0.5px solid #dcdfe3; }}
      .nav .back {{ position: absolute; left: 14px; font-size: 26px; font-weight: 400; }}
      .nav .more {{ position: absolute; right: 16px; }}
      .summary {{ padding: 14px 16px 8px 16px; color: #6b7078; font-size: 14px; }}
      .card {{ margin: 0 12px; background: #ffffff; border-radius: 10px; padding: 4px 0; }}
      table {{ border-collapse: collapse; width: 100%; }}
      th, td {{ white-space: nowrap; padding: 9px 14px; text-align: left; border-bottom: 0.5px solid #e6e8eb; }}
      th {{ color: #6b7078; font-weight: 500; font-size: 13px; }}
      td:last-child, th:last-child {{ text-align: right; }}
      tbody tr:last-child td {{ border-bottom: none; }}
      .total {{ padding: 14px 16px; text-align: right; font-weight: 600; }}
      .button {{ margin: 6px 16px; height: 46px; line-height: 46px; border-radius: 23px; background: #1677ff;
                 color: #ffffff; text-align: center; font-size: 16px; }}
      .tabs {{ position: fixed; left: 0; right: 0; bottom: 0; height: 70px; background: #ffffff;
               border-top: 0.5px solid #dcdfe3; display: flex; justify-content: space-around; padding-top: 6px;
               font-size: 11px; color: #8a9099; }}
      .tabs div {{ text-align: center; }}
      .tabs i {{ display: block; width: 22px; height: 22px; margin: 0 auto 3px auto; border-radius: 6px;
                 border: 2px solid #8a9099; box-sizing: border-box; }}
      .tabs .on {{ color: #1677ff; }} .tabs .on i {{ border-color: #1677ff; }}
    </style></head><body>
      <div class="status"><span>9:41</span><span class="right"><span class="bars"><i style="height:4px"></i><i
        style="height:6px"></i><i style="height:8px"></i><i style="height:10px"></i></span>&nbsp;5G<span
        class="battery"><b></b></span></span></div>
      <div class="nav"><span class="back">‹</span>{html.escape(title)}<span class="more">···</span></div>
      <div class="summary">{html.escape(summary)}</div>
      <div class="card">{base.table_element(rows, head)}</div>
      <div class="total">{html.escape(total)}</div>
      <div class="button">导出账单</div>
      <div class="tabs"><div><i></i>首页</div><div class="on"><i></i>账单</div><div><i></i>我的</div></div>
    </body></html>"""
    return page, above, below, None, (390, 844)


def spreadsheet_window(rows, head, file_name, cell, formula, status):
    above = [file_name + " - 表格", "文件 编辑 视图 插入 格式 数据 工具 帮助", f"{cell} fx {formula}"]
    below = ["Sheet1 Sheet2 +", status]
    page = f"""<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"><style>
      html, body {{ margin: 0; background: #2d2d2d; }}
      .win {{ display: inline-block; margin: 20px; width: 900px; background: #ffffff; color: #1e1e1e;
              font: 13px 'Noto Sans CJK SC'; border: 1px solid #9a9a9a; }}
      .title {{ height: 32px; line-height: 32px; background: #1e6c41; color: #ffffff; text-align: center; }}
      .menu {{ height: 28px; line-height: 28px; padding-left: 10px; background: #f3f3f3; word-spacing: 12px; }}
      .tools {{ height: 34px; background: #f3f3f3; border-bottom: 1px solid #d6d6d6; padding: 6px 10px;
                box-sizing: border-box; }}
      .tools i {{ display: inline-block; width: 18px; height: 18px; background: #c9d3cc; border-radius: 3px;
                  margin-right: 10px; }}
      .fbar {{ display: flex; height: 26px; border-bottom: 1px solid #d6d6d6; align-items: stretch; }}
      .fbar .name {{ width: 80px; border-right: 1px solid #d6d6d6; padding-left: 6px; line-height: 26px; }}
      .fbar .fx {{ width: 36px; text-align: center; font-style: italic; color: #666666; line-height: 26px;
                   border-right: 1px solid #d6d6d6; }}
      .fbar .formula {{ padding-left: 8px; line-height: 26px; }}
      .sheet {{ padding: 26px 40px 40px 40px; min-height: 260px; }}
      table {{ border-collapse: collapse; font: 13px 'Noto Sans CJK SC'; }}
      th, td {{ white-space: nowrap; border: 1px solid #7f7f7f; padding: 3px 10px; text-align: left; }}
      td + td {{ text-align: right; }}
      th {{ background: #e2efda; font-weight: bold; }}
      .tabs {{ height: 26px; background: #f3f3f3; border-top: 1px solid #d6d6d6; padding-left: 10px;
               line-height: 26px; }}
      .tabs span {{ padding: 0 12px; }} .tabs .on {{ background: #ffffff; border-bottom: 2px solid #1e6c41; }}
      .statusbar {{ height: 24px; line-height: 24px; background: #1e6c41; color: #ffffff; padding-left: 10px;
                    font-size: 12px; }}
    </style></head><body><div class="win">
      <div class="title">{html.escape(above[0])}</div>
      <div class="menu">{html.escape(above[1])}</div>
      <div class="tools"><i></i><i></i><i></i><i></i><i></i><i></i><i></i><i></i></div>
      <div class="fbar"><span class="name">{cell}</span><span class="fx">fx</span>
        <span class="formula">{html.escape(formula)}</span></div>
      <div class="sheet">{base.table_element(rows, head)}</div>
      <div class="tabs"><span class="on">Sheet1</span><span>Sheet2</span><span>+</span></div>
      <div class="statusbar">{html.escape(status)}</div>
    </div></body></html>"""
    return page, above, below, "#2d2d2d", (1100, 900)


def phone(title, summary, total):
    return lambda rows, head: phone_screen(rows, head, title, summary, total)


def spreadsheet(file_name, cell, formula, status):
    return lambda rows, head: spreadsheet_window(rows, head, file_name, cell, formula, status)


# ---------------------------------------------------------------------------------------
# Photo-like copies.

def chroma_grain(k, picture, rng, sigma):
    """Each channel its own grain, softened as a phone's pipeline does."""
    noisy = k.Image.merge("RGB", [k.add_plane(c, k.gauss_plane(rng, picture.size, sigma)) for c in picture.split()])
    return noisy.filter(k.ImageFilter.GaussianBlur(0.4))


# ---------------------------------------------------------------------------------------
# The pictures, as make_kindsets.PICTURES, its contents and helpers taken from `k`.

def pictures(k):
    return [
        ("window-phone-bills-3x", "window-phone", k.bills,
         dict(window=phone("账单明细", "2025年11月 · 共 7 笔", "合计支出 ¥3,456.00"), scale=3)),
        ("window-phone-quotes-3x", "window-phone", k.quotes,
         dict(window=phone("自选股", "沪深 A 股 · 15:00 收盘", "更新于 15:00:03"), scale=3)),
        ("window-spreadsheet-budget-1x", "window-spreadsheet", k.budget,
         dict(window=spreadsheet("2025年预算.xlsx", "D3", "=C3-B3", "就绪  求和=1,234,000"), scale=1)),
        ("window-spreadsheet-finance-2x", "window-spreadsheet", base.finance,
         dict(window=spreadsheet("经营数据.xlsx", "F2", "=SUM(B2:E2)", "就绪  平均值=2,345,678"), scale=2)),
        ("marks-calc-checklist-120dpi", "marks-calc", k.checklist, dict(office=("calc", 120))),
        ("marks-striped-tests-3x", "marks-striped-3x", k.test_matrix, dict(look="marks-striped", scale=3)),
        ("rules-dotted-orders-1x", "rules-dotted", base.orders, dict(look="dotted-frame", scale=1)),
        ("rules-dotted-thick-kpi-2x", "rules-dotted", base.kpi, dict(look="dotted-thick", scale=2)),
        ("terminal-ascii-dark-services-11", "terminal-ascii-dark", k.services,
         dict(terminal=("xterm", "mysql", 11) + DARK_XTERM)),
        ("terminal-ascii-dark-query-14", "terminal-ascii-dark", k.query_rows,
         dict(terminal=("xterm", "mysql", 14) + DARK_XTERM)),
        ("terminal-box-dark-query-12", "terminal-box-dark", k.query_rows,
         dict(terminal=("xterm", "psql-frame", 12) + DARK_XTERM)),
        ("grain-chroma-stripes-inventory", "grain-chroma", base.inventory,
         dict(look="stripes-only", scale=1, grain=("chroma", 5), jpeg=85)),
        ("grain-chroma-dark-striped-kpi", "grain-chroma", base.kpi,
         dict(look="dark-striped", scale=1, grain=("chroma", 5), jpeg=85)),
        ("grain-clumped-striped-schedule-2x", "grain-clumped", base.schedule,
         dict(look="striped-rules", scale=2, grain=("clumped", 5), vignette=0.35, jpeg=88)),
        ("grain-clumped-blue-orders", "grain-clumped", base.orders,
         dict(look="blue-header", scale=1, grain=("clumped", 5), vignette=0.35, jpeg=88)),
        ("small-resampled-striped-orders", "small-resampled", base.orders,
         dict(look="striped-rules", scale=2, resample=0.375)),
        ("small-resampled-code-host-versions", "small-resampled", base.versions,
         dict(look="code-host", scale=2, resample=0.375)),
        ("small-calc-datasheet-72dpi", "small-calc-72dpi", base.datasheet, dict(office=("calc", 72))),
        ("header-sort-versions-1x", "header-sort-icons", base.versions,
         dict(look="sort-band", scale=1, header_extra=SORT_ICON)),
        ("headings-close-dark-1.5x", "headings-close-dark", k.long_headings_cn,
         dict(look="close-headings-dark", scale=1.5)),
        ("reading-mono-ledger-1x", "reading-mono-amounts", k.ledger, dict(look="ledger-mono", scale=1)),
        ("reading-mono-ledger-2x", "reading-mono-amounts", k.ledger, dict(look="ledger-mono", scale=2)),
        ("reading-writer-symbols-120dpi", "reading-office", k.symbols, dict(office=("writer", 120))),
        # Writer sets room of its own between Chinese and Latin letters or digits, as wide as a
        # typed space: the typed spaces are shown by Calc, which adds none.
        ("reading-calc-spaced-110dpi", "reading-office", k.spaced, dict(office=("calc", 110))),
        ("workbook-calc-income-120dpi", "workbook-calc-accounting", k.income,
         dict(office=("calc", 120), caption=True, accounting=True)),
        ("two-line-tasks-1x", "two-line-web", k.two_lines, dict(look="two-line", scale=1)),
        ("two-line-calc-stores-120dpi", "two-line-calc", k.two_lines_addresses, dict(office=("calc", 120))),
        ("photo-scaled-dotted", "photo-scaled-tilted", base.inventory,
         dict(look="dotted-frame", scale=1, resample=1.25, tilt=1.0, jpeg=75)),
        ("photo-scaled-rounded", "photo-scaled-tilted", base.cities,
         dict(look="rounded", scale=1, resample=1.4, tilt=-1.5, blur=0.5, jpeg=70)),
    ]


def add_to(k):
    """Adds the measured kinds to the maker `k` (make_kindsets): kinds, looks, grain, pictures."""
    k.KINDS.update(KINDS)
    k.LOOKS.update(LOOKS)
    k.GRAINS["chroma"] = lambda picture, rng, sigma: chroma_grain(k, picture, rng, sigma)
    k.PICTURES.extend(pictures(k))
