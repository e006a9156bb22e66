// Tables against a real spreadsheet: LibreOffice reads the HTML the extractor writes,
// and the extractor reads the HTML LibreOffice writes.
#include "documents/TableExtractor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using Table = TableExtractor::Table;

namespace {
// A fixed path, since another python3 found through PATH may not see openpyxl.
const QString python = QStringLiteral("/usr/bin/python3");

// Runs a program to its end and returns true only for a normal exit with code 0. Anything else is
// recorded as a test failure that does not stop the test, so callers must check the result before
// they use any output.
bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    // Also false when the program could not be started, which is then reported with the same
    // message.
    if (!process.waitForFinished(180000)) {
        process.kill();
        // Waits for the killed process to end before the QProcess object is destroyed.
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    // The exit code means something only after a normal exit, so the status is checked first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// Gives each test a temporary directory that holds its input pages and workbooks, the LibreOffice
// profile and the converted files, and that is removed with the fixture. Tests are skipped, not
// failed, where LibreOffice or openpyxl is absent. convert and readWorkbook return an empty result
// when their program fails, after run has recorded why.
class TableExtractorOfficeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            GTEST_SKIP() << "LibreOffice is not installed";
        // Uses QProcess directly because run would record a failure, while an absent module should
        // only skip the test.
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
            GTEST_SKIP() << "python3-openpyxl is not installed";
        // Every path below is built from this directory, so nothing can go on without it.
        ASSERT_TRUE(dir.isValid());
    }

    // Converts `input` with LibreOffice (a private profile, so parallel runs do not
    // share one) and returns the path of the result.
    QString convert(const QString &input, const QStringList &filterArguments, const QString &extension)
    {
        QStringList arguments {QStringLiteral("--headless"), QStringLiteral("--norestore"),
            QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile"))};
        arguments += filterArguments;
        arguments += {QStringLiteral("--outdir"), dir.filePath(QStringLiteral("out")), input};
        if (!run(soffice, arguments))
            return {};
        // LibreOffice names the result after the input and changes only the extension:
        // "table.html" ends up as "out/table.xlsx".
        return dir.filePath(QStringLiteral("out/") + QFileInfo(input).completeBaseName() + u'.' + extension);
    }

    // Every row of the first sheet as texts; trailing empty cells dropped.
    Table readWorkbook(const QString &path)
    {
        // Empty cells become '' and numbers become text, so a numeric 1 compares equal to "1".
        // With -c, sys.argv[0] is "-c" itself and the path is sys.argv[1]. json.dumps escapes
        // characters outside ASCII, so the output does not depend on the encoding of the console.
        const QString script = QStringLiteral(
            "import json, sys, openpyxl\n"
            "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
            "rows = []\n"
            "for row in sheet.iter_rows(values_only=True):\n"
            "    cells = ['' if v is None else str(v) for v in row]\n"
            "    while cells and cells[-1] == '':\n"
            "        cells.pop()\n"
            "    rows.append(cells)\n"
            "print(json.dumps(rows))\n");
        QByteArray output;
        if (!run(python, {QStringLiteral("-c"), script, path}, &output))
            return {};
        // Output that is not valid JSON leaves the table empty, and the caller's comparison then
        // fails.
        Table table;
        for (const QJsonValue row : QJsonDocument::fromJson(output).array())
            table.append(row.toVariant().toStringList());
        return table;
    }

    // Trims the expected table the way the script trims the workbook. Only cells at the end of a
    // row go: the empty one between 合并单元格 and "x" stays, since "x" must remain in the third
    // column.
    static Table withoutTrailingEmptyCells(Table table)
    {
        for (QStringList &row : table) {
            while (!row.isEmpty() && row.last().isEmpty())
                row.removeLast();
        }
        return table;
    }

    QString soffice;
    QTemporaryDir dir;
};

// The cells cover what can go wrong on the way through HTML: markup characters and quotes, an
// empty cell inside a row, a character outside the 16-bit range, and a tab and line break within
// one cell.
const Table table {
    {QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("备注")},
    {QStringLiteral("A & B"), QStringLiteral("1"), QStringLiteral("<tag> \"quoted\"")},
    {QStringLiteral("合并单元格"), QString(), QStringLiteral("x")},
    {QStringLiteral("emoji 😀"), QStringLiteral("tab\tand\nline"), QStringLiteral("末")},
};
} // namespace

TEST_F(TableExtractorOfficeTest, LibreOfficeReadsTheWrittenTableIntoTheSameCells)
{
    const QString page = dir.filePath(QStringLiteral("table.html"));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The extractor's table is placed in a full page that declares UTF-8, so that LibreOffice
    // decodes the Chinese text correctly.
    file.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>");
    file.write(TableExtractor::html(table, TableStyle()).toUtf8());
    file.write("</body></html>");
    // Writes out buffered data before LibreOffice opens the page.
    file.close();

    // The input filter makes LibreOffice load the page as a spreadsheet; by default HTML opens as
    // a text document, which cannot be saved as xlsx.
    const QString workbook = convert(page, {QStringLiteral("--infilter=HTML (StarCalc)"), QStringLiteral("--convert-to"),
                                               QStringLiteral("xlsx")}, QStringLiteral("xlsx"));
    // Stops here if the conversion failed or left no file, before Python is asked to read it.
    ASSERT_TRUE(QFile::exists(workbook));
    Table expected = table;
    expected[3][1] = QStringLiteral("tab and line"); // a cell cannot hold tabs or line breaks in HTML
    EXPECT_EQ(readWorkbook(workbook), withoutTrailingEmptyCells(expected));
}

TEST_F(TableExtractorOfficeTest, TheTableLibreOfficeWritesAsHtmlReadsBack)
{
    // A workbook with a merged cell, saved by LibreOffice as an HTML page.
    const QString workbook = dir.filePath(QStringLiteral("merged.xlsx"));
    // Merges A3 and B3, so the HTML has one cell spanning two columns in the third row.
    const QString script = QStringLiteral(
        "import openpyxl, sys\n"
        "book = openpyxl.Workbook(); sheet = book.active\n"
        "sheet.append(['名称', '数量', '备注'])\n"
        "sheet.append(['A & B', 1, '<tag>'])\n"
        "sheet.append(['合并单元格', None, 'x'])\n"
        "sheet.merge_cells('A3:B3')\n"
        "book.save(sys.argv[1])\n");
    ASSERT_TRUE(run(python, {QStringLiteral("-c"), script, workbook}));
    const QString page = convert(workbook, {QStringLiteral("--convert-to"), QStringLiteral("html")}, QStringLiteral("html"));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    const auto rows = TableExtractor::rows(std::nullopt, file.readAll());
    ASSERT_TRUE(rows.has_value());
    // The spanned column comes back as an empty cell, which keeps "x" in the third column, and the
    // number 1 comes back as text.
    EXPECT_EQ(*rows, (Table {{QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("备注")},
                         {QStringLiteral("A & B"), QStringLiteral("1"), QStringLiteral("<tag>")},
                         {QStringLiteral("合并单元格"), QString(), QStringLiteral("x")}}));
}
