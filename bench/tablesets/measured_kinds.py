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
    "command-output-xterm": ("measured", "terminal tables",
                             "docker ps, kubectl get pods, df -h, ps aux and column -t of a CSV as a real xterm "
                             "shows them under Xvfb, dark and light, 11 and 14 pt, the prompt above and below"),
    "badges-striped-dark": ("measured", "web tables with badges, avatars and row actions",
                            "Chromium at 1.5x in a Bootstrap-like look (striped, rules between rows only, pills, "
                            "avatars, underlined links or outlined buttons, a title or pages) and at 1x in a dark "
                            "admin look (tags or dots, icons, links parted by a bar or a ⋯ button)"),
    "markdown-dark-preview": ("measured", "rendered Markdown tables",
                              "Markdown tables made HTML by pandoc and drawn by Chromium in VS Code's dark preview "
                              "colours at 1x and 2x: rules under the header and between rows only, code spans, bold, "
                              "links, columns set right and centred, a heading and a sentence above, a sentence below"),
    "pdf-invoice": ("measured", "tables in PDF pages",
                    "an invoice written in LibreOffice Writer or Calc, exported to PDF and rasterised by pdftoppm at "
                    "110 and 150 dpi, Chinese and English: seller, invoice number, date and buyer above the items, "
                    "totals and a note below; every cell ruled or rules between rows under a tinted header; the whole "
                    "page or cut to its text"),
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
# Command output aligned by spaces, as the commands print it, shown by a real xterm.

def docker_ps(rng):
    """`docker ps -a`: Go's tabwriter, three spaces after the widest of each column, some
    ports empty."""
    services = [("nginx:1.25-alpine", '"/docker-entrypoint.…"', "0.0.0.0:8080->80/tcp", "web-1"),
                ("postgres:16.1", '"docker-entrypoint.s…"', "5432/tcp", "db-1"),
                ("redis:7.2-alpine", '"docker-entrypoint.s…"', "6379/tcp", "cache-1"),
                ("vastel/api:2026.12.16", '"/app/server --port…"', "0.0.0.0:9000->9000/tcp", "api-1"),
                ("grafana/grafana:10.2.3", '"/run.sh"', "0.0.0.0:3000->3000/tcp", "grafana-1"),
                ("vastel/worker:2026.12.16", '"python -m worker"', "", "worker-1"),
                ("minio/minio:latest", '"/usr/bin/docker-ent…"', "9000-9001/tcp", "minio-1"),
                ("busybox:1.36", '"sh -c \'sleep 3600\'"', "", "debug-shell")]
    body = []
    for image, command, ports, name in rng.sample(services, 6):
        age = rng.choice(["2 hours ago", "3 days ago", "45 minutes ago", "2 weeks ago", "About an hour ago"])
        status = rng.choice(["Up 2 hours", "Up 3 days (healthy)", "Up 45 minutes", "Up 2 weeks"])
        if not ports and rng.random() < 0.6:
            status = f"Exited ({rng.choice([0, 1, 137])}) {rng.randint(2, 50)} minutes ago"
        body.append(["".join(rng.choice("0123456789abcdef") for _ in range(12)), image, command, age, status, ports,
                     name])
    return [["CONTAINER ID", "IMAGE", "COMMAND", "CREATED", "STATUS", "PORTS", "NAMES"]] + body, 1, "containers"


def kube_pods(rng):
    """`kubectl get pods -A`: tabwriter as docker's, restarts with the last one's age."""
    apps = [("default", "api"), ("default", "web"), ("default", "worker"), ("monitoring", "prometheus"),
            ("monitoring", "grafana"), ("kube-system", "coredns"), ("ingress-nginx", "ingress-nginx-controller"),
            ("payments", "billing-sync")]
    body = []
    for namespace, app in rng.sample(apps, 7):
        suffix = "".join(rng.choice("bcdfghjklmnpqrstvwxz2456789") for _ in range(5))
        name = f"{app}-{rng.randint(5, 9)}{''.join(rng.choice('bcdf6789') for _ in range(8))}-{suffix}"
        status = rng.choice(["Running", "Running", "Running", "CrashLoopBackOff", "Pending", "Completed"])
        ready = {"Running": "1/1", "CrashLoopBackOff": "0/1", "Pending": "0/1", "Completed": "0/1"}[status]
        if status == "Running" and rng.random() < 0.3:
            ready = "2/2"
        restarts = "0" if status in ("Pending", "Completed") or rng.random() < 0.5 else \
            f"{rng.randint(1, 14)} ({rng.randint(2, 59)}m ago)"
        age = rng.choice([f"{rng.randint(2, 40)}d", f"{rng.randint(1, 23)}h", f"{rng.randint(2, 9)}d{rng.randint(1, 23)}h",
                          f"{rng.randint(5, 59)}m"])
        body.append([namespace, name, ready, status, restarts, age])
    return [["NAMESPACE", "NAME", "READY", "STATUS", "RESTARTS", "AGE"]] + body, 1, "pods"


