#pragma once

// The built-in AI actions that have hot keys of their own, in menu order.
enum class AIAction { summarize, translate, polish };
