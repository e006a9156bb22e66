#pragma once

#include "ai/AIClientError.h"

#include <QString>

// The one mapping of AI failures to the user's words, in the interface language; shared
// by the AI result window and the AI settings' connection test. HTTP statuses stand in
// the text in decimal.
QString aiErrorMessage(const AIClientError &error);