def disk_free(rng):
    """`df -h`: sizes set right, one space between columns at the least."""
    mounts = [("udev", "/dev"), ("tmpfs", "/run"), ("/dev/nvme0n1p2", "/"), ("tmpfs", "/dev/shm"),
              ("/dev/nvme0n1p1", "/boot/efi"), ("/dev/sda1", "/mnt/backup"), ("/dev/mapper/data-home", "/home"),
              ("tmpfs", "/run/user/1000")]

    def size(rng):
        return rng.choice([f"{rng.randint(1, 9)}.{rng.randint(0, 9)}G", f"{rng.randint(10, 999)}G",
                           f"{rng.randint(100, 999)}M", f"{rng.randint(1, 3)}.{rng.randint(0, 9)}T"])
    body = []
    for device, mount in rng.sample(mounts, 7):
        used = rng.randint(0, 97)
        body.append([device, size(rng), size(rng) if used else "0", size(rng), f"{used}%", mount])
    return [["Filesystem", "Size", "Used", "Avail", "Use%", "Mounted on"]] + body, 1, "disks"


def process_table(rng):
    """`ps aux`, the busiest first: commands with their arguments."""
    commands = [("root", "/sbin/init splash"), ("me", "/usr/lib/firefox/firefox -contentproc -childID 12"),
                ("me", "/usr/bin/gnome-shell"), ("me", "/usr/bin/pipewire"), ("root", "/usr/sbin/dockerd -H fd://"),
                ("me", "python3 manage.py runserver 0.0.0.0:8000"), ("postgres", "postgres: checkpointer"),
                ("me", "/opt/vastel/bin/vastel --minimized"), ("root", "/usr/lib/xorg/Xorg vt2 -nolisten tcp")]
    body = []
    for user, command in rng.sample(commands, 7):
        body.append([user, str(rng.randint(1, 98000)), f"{rng.randint(0, 38)}.{rng.randint(0, 9)}",
                     f"{rng.randint(0, 12)}.{rng.randint(0, 9)}", str(rng.randint(8000, 4200000)),
                     str(rng.randint(4000, 900000)), rng.choice(["?", "?", "pts/0", "tty2"]),
                     rng.choice(["Ss", "Sl", "S<sl", "R+", "Ssl"]), rng.choice(["Dec16", "Dec17", "09:12", "14:37"]),
                     f"{rng.randint(0, 59)}:{rng.randint(0, 59):02d}", command])
    body.sort(key=lambda row: float(row[2]), reverse=True)
    return [["USER", "PID", "%CPU", "%MEM", "VSZ", "RSS", "TTY", "STAT", "START", "TIME", "COMMAND"]] + body, 1, \
        "processes"


def sales_csv(rng):
    """A CSV export of orders, as `column -t -s,` lines it up."""
    shops = ["上海徐汇店", "北京朝阳店", "杭州西湖店", "深圳南山店", "成都高新店", "广州天河店"]
    states = ["已支付", "已发货", "已完成", "已退款", "待支付"]
    body = []
    for n in range(7):
        body.append([f"SO{20261216 - rng.randint(0, 5)}{rng.randint(1000, 9999)}",
                     f"2026-12-{rng.randint(10, 17):02d} {rng.randint(8, 22):02d}:{rng.choice(['00', '15', '30', '45'])}",
                     rng.choice(shops), str(rng.randint(1, 12)), f"{rng.randint(19, 4999)}.{rng.randint(0, 99):02d}",
                     rng.choice(states)])
    return [["订单号", "下单时间", "门店", "件数", "金额", "状态"]] + body, 1, "shop orders"


# How each command lines its output up: (left-aligned or right-aligned columns, the room
# between columns, each column's least width).
COMMAND_LAYOUTS = {
    "docker ps -a": ((), 3, ()),
    "kubectl get pods -A": ((), 3, ()),
    "df -h": ((1, 2, 3, 4), 1, ()),
    "ps aux": ((1, 2, 3, 4, 5, 9), 1, (8, 7, 4, 4, 6, 5, 8, 4, 5, 6)),
}


def command_lines(rows, command, work, k):
    """The rows as `command` prints them."""
    if command.startswith("column"):
        # util-linux's column itself, from the CSV the rows make.
        csv = os.path.join(work, "orders.csv")
        with open(csv, "w", encoding="utf-8") as f:
            f.write("\n".join(",".join(row) for row in rows) + "\n")
        out = subprocess.run(command.split() + [csv], check=True, capture_output=True, text=True).stdout
        return [line.rstrip() for line in out.splitlines()]
    right, room, least = COMMAND_LAYOUTS[command]
    columns = len(rows[0])
    widths = [max([k.width_of(row[c]) for row in rows] + [least[c] if c < len(least) else 0]) for c in range(columns)]
    lines = []
    for row in rows:
        cells = []
        for c, text in enumerate(row):
            gap = " " * (widths[c] - k.width_of(text))
            cells.append(gap + text if c in right else text + (gap if c < columns - 1 else ""))
        lines.append((" " * room).join(cells).rstrip())
    return lines


def command_shot(rows, work, k, command, points, dark, font, prompt_after):
    prompt = "dev@build-07:~/deploy$ "
    above = [prompt + command + ("" if not command.startswith("column") else " orders.csv")]
    below = [prompt.rstrip()] if prompt_after else []
    ink, paper = (DARK_XTERM[1], DARK_XTERM[2]) if dark else ("#000000", "#ffffff")
    lines = above + command_lines(rows, command, work, k) + below
    shot = k.xterm_shot(lines, work, points, ink, paper, font)
    # Without its window's one-pixel black border, which no desktop draws round a terminal.
    shot = shot.crop((1, 1, shot.width - 1, shot.height - 1))
    picture = base.cut(shot, base.hex_colour(paper), 14)
    made = f"xterm {points} pt under Xvfb, {font}, {'dark' if dark else 'light'}, the output of {command}"
    return picture, made, above, below


