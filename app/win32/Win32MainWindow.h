#pragma once
// The main window on the Win32 API with common controls version 6: every control at its fixed
// place in the client area, found by its identifier, and the primitives of MainWindow.
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/BackUpFirst.h"
#include "app/MainWindow.h"
#include "app/WindowLayout.h"

namespace orvanta {

class RequestDispatcher;

class Win32MainWindow final : public MainWindow {
  public:
    static constexpr const wchar_t* kClassName = L"OrvantaToolMainWindow";
    static constexpr const wchar_t* kTitle = L"Orvanta Tool";
    // The title of the folder dialog of "Back up first".
    static constexpr const wchar_t* kBackUpFolderTitle = L"Folder for backups before an update";

    using UserPromptObserver = std::function<void()>;

    // onUserPrompt, when given, is called on the window thread each time the tool asks the
    // user to act at the instrument, right after the request is shown.
    Win32MainWindow(const DeviceCatalogue& catalogue, std::string versionText,
                    UserPromptObserver onUserPrompt = {});
    ~Win32MainWindow() override;

    // Window thread. Registers the class, creates the window in the middle of the primary
    // screen, shows it and creates its controls; clicks become requests of dispatcher.
    // False when the window or one of the controls it cannot do without was not created.
    bool create(HINSTANCE instance, RequestDispatcher& dispatcher);
    // True once the main window exists, whether or not all its controls were created.
    bool exists() const { return window_ != nullptr; }
    // Window thread, for each message the loop takes: Tab, Shift+Tab and the arrows move the
    // focus through the shown buttons in reading order, Space and Enter press the focused
    // one, Alt+letter the button of that mnemonic, and the first key shows the focus and
    // mnemonic cues. True when the message was dealt with, dispatched included.
    bool takeKeyboardMessage(MSG& message);

  protected:
    // Each runs on the window thread; called from the worker, the worker waits until done.
    void applyStatus(const std::string& text) override;
    void applyProgress(ProgressMode mode, int position) override;
    void applyButtonText(int slot, const std::string& text) override;
    void applyButtonVisible(int slot, bool visible) override;
    void applyDeviceButton(uint32_t kindIndex, bool visible, int x, int y) override;
    void applyUserPrompt(const std::string& text) override;
    // Runs the dialog on the window thread, modal to the window; the worker waits for it.
    std::optional<std::string> runFileDialog(const FileDialogRules& rules,
                                             std::string_view initialPath) override;
    void applyOperationRunning(bool running) override;
    void applyCancelOffered(bool offered) override;

  private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool createControls();
    void createStatusBar();
    void createDeviceButtons();
    bool createBackUpFirstBox();
    // The box was clicked (it ticks itself); asks for a folder when none is remembered.
    void onBackUpFirstClicked();
    void onCommand(HWND control, WORD code);
    void onActivate(WPARAM wParam);
    // Find Devices, the pictures in catalogue order, then the operation buttons in slot
    // order, "Back up first" after "Update": the Qt window's order. Only the shown ones.
    std::vector<HWND> focusChain() const;
    bool takeNavigationKey(const MSG& message);
    void moveFocus(bool forward);
    void focusFirstOperationButton();
    void showKeyboardCues();
    void onWindowThread(const std::function<void()>& action);
    HWND createPushButton(const ButtonPlace& place, int identifier, const std::wstring& text,
                          DWORD shown);
    void showProgressText(ProgressMode mode, int position);

    const UserPromptObserver onUserPrompt_;
    HINSTANCE instance_ = nullptr;
    RequestDispatcher* dispatcher_ = nullptr;
    HWND window_ = nullptr;
    HWND operationButtons_[kSlotCount] = {};
    HWND backUpFirstBox_ = nullptr;
    HWND progressBar_ = nullptr;
    HWND statusBar_ = nullptr;
    std::vector<HWND> deviceButtons_;
    std::unique_ptr<RememberedFolder> backUpFolder_;
    std::unique_ptr<BackUpFirst> backUpFirst_;
    std::vector<HIMAGELIST> imageLists_;
    HFONT buttonFont_ = nullptr;
    DWORD windowThread_ = 0;
    // The focused button while another window is active, focused again on return.
    HWND focusToRestore_ = nullptr;
    // A focused picture was hidden: the first operation button to be shown takes the focus,
    // where a Space would otherwise start a search from Find Devices.
    bool focusAwaitsOperationButtons_ = false;
    HWND cancelButton_ = nullptr;
    // The bar draws no text of its own: its percentage stands above it.
    HWND progressText_ = nullptr;
    // The control with the focus when an operation began, focused again when it ends.
    HWND focusBeforeOperation_ = nullptr;
};

}  // namespace orvanta
