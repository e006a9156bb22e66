#pragma once

#include <QString>

// Why recognising a table failed, whoever recognised it (the on-device engine or the
// cloud service). It carries no text for the user: the exporter chooses the words
// (ImageTableExporter::message), so that every path says a failure the same way.
struct TableRecognitionError {
    enum class Kind {
        http,               // the service answered outside 200...299; `code` is the status
        service,            // the service's reply carries an error code; `code` is it
        noTables,           // no table, or a table without cells
        invalidStructure,   // cells out of bounds, overlapping, or too many
        invalidResponse,    // a reply that is not the JSON it should be
        missingCredentials, // no keys, or they yielded no access token
        imageTooLarge,      // beyond what the engine takes (pixels or bytes)
        unreadableImage,    // the bytes are no picture we can decode
        engineUnavailable,  // the on-device engine or one of its language packs is missing; `detail` says which
        connection,         // the service could not be reached, or did not answer in time
        cancelled,          // the user cancelled
        failed,             // anything else (the secret store, the engine itself); `detail` for the log
    };

    Kind kind = Kind::failed;
    qint64 code = 0;
    QString detail;

    bool operator==(const TableRecognitionError &) const = default;

    static TableRecognitionError of(Kind kind, QString detail = {}) { return {kind, 0, std::move(detail)}; }
    static TableRecognitionError http(qint64 status) { return {Kind::http, status, {}}; }
    static TableRecognitionError service(qint64 code) { return {Kind::service, code, {}}; }
};