def command(k, name, points, dark, font="DejaVu Sans Mono", prompt_after=True):
    return lambda rows, head, work: command_shot(rows, work, k, name, points, dark, font, prompt_after)


# ---------------------------------------------------------------------------------------
# Web tables whose cells hold more than text: status pills, an avatar or an icon before a
# name, and the row's actions at the right. The contents give the text a user sees in each
# cell (an action column of links holds the links' words; a column of ⋯ buttons holds no
# text); `dress` says which column is drawn how.

def badge_users(rng):
    roles = ["管理员", "编辑", "访客", "财务", "运营"]
    body = []
    for _ in range(7):
        handle = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(4, 7)))
        body.append([base.name(rng), f"{handle}{rng.randint(1, 99)}@example.com", rng.choice(roles),
                     rng.choice(["正常", "正常", "已停用", "待激活"]),
                     f"2026-12-{rng.randint(1, 17):02d} {rng.randint(7, 23):02d}:{rng.randint(0, 59):02d}", "编辑 删除"])
    return [["姓名", "邮箱", "角色", "状态", "最近登录", "操作"]] + body, 1, "users"


def badge_orders(rng, actions="编辑 删除"):
    body = []
    for _ in range(7):
        day = rng.randint(1, 16)
        body.append([f"SO-202612{day:02d}-{rng.randint(1, 999):04d}", base.name(rng), base.money(rng, 39, 12999),
                     rng.choice(["微信支付", "支付宝", "银行卡"]), rng.choice(["已支付", "待发货", "已发货", "已退款", "已取消"]),
                     f"2026-12-{day:02d} {rng.randint(8, 22):02d}:{rng.randint(0, 59):02d}", actions])
    return [["订单号", "客户", "金额", "支付方式", "状态", "下单时间", "操作"]] + body, 1, "orders"


def badge_tickets(rng):
    titles = ["Export to PDF loses page numbers", "Login fails after password reset", "Sync stalls at 99%",
              "Dark theme: unreadable tooltips", "CSV import drops the last row", "Crash when pasting a 20 MB image",
              "Invoice total off by one cent", "Search ignores accented letters"]
    people = ["Alice Chen", "Bob Martin", "Carol Wu", "David Kim", "Emma Li", "Frank Zhou"]
    body = []
    for title in rng.sample(titles, 6):
        body.append([f"#{rng.randint(3000, 9999)}", title, rng.choice(["High", "Medium", "Low", "Urgent"]),
                     rng.choice(people), f"2026-12-{rng.randint(1, 17):02d} {rng.randint(8, 19):02d}:{rng.randint(0, 59):02d}",
                     "View Delete"])
    return [["ID", "Title", "Priority", "Assignee", "Created", "Actions"]] + body, 1, "tickets"


def badge_services(rng):
    services = ["api-gateway", "auth-service", "billing", "search-indexer", "notification", "file-storage", "scheduler"]
    body = []
    for service in rng.sample(services, 6):
        body.append([service, f"v{rng.randint(1, 4)}.{rng.randint(0, 19)}.{rng.randint(0, 9)}",
                     rng.choice(["运行中", "运行中", "降级", "已停止", "部署中"]), f"{rng.randint(1, 97)}%",
                     f"{rng.randint(64, 4096)} MiB",
                     f"2026-12-{rng.randint(10, 17):02d} {rng.randint(0, 23):02d}:{rng.randint(0, 59):02d}", ""])
    return [["服务", "版本", "状态", "CPU", "内存", "更新时间", "操作"]] + body, 1, "services"


# Pills' colours by the word in them: (paper, ink, edge) for the dark look; the light look's
# Bootstrap classes.
PILL_CLASSES = {"正常": "success", "已支付": "success", "已发货": "primary", "运行中": "success", "Low": "secondary",
                "已停用": "secondary", "已取消": "secondary", "已停止": "secondary", "待激活": "warning",
                "待发货": "warning", "Medium": "warning", "降级": "warning", "已退款": "danger", "High": "danger",
                "Urgent": "danger", "部署中": "primary"}

