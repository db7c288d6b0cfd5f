#pragma once
// The main window on the Win32 API with common controls version 6: every control at its fixed
// place in the client area, found by its identifier, and the primitives of MainWindow.
#include <windows.h>

#include <commctrl.h>

#include <atomic>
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
    HWND handle() const { return window_; }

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
    // The tooltip of the status bar's first part and the status bar's accessible description.
    void applyStatusExplanation(const std::string& text) override;
    // From the worker: the held close is carried out on the window thread.
    void applyHeldClose() override;
    // Grows or shrinks the window to the cells' rows, keeping its top-left corner.
    void applyDeviceCellsInUse(int cellCount) override;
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
    void createStatusTip();
    // Raises the status bar's events for screen readers, or keeps them while held.
    void announceStatus(bool hasText);
    // A dialog has just closed: a reader misses what is announced before the window is active
    // again, so the status shown meanwhile is announced once it is (or after a limit, should
    // it never be). Nothing when it is active already.
    void holdAnnouncementsUntilActive();
    void releaseHeldAnnouncements();
    static constexpr UINT_PTR kHeldAnnouncementTimer = 0x4F41;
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
    HWND statusTip_ = nullptr;
    std::wstring explanation_;
    bool holdingAnnouncements_ = false;
    bool announcementHeld_ = false;
    bool heldHasText_ = false;
    // The session ends (WM_ENDSESSION): ends a running transfer early, waits for it and
    // destroys the window.
    void endWithSession();
    std::atomic<bool> heldCloseDue_{false};

    // Every control is made and moved through these, in layout pixels scaled to the window's
    // DPI; its place is kept, so that a change of DPI places it again.
    HWND createControl(const wchar_t* className, const std::wstring& text, DWORD style,
                       const ButtonPlace& place, int identifier);
    void moveControl(HWND control, int x, int y);
    int scaled(int layoutPx) const;
    // At the window's DPI: the button font, the pictures, every control's place, the status
    // bar's parts and the window's size.
    void applyDpi();
    void makeButtonFont();
    void makeStatusFont();
    void attachPictures();
    void placeStatusParts();
    // The window's height for the device cells in use, its top-left corner kept.
    void fitWindowToCells();

    struct ControlPlace {
        HWND control;
        ButtonPlace place;
    };
    std::vector<ControlPlace> controlPlaces_;
    HFONT statusFont_ = nullptr;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    int deviceCellsInUse_ = 0;
    HWND cancelButton_ = nullptr;
    // The bar draws no text of its own: its percentage stands above it.
    HWND progressText_ = nullptr;
    // The control with the focus when an operation began, focused again when it ends.
    HWND focusBeforeOperation_ = nullptr;
};

}  // namespace orvanta
