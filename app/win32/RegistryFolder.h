#pragma once
// The folder of "Back up first" between runs of the Win32 window: the text value
// BackUpFirstFolder under HKEY_CURRENT_USER\Software\Orvanta\Orvanta Tool, the key the
// installer keeps its own settings under in HKEY_LOCAL_MACHINE.
#include "app/BackUpFirst.h"

namespace orvanta {

class RegistryFolder final : public RememberedFolder {
  public:
    static constexpr const wchar_t* kKey = L"Software\\Orvanta\\Orvanta Tool";
    static constexpr const wchar_t* kValue = L"BackUpFirstFolder";

    std::string recall() const override;
    void remember(const std::string& folder) override;
};

}  // namespace orvanta