BADGE_LOOKS = {
    "bootstrap": ("#ffffff", """
        body { font: 16px 'DejaVu Sans', 'Noto Sans CJK SC'; color: #212529; }
        h5 { font-size: 20px; font-weight: 500; margin: 0 0 12px 0; }
        table { border-collapse: collapse; width: 100%; }
        th, td { padding: 8px; border-bottom: 1px solid #dee2e6; text-align: left; vertical-align: middle;
                 white-space: nowrap; }
        thead th { border-bottom: 2px solid #212529; font-weight: bold; }
        tbody tr:nth-of-type(odd) td { background: #f2f2f2; }
        .badge { display: inline-block; padding: 0.35em 0.65em; font-size: 0.75em; font-weight: 700; line-height: 1;
                 color: #ffffff; border-radius: 50rem; }
        .success { background: #198754; } .secondary { background: #6c757d; } .danger { background: #dc3545; }
        .warning { background: #ffc107; color: #000000; } .primary { background: #0d6efd; }
        .avatar { display: inline-block; width: 32px; height: 32px; border-radius: 50%; vertical-align: middle;
                  margin-right: 8px; color: #ffffff; font-size: 14px; line-height: 32px; text-align: center; }
        a { color: #0d6efd; text-decoration: underline; margin-right: 12px; }
        a.danger-link { color: #dc3545; }
        .btn { display: inline-block; padding: 4px 8px; font-size: 14px; border: 1px solid #0d6efd; color: #0d6efd;
               border-radius: 3px; margin-right: 6px; line-height: 1.5; }
        .btn.danger-button { border-color: #dc3545; color: #dc3545; }
        .pages { margin-top: 12px; color: #6c757d; font-size: 14px; }
        .pages span { display: inline-block; border: 1px solid #dee2e6; padding: 4px 10px; color: #0d6efd;
                      margin-left: -1px; }
        .pages span.on { background: #0d6efd; color: #ffffff; border-color: #0d6efd; }"""),
    "dark": ("#141414", """
        body { font: 14px 'Noto Sans CJK SC', 'DejaVu Sans'; color: rgba(255, 255, 255, 0.85); }
        .card { background: #1f1f1f; display: inline-block; padding: 0; border-radius: 8px; }
        table { border-collapse: collapse; }
        th, td { padding: 12px 16px; border-bottom: 1px solid #303030; text-align: left; vertical-align: middle;
                 white-space: nowrap; }
        thead th { background: #1d1d1d; font-weight: 500; }
        .tag { display: inline-block; padding: 0 7px; font-size: 12px; line-height: 20px; border: 1px solid;
               border-radius: 4px; }
        .success { color: #49aa19; background: #162312; border-color: #274916; }
        .warning { color: #d89614; background: #2b2111; border-color: #594214; }
        .danger { color: #d32029; background: #2a1215; border-color: #58181c; }
        .primary { color: #177ddc; background: #111b26; border-color: #153450; }
        .secondary { color: rgba(255, 255, 255, 0.85); background: rgba(255, 255, 255, 0.04); border-color: #424242; }
        .dot { display: inline-block; width: 6px; height: 6px; border-radius: 50%; margin-right: 8px;
               vertical-align: middle; }
        .dot.success { background: #49aa19; } .dot.warning { background: #d89614; } .dot.danger { background: #d32029; }
        .dot.primary { background: #177ddc; } .dot.secondary { background: #8c8c8c; }
        .icon { display: inline-block; width: 20px; height: 20px; border-radius: 4px; margin-right: 8px;
                vertical-align: middle; }
        a { color: #177ddc; text-decoration: none; }
        a.danger-link { color: #d32029; }
        .divider { display: inline-block; width: 1px; height: 0.9em; background: #424242; margin: 0 8px;
                   vertical-align: middle; }"""),
}

AVATAR_COLOURS = ["#0d6efd", "#6f42c1", "#d63384", "#fd7e14", "#20c997", "#0dcaf0"]
ICON_COLOURS = ["#177ddc", "#49aa19", "#d89614", "#9254de", "#13a8a8", "#d84a1b"]
FACE = ('<svg class="avatar" viewBox="0 0 32 32" style="background:{colour}"><circle cx="16" cy="12" r="6" '
        'fill="#ffffff" opacity="0.9"/><path d="M5 30 C7 21 25 21 27 30 Z" fill="#ffffff" opacity="0.9"/></svg>')
MORE = ('<svg width="16" height="16" viewBox="0 0 16 16" style="vertical-align:middle"><circle cx="3" cy="8" r="1.5" '
        'fill="#a6a6a6"/><circle cx="8" cy="8" r="1.5" fill="#a6a6a6"/><circle cx="13" cy="8" r="1.5" fill="#a6a6a6"/></svg>')


def badge_cell(text, column, row, look, dress):
    shown = html.escape(text)
    if column == dress.get("pill"):
        kind = PILL_CLASSES[text]
        if look == "bootstrap":
            return f'<span class="badge {kind}">{shown}</span>'
        if dress.get("dots"):
            return f'<span class="dot {kind}"></span>{shown}'
        return f'<span class="tag {kind}">{shown}</span>'
    if column == dress.get("avatar"):
        colour = AVATAR_COLOURS[row % len(AVATAR_COLOURS)]
        how = dress.get("avatar_style", "face")
        if how == "initial":
            return f'<span class="avatar" style="background:{colour}">{html.escape(text[0])}</span>{shown}'
        if how == "icon":
            return f'<span class="icon" style="background:{ICON_COLOURS[row % len(ICON_COLOURS)]}"></span>{shown}'
        return FACE.format(colour=colour) + shown
    if column == dress.get("actions"):
        how = dress.get("action_style", "links")
        if how == "more":
            return MORE
        words = text.split(" ")
        if how == "buttons":
            return "".join(f'<span class="btn{" danger-button" if i else ""}">{html.escape(w)}</span>'
                           for i, w in enumerate(words))
        links = [f'<a href="#"{" class=danger-link" if i == len(words) - 1 else ""}>{html.escape(w)}</a>'
                 for i, w in enumerate(words)]
        return '<span class="divider"></span>'.join(links) if how == "divided" else "".join(links)
    return shown


def badge_page(rows, head, look, dress):
    paper, css = BADGE_LOOKS[look]
    parts = ["<thead>"] + ["<tr>" + "".join(f"<th>{html.escape(t)}</th>" for t in row) + "</tr>" for row in rows[:head]]
    parts.append("</thead><tbody>")
    for r, row in enumerate(rows[head:]):
        parts.append("<tr>" + "".join(f"<td>{badge_cell(t, c, r, look, dress)}</td>" for c, t in enumerate(row)) + "</tr>")
    table = f"<table>{''.join(parts)}</tbody></table>"
    above = [dress["title"]] if dress.get("title") else []
    below = [" ".join(dress["pages"])] if dress.get("pages") else []
    title = f"<h5>{html.escape(above[0])}</h5>" if above else ""
    pages = ""
    if below:
        count, numbers = dress["pages"][0], dress["pages"][1].split(" ")
        pages = f'<div class="pages">{html.escape(count)} ' + "".join(
            f'<span{" class=on" if n == "1" else ""}>{html.escape(n)}</span>' for n in numbers) + "</div>"
    width = f"width: {dress['width']}px;" if dress.get("width") else ""
    body = (f'<div class="card" style="{width}">{title}{table}</div>' if look == "dark"
            else f'<div style="{width}">{title}{table}{pages}</div>')
    page = f"""<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"><style>
        html, body {{ margin: 0; background: {paper}; }} body {{ padding: 24px; }}
        {css}</style></head><body>{body}</body></html>"""
    return page, above, below, paper


