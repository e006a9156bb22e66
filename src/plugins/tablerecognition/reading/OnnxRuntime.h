#pragma once

#include <QLibrary>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// ONNX Runtime's C interface, opened from its shared library at run time (it is not a
// Debian package: scripts/install-line-reader.sh puts it beside the model it runs). Only
// what running one float model on the CPU needs is declared here; the library hands out
// its functions as one table of pointers whose order it keeps from version to version, so
// the positions below hold for every library at least as new as the one they were taken
// from (interface version 13, ONNX Runtime 1.13).
//
// One session may run on several threads at once.
class OnnxRuntime {
public:
    // The library at `path`, and a session of the model at `modelPath` run on `threads`
    // threads; none when either cannot be opened (`error` says why).
    static std::unique_ptr<OnnxRuntime> open(const QString &path, const QString &modelPath, int threads,
                                             QString *error = nullptr);
    ~OnnxRuntime();

    // The model's first output for `input` (a float tensor of `shape`) and that output's
    // shape; false when the run failed (`error` says why).
    bool run(std::vector<float> &input, const std::vector<int64_t> &shape, std::vector<float> &output,
             std::vector<int64_t> &outputShape, QString *error = nullptr) const;

    // The library's version ("1.31.1").
    QString version() const { return m_version; }

private:
    struct Api;
    struct Handles;
    OnnxRuntime() = default;
    // The status's message, and the status freed; an empty text when it says success.
    QString failure(void *status) const;

    QLibrary m_library;
    const Api *m_api = nullptr;
    std::unique_ptr<Handles> m_handles;
    QString m_version;
    QByteArray m_inputName;
    QByteArray m_outputName;
};
