// orvanta-tool.exe: the window on the real USB HID devices.
#include <windows.h>

#include "app/win32/Win32ToolApp.h"
#include "devices/HidapiBackend.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    static orvanta::HidapiBackend backend;
    orvanta::runWin32ToolWindow(instance, backend);
}
