#!/usr/bin/python3
"""The measured kinds of the sets split by kind: their looks, windows, settings and pictures.

Tuning engineers never open this file, nor the measured pictures: a kind whose making was
read while the recogniser was tuned is no longer a measure of kinds it never met, and goes
to the tuning half (its description in KINDS says so). What they may read of these kinds
is manifest.json's line for each and the benchmark's totals (VASTEL_TABLE_TOTALS=1).

make_kindsets.py imports this and calls add_to() with itself: the contents and the drawing
helpers both halves use stay there, what only the measured kinds use is here. A new measured
kind is made another way than every tuning kind of its concern, judged by the tuning kinds'
descriptions in the manifest alone.
"""

import html
import json
import os
import subprocess

from PIL import Image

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
    "header-qt-view": ("measured", "header rows with controls",
                       "a Qt table view as a desktop program shows it (Qt 6, Fusion style): header sections with the "
                       "sort indicator in the sorted one, light at 1x and 2x, dark at 1.5x with a filter icon before "
                       "every heading"),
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

# Contents, beside make_kindsets' own: what a file manager and a system monitor list.

def files(rng):
    """A folder's files, the newest first."""
    kinds = {".docx": "Word 文档", ".xlsx": "Excel 工作表", ".pdf": "PDF 文档", ".jpg": "JPEG 图像",
             ".png": "PNG 图像", ".zip": "ZIP 压缩包", ".txt": "文本文档", ".pptx": "演示文稿", ".tar.gz": "归档文件"}
    names = ["年度报告终稿.docx", "IMG_2041.jpg", "backup-2025-11.tar.gz", "会议纪要 11月.pdf", "预算表 v3.xlsx",
             "产品照片.zip", "notes.txt", "发布会演示.pptx", "截图 2025-12-03.png", "合同扫描件.pdf", "data_export.xlsx"]
    body = []
    for file in rng.sample(names, 7):
        size = rng.choice([f"{rng.randint(1, 999)} KB", f"{rng.randint(1, 99)}.{rng.randint(0, 9)} MB"])
        kind = next(label for end, label in kinds.items() if file.endswith(end))
        body.append([file, size, kind, f"2025-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d} "
                                       f"{rng.randint(0, 23):02d}:{rng.randint(0, 59):02d}"])
    body.sort(key=lambda row: row[3], reverse=True)
    return [["名称", "大小", "类型", "修改日期"]] + body, 1, "files"


def processes(rng):
    """A system monitor's processes, the busiest first."""
    names = ["firefox", "Xorg", "gnome-shell", "pipewire", "code", "systemd", "dockerd", "python3", "tracker-miner-fs",
             "evolution", "nautilus", "thunderbird"]
    body = []
    for name in rng.sample(names, 7):
        body.append([name, rng.choice(["me", "me", "root"]), f"{rng.randint(0, 38)}.{rng.randint(0, 9)}",
                     f"{rng.randint(8, 2400)}.{rng.randint(0, 9)} MiB", str(rng.randint(300, 98000))])
    body.sort(key=lambda row: float(row[2]), reverse=True)
    return [["进程名", "用户", "% CPU", "内存", "PID"]] + body, 1, "processes"


# ---------------------------------------------------------------------------------------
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
# A Qt table view: a small Qt Widgets program (built once per run with g++ and Qt 6's
# Widgets development files) draws the table in a window and saves the window's picture.
# The offscreen platform draws as a desktop does, without a display; QT_SCALE_FACTOR is the
# screen's scale.

