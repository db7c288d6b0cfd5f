#include "app/win32/Win32MainWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "app/ButtonMnemonics.h"
#include "app/RequestDispatcher.h"
#include "app/WindowLayout.h"
#include "app/win32/RegistryFolder.h"
#include "app/win32/Win32FileDialog.h"
#include "app/win32/Win32FolderDialog.h"
#include "devices/DeviceCatalogue.h"
#include "files/Utf8Paths.h"

namespace orvanta {

namespace {

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

constexpr int kMarqueeStepMs = 50;
constexpr int kLargeIconResource = 107;
constexpr int kSmallIconResource = 108;

// A worker's request to run an action on the window thread; lParam points to the action.
constexpr UINT kRunActionMessage = WM_APP + 1;

std::wstring wide(const std::string& utf8) {
    return pathFromUtf8(utf8).wstring();
}

HMENU identifierOf(int number) {
    return reinterpret_cast<HMENU>(static_cast<INT_PTR>(number));
}

}  // namespace

Win32MainWindow::Win32MainWindow(const DeviceCatalogue& catalogue, std::string versionText,
                                 UserPromptObserver onUserPrompt)
    : MainWindow(catalogue, std::move(versionText)),
      onUserPrompt_(std::move(onUserPrompt)),
      backUpFolder_(std::make_unique<RegistryFolder>()) {
    deviceButtons_.resize(catalogue.size(), nullptr);
    imageLists_.resize(catalogue.size(), nullptr);
}

Win32MainWindow::~Win32MainWindow() {
    for (HIMAGELIST list : imageLists_) {
        if (list != nullptr) {
            ImageList_Destroy(list);
        }
    }
    if (buttonFont_ != nullptr) {
        DeleteObject(buttonFont_);
    }
}

bool Win32MainWindow::create(HINSTANCE instance, RequestDispatcher& dispatcher) {
    instance_ = instance;
    dispatcher_ = &dispatcher;
    backUpFirst_ = std::make_unique<BackUpFirst>(dispatcher, *backUpFolder_);
    windowThread_ = GetCurrentThreadId();

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kLargeIconResource));
    windowClass.hIconSm = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(kSmallIconResource), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = kClassName;
    // A class that cannot be registered shows as a window that cannot be created.
    RegisterClassExW(&windowClass);

    const WindowPlace place =
        centredWindowPlace(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    window_ = CreateWindowExW(WS_EX_TOPMOST, kClassName, kTitle, kWindowStyle, place.x, place.y,
                              kWindowWidthPx, kWindowHeightPx, nullptr, nullptr, instance, this);
    if (window_ == nullptr) {
        return false;
    }
    // Shown normally, whatever show command the program was started with.
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    return createControls();
}

bool Win32MainWindow::createControls() {
    INITCOMMONCONTROLSEX classes{sizeof classes,
                                 ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);

    // Creation order is the order of the controls' table: status bar, slots 0 to 6, the
    // check box, the progress bar, then the device buttons.
    createStatusBar();
    for (int slot = 0; slot < kOperationButtonCount; ++slot) {
        const ButtonPlace& place = kOperationPlaces[slot];
        const DWORD shown = slot == SlotFindDevices ? WS_VISIBLE : 0;
        operationButtons_[slot] = createPushButton(place, kFirstOperationIdentifier + slot,
                                                   wide(textWithMnemonic(place.text)), shown);
        if (operationButtons_[slot] == nullptr) {
            return false;
        }
    }
    if (!createBackUpFirstBox()) {
        return false;
    }
    const ButtonPlace& bar = kProgressBarPlacePx;
    progressBar_ =
        CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, bar.x, bar.y, bar.width, bar.height,
                        window_, identifierOf(kProgressBarIdentifier), instance_, nullptr);
    if (progressBar_ == nullptr) {
        return false;
    }
    // Esc is its key; a letter of its own could press it while hidden.
    cancelButton_ = createPushButton(kCancelPlace, kCancelIdentifier, wide(kCancelPlace.text), 0);
    const ButtonPlace& percent = kProgressTextPlacePx;
    progressText_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_CENTER, percent.x, percent.y,
                                    percent.width, percent.height, window_,
                                    identifierOf(kProgressTextIdentifier), instance_, nullptr);
    createDeviceButtons();

    buttonFont_ = CreateFontW(kButtonFontCellHeightPx, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                              OEM_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, L"Arial");
    for (int slot = 0; slot < kOperationButtonCount; ++slot) {
        SendMessageW(operationButtons_[slot], WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont_),
                     FALSE);
    }
    SendMessageW(backUpFirstBox_, WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont_), FALSE);
    for (HWND control : {cancelButton_, progressText_}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont_), FALSE);
    }
    focusToRestore_ = operationButtons_[SlotFindDevices];
    SetFocus(focusToRestore_);
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
    return true;
}

