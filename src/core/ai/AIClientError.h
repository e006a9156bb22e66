#pragma once

// Why a chat-completions run gave no text. The first eight are the protocol's: what the
// request or the reply broke. The rest are the transport's, kept apart so that a
// cancellation, a time-out and a missing connection each get their own words. The error
// carries no text; aiErrorMessage() gives the user's.
struct AIClientError {
    enum class Kind {
        http,              // status outside 200 to 299 (redirects are not followed); `code` is the status
        invalidURL,        // the address breaks the endpoint rules
        missingModel,      // the model is empty after trimming
        emptyInput,        // the text is empty after trimming
        inputTooLong,      // the text is over the input limit
        invalidResponse,   // the body is not the documented JSON, holds no choice, or is over the reply limit
        emptyResponse,     // the first choice has no content, or only white space
        truncatedResponse, // the first choice's finish reason is "length"
        invalidKey,        // the key holds what a header line cannot carry (line breaks, control or non-ASCII characters)
        cancelled,         // the run was cancelled
        timedOut,          // the service stayed silent past the time limit
        unreachable,       // no connection: refused, unknown host, no route
        insecureConnection, // the TLS handshake failed (certificate not trusted, ...)
        network,           // any other transport failure; `code` is Qt's network error number
    };

    Kind kind = Kind::invalidResponse;
    int code = 0;

    static AIClientError of(Kind kind, int code = 0) { return AIClientError{kind, code}; }
    bool operator==(const AIClientError &other) const = default;
};
