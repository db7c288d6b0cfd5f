#include "app/win32/Win32MainWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "app/ButtonMnemonics.h"
#include "app/ClientHeight.h"
#include "app/RequestDispatcher.h"
#include "app/WindowLayout.h"
#include "app/win32/PictureResources.h"
#include "app/win32/RegistryFolder.h"
#include "app/win32/SessionInterrupts.h"
#include "app/win32/Win32FileDialog.h"
#include "app/win32/Win32FolderDialog.h"
#include "app/win32/WindowDpi.h"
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
    if (statusFont_ != nullptr) {
        DeleteObject(statusFont_);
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

    // Sized for the primary screen's DPI, then for the window's own once it has one.
    dpi_ = dpiOfScreen();
    const WindowPlace place =
        centredWindowPlace(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                           scaled(kWindowWidthPx), scaled(kWindowHeightPx));
    window_ = CreateWindowExW(WS_EX_TOPMOST, kClassName, kTitle, kWindowStyle, place.x, place.y,
                              scaled(kWindowWidthPx), scaled(kWindowHeightPx), nullptr, nullptr,
                              instance, this);
    if (window_ == nullptr) {
        return false;
    }
    dpi_ = dpiOfWindow(window_);
    fitWindowToCells();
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
        operationButtons_[slot] = createControl(L"BUTTON", wide(textWithMnemonic(place.text)),
                                                WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON | shown,
                                                place, kFirstOperationIdentifier + slot);
        if (operationButtons_[slot] == nullptr) {
            return false;
        }
    }
    if (!createBackUpFirstBox()) {
        return false;
    }
    progressBar_ =
        createControl(PROGRESS_CLASSW, L"", WS_CHILD, kProgressBarPlacePx, kProgressBarIdentifier);
    if (progressBar_ == nullptr) {
        return false;
    }
    // Esc is its key; a letter of its own could press it while hidden.
    cancelButton_ = createPushButton(kCancelPlace, kCancelIdentifier, wide(kCancelPlace.text), 0);
    progressText_ = createControl(L"STATIC", L"", WS_CHILD | SS_CENTER, kProgressTextPlacePx,
                                  kProgressTextIdentifier);
    createDeviceButtons();
    attachPictures();
    makeButtonFont();
    makeStatusFont();
    focusToRestore_ = operationButtons_[SlotFindDevices];
    SetFocus(focusToRestore_);
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
    return true;
}

HWND Win32MainWindow::createPushButton(const ButtonPlace& place, int identifier,
                                       const std::wstring& text, DWORD shown) {
    return createControl(L"BUTTON", text, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON | shown, place,
                         identifier);
}

bool Win32MainWindow::createBackUpFirstBox() {
    const ButtonPlace& place = kBackUpFirstPlace;
    backUpFirstBox_ =
        createControl(L"BUTTON", wide(textWithMnemonic(place.text)),
                      WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, place, kBackUpFirstIdentifier);
    return backUpFirstBox_ != nullptr;
}

