#pragma once

#include <QString>
#include <QStringList>

#include <opencv2/core.hpp>

#include <memory>
#include <vector>

class OnnxRuntime;

// A second reader of one line of text: PaddleOCR's PP-OCRv4 recognition network (Chinese
// and English), run by ONNX Runtime on the CPU. Tesseract's Debian models read Chinese
// names at screen size poorly (黎浩 as "黎洗", 熊霞 as "mB"); this network reads them
// well, but has no ³ and confuses ㎡, so it is asked about lines of Chinese only.
//
// Its files (the runtime library, the network and its list of characters) are installed
// by scripts/install-line-reader.sh; without them the cells are read by Tesseract alone.
// One net may read on several threads at once.
class TextLineNet {
public:
    // Where its files are: $VASTEL_LINE_READER, else /usr/local/lib/vastel/line-reader.
    static QString folder();
    // The net, reading on `threads` threads per line; none when its files are missing or
    // cannot be loaded (`error` says why).
    static std::unique_ptr<TextLineNet> open(QString *error = nullptr, int threads = 1);
    ~TextLineNet();
    // How many nets this process has loaded so far.
    static int opened();

    struct Reading {
        QString text;
        // How sure the net was of its least sure character (0 to 1; 0 when it read none).
        float leastSure = 0;
        // Where each character of `text` was seen: the middle of the steps that gave it,
        // across the line read, in its pixels.
        QList<double> middles;
        // How likely the network found another Chinese character where it read one: the
        // likeliest such rival of any of them (0 to 1; 0 where it saw none).
        float chineseRival = 0;
        // How likely it found another digit where it read one: the likeliest such rival
        // of any of them (0 to 1; 0 where it read no digit).
        float digitRival = 0;
    };
    // The text of `line`: gray, one line of letters, dark on light, with a little margin.
    // Nothing when the run fails.
    Reading read(const cv::Mat &line) const;

    // The height the network reads lines at, and the width it pads shorter lines to.
    static constexpr int lineHeight = 48;
    static constexpr int leastWidth = 320;

    // The network's characters mapped to what a table holds: its full-width yuan sign
    // "￥" is "¥", and it writes "°℃" for the one sign "℃".
    static QString asTableText(const QString &text);

private:
    TextLineNet() = default;
    std::unique_ptr<OnnxRuntime> m_runtime;
    QStringList m_characters; // by the network's class; the first is CTC's blank
    std::vector<bool> m_chinese; // by class: a Chinese character
    std::vector<bool> m_digit; // by class: a digit
};
