#pragma once
// The fault names of --json as docs/cli.md shows them: one row per name, with the status texts
// it covers and its exit status.
#include <string>

namespace orvanta::cli {

std::string faultTableMarkdown();

}  // namespace orvanta::cli
