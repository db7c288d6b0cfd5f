// orvanta-window-probe.exe: reads back what the running window of orvanta-tool shows, from
// another process in the same Wine prefix or Windows session, for the window's test script.
//   orvanta-window-probe [--wait-status TEXT [--close HELD | --end-session] |
//                         --announcements TEXT | --dpi-changed DPI]
// finds the window of class OrvantaToolMainWindow (waiting for it, and with --wait-status
// until the status text is TEXT); with --close it then posts WM_CLOSE to it and waits until
// the status text is HELD. It prints one line per fact:
//   window X Y WIDTH HEIGHT client WIDTH HEIGHT topmost 0|1 sizing 0|1 maximize 0|1 minimize 0|1
//   control ID CLASS VISIBLE X Y WIDTH HEIGHT CENTRE_X CENTRE_Y TEXT   (client; centre on screen;
//                                  a button's text as it reads, without the mnemonic's "&")
//   keys ID tabstop 0|1 mnemonic LETTER|-     (for each control, in the same order)
//   checked ID 0|1                 (for each check box)
//   enabled ID 0|1                 (for each control, after its keys line)
//   parts EDGE EDGE
//   status TEXT / version TEXT     (the status bar's two parts)
//   tooltip TEXT                   (the explanation: the tooltip of the status bar's first part)
//   description TEXT               (the status bar's accessible description)
//   progress visible 0|1 marquee 0|1 position N
//   focus ID|window|none           (the control with the keyboard focus)
//   cues focus 0|1 accel 0|1       (1: focus rectangles / mnemonic underlines are drawn)
// With --announcements it first prints "watching", then, until the status text is TEXT and a
// moment longer, one line per event the status bar raises for screen readers:
//   announced name|live TEXT       (EVENT_OBJECT_NAMECHANGE / _LIVEREGIONCHANGED; the text then)
//   announced while inactive name|live TEXT   (also, when the window was not the foreground one)
// With --end-session it instead sends the window WM_QUERYENDSESSION and WM_ENDSESSION (a log
// off), waits for the answers and prints only:
//   session allowed 0|1 window left 0|1
// With --dpi-changed it first tells the window that its DPI is now DPI (WM_DPICHANGED, the
// suggested rectangle its place with the size scaled from 96 DPI) and prints what it shows then.
// Exit status 1 when the window or the awaited text does not come within the attempts.
#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

namespace {

constexpr int kAttempts = 400;
constexpr int kAttemptPauseMs = 50;
constexpr int kStatusBarIdentifier = 211;
constexpr int kProgressBarIdentifier = 221;
// How long events are still taken once the awaited status shows: they come asynchronously.
constexpr int kLateEventAttempts = 10;
// A screen-reader event of the window's process, passed from the hook to the probe's loop.
constexpr UINT kEventMessage = WM_APP + 1;
// How long the window may take to answer the session's end: it first ends its transfer.
constexpr UINT kSessionAnswerMs = 20000;

std::string utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                        nullptr, nullptr);
    return result;
}

std::wstring wide(const char* text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), size);
    return result;
}

// Memory in the window's process, for the status bar messages whose answers travel through a
// pointer: the system carries them between processes for no control of the common controls.
class RemoteBuffer {
  public:
    RemoteBuffer(HWND window, SIZE_T size) : size_(size) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                               processId);
        if (process_ != nullptr) {
            address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
        }
    }
    ~RemoteBuffer() {
        if (address_ != nullptr) {
            VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        }
        if (process_ != nullptr) {
            CloseHandle(process_);
        }
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    LPARAM address() const { return reinterpret_cast<LPARAM>(address_); }
    bool valid() const { return address_ != nullptr; }
    bool write(const void* bytes, SIZE_T size) const {
        SIZE_T written = 0;
        return size <= size_ &&
               WriteProcessMemory(process_, address_, bytes, size, &written) != FALSE &&
               written == size;
    }
    std::vector<char> read() const {
        std::vector<char> bytes(size_, '\0');
        SIZE_T got = 0;
        ReadProcessMemory(process_, address_, bytes.data(), size_, &got);
        return bytes;
    }

  private:
    SIZE_T size_;
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
};

std::wstring statusPart(HWND statusBar, int part) {
    const LRESULT lengths = SendMessageW(statusBar, SB_GETTEXTLENGTHW, part, 0);
    const SIZE_T chars = LOWORD(lengths) + 1;
    RemoteBuffer buffer(statusBar, chars * sizeof(wchar_t));
    if (!buffer.valid()) {
        return L"?";
    }
    SendMessageW(statusBar, SB_GETTEXTW, part, buffer.address());
    const std::vector<char> bytes = buffer.read();
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), chars - 1);
}