def badge_shot(rows, head, work, look, scale, dress):
    page, above, below, paper = badge_page(rows, head, look, dress)
    picture = base.cut(base.chromium_shot(page, scale, work), base.hex_colour(paper), round(12 * scale))
    made = (f"Chromium {scale}x, {'a Bootstrap-like striped table, rules between rows' if look == 'bootstrap' else 'a dark admin table'}, "
            f"pills in column {dress['pill'] + 1}"
            + (f", {dress.get('avatar_style', 'face')} before column {dress['avatar'] + 1}" if "avatar" in dress else "")
            + f", actions as {dress.get('action_style', 'links')}")
    return picture, made, above, below


def badges(look, scale, **dress):
    return lambda rows, head, work: badge_shot(rows, head, work, look, scale, dress)


# ---------------------------------------------------------------------------------------
# Markdown tables as an editor's dark preview shows them: the source written as people
# write it (code spans, bold, columns aligned by the delimiter row), made HTML by pandoc
# (GitHub's Markdown) and drawn by Chromium in VS Code's dark preview colours.

def md_options(rng):
    options = [("--input", "string", "是", "要读取的文件或目录"), ("--output", "string", "否", "结果写入的目录，默认 ./out"),
               ("--threads", "int", "否", "并行线程数，默认 4"), ("--format", "enum", "否", "csv、json 或 xlsx"),
               ("--since", "date", "否", "只处理此日期后的记录，如 2026-12-01"), ("--dry-run", "bool", "否", "只列出将做的事"),
               ("--timeout", "int", "否", "单个文件的超时秒数，默认 30")]
    return [["参数", "类型", "必填", "说明"]] + [list(o) for o in rng.sample(options, 6)], 1, "command options"


def md_releases(rng):
    notes = ["Faster search on large histories", "修复导出 PDF 时的页码错位", "New: pin items to the shelf",
             "同步冲突时保留两份", "Dark theme for the settings window", "减少启动时的内存占用", "Fix crash on empty clipboard"]
    body = []
    major, minor = 3, rng.randint(2, 6)
    for n, note in enumerate(rng.sample(notes, 6)):
        body.append([f"v{major}.{minor}.{5 - n}", f"2026-{12 - n // 3:02d}-{rng.randint(1, 28):02d}", note,
                     str(rng.randint(3, 48))])
    return [["版本", "发布日期", "说明", "提交数"]] + body, 1, "releases"


def md_benchmarks(rng):
    cases = ["冷启动", "打开 10,000 条历史", "搜索 \"发票\"", "导出 500 行 XLSX", "粘贴 4K 截图", "同步 1,000 条"]
    body = []
    for case in cases:
        mean = rng.randint(12, 1900)
        body.append([case, f"{mean} ms", f"{mean + rng.randint(5, 400)} ms", f"{rng.randint(40, 380)}.{rng.randint(0, 9)} MB",
                     rng.choice(["✓", "✓", "✗"])])
    return [["场景", "平均", "P99", "内存", "达标"]] + body, 1, "benchmarks"


def md_plans(rng):
    plans = [("Free", "¥0", "1 GB", "3", "Community"), ("Pro", "¥28/月", "50 GB", "10", "Email, 48 h"),
             ("Team", "¥98/月", "500 GB", "50", "Email, 24 h"), ("Business", "¥298/月", "2 TB", "200", "Phone, 4 h"),
             ("Enterprise", "联系我们", "不限", "不限", "专属经理")]
    return [["Plan", "Price", "Storage", "Devices", "Support"]] + [list(p) for p in plans], 1, "plans"


def md_expenses(rng):
    items = ["高铁 上海—北京", "酒店 2 晚", "客户晚餐", "出租车", "会议注册费", "打印材料", "机票 北京—深圳"]
    body = []
    for item in rng.sample(items, 6):
        body.append([f"2026-12-{rng.randint(1, 16):02d}", item, base.money(rng, 18, 4800), f"RC-{rng.randint(10000, 99999)}",
                     rng.choice(["已批准", "待审批", "已退回"])])
    return [["日期", "项目", "金额", "凭证", "状态"]] + body, 1, "expenses"


