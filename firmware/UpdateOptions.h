#pragma once
// The choices a front end can make for an update. The defaults are the window's update: wait
// up to 15000 ms of counted pauses for the bootloader, no read-back, then Reset.

#include <string>

namespace orvanta {

struct UpdateOptions {
    static constexpr int kDefaultBootloaderWaitMs = 15000;
    // Between two checks for the bootloader, by "Update" and the bench commands alike.
    static constexpr int kBootloaderCheckPauseMs = 2000;

    // The bootloader is checked every 2000 ms while the pauses counted stay below this; at
    // least one check is made for any value above 0.
    int bootloaderWaitMs = kDefaultBootloaderWaitMs;
    // KBOOT: read the written range back before the Reset and compare it.
    bool verify = false;
    // KBOOT: send Reset after writing, so that the instrument starts its firmware.
    bool reset = true;
    // The serial of the instrument a front end named: a HalfKay bootloader that shows it is
    // this instrument's, whatever else waits at the shared HalfKay ids. Empty: none named.
    std::string halfKaySerial;
};

}  // namespace orvanta
