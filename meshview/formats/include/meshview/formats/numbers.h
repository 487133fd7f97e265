#pragma once
// Number reading as "%f" and "%d" do it (leading white space skipped, the longest valid prefix
// taken), independent of the process locale.

#include <cstddef>

namespace meshview {

// Reads one number starting at `text` (up to `end`); returns where reading stopped, or
// nullptr when no number was there.
const char* ParseFloat(const char* text, const char* end, float& value);
const char* ParseInt(const char* text, const char* end, int& value);

}  // namespace meshview