MD_DARK_CSS = """
    html, body { margin: 0; background: #1e1e1e; }
    body { padding: 20px 26px; color: #d4d4d4; font: 14px/22px 'DejaVu Sans', 'Noto Sans CJK SC', sans-serif;
           width: 820px; }
    h2 { font-size: 1.5em; font-weight: 600; line-height: 1.25; margin: 0 0 16px 0; padding-bottom: 0.3em;
         border-bottom: 1px solid rgba(255, 255, 255, 0.18); }
    p { margin: 0 0 16px 0; }
    table { border-collapse: collapse; margin-bottom: 16px; }
    th, td { padding: 5px 10px; white-space: nowrap; }
    th { text-align: left; font-weight: 600; }
    thead th { border-bottom: 1px solid rgba(255, 255, 255, 0.69); }
    tbody tr + tr td { border-top: 1px solid rgba(255, 255, 255, 0.18); }
    code { font-family: 'DejaVu Sans Mono', monospace; font-size: 1em; color: #d7ba7d;
           background: rgba(255, 255, 255, 0.1); padding: 1px 3px; border-radius: 4px; }
    a { color: #3794ff; text-decoration: none; }
    strong { font-weight: 600; }
"""


def markdown_source(rows, title, intro, outro, align, code, bold, links=()):
    def cell(text, c):
        text = text.replace("|", "\\|")
        if c in code:
            return f"`{text}`"
        if c in links:
            return f"[{text}](https://files.example.com/receipts/{text.lower()}.pdf)"
        return f"**{text}**" if c in bold else text
    marks = {"l": ":---", "r": "---:", "c": ":---:", "-": "---"}
    lines = [f"## {title}", "", intro, "",
             "| " + " | ".join(rows[0]) + " |", "| " + " | ".join(marks[a] for a in align) + " |"]
    lines += ["| " + " | ".join(cell(t, c) for c, t in enumerate(row)) + " |" for row in rows[1:]]
    return "\n".join(lines + ["", outro, ""])


def markdown_shot(rows, head, work, scale, title, intro, outro, align, code, bold, links=()):
    source = markdown_source(rows, title, intro, outro, align, code, bold, links)
    body = subprocess.run(["pandoc", "-f", "gfm", "-t", "html"], input=source, check=True, capture_output=True,
                          text=True).stdout
    page = f"""<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"><style>{MD_DARK_CSS}</style></head>
        <body>{body}</body></html>"""
    picture = base.cut(base.chromium_shot(page, scale, work), (0x1e, 0x1e, 0x1e), round(14 * scale))
    made = (f"Markdown (GitHub's) made HTML by pandoc, Chromium {scale}x in VS Code's dark preview colours, "
            f"a heading and a sentence above, a sentence below" + (", code spans" if code else "")
            + (", bold" if bold else "") + (", links" if links else ""))
    return picture, made, [title, intro], [outro]


def markdown_preview(scale, title, intro, outro, align, code=(), bold=(), links=()):
    return lambda rows, head, work: markdown_shot(rows, head, work, scale, title, intro, outro, align, code, bold,
                                                  links)


# ---------------------------------------------------------------------------------------
# An invoice: a LibreOffice document exported to PDF and its page rasterised by pdftoppm,
# the seller, the buyer and the totals round the table of items.

def invoice_items(rng):
    items = [("软件订阅（专业版）", "年", 1, 2980), ("技术支持服务", "小时", 12, 450), ("数据迁移", "次", 1, 6800),
             ("培训课程", "人天", 3, 1200), ("云存储扩容 500 GB", "月", 12, 98), ("定制报表开发", "项", 2, 3500),
             ("现场部署", "次", 1, 4200), ("加急处理费", "次", 1, 800)]
    body = []
    for n, (item, unit, quantity, price) in enumerate(rng.sample(items, rng.randint(5, 7))):
        body.append([str(n + 1), item, unit, str(quantity), f"{price:,.2f}", f"{quantity * price:,.2f}"])
    return [["序号", "项目", "单位", "数量", "单价（元）", "金额（元）"]] + body, 1, "invoice items"


def invoice_items_en(rng):
    items = [("VAS-PRO-1Y", "Vastel Pro licence, 1 year", 5, 59.00), ("SUP-HR", "Support, per hour", 6, 85.00),
             ("MIG-01", "Data migration", 1, 1250.00), ("TRN-DAY", "Training day", 2, 720.00),
             ("STO-500", "Storage add-on, 500 GB", 12, 4.99), ("RPT-CUS", "Custom report", 1, 980.00),
             ("ONS-DEP", "On-site set-up", 1, 1600.00)]
    body = []
    for code, item, quantity, price in rng.sample(items, rng.randint(5, 6)):
        body.append([code, item, str(quantity), f"${price:,.2f}", f"${quantity * price:,.2f}"])
    return [["Code", "Description", "Qty", "Unit price", "Amount"]] + body, 1, "invoice items"


def money_of(text):
    return float(text.lstrip("$").replace(",", ""))


