#pragma once

#include "tables/TableRecognitionError.h"

#include <optional>
#include <utility>

// A value or the TableRecognitionError that stood in its way: what every step of table
// recognition gives back instead of throwing.
template <typename T>
class TableResult {
public:
    TableResult(T value) : m_value(std::move(value)) {}
    TableResult(TableRecognitionError error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    // Only when ok().
    const T &value() const & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    // Only when not ok().
    const TableRecognitionError &error() const { return *m_error; }

private:
    std::optional<T> m_value;
    std::optional<TableRecognitionError> m_error;
};