void Win32MainWindow::onBackUpFirstClicked() {
    const bool ticked = SendMessageW(backUpFirstBox_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const bool stays = backUpFirst_->toggled(ticked, [this]() -> std::optional<std::string> {
        const std::optional<std::wstring> folder = showFolderDialog(window_, kBackUpFolderTitle);
        holdAnnouncementsUntilActive();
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
    placeStatusParts();
    const std::wstring version = wide(versionText());
    SendMessageW(statusBar_, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(version.c_str()));
    createStatusTip();
}

void Win32MainWindow::createDeviceButtons() {
    const DeviceCatalogue& kinds = catalogue();
    for (uint32_t i = 0; i < kinds.size(); ++i) {
        // The caption stays behind the picture: it is the button's name for screen readers.
        const std::wstring name = wide(kinds.kindAt(i).displayName);
        deviceButtons_[i] =
            createControl(L"BUTTON", name, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON | BS_BITMAP,
                          {0, 0, kDeviceButtonWidthPx, kDeviceButtonHeightPx, nullptr},
                          kFirstDeviceIdentifier + kDeviceIdentifierStep * static_cast<int>(i));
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
            if (LOWORD(wParam) != WA_INACTIVE) {
                releaseHeldAnnouncements();
            }
            return 0;
        case WM_TIMER:
            if (wParam != kHeldAnnouncementTimer) {
                return DefWindowProcW(window_, message, wParam, lParam);
            }
            releaseHeldAnnouncements();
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
        case WM_SIZE:
            // The status bar keeps to the bottom edge only when told of the new size.
            if (statusBar_ != nullptr) {
                SendMessageW(statusBar_, WM_SIZE, 0, 0);
                placeStatusParts();
            }
            return 0;
        case WM_DPICHANGED: {
            // Moved to a screen of another DPI, or its DPI changed: the suggested place, and
            // everything made again at the new DPI.
            dpi_ = HIWORD(wParam);
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            applyDpi();
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_CLOSE:
            // During a transfer the close waits for it; applyHeldClose asks again.
            if (mayCloseNow()) {
                DestroyWindow(window_);
            }
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (wParam != FALSE) {
                endWithSession();
            }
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
        announceStatus(!text.empty());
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
            moveControl(button, x, y);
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
        holdAnnouncementsUntilActive();
        if (path) {
            chosen = utf8FromPath(std::filesystem::path(*path));
        }
    });
    return chosen;
}

void Win32MainWindow::applyHeldClose() {
    heldCloseDue_.store(true);
    PostMessageW(window_, WM_CLOSE, 0, 0);
}

void Win32MainWindow::endWithSession() {
    interruptWindowTransfer();
    if (!mayCloseNow()) {
        takeSentMessagesUntil(heldCloseDue_);
    }
    DestroyWindow(window_);
}

void Win32MainWindow::applyDeviceCellsInUse(int cellCount) {
    onWindowThread([this, cellCount] {
        deviceCellsInUse_ = cellCount;
        fitWindowToCells();
    });
}

int Win32MainWindow::scaled(int layoutPx) const {
    return scaledPx(layoutPx, dpi_);
}

HWND Win32MainWindow::createControl(const wchar_t* className, const std::wstring& text, DWORD style,
                                    const ButtonPlace& place, int identifier) {
    HWND control = CreateWindowExW(0, className, text.c_str(), style, scaled(place.x),
                                   scaled(place.y), scaled(place.width), scaled(place.height),
                                   window_, identifierOf(identifier), instance_, nullptr);
    if (control != nullptr) {
        controlPlaces_.push_back({control, place});
    }
    return control;
}

void Win32MainWindow::moveControl(HWND control, int x, int y) {
    for (ControlPlace& kept : controlPlaces_) {
        if (kept.control == control) {
            kept.place.x = x;
            kept.place.y = y;
        }
    }
    SetWindowPos(control, nullptr, scaled(x), scaled(y), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32MainWindow::makeButtonFont() {
    HFONT font = CreateFontW(scaled(kButtonFontCellHeightPx), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                             FALSE, OEM_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Arial");
    std::vector<HWND> texts(std::begin(operationButtons_),
                            std::begin(operationButtons_) + kOperationButtonCount);
    texts.push_back(backUpFirstBox_);
    texts.push_back(cancelButton_);
    texts.push_back(progressText_);
    for (HWND control : texts) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    // The controls no longer use the old font once given the new one.
    if (buttonFont_ != nullptr) {
        DeleteObject(buttonFont_);
    }
    buttonFont_ = font;
}

void Win32MainWindow::makeStatusFont() {
    HFONT font = createStatusFont(dpi_);
    if (font == nullptr || statusBar_ == nullptr) {
        if (font != nullptr) {
            DeleteObject(font);
        }
        return;
    }
    // The bar takes its height from its font at its next size.
    SendMessageW(statusBar_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessageW(statusBar_, WM_SIZE, 0, 0);
    if (statusFont_ != nullptr) {
        DeleteObject(statusFont_);
    }
    statusFont_ = font;
}

void Win32MainWindow::attachPictures() {
    const DeviceCatalogue& kinds = catalogue();
    for (uint32_t i = 0; i < deviceButtons_.size(); ++i) {
        if (deviceButtons_[i] == nullptr) {
            continue;
        }
        // A picture that cannot be loaded leaves the button without one.
        HIMAGELIST list = pictureListAt(instance_, kinds.pictureIdOf(i), dpi_);
        BUTTON_IMAGELIST attached{list, {0, 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_CENTER};
        SendMessageW(deviceButtons_[i], BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&attached));
        if (imageLists_[i] != nullptr) {
            ImageList_Destroy(imageLists_[i]);
        }
        imageLists_[i] = list;
        InvalidateRect(deviceButtons_[i], nullptr, TRUE);
    }
}

void Win32MainWindow::placeStatusParts() {
    RECT client{};
    GetClientRect(window_, &client);
    int partEdges[2] = {client.right - scaled(kVersionPartWidthPx), -1};
    SendMessageW(statusBar_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(partEdges));
}

void Win32MainWindow::fitWindowToCells() {
    RECT statusBar{};
    if (statusBar_ != nullptr) {
        GetWindowRect(statusBar_, &statusBar);
    }
    const int needed = clientHeightFor(deviceCellsInUse_,
                                       layoutPxCovering(statusBar.bottom - statusBar.top, dpi_));
    RECT outer{};
    GetWindowRect(window_, &outer);
    RECT client{};
    GetClientRect(window_, &client);
    // The frame as the system draws it, whatever its metrics at this DPI (Wine keeps them at
    // 96 DPI): the client area is the layout's width scaled.
    const int frameWidth = (outer.right - outer.left) - client.right;
    const int frameHeight = (outer.bottom - outer.top) - client.bottom;
    int height = scaled(kWindowHeightPx);
    if (needed > kClientHeightPx) {
        height = std::max(height, scaled(needed) + frameHeight);
    }
    SetWindowPos(window_, nullptr, 0, 0, scaled(kClientWidthPx) + frameWidth, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32MainWindow::applyDpi() {
    makeButtonFont();
    makeStatusFont();
    attachPictures();
    for (const ControlPlace& kept : controlPlaces_) {
        const ButtonPlace& place = kept.place;
        SetWindowPos(kept.control, nullptr, scaled(place.x), scaled(place.y), scaled(place.width),
                     scaled(place.height), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    fitWindowToCells();
    if (statusBar_ != nullptr) {
        SendMessageW(statusBar_, WM_SIZE, 0, 0);
        placeStatusParts();
    }
    InvalidateRect(window_, nullptr, TRUE);
}

}  // namespace orvanta