def invoice_document(rows, head, english, number, day, ruled):
    """The invoice as a document Writer opens: the lines above the table, the table, the
    lines below it."""
    total = sum(money_of(row[-1]) for row in rows[head:])
    if english:
        above = ["Vastel Software Ltd.", "12 Harbour Road, Singapore 018956 · billing@vastel.example",
                 f"INVOICE {number}", f"Date: {day}    Due: 2027-01-15", "Bill to: Northwind Traders, 45 King St, London"]
        tax = round(total * 0.09, 2)
        below = [f"Subtotal: ${total:,.2f}", f"GST 9%: ${tax:,.2f}", f"Total due: ${total + tax:,.2f}",
                 "Please pay by bank transfer, quoting the invoice number."]
    else:
        above = ["上海维斯特软件有限公司", "上海市徐汇区漕溪北路 88 号 · 电话 021-6488 1234", f"发票 {number}",
                 f"开票日期：{day}    付款期限：2027-01-15", "购买方：杭州云帆科技有限公司（税号 91330106MA2B3C4D5E）"]
        tax = round(total * 0.06, 2)
        below = [f"小计：¥{total:,.2f}", f"税额（6%）：¥{tax:,.2f}", f"合计：¥{total + tax:,.2f}",
                 "请于付款期限前汇款，并注明发票号码。"]
    numeric = [all(t[:1].isdigit() or t[:1] == "$" for t in (row[c] for row in rows[head:])) for c in range(len(rows[0]))]

    def cell(tag, text, c, header):
        align = ' align="right"' if numeric[c] and c > 0 else ""
        colour = ' bgcolor="#dfe7f1"' if header and ruled else ""
        return f"<{tag}{align}{colour}>{html.escape(text)}</{tag}>"
    table_rows = ["<tr>" + "".join(cell("th" if r < head else "td", t, c, r < head) for c, t in enumerate(row)) + "</tr>"
                  for r, row in enumerate(rows)]
    frame = 'border="1" cellspacing="0" cellpadding="4"' if not ruled else \
        'border="1" frame="hsides" rules="rows" cellspacing="0" cellpadding="5"'
    font = "Liberation Sans, Noto Sans CJK SC" if english else "Noto Sans CJK SC"
    page = f"""<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
      <p><font face="{font}" size="5"><b>{html.escape(above[0])}</b></font></p>
      <p><font face="{font}" size="2">{html.escape(above[1])}</font></p>
      <p><font face="{font}" size="4"><b>{html.escape(above[2])}</b></font></p>
      <p><font face="{font}" size="2">{html.escape(above[3])}</font></p>
      <p><font face="{font}" size="2">{html.escape(above[4])}</font></p>
      <table width="100%" {frame}><font face="{font}" size="2">{''.join(table_rows)}</font></table>
      <p align="right"><font face="{font}" size="2">{html.escape(below[0])}</font></p>
      <p align="right"><font face="{font}" size="2">{html.escape(below[1])}</font></p>
      <p align="right"><font face="{font}" size="3"><b>{html.escape(below[2])}</b></font></p>
      <p><font face="{font}" size="2">{html.escape(below[3])}</font></p>
    </body></html>"""
    return page, above, below