HWND Win32MainWindow::createPushButton(const ButtonPlace& place, int identifier,
                                       const std::wstring& text, DWORD shown) {
    return CreateWindowExW(
        0, L"BUTTON", text.c_str(), WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON | shown, place.x, place.y,
        place.width, place.height, window_, identifierOf(identifier), instance_, nullptr);
}

bool Win32MainWindow::createBackUpFirstBox() {
    const ButtonPlace& place = kBackUpFirstPlace;
    const std::wstring text = wide(textWithMnemonic(place.text));
    backUpFirstBox_ =
        CreateWindowExW(0, L"BUTTON", text.c_str(), WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX,
                        place.x, place.y, place.width, place.height, window_,
                        identifierOf(kBackUpFirstIdentifier), instance_, nullptr);
    return backUpFirstBox_ != nullptr;
}

void Win32MainWindow::onBackUpFirstClicked() {
    const bool ticked = SendMessageW(backUpFirstBox_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const bool stays = backUpFirst_->toggled(ticked, [this]() -> std::optional<std::string> {
        const std::optional<std::wstring> folder = showFolderDialog(window_, kBackUpFolderTitle);
        if (!folder) {
            return std::nullopt;
        }
        return utf8FromPath(std::filesystem::path(*folder));
    });
    SendMessageW(backUpFirstBox_, BM_SETCHECK, stays ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Win32MainWindow::createStatusBar() {
    statusBar_ = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                 window_, identifierOf(kStatusBarIdentifier), instance_, nullptr);
    if (statusBar_ == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(window_, &client);
    int partEdges[2] = {client.right - kVersionPartWidthPx, -1};
    SendMessageW(statusBar_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(partEdges));
    const std::wstring version = wide(versionText());
    SendMessageW(statusBar_, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(version.c_str()));
}

void Win32MainWindow::createDeviceButtons() {
    const DeviceCatalogue& kinds = catalogue();
    for (uint32_t i = 0; i < kinds.size(); ++i) {
        // The caption stays behind the picture: it is the button's name for screen readers.
        const std::wstring name = wide(kinds.kindAt(i).displayName);
        HWND button = CreateWindowExW(
            0, L"BUTTON", name.c_str(), WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON | BS_BITMAP, 0, 0,
            kDeviceButtonWidthPx, kDeviceButtonHeightPx, window_,
            identifierOf(kFirstDeviceIdentifier + kDeviceIdentifierStep * static_cast<int>(i)),
            instance_, nullptr);
        deviceButtons_[i] = button;
        if (button == nullptr) {
            continue;
        }
        HIMAGELIST list = ImageList_Create(kPictureWidthPx, kPictureHeightPx, ILC_COLOR24, 1, 1);
        imageLists_[i] = list;
        // A picture that cannot be loaded leaves the button without one.
        auto* picture = static_cast<HBITMAP>(
            LoadImageW(instance_, MAKEINTRESOURCEW(kinds.pictureIdOf(i)), IMAGE_BITMAP,
                       kPictureWidthPx, kPictureHeightPx, LR_DEFAULTCOLOR));
        if (list == nullptr || picture == nullptr) {
            if (picture != nullptr) {
                DeleteObject(picture);
            }
            continue;
        }
        ImageList_Add(list, picture, nullptr);
        DeleteObject(picture);
        BUTTON_IMAGELIST attached{list, {0, 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_CENTER};
        SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&attached));
    }
}

LRESULT CALLBACK Win32MainWindow::windowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* self = static_cast<Win32MainWindow*>(creation->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->handle(message, wParam, lParam);
}

LRESULT Win32MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // Esc comes from the dialog manager as IDCANCEL without a control.
            if (LOWORD(wParam) == IDCANCEL && lParam == 0 && dispatcher_ != nullptr) {
                dispatcher_->cancelBootloaderWait();
                return 0;
            }
            onCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
            return 0;
        case WM_ACTIVATE:
            if (HIWORD(wParam) != 0) {
                // Minimized: the focus stays where it is.
                return DefWindowProcW(window_, message, wParam, lParam);
            }
            onActivate(wParam);
            return 0;
        case WM_PAINT: {
            // Nothing of its own to draw, but the paint must go through BeginPaint: only
            // validating the window leaves controls shown after start-up undrawn under Wine.
            PAINTSTRUCT paint;
            BeginPaint(window_, &paint);
            EndPaint(window_, &paint);
            return 0;
        }
        case WM_CTLCOLORSTATIC:
            // The check box would paint its text on the dialog colour, not the window's.
            if (reinterpret_cast<HWND>(lParam) == backUpFirstBox_) {
                SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
                return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
            }
            return DefWindowProcW(window_, message, wParam, lParam);
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case kRunActionMessage:
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
            return 0;
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}

void Win32MainWindow::onCommand(HWND control, WORD code) {
    if (code != BN_CLICKED || control == nullptr || dispatcher_ == nullptr) {
        return;
    }
    if (control == backUpFirstBox_) {
        onBackUpFirstClicked();
        return;
    }
    if (control == cancelButton_) {
        dispatcher_->cancelBootloaderWait();
        return;
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (operationButtons_[slot] == control) {
            dispatcher_->request(slot);
        }
    }
    for (uint32_t i = 0; i < deviceButtons_.size(); ++i) {
        if (deviceButtons_[i] == control) {
            dispatcher_->requestDevice(i);
        }
    }
}

void Win32MainWindow::onWindowThread(const std::function<void()>& action) {
    if (GetCurrentThreadId() == windowThread_ || window_ == nullptr) {
        action();
        return;
    }
    // Returns once the window thread has run the action.
    SendMessageW(window_, kRunActionMessage, 0, reinterpret_cast<LPARAM>(&action));
}

void Win32MainWindow::applyStatus(const std::string& text) {
    onWindowThread([this, &text] {
        const std::wstring shown = wide(text);
        SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(shown.c_str()));
        // The status bar's name is its first part's text. Its change, and a live region's
        // change for a text to speak, have screen readers read each new status.
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, statusBar_, OBJID_CLIENT, CHILDID_SELF);
        if (!text.empty()) {
            NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, statusBar_, OBJID_CLIENT, CHILDID_SELF);
        }
    });
}