// The tooltip window the main window owns.
struct OwnedTooltip {
    HWND owner;
    HWND found = nullptr;
};

BOOL CALLBACK findOwnedTooltip(HWND candidate, LPARAM search) {
    auto* wanted = reinterpret_cast<OwnedTooltip*>(search);
    wchar_t className[64] = {};
    GetClassNameW(candidate, className, 64);
    if (lstrcmpiW(className, TOOLTIPS_CLASSW) == 0 &&
        GetWindow(candidate, GW_OWNER) == wanted->owner) {
        wanted->found = candidate;
        return FALSE;
    }
    return TRUE;
}

// The text of the status bar's first part's tool (id 1), read in the window's process.
std::wstring statusTooltip(HWND window, HWND statusBar) {
    OwnedTooltip search{window};
    EnumWindows(findOwnedTooltip, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) {
        return L"?";
    }
    constexpr SIZE_T kChars = 4096;
    RemoteBuffer buffer(search.found, sizeof(TOOLINFOW) + kChars * sizeof(wchar_t));
    if (!buffer.valid()) {
        return L"?";
    }
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = statusBar;
    tool.uId = 1;
    tool.lpszText = reinterpret_cast<wchar_t*>(buffer.address() + sizeof(TOOLINFOW));
    buffer.write(&tool, sizeof tool);
    SendMessageW(search.found, TTM_GETTEXTW, kChars, buffer.address());
    const std::vector<char> bytes = buffer.read();
    const auto* text = reinterpret_cast<const wchar_t*>(bytes.data() + sizeof(TOOLINFOW));
    return std::wstring(text, wcsnlen(text, kChars - 1));
}

// What a screen reader reads as the status bar's description.
std::wstring accessibleDescription(HWND statusBar) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccessible* accessible = nullptr;
    std::wstring text;
    if (SUCCEEDED(AccessibleObjectFromWindow(statusBar, OBJID_CLIENT, IID_IAccessible,
                                             reinterpret_cast<void**>(&accessible)))) {
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR description = nullptr;
        if (accessible->get_accDescription(self, &description) == S_OK && description != nullptr) {
            text = description;
            SysFreeString(description);
        }
        accessible->Release();
    }
    CoUninitialize();
    return text;
}

std::wstring windowText(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// True once the window's thread waits for input: its controls are all made by then, since the
// window is shown before they are.
bool startedUp(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (process == nullptr) {
        return false;
    }
    const bool idle = WaitForInputIdle(process, 0) == 0;
    CloseHandle(process);
    return idle;
}

HWND findWindow(const std::wstring* awaitedStatus) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        HWND window = FindWindowW(L"OrvantaToolMainWindow", nullptr);
        if (window != nullptr && startedUp(window)) {
            if (awaitedStatus == nullptr) {
                return window;
            }
            HWND statusBar = GetDlgItem(window, kStatusBarIdentifier);
            if (statusBar != nullptr && statusPart(statusBar, 0) == *awaitedStatus) {
                return window;
            }
        }
        Sleep(kAttemptPauseMs);
    }
    return nullptr;
}

bool isButton(HWND control) {
    wchar_t className[64] = {};
    GetClassNameW(control, className, 64);
    return lstrcmpiW(className, L"Button") == 0;
}

// A button's text as it reads: "&" marks the next letter as the mnemonic, "&&" is an "&".
struct ButtonText {
    std::wstring text;
    wchar_t mnemonic = 0;
};

ButtonText readButtonText(const std::wstring& marked) {
    ButtonText read;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        if (marked[i] == L'&' && i + 1 < marked.size()) {
            ++i;
            if (marked[i] != L'&' && read.mnemonic == 0) {
                read.mnemonic = static_cast<wchar_t>(std::towupper(marked[i]));
            }
        }
        read.text += marked[i];
    }
    return read;
}

std::wstring shownText(HWND control) {
    return isButton(control) ? readButtonText(windowText(control)).text : windowText(control);
}