def invoice_shot(rows, head, work, k, dpi, english, number, day, ruled, whole_page):
    page, above, below = invoice_document(rows, head, english, number, day, ruled)
    k.clear_office(work)
    source = os.path.join(work, "office.html")
    with open(source, "w", encoding="utf-8") as f:
        f.write(page)
    shot = base.office_print(source, "writer", dpi, work)
    picture = shot if whole_page else base.cut(shot, (255, 255, 255), dpi // 4)
    made = (f"LibreOffice Writer exported to PDF, pdftoppm {dpi} dpi, an invoice, "
            f"{'rules between rows, a tinted header' if ruled else 'every cell ruled'}, "
            f"{'the whole page' if whole_page else 'cut to the page text'}")
    return picture, made, above, below


def invoice(k, dpi, english=False, number="INV-2026-12-0387", day="2026-12-16", ruled=False, whole_page=False):
    return lambda rows, head, work: invoice_shot(rows, head, work, k, dpi, english, number, day, ruled, whole_page)


def calc_invoice_shot(rows, head, work, k, dpi, number, day, whole_page):
    """The invoice as a Calc sheet exported to PDF: the lines above and below are cells of
    their own without borders, the items a ruled block of figures formatted as money."""
    from openpyxl import Workbook
    from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
    _, above, below = invoice_document(rows, head, False, number, day, False)
    k.clear_office(work)
    book = Workbook()
    sheet = book.active
    family = "Noto Sans CJK SC"
    columns = len(rows[0])
    for r, (text, size, bold) in enumerate(zip(above, (16, 9, 13, 9, 9), (True, False, True, False, False))):
        sheet.cell(row=r + 1, column=1, value=text).font = Font(name=family, size=size, bold=bold)
        # A workbook from openpyxl has no row heights: Calc would keep a large line one line of 10 pt tall.
        sheet.row_dimensions[r + 1].height = size * 1.6 + 2
    top = len(above) + 2
    thin = Side(style="thin", color="000000")
    for r, row in enumerate(rows):
        for c, text in enumerate(row):
            value = text
            if r >= head and c >= 3:
                value = float(text.replace(",", "")) if "." in text else int(text)
            cell = sheet.cell(row=top + r, column=c + 1, value=value)
            cell.font = Font(name=family, size=10, bold=r < head)
            cell.border = Border(left=thin, right=thin, top=thin, bottom=thin)
            if isinstance(value, float):
                cell.number_format = "#,##0.00"
            if r < head:
                cell.fill = PatternFill("solid", fgColor="FCE4D6")
            cell.alignment = Alignment(horizontal="right" if r >= head and c >= 3 else "center" if r < head else "left",
                                       vertical="center")
    end = top + len(rows)
    for r, text in enumerate(below):
        cell = sheet.cell(row=end + 1 + r, column=columns if r < 3 else 1, value=text)
        cell.font = Font(name=family, size=11 if r == 2 else 9, bold=r == 2)
        cell.alignment = Alignment(horizontal="right" if r < 3 else "left")
    for c, width in enumerate((6, 22, 6, 6, 13, 14)):
        sheet.column_dimensions[base.column_name(c)].width = width
    sheet.page_setup.orientation = "portrait"
    sheet.page_setup.paperSize = sheet.PAPERSIZE_A4
    sheet.page_setup.fitToWidth = 1
    sheet.page_setup.fitToHeight = 0
    sheet.sheet_properties.pageSetUpPr.fitToPage = True
    source = os.path.join(work, "office.xlsx")
    book.save(source)
    shot = base.office_print(source, "calc", dpi, work)
    picture = shot if whole_page else base.cut(shot, (255, 255, 255), dpi // 4)
    made = (f"LibreOffice Calc exported to PDF, pdftoppm {dpi} dpi, an invoice, every cell of the items ruled under a "
            f"tinted header, {'the whole page' if whole_page else 'cut to the page text'}")
    return picture, made, above, below


def calc_invoice(k, dpi, number, day, whole_page=False):
    return lambda rows, head, work: calc_invoice_shot(rows, head, work, k, dpi, number, day, whole_page)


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
        ("command-xterm-docker-dark-11", "command-output-xterm", docker_ps,
         dict(drawn=command(k, "docker ps -a", 11, True))),
        ("command-xterm-pods-light-14", "command-output-xterm", kube_pods,
         dict(drawn=command(k, "kubectl get pods -A", 14, False))),
        ("command-xterm-df-dark-14", "command-output-xterm", disk_free,
         dict(drawn=command(k, "df -h", 14, True, prompt_after=False))),
        ("command-xterm-ps-light-11", "command-output-xterm", process_table,
         dict(drawn=command(k, "ps aux", 11, False))),
        ("command-xterm-csv-dark-14", "command-output-xterm", sales_csv,
         dict(drawn=command(k, "column -t -s,", 14, True))),
        ("badges-users-1.5x", "badges-striped-dark", badge_users,
         dict(drawn=badges("bootstrap", 1.5, pill=3, avatar=0, avatar_style="initial", actions=5, title="用户管理",
                           width=980))),
        ("badges-orders-buttons-1.5x", "badges-striped-dark", badge_orders,
         dict(drawn=badges("bootstrap", 1.5, pill=4, avatar=1, actions=6, action_style="buttons",
                           pages=("共 128 条", "‹ 1 2 3 ›"), width=1100))),
        ("badges-tickets-1.5x", "badges-striped-dark", badge_tickets,
         dict(drawn=badges("bootstrap", 1.5, pill=2, avatar=3, actions=5, width=1040))),
        ("badges-services-dark-1x", "badges-striped-dark", badge_services,
         dict(drawn=badges("dark", 1, pill=2, dots=True, avatar=0, avatar_style="icon", actions=6,
                           action_style="more"))),
        ("badges-orders-dark-1x", "badges-striped-dark", badge_orders,
         dict(drawn=badges("dark", 1, pill=4, actions=6, action_style="divided"))),
        ("md-dark-options-1x", "markdown-dark-preview", md_options,
         dict(drawn=markdown_preview(1, "命令行参数", "运行导出工具时可用以下参数：", "未列出的参数会被忽略。", "llcl",
                                     code=(0,)))),
        ("md-dark-releases-2x", "markdown-dark-preview", md_releases,
         dict(drawn=markdown_preview(2, "Changelog", "Recent releases of the desktop app.",
                                     "Older releases are listed on the wiki.", "lllr", code=(0,)))),
        ("md-dark-timings-1x", "markdown-dark-preview", md_benchmarks,
         dict(drawn=markdown_preview(1, "性能基准", "在 8 核、16 GB 内存的机器上测得（2026-12-16 15:00）。",
                                     "✗ 表示未达到目标。", "lrrrc", bold=(0,)))),
        ("md-dark-plans-2x", "markdown-dark-preview", md_plans,
         dict(drawn=markdown_preview(2, "Pricing", "所有价格均含税，按月计费。", "Annual billing saves 20%.", "lrrcl",
                                     bold=(0,)))),
        ("md-dark-expenses-1x", "markdown-dark-preview", md_expenses,
         dict(drawn=markdown_preview(1, "12 月报销", "以下费用已提交财务，合计以系统为准。", "凭证链接 30 天内有效。", "llrlc",
                                     links=(3,)))),
        ("pdf-invoice-110dpi-page", "pdf-invoice", invoice_items,
         dict(drawn=invoice(k, 110, whole_page=True))),
        ("pdf-invoice-en-110dpi", "pdf-invoice", invoice_items_en,
         dict(drawn=invoice(k, 110, english=True, number="INV-10427", day="2026-12-16", ruled=True))),
        ("pdf-invoice-ruled-150dpi", "pdf-invoice", invoice_items,
         dict(drawn=invoice(k, 150, number="INV-2026-12-0412", day="2026-12-17", ruled=True))),
        ("pdf-invoice-en-150dpi-page", "pdf-invoice", invoice_items_en,
         dict(drawn=invoice(k, 150, english=True, number="INV-10431", day="2026-12-17", whole_page=True))),
        ("pdf-invoice-calc-110dpi", "pdf-invoice", invoice_items,
         dict(drawn=calc_invoice(k, 110, "INV-2026-12-0433", "2026-12-18"))),
        ("pdf-invoice-calc-150dpi-page", "pdf-invoice", invoice_items,
         dict(drawn=calc_invoice(k, 150, "INV-2026-12-0398", "2026-12-16", whole_page=True))),
    ]


def add_to(k):
    """Adds the measured kinds to the maker `k` (make_kindsets): kinds, looks, grain, pictures."""
    k.KINDS.update(KINDS)
    k.LOOKS.update(LOOKS)
    k.GRAINS["chroma"] = lambda picture, rng, sigma: chroma_grain(k, picture, rng, sigma)
    k.PICTURES.extend(pictures(k))
