#include "app/win32/Win32FolderDialog.h"

#include <objbase.h>
#include <shobjidl.h>

namespace orvanta {

namespace {

// COM for the one dialog, in the single-threaded apartment the dialog needs; a thread that
// has it already keeps it.
class ComApartment {
  public:
    ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) {
            CoUninitialize();
        }
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

  private:
    HRESULT result_;
};

template <typename Interface>
struct Released {
    Interface* pointer = nullptr;
    ~Released() {
        if (pointer != nullptr) {
            pointer->Release();
        }
    }
};

}  // namespace

std::optional<std::wstring> showFolderDialog(HWND owner, const wchar_t* title) {
    const ComApartment apartment;
    if (!apartment.usable()) {
        return std::nullopt;
    }
    Released<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog.pointer)))) {
        return std::nullopt;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog.pointer->GetOptions(&options);
    dialog.pointer->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST |
                               FOS_NOCHANGEDIR);
    dialog.pointer->SetTitle(title);
    if (dialog.pointer->Show(owner) != S_OK) {
        return std::nullopt;
    }
    Released<IShellItem> item;
    if (FAILED(dialog.pointer->GetResult(&item.pointer))) {
        return std::nullopt;
    }
    PWSTR path = nullptr;
    if (FAILED(item.pointer->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) {
        return std::nullopt;
    }
    std::wstring chosen(path);
    CoTaskMemFree(path);
    return chosen;
}

}  // namespace orvanta