BOOL CALLBACK printControl(HWND control, LPARAM mainWindow) {
    wchar_t className[64] = {};
    GetClassNameW(control, className, 64);
    RECT place{};
    GetWindowRect(control, &place);
    const POINT centre{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    MapWindowPoints(nullptr, reinterpret_cast<HWND>(mainWindow), reinterpret_cast<POINT*>(&place),
                    2);
    std::printf("control %d %s %d %ld %ld %ld %ld %ld %ld %s\n", GetDlgCtrlID(control),
                utf8(className).c_str(), IsWindowVisible(control) ? 1 : 0, place.left, place.top,
                place.right - place.left, place.bottom - place.top, centre.x, centre.y,
                utf8(shownText(control)).c_str());
    return TRUE;
}

BOOL CALLBACK printKeys(HWND control, LPARAM) {
    const wchar_t mnemonic = isButton(control) ? readButtonText(windowText(control)).mnemonic : 0;
    std::printf("keys %d tabstop %d mnemonic %s\n", GetDlgCtrlID(control),
                (GetWindowLongPtrW(control, GWL_STYLE) & WS_TABSTOP) ? 1 : 0,
                mnemonic != 0 ? utf8(std::wstring(1, mnemonic)).c_str() : "-");
    std::printf("enabled %d %d\n", GetDlgCtrlID(control), IsWindowEnabled(control) ? 1 : 0);
    const LONG_PTR type = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
    if (isButton(control) && (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX)) {
        std::printf("checked %d %d\n", GetDlgCtrlID(control),
                    SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
    }
    return TRUE;
}

void printFocus(HWND window) {
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    HWND focus = nullptr;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread)) {
        focus = thread.hwndFocus;
    }
    if (focus == window) {
        std::printf("focus window\n");
    } else if (focus != nullptr && IsChild(window, focus)) {
        std::printf("focus %d\n", GetDlgCtrlID(focus));
    } else {
        std::printf("focus none\n");
    }
    const LRESULT hidden = SendMessageW(focus != nullptr ? focus : window, WM_QUERYUISTATE, 0, 0);
    std::printf("cues focus %d accel %d\n", (hidden & UISF_HIDEFOCUS) ? 0 : 1,
                (hidden & UISF_HIDEACCEL) ? 0 : 1);
}

void printWindow(HWND window) {
    RECT outer{};
    GetWindowRect(window, &outer);
    RECT client{};
    GetClientRect(window, &client);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    std::printf(
        "window %ld %ld %ld %ld client %ld %ld topmost %d sizing %d maximize %d minimize %d\n",
        outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top, client.right,
        client.bottom, (exStyle & WS_EX_TOPMOST) ? 1 : 0, (style & WS_THICKFRAME) ? 1 : 0,
        (style & WS_MAXIMIZEBOX) ? 1 : 0, (style & WS_MINIMIZEBOX) ? 1 : 0);
    EnumChildWindows(window, printControl, reinterpret_cast<LPARAM>(window));
    EnumChildWindows(window, printKeys, 0);

    if (HWND statusBar = GetDlgItem(window, kStatusBarIdentifier)) {
        RemoteBuffer edges(statusBar, 2 * sizeof(int));
        if (edges.valid()) {
            SendMessageW(statusBar, SB_GETPARTS, 2, edges.address());
            const std::vector<char> bytes = edges.read();
            const int* edge = reinterpret_cast<const int*>(bytes.data());
            std::printf("parts %d %d\n", edge[0], edge[1]);
        }
        std::printf("status %s\n", utf8(statusPart(statusBar, 0)).c_str());
        std::printf("version %s\n", utf8(statusPart(statusBar, 1)).c_str());
        std::printf("tooltip %s\n", utf8(statusTooltip(window, statusBar)).c_str());
        std::printf("description %s\n", utf8(accessibleDescription(statusBar)).c_str());
    }
    if (HWND bar = GetDlgItem(window, kProgressBarIdentifier)) {
        std::printf("progress visible %d marquee %d position %d\n", IsWindowVisible(bar) ? 1 : 0,
                    (GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE) ? 1 : 0,
                    static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0)));
    }
    printFocus(window);
}

// Runs on the probe's thread while it waits for messages.
void CALLBACK onEvent(HWINEVENTHOOK, DWORD event, HWND source, LONG object, LONG child, DWORD,
                      DWORD) {
    if (object == OBJID_CLIENT && child == CHILDID_SELF) {
        PostThreadMessageW(GetCurrentThreadId(), kEventMessage, event,
                           reinterpret_cast<LPARAM>(source));
    }
}

