#pragma once

#include <QByteArrayView>

#include <functional>

// Where a writer hands its output piece by piece, so that a large file is written
// without ever being held whole in memory. Returning false stops the writer: the file
// could not take the bytes, or the output grew past a limit.
using ByteSink = std::function<bool(QByteArrayView)>;
// Writes a whole output into a sink; false when the sink stopped it.
using ByteProducer = std::function<bool(const ByteSink &)>;
