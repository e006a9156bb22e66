/*
 * Reads the picture of one text line with a neural network and decodes its output into characters.
 * open() builds the class table from the key file and then starts the runtime; read() scales the
 * line, runs it, takes the likeliest class at each step and merges the steps into characters
 * placed in the line's own pixels. One class index selects a score, a character and its Chinese
 * and digit marks, so these tables must stay aligned. They do not change after open(), so several
 * threads can read with one net.
 */
#include "TextLineNet.h"

#include "OnnxRuntime.h"

#include <QDir>
#include <QFile>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
// Counts successful opens and does not fall when a net is destroyed; atomic because nets may be
// opened on different threads.
std::atomic<int> openedNets = 0;
} // namespace

int TextLineNet::opened()
{
    return openedNets;
}

QString TextLineNet::folder()
{
    const QString set = qEnvironmentVariable("VASTEL_LINE_READER");
    return set.isEmpty() ? QStringLiteral("/usr/local/lib/vastel/line-reader") : set;
}

std::unique_ptr<TextLineNet> TextLineNet::open(QString *error, int threads)
{
    const QDir dir(folder());
    QFile keys(dir.filePath(QStringLiteral("text-line-keys.txt")));
    if (!keys.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("no line reader in %1").arg(dir.path());
        return {};
    }
    std::unique_ptr<TextLineNet> net(new TextLineNet);
    // Class 0 is CTC's blank, then the list's characters a line each, then the space.
    net->m_characters.append(QString());
    // Empty lines, such as the one after the final newline, must not take a class, or all later
    // classes would shift. "a\nb\n" gives blank 0, a 1, b 2 and, added below, space 3.
    for (const QByteArray &line : keys.readAll().split('\n')) {
        const QString character = QString::fromUtf8(line).remove(u'\r');
        if (!character.isEmpty())
            net->m_characters.append(character);
    }
    net->m_characters.append(QStringLiteral(" "));
    // One mark for each class, blank and space included. The size test keeps front() off the
    // blank's empty text; a character of two UTF-16 units is not marked Chinese.
    for (const QString &character : std::as_const(net->m_characters)) {
        net->m_chinese.push_back(character.size() == 1 && character.front().unicode() >= 0x3400
                                 && character.front().unicode() <= 0x9fff);
        net->m_digit.push_back(character.size() == 1 && character.front() >= u'0' && character.front() <= u'9');
    }
    net->m_runtime = OnnxRuntime::open(dir.filePath(QStringLiteral("libonnxruntime.so.1")),
                                       dir.filePath(QStringLiteral("text-line.onnx")), threads, error);
    if (!net->m_runtime)
        return {};
    ++openedNets;
    return net;
}

TextLineNet::~TextLineNet() = default;