// Prints the status bar's events until the status is awaited and a moment longer; false when
// the status did not come.
bool watchAnnouncements(HWND window, const std::wstring& awaited) {
    HWND statusBar = GetDlgItem(window, kStatusBarIdentifier);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_LIVEREGIONCHANGED,
                                         nullptr, onEvent, processId, 0, WINEVENT_OUTOFCONTEXT);
    if (hook == nullptr || statusBar == nullptr) {
        std::fprintf(stderr, "orvanta-window-probe: no event hook\n");
        return false;
    }
    std::printf("watching\n");
    std::fflush(stdout);
    int lateAttempts = -1;
    for (int attempt = 0; attempt < kAttempts && lateAttempts != 0; ++attempt) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kAttemptPauseMs, QS_ALLINPUT);
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            const bool ours = message.message == kEventMessage &&
                              reinterpret_cast<HWND>(message.lParam) == statusBar;
            if (ours && (message.wParam == EVENT_OBJECT_NAMECHANGE ||
                         message.wParam == EVENT_OBJECT_LIVEREGIONCHANGED)) {
                const char* kind = message.wParam == EVENT_OBJECT_NAMECHANGE ? "name" : "live";
                const std::string text = utf8(statusPart(statusBar, 0));
                std::printf("announced %s %s\n", kind, text.c_str());
                if (!text.empty() && GetForegroundWindow() != window) {
                    std::printf("announced while inactive %s %s\n", kind, text.c_str());
                }
            }
            DispatchMessageW(&message);
        }
        if (lateAttempts > 0) {
            --lateAttempts;
        } else if (lateAttempts < 0 && statusPart(statusBar, 0) == awaited) {
            lateAttempts = kLateEventAttempts;
        }
    }
    UnhookWinEvent(hook);
    return lateAttempts == 0;
}

// Sends WM_DPICHANGED as the system would; its rectangle lives in the window's process.
bool tellDpiChanged(HWND window, int dpi) {
    RECT outer{};
    GetWindowRect(window, &outer);
    const RECT suggested{outer.left, outer.top, outer.left + MulDiv(350, dpi, 96),
                         outer.top + MulDiv(235, dpi, 96)};
    RemoteBuffer rectangle(window, sizeof suggested);
    if (!rectangle.valid() || !rectangle.write(&suggested, sizeof suggested)) {
        return false;
    }
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), rectangle.address());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::wstring awaited;
    std::wstring held;
    const std::string option = argc >= 3 ? argv[1] : "";
    const bool waiting = option == "--wait-status";
    const bool watching = option == "--announcements";
    const bool rescaling = option == "--dpi-changed" && argc == 3;
    const std::string then = argc >= 4 ? argv[3] : "";
    const bool closing = waiting && argc == 5 && then == "--close";
    const bool endingSession = waiting && argc == 4 && then == "--end-session";
    if ((waiting || watching) && (argc == 3 || closing || endingSession)) {
        awaited = wide(argv[2]);
        if (closing) {
            held = wide(argv[4]);
        }
    } else if (argc != 1 && !rescaling) {
        std::fprintf(stderr,
                     "usage: orvanta-window-probe [--wait-status TEXT [--close HELD | "
                     "--end-session] | --announcements TEXT | --dpi-changed DPI]\n");
        return 2;
    }
    HWND window = findWindow(waiting ? &awaited : nullptr);
    if (window != nullptr && rescaling && !tellDpiChanged(window, std::atoi(argv[2]))) {
        std::fprintf(stderr, "orvanta-window-probe: cannot tell the window of a new DPI\n");
        return 1;
    }
    if (window != nullptr && watching && !watchAnnouncements(window, awaited)) {
        std::fprintf(stderr, "orvanta-window-probe: the status did not become %s\n", argv[2]);
        printWindow(window);
        return 1;
    }
    if (window == nullptr) {
        std::fprintf(stderr, "orvanta-window-probe: no window%s%s\n",
                     waiting ? " with the status " : "", waiting ? argv[2] : "");
        if (HWND any = FindWindowW(L"OrvantaToolMainWindow", nullptr)) {
            printWindow(any);
        }
        return 1;
    }
    if (closing) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        window = findWindow(&held);
        if (window == nullptr) {
            std::fprintf(stderr, "orvanta-window-probe: closed, no window with the status %s\n",
                         argv[4]);
            return 1;
        }
    }
    if (endingSession) {
        DWORD_PTR allowed = 0;
        SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                            kSessionAnswerMs, &allowed);
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL,
                            kSessionAnswerMs, &ignored);
        std::printf("session allowed %d window left %d\n", allowed != 0 ? 1 : 0,
                    IsWindow(window) ? 1 : 0);
        return 0;
    }
    printWindow(window);
    return 0;
}
