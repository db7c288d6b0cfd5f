#pragma once
// Which of several devices at KBOOT kinds' ids are KBOOT bootloaders, and their versions, in
// about the time of one query: GetProperty (current version) goes to every device at once,
// one handle each, and the answers are collected while they come in.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "firmware/KbootFrames.h"

namespace orvanta {

class HidBackend;
class LinkObserver;
class Pause;

// The value of a successful GetProperty answer as read into frame (received: the read's
// result), or nothing for any other report.
std::optional<uint32_t> propertyValue(kboot::ConstFrame frame, int received);

// "KBOOT 2.8.0" for the current-version property 0x4B020800 ('K', major, minor, bugfix).
std::string kbootVersionText(uint32_t version);

class KbootVersionQuery {
  public:
    // A KBOOT bootloader answers GetProperty within milliseconds (from the first polls of its
    // endpoint, 1 ms apart at full speed); running firmware never answers, so this is what a
    // running instrument costs the listing. 100 ms leaves a loaded machine's scheduling its
    // margin. The transfers keep their 1000 ms (KbootClient::kAnswerTimeoutMs).
    static constexpr int kAnswerTimeoutMs = 100;
    static constexpr int kPollPauseMs = 10;

    // observer sees each device's open, query, answer (or one time-out) and close; may be null.
    KbootVersionQuery(HidBackend& backend, LinkObserver* observer, Pause& pause);

    // For each path, in order: the bootloader's version, or nothing when the device did not
    // answer as a KBOOT bootloader within 100 ms (on the pause's clock, polled every 10 ms) or
    // could not be opened. onKnown(i, version) is called as soon as device i is judged. Worker
    // thread.
    std::vector<std::optional<uint32_t>> query(
        const std::vector<std::string>& paths,
        const std::function<void(std::size_t, std::optional<uint32_t>)>& onKnown = {});

  private:
    HidBackend& backend_;
    LinkObserver* observer_;
    Pause& pause_;
};

}  // namespace orvanta