TextLineNet::Reading TextLineNet::read(const cv::Mat &line) const
{
    if (line.empty() || line.rows < 2 || line.cols < 2)
        return {};
    // As the network was trained: the line scaled to its height keeping its proportions,
    // values from -1 to 1, and the rest of the width padded with zeros.
    const int width = std::clamp(int(std::ceil(double(lineHeight) * line.cols / line.rows)), 1, lineHeight * 40);
    cv::Mat scaled;
    cv::resize(line, scaled, cv::Size(width, lineHeight), 0, 0, cv::INTER_LINEAR);
    const int padded = std::max(width, leastWidth);
    const size_t plane = size_t(lineHeight) * size_t(padded);
    // Three planes one after another, each holding the same gray values. The 0 in the padding lies
    // midway between black (-1) and white (1).
    std::vector<float> input(3 * plane, 0.0f);
    for (int y = 0; y < lineHeight; ++y) {
        const uchar *row = scaled.ptr<uchar>(y);
        for (int x = 0; x < width; ++x) {
            const float value = row[x] / 127.5f - 1.0f;
            for (size_t c = 0; c < 3; ++c)
                input[c * plane + size_t(y) * size_t(padded) + size_t(x)] = value;
        }
    }
    std::vector<float> output;
    std::vector<int64_t> shape;
    // The last dimension must equal the class count, since it is the stride of every lookup in
    // `output` below.
    if (!m_runtime->run(input, {1, 3, lineHeight, padded}, output, shape) || shape.size() != 3
        || shape[2] != m_characters.size())
        return {};
    // Greedy CTC: the likeliest class at each step, repeats and blanks dropped; each
    // character placed at the middle of its run of steps.
    struct Seen {
        QString text;
        double middle = 0;
    };
    std::vector<Seen> seen;
    const auto isChineseClass = [this](qsizetype c) { return m_chinese[size_t(c)]; };
    Reading reading;
    reading.leastSure = 1;
    const qsizetype classes = m_characters.size();
    // Width of one step in pixels of the unscaled line: 320 padded columns over 40 steps are 8
    // columns, and with 100 pixels scaled to 240 columns that is 3.33 pixels.
    const double stepWidth = double(padded) / double(std::max<int64_t>(1, shape[1])) * line.cols / width;
    qsizetype previous = -1;
    int64_t runStart = 0;
    // Goes one step past the end, where `best` is -1 and differs from any class, so a run reaching
    // the last step is still added.
    for (int64_t step = 0; step <= shape[1]; ++step) {
        const qsizetype best = step < shape[1]
            ? std::max_element(output.data() + step * classes, output.data() + (step + 1) * classes) - (output.data() + step * classes)
            : -1;
        // A run over steps 2 to 4 ends at step 5, so its middle is 3.5 steps. The same class on
        // both sides of a blank makes two runs, hence two characters.
        if (best != previous && previous > 0)
            seen.push_back({m_characters[previous], (double(runStart) + double(step)) / 2 * stepWidth});
        // Only the first step of a run counts towards leastSure, not its best step.
        if (best != previous) {
            runStart = step;
            if (best > 0)
                reading.leastSure = std::min(reading.leastSure, output[size_t(step * classes + best)]);
        }
        // Checked at every step of a run, not just its first, and the highest rival of the whole
        // line is kept.
        if (best > 0 && isChineseClass(best)) {
            // Another Chinese character nearly as likely here: the two may look alike at
            // this size (睿 and 容).
            const float *at = output.data() + step * classes;
            for (qsizetype other = 1; other < classes; ++other) {
                if (other != best && at[other] > reading.chineseRival && isChineseClass(other))
                    reading.chineseRival = at[other];
            }
        }
        if (best > 0 && m_digit[size_t(best)]) {
            // Another digit nearly as likely here: a 5 and a 6, a 0 and an 8 drawn small.
            const float *at = output.data() + step * classes;
            for (qsizetype other = 1; other < classes; ++other) {
                if (other != best && at[other] > reading.digitRival && m_digit[size_t(other)])
                    reading.digitRival = at[other];
            }
        }
        previous = best;
    }
    // The network writes "°℃" for the one sign: its place is the pair's.
    for (size_t i = 0; i + 1 < seen.size(); ++i) {
        if (seen[i].text == QStringLiteral("°") && seen[i + 1].text == QStringLiteral("℃")) {
            // With middles 10 and 14 the remaining sign gets 12; the degree entry is then erased.
            seen[i + 1].middle = (seen[i].middle + seen[i + 1].middle) / 2;
            seen.erase(seen.begin() + qsizetype(i));
        }
    }
    // Spaces at the ends go before the text is built, so their places go with them; leastSure has
    // already counted them.
    while (!seen.empty() && seen.front().text.trimmed().isEmpty())
        seen.erase(seen.begin());
    while (!seen.empty() && seen.back().text.trimmed().isEmpty())
        seen.pop_back();
    // One place is added for each UTF-16 unit of the mapped text, so `middles` stays as long as
    // `text`.
    for (const Seen &character : seen) {
        const QString text = asTableText(character.text);
        reading.text += text;
        for (qsizetype i = 0; i < text.size(); ++i)
            reading.middles.append(character.middle);
    }
    // Without any text leastSure could still be its starting 1, which would mean full certainty.
    if (reading.text.isEmpty())
        reading.leastSure = 0;
    return reading;
}

QString TextLineNet::asTableText(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("°℃"), QStringLiteral("℃"));
    out.replace(u'￥', u'¥');
    return out;
}
