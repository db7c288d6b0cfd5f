#pragma once
// Connects the window thread to the one worker thread. The window thread only stores 1
// into request flags; the worker serves the first set flag, then clears them all.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/BootloaderKinds.h"
#include "app/WakeCounter.h"
#include "devices/WaitCancel.h"
#include "firmware/UpdateOptions.h"

namespace orvanta {

class DeviceCatalogue;
class MainWindow;
class Pause;
struct ToolServices;

// The numbered requests; slot 7 has no button and does nothing.
enum RequestSlot : int {
    SlotFindDevices = 0,
    SlotUpdate = 1,
    SlotSavePresets = 2,
    SlotSaveBankB = 3,
    SlotLoadPresets = 4,
    SlotLoadBankB = 5,
    SlotLoadWavetables = 6,
    SlotNone = 7,
};

class RequestDispatcher {
  public:
    static constexpr int kSlotCount = 8;
    static constexpr int kUpdateWaitLimitMs = UpdateOptions::kDefaultBootloaderWaitMs;
    static constexpr int kBootloaderCheckPauseMs = UpdateOptions::kBootloaderCheckPauseMs;

    RequestDispatcher(DeviceCatalogue& catalogue, MainWindow& window, ToolServices& services,
                      Pause& pause);
    ~RequestDispatcher();
    RequestDispatcher(const RequestDispatcher&) = delete;
    RequestDispatcher& operator=(const RequestDispatcher&) = delete;

    // Window thread: a click on an operation button or on kind i's device button.
    void request(int slot);
    void requestDevice(uint32_t kindIndex);

    // Starts the worker thread running run(); true when it was created.
    bool start();
    // Ends the worker after its current handler and joins it.
    void stop();
    // The worker's loop: serves requests until stop(); sleeps while no flag is set.
    void run();
    // One pass of the loop: serves the first set flag, if any; true when a handler ran.
    bool servePass();
    void clearAll();

    int32_t selectionState() const { return selectionState_; }

    // Handlers, run by the worker.
    void findDevices();
    void selectDevice(uint32_t kindIndex);
    // As a press of the kind's button by a front end that names the kind instead: one that
    // was not found ends with "Device not found".
    void selectNamedKind(uint32_t kindIndex);
    void updateFirmware();
    void savePresets();
    void saveBankB();
    void loadPresets();
    void loadBankB();
    void loadWavetables();
    void doNothing() {}

    // "Back up first": from now on "Update" first backs the selected instrument up into a new
    // folder below folder (as "backup" does) and writes nothing when that fails; empty: no
    // backup. Any thread; takes effect at the next "Update".
    void backUpBeforeUpdate(std::string folder);
    std::string backUpBeforeUpdateFolder() const;

    // The file checks of "Update" for the selected kind: when the file fails one, shows
    // "Invalid firmware file (N)", hides the bar and returns true. Loads the file.
    // bootloaderMayBe: the other kinds the bootloader may be, which the refusal carries.
    bool refuseFirmwareFile(const char* path, std::string bootloaderMayBe = {});

    // Window thread (Esc, "Cancel"): ends "Update"'s wait for the bootloader at its next check
    // or during its pause; at any other time it does nothing.
    void cancelBootloaderWait() { bootloaderWaitCancel_.request(); }
    // The kinds the tool saw go into HalfKay bootloaders; worker thread.
    const BootloaderKinds& bootloaderKinds() const { return bootloaderKinds_; }

  private:
    void wake();
    void runHandler(void (RequestDispatcher::*handler)());
    void runDeviceHandler(uint32_t kindIndex);

    DeviceCatalogue& catalogue_;
    MainWindow& window_;
    ToolServices& services_;
    Pause& pause_;

    int32_t selectionState_ = 0;
    std::atomic<uint32_t> pending_[kSlotCount] = {};
    std::array<void (RequestDispatcher::*)(), kSlotCount> handlers_;
    std::unique_ptr<std::atomic<uint32_t>[]> devicePending_;
    const uint32_t kindCount_;

    mutable std::mutex backUpMutex_;
    std::string backUpFolder_;

    // Bumped after every stored flag, so the worker can sleep until something is requested.
    WakeCounter wakeCounter_;
    std::atomic<bool> stopping_{false};
    std::thread worker_;

    BootloaderKinds bootloaderKinds_;
    WaitCancel bootloaderWaitCancel_;
};

}  // namespace orvanta
