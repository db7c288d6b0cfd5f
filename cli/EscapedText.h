#pragma once
// Strings that came from a device or a user (serial numbers, product names, paths) as text
// output and traces show them: a newline or an escape sequence in a serial must not forge a
// trace line or move the terminal's cursor. JSON keeps the exact value instead.
#include <string>
#include <string_view>

namespace orvanta::cli {

// "\n", "\r", "\t" and every other control byte (C0, DEL and the C1 range as UTF-8) written
// as "\n", "\r", "\t" or "\xNN". Text without control bytes is returned as it is, so Windows
// paths keep their single backslashes; once anything is escaped, each backslash is doubled
// too, so that the escapes read back one way.
std::string escapedForText(std::string_view text);

}  // namespace orvanta::cli
