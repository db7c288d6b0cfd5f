// orvanta-tool: the window on the real USB HID devices.
#include "app/qt/ToolWindowApp.h"
#include "devices/HidapiBackend.h"

int main(int argc, char** argv) {
    static orvanta::HidapiBackend backend;
    orvanta::runToolWindow(argc, argv, backend);
}
