#pragma once
// The command line answers the handlers' file dialogs with the path it was given; a path the
// dialog would not take is refused the same way, before anything reaches an instrument.
#include <optional>
#include <string>

#include "app/FileDialogs.h"

namespace orvanta::cli {

// Why the dialog would not take path: longer than its longest path, counted in bytes of UTF-8
// as the path buffers hold it (with the extension the dialog adds); nothing when it takes it.
std::optional<std::string> dialogRefusal(const FileDialogRules& rules, const std::string& path);

}  // namespace orvanta::cli
