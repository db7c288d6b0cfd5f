#pragma once
// The folder of "Back up first" between runs of the Qt window: a value in
// $XDG_CONFIG_HOME/Orvanta/Orvanta Tool.conf (~/.config without it), a file of its own, so
// that the file dialogs still keep no state of theirs.
#include <QString>

#include "app/BackUpFirst.h"

namespace orvanta {

class SettingsFolder final : public RememberedFolder {
  public:
    static constexpr const char* kKey = "backUpFirst/folder";

    // The settings file of the tool in the user's configuration folder.
    static QString settingsFile();

    std::string recall() const override;
    void remember(const std::string& folder) override;
};

}  // namespace orvanta