QT_TABLE = r"""
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QStyleFactory>
#include <QTableWidget>

#include <utility>

// A filter's funnel, as programs put one before a heading that can be filtered.
static QIcon funnel(const QColor &ink)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF points[] = {{4, 6}, {28, 6}, {18, 17}, {18, 26}, {14, 28}, {14, 17}};
    painter.drawPolygon(points, 6);
    return QIcon(pixmap);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QJsonObject settings = QJsonDocument::fromJson(file.readAll()).object();
    const bool dark = settings[QStringLiteral("dark")].toBool();
    QPalette palette = QApplication::style()->standardPalette();
    if (dark) {
        // A dark desktop theme's colours.
        const std::pair<QPalette::ColorRole, QRgb> roles[] = {
            {QPalette::Window, 0x353535}, {QPalette::WindowText, 0xdddddd}, {QPalette::Base, 0x2a2a2a},
            {QPalette::AlternateBase, 0x333333}, {QPalette::Text, 0xdddddd}, {QPalette::Button, 0x3c3c3c},
            {QPalette::ButtonText, 0xdddddd}, {QPalette::Mid, 0x505050}, {QPalette::Dark, 0x232323},
            {QPalette::Light, 0x555555}};
        for (const auto &[role, rgb] : roles)
            palette.setColor(role, QColor(rgb));
    }
    QApplication::setPalette(palette);
    QApplication::setFont(QFont(settings[QStringLiteral("font")].toString(), settings[QStringLiteral("points")].toInt()));

    const QJsonArray rows = settings[QStringLiteral("rows")].toArray();
    const QJsonArray right = settings[QStringLiteral("right")].toArray();
    const int columns = int(rows.first().toArray().size());
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(14, 14, 14, 14);
    auto *table = new QTableWidget(int(rows.size()) - 1, columns);
    layout->addWidget(table);
    table->verticalHeader()->hide();
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setAlternatingRowColors(settings[QStringLiteral("alternate")].toBool());
    table->setShowGrid(settings[QStringLiteral("grid")].toBool());
    table->setFocusPolicy(Qt::NoFocus);
    const QIcon icon = funnel(dark ? QColor(0xb0, 0xb0, 0xb0) : QColor(0x60, 0x60, 0x60));
    for (int c = 0; c < columns; ++c) {
        auto *item = new QTableWidgetItem(rows[0].toArray()[c].toString());
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (settings[QStringLiteral("icons")].toBool())
            item->setIcon(icon);
        table->setHorizontalHeaderItem(c, item);
    }
    for (int r = 1; r < rows.size(); ++r) {
        for (int c = 0; c < columns; ++c) {
            auto *item = new QTableWidgetItem(rows[r].toArray()[c].toString());
            item->setTextAlignment((right.contains(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            table->setItem(r - 1, c, item);
        }
    }
    QHeaderView *header = table->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(settings[QStringLiteral("sorted")].toInt(),
                             settings[QStringLiteral("descending")].toBool() ? Qt::DescendingOrder : Qt::AscendingOrder);
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    // The view as tall and wide as its rows and columns, with a little room in each column,
    // as a window sized to its table shows it.
    int width = 2 * table->frameWidth();
    for (int c = 0; c < columns; ++c) {
        table->setColumnWidth(c, table->columnWidth(c) + settings[QStringLiteral("room")].toInt());
        width += table->columnWidth(c);
    }
    int height = 2 * table->frameWidth() + header->height();
    for (int r = 0; r < table->rowCount(); ++r)
        height += table->rowHeight(r);
    table->setFixedSize(width, height);
    window.adjustSize();
    window.show();
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
"""


def qt_program(work):
    """The Qt table program, built in `work` the first time it is asked for."""
    program = os.path.join(work, "qt-table")
    if not os.path.exists(program):
        source = program + ".cpp"
        with open(source, "w", encoding="utf-8") as f:
            f.write(QT_TABLE)
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Widgets"], check=True, capture_output=True,
                               text=True).stdout.split()
        subprocess.run(["g++", "-std=c++17", "-O1", "-fPIC", source, "-o", program] + flags, check=True, timeout=600)
    return program


def qt_table_shot(rows, head, work, scale, dark, sorted_column, descending, right, grid, alternate, icons):
    settings = dict(rows=rows, dark=dark, font="Noto Sans CJK SC", points=10, sorted=sorted_column, descending=descending,
                right=list(right), grid=grid, alternate=alternate, icons=icons, room=12)
    settings_path, shot = os.path.join(work, "qt-table.json"), os.path.join(work, "qt-table.png")
    with open(settings_path, "w", encoding="utf-8") as f:
        json.dump(settings, f, ensure_ascii=False)
    if os.path.exists(shot):
        os.remove(shot)
    env = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
    env.update(QT_QPA_PLATFORM="offscreen", QT_SCALE_FACTOR=str(scale), XDG_RUNTIME_DIR=work)
    subprocess.run([qt_program(work), settings_path, shot], check=True, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=120)
    made = (f"Qt 6 table view, Fusion style, offscreen at {scale}x, {'dark' if dark else 'light'}, sorted by "
            f"{rows[0][sorted_column]}" + (", a filter icon before every heading" if icons else "")
            + ("" if grid else ", no grid") + (", alternating rows" if alternate else ""))
    return Image.open(shot).convert("RGB"), made


def qt_table(scale, dark, sorted_column, descending=True, right=(), grid=True, alternate=False, icons=False):
    return lambda rows, head, work: qt_table_shot(rows, head, work, scale, dark, sorted_column, descending, right,
                                                  grid, alternate, icons)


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
        ("header-qt-files-1x", "header-qt-view", files, dict(drawn=qt_table(1, False, 3, right=(1,)))),
        ("header-qt-processes-dark-1.5x", "header-qt-view", processes,
         dict(drawn=qt_table(1.5, True, 2, right=(2, 3, 4), alternate=True, icons=True))),
        ("header-qt-files-2x", "header-qt-view", files,
         dict(drawn=qt_table(2, False, 3, right=(1,), grid=False, alternate=True))),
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
