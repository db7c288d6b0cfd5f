// The keyboard part of Win32MainWindow: the focus order, the keys that move and press, and the
// focus kept while another window is active.
#include <algorithm>

#include "app/RequestDispatcher.h"
#include "app/WindowLayout.h"
#include "app/win32/Win32MainWindow.h"

namespace orvanta {

namespace {

bool keyDown(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

// Bit 30 of a key message: the key was down already, the message is a repeat.
bool repeated(const MSG& message) {
    return (message.lParam & (LPARAM{1} << 30)) != 0;
}

}  // namespace

bool Win32MainWindow::takeKeyboardMessage(MSG& message) {
    if (window_ == nullptr || (message.hwnd != window_ && !IsChild(window_, message.hwnd))) {
        return false;
    }
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
        showKeyboardCues();
    }
    if (message.message == WM_KEYDOWN && takeNavigationKey(message)) {
        return true;
    }
    // Space on a button, Alt+letter, and Esc, which comes as IDCANCEL without a control and
    // so presses nothing. It translates and dispatches what it does not take.
    return IsDialogMessageW(window_, &message) != FALSE;
}

// Tab and Enter are the window's own: the dialog manager would follow the creation order
// and press only a default button.
bool Win32MainWindow::takeNavigationKey(const MSG& message) {
    switch (message.wParam) {
        case VK_TAB:
            moveFocus(!keyDown(VK_SHIFT));
            return true;
        case VK_RIGHT:
        case VK_DOWN:
            moveFocus(true);
            return true;
        case VK_LEFT:
        case VK_UP:
            moveFocus(false);
            return true;
        case VK_RETURN: {
            if (keyDown(VK_SHIFT) || keyDown(VK_CONTROL)) {
                return false;
            }
            const std::vector<HWND> chain = focusChain();
            HWND focus = GetFocus();
            if (repeated(message) || std::find(chain.begin(), chain.end(), focus) == chain.end()) {
                return true;
            }
            if (focus == backUpFirstBox_) {
                // Ticks the box as a click does, which a bare BN_CLICKED would not.
                SendMessageW(focus, BM_CLICK, 0, 0);
            } else {
                SendMessageW(window_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
                             reinterpret_cast<LPARAM>(focus));
            }
            return true;
        }
        default:
            return false;
    }
}

std::vector<HWND> Win32MainWindow::focusChain() const {
    std::vector<HWND> all = {operationButtons_[SlotFindDevices]};
    all.insert(all.end(), deviceButtons_.begin(), deviceButtons_.end());
    for (int slot = SlotFindDevices + 1; slot < kOperationButtonCount; ++slot) {
        all.push_back(operationButtons_[slot]);
        if (slot == SlotUpdate) {
            all.push_back(backUpFirstBox_);
        }
    }
    std::vector<HWND> shown;
    for (HWND control : all) {
        if (control != nullptr && IsWindowVisible(control) && IsWindowEnabled(control)) {
            shown.push_back(control);
        }
    }
    return shown;
}

// From outside the chain (the window itself has the focus) forward starts at the first.
void Win32MainWindow::moveFocus(bool forward) {
    const std::vector<HWND> chain = focusChain();
    if (chain.empty()) {
        return;
    }
    focusAwaitsOperationButtons_ = false;
    const auto at = std::find(chain.begin(), chain.end(), GetFocus());
    const std::size_t count = chain.size();
    std::size_t next = forward ? 0 : count - 1;
    if (at != chain.end()) {
        const auto index = static_cast<std::size_t>(at - chain.begin());
        next = forward ? (index + 1) % count : (index + count - 1) % count;
    }
    SetFocus(chain[next]);
}

void Win32MainWindow::focusFirstOperationButton() {
    for (int slot = SlotFindDevices + 1; slot < kOperationButtonCount; ++slot) {
        // A disabled one cannot take it: the operation running then ends by giving it.
        if (IsWindowVisible(operationButtons_[slot]) && IsWindowEnabled(operationButtons_[slot])) {
            SetFocus(operationButtons_[slot]);
            focusAwaitsOperationButtons_ = false;
            return;
        }
    }
}

// Windows shows focus rectangles and underlined mnemonics once a key is pressed.
void Win32MainWindow::showKeyboardCues() {
    constexpr WORD cues = UISF_HIDEFOCUS | UISF_HIDEACCEL;
    if ((SendMessageW(window_, WM_QUERYUISTATE, 0, 0) & cues) != 0) {
        SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, cues), 0);
    }
}

// A window activates with the focus on itself; its button takes it back, as in a dialog.
void Win32MainWindow::onActivate(WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus)) {
            focusToRestore_ = focus;
        }
        return;
    }
    HWND target = focusToRestore_;
    if (target == nullptr || !IsWindowVisible(target)) {
        target = operationButtons_[SlotFindDevices];
    }
    SetFocus(focusAwaitsOperationButtons_ || target == nullptr ? window_ : target);
}

}  // namespace orvanta
