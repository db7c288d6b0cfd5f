// orvanta-window-probe.exe: reads back what the running window of orvanta-tool shows, from
// another process in the same Wine prefix or Windows session, for the window's test script.
//   orvanta-window-probe [--wait-status TEXT]
// finds the window of class OrvantaToolMainWindow (waiting for it, and with --wait-status
// until the status text is TEXT), then prints one line per fact:
//   window X Y WIDTH HEIGHT client WIDTH HEIGHT topmost 0|1 sizing 0|1 maximize 0|1 minimize 0|1
//   control ID CLASS VISIBLE X Y WIDTH HEIGHT CENTRE_X CENTRE_Y TEXT   (client; centre on screen)
//   parts EDGE EDGE
//   status TEXT / version TEXT     (the status bar's two parts)
//   progress visible 0|1 marquee 0|1 position N
// Exit status 1 when the window or the awaited text does not come within the attempts.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kAttempts = 400;
constexpr int kAttemptPauseMs = 50;
constexpr int kStatusBarIdentifier = 211;
constexpr int kProgressBarIdentifier = 221;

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
                utf8(windowText(control)).c_str());
    return TRUE;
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
    }
    if (HWND bar = GetDlgItem(window, kProgressBarIdentifier)) {
        std::printf("progress visible %d marquee %d position %d\n", IsWindowVisible(bar) ? 1 : 0,
                    (GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE) ? 1 : 0,
                    static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::wstring awaited;
    const bool waiting = argc == 3 && std::string(argv[1]) == "--wait-status";
    if (waiting) {
        awaited = wide(argv[2]);
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: orvanta-window-probe [--wait-status TEXT]\n");
        return 2;
    }
    HWND window = findWindow(waiting ? &awaited : nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "orvanta-window-probe: no window%s%s\n",
                     waiting ? " with the status " : "", waiting ? argv[2] : "");
        if (HWND any = FindWindowW(L"OrvantaToolMainWindow", nullptr)) {
            printWindow(any);
        }
        return 1;
    }
    printWindow(window);
    return 0;
}