// The window shows the request as its status text already.
void Win32MainWindow::applyUserPrompt(const std::string&) {
    if (onUserPrompt_) {
        onWindowThread(onUserPrompt_);
    }
}

void Win32MainWindow::applyProgress(ProgressMode mode, int position) {
    onWindowThread([this, mode, position] {
        const LONG_PTR style = GetWindowLongPtrW(progressBar_, GWL_STYLE);
        switch (mode) {
            case ProgressMode::Hidden:
                ShowWindow(progressBar_, SW_HIDE);
                if ((style & PBS_MARQUEE) == 0) {
                    SendMessageW(progressBar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
                }
                break;
            case ProgressMode::Busy:
                SetWindowLongPtrW(progressBar_, GWL_STYLE, style | PBS_MARQUEE);
                SendMessageW(progressBar_, PBM_SETMARQUEE, TRUE, kMarqueeStepMs);
                ShowWindow(progressBar_, SW_SHOW);
                break;
            case ProgressMode::Counting:
                if ((style & PBS_MARQUEE) != 0) {
                    SendMessageW(progressBar_, PBM_SETMARQUEE, FALSE, 0);
                    SetWindowLongPtrW(progressBar_, GWL_STYLE, style & ~LONG_PTR{PBS_MARQUEE});
                }
                SendMessageW(progressBar_, PBM_SETRANGE32, 0, 100);
                SendMessageW(progressBar_, PBM_SETSTEP, 1, 0);
                SendMessageW(progressBar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
                ShowWindow(progressBar_, SW_SHOW);
                break;
        }
        showProgressText(mode, position);
    });
}

void Win32MainWindow::showProgressText(ProgressMode mode, int position) {
    if (progressText_ == nullptr) {
        return;
    }
    if (mode != ProgressMode::Counting) {
        ShowWindow(progressText_, SW_HIDE);
        return;
    }
    const std::wstring text = std::to_wstring(position) + L" %";
    SetWindowTextW(progressText_, text.c_str());
    ShowWindow(progressText_, SW_SHOW);
    // Screen readers read the bar's value from the bar itself.
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, progressBar_, OBJID_CLIENT, CHILDID_SELF);
}

void Win32MainWindow::applyOperationRunning(bool running) {
    onWindowThread([this, running] {
        std::vector<HWND> controls(operationButtons_, operationButtons_ + kOperationButtonCount);
        controls.push_back(backUpFirstBox_);
        controls.insert(controls.end(), deviceButtons_.begin(), deviceButtons_.end());
        HWND focus = GetFocus();
        if (running) {
            focusBeforeOperation_ =
                std::find(controls.begin(), controls.end(), focus) != controls.end() ? focus
                                                                                     : nullptr;
            // A disabled control keeps no keys; the window holds them meanwhile.
            if (focusBeforeOperation_ != nullptr) {
                SetFocus(window_);
            }
        }
        for (HWND control : controls) {
            if (control != nullptr) {
                EnableWindow(control, running ? FALSE : TRUE);
            }
        }
        if (running) {
            return;
        }
        if (focusAwaitsOperationButtons_) {
            focusFirstOperationButton();
        } else if (focusBeforeOperation_ != nullptr && IsWindowVisible(focusBeforeOperation_) &&
                   GetFocus() == window_) {
            SetFocus(focusBeforeOperation_);
        }
    });
}

void Win32MainWindow::applyCancelOffered(bool offered) {
    onWindowThread([this, offered] {
        if (cancelButton_ != nullptr) {
            ShowWindow(cancelButton_, offered ? SW_SHOW : SW_HIDE);
        }
    });
}

void Win32MainWindow::applyButtonText(int slot, const std::string& text) {
    if (slot < 0 || slot >= kOperationButtonCount) {
        return;
    }
    onWindowThread([this, slot, &text] {
        SetWindowTextW(operationButtons_[slot], wide(textWithMnemonic(text)).c_str());
    });
}

void Win32MainWindow::applyButtonVisible(int slot, bool visible) {
    if (slot < 0 || slot >= kOperationButtonCount) {
        return;
    }
    onWindowThread([this, slot, visible] {
        HWND button = operationButtons_[slot];
        // "Back up first" comes and goes with "Update", and comes after it in the focus order.
        std::vector<HWND> shownAlike = {button};
        if (slot == SlotUpdate) {
            shownAlike.push_back(backUpFirstBox_);
        }
        if (!visible) {
            std::reverse(shownAlike.begin(), shownAlike.end());
        }
        for (HWND control : shownAlike) {
            if (!visible && GetFocus() == control) {
                // Hidden, it would leave the focus with the window, where no key reaches a
                // button.
                moveFocus(true);
            }
            ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
        }
        if (visible && focusAwaitsOperationButtons_) {
            focusFirstOperationButton();
        }
    });
}

void Win32MainWindow::applyDeviceButton(uint32_t kindIndex, bool visible, int x, int y) {
    if (kindIndex >= deviceButtons_.size() || deviceButtons_[kindIndex] == nullptr) {
        return;
    }
    onWindowThread([this, kindIndex, visible, x, y] {
        HWND button = deviceButtons_[kindIndex];
        // Disabled while the selection runs, it had the focus before.
        if (GetFocus() == button || button == focusBeforeOperation_) {
            focusBeforeOperation_ = nullptr;
            // The kind's first operation button takes the focus once shown, as in the Qt
            // window; meanwhile the window keeps it, not a hidden button.
            SetFocus(window_);
            focusAwaitsOperationButtons_ = true;
        }
        ShowWindow(button, SW_HIDE);
        if (visible) {
            SetWindowPos(button, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            ShowWindow(button, SW_SHOW);
        }
    });
}

std::optional<std::string> Win32MainWindow::runFileDialog(const FileDialogRules& rules,
                                                          std::string_view initialPath) {
    std::optional<std::string> chosen;
    onWindowThread([this, &rules, initialPath, &chosen] {
        const std::optional<std::wstring> path =
            showFileDialog(window_, rules, pathFromUtf8(initialPath).wstring());
        if (path) {
            chosen = utf8FromPath(std::filesystem::path(*path));
        }
    });
    return chosen;
}

}  // namespace orvanta
