#include "firmware/KbootVersionQuery.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "devices/Bytes.h"
#include "devices/DeviceLink.h"
#include "devices/LinkObserver.h"
#include "devices/Pause.h"
#include "firmware/KbootClient.h"

namespace orvanta {

using namespace kboot;

std::optional<uint32_t> propertyValue(ConstFrame frame, int received) {
    if (classifyReport(frame, received) != ReportKind::Answer ||
        declaredLength(frame) < kCommandPacketLength) {
        return std::nullopt;
    }
    if (frame[kHeaderLength] != kPropertyResponseTag || getLe32(frame, kHeaderLength + 4) != 0) {
        return std::nullopt;
    }
    return getLe32(frame, kHeaderLength + 8);
}

std::string kbootVersionText(uint32_t version) {
    char text[32];
    std::snprintf(text, sizeof text, "KBOOT %u.%u.%u", (version >> 16) & 0xFF,
                  (version >> 8) & 0xFF, version & 0xFF);
    return text;
}

KbootVersionQuery::KbootVersionQuery(HidBackend& backend, LinkObserver* observer, Pause& pause)
    : backend_(backend), observer_(observer), pause_(pause) {}

std::vector<std::optional<uint32_t>> KbootVersionQuery::query(
    const std::vector<std::string>& paths,
    const std::function<void(std::size_t, std::optional<uint32_t>)>& onKnown) {
    struct Pending {
        std::unique_ptr<DeviceLink> link;
        bool waiting = false;
    };
    std::vector<std::optional<uint32_t>> versions(paths.size());
    std::vector<Pending> devices(paths.size());
    std::array<uint8_t, kCommandPacketLength> packet{};
    buildCommandPacket(packet, kGetProperty, 0, kCurrentVersion, 0);
    std::array<uint8_t, kFrameLength> frame{};
    auto judged = [&](std::size_t i) {
        devices[i].waiting = false;
        devices[i].link->close();
        if (onKnown) {
            onKnown(i, versions[i]);
        }
    };

    std::size_t waiting = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        devices[i].link = std::make_unique<DeviceLink>(backend_);
        DeviceLink& link = *devices[i].link;
        link.setObserver(observer_);
        if (!link.openPath(paths[i])) {
            if (onKnown) {
                onKnown(i, std::nullopt);
            }
            continue;
        }
        buildFrame(frame, kCommandOut, packet);
        link.writeRaw(frame.data(), static_cast<int>(frame.size()),
                      KbootClient::kFrameWriteTimeoutMs);
        devices[i].waiting = true;
        ++waiting;
    }

    // Polled without waiting in the reads, so that every device's answer time runs at once;
    // only answers go to the observer, not the empty polls. The time-out is read on the clock:
    // a pause may last longer than asked.
    const Clock& clock = pause_.clock();
    const int64_t startMs = clock.nowMs();
    while (waiting > 0) {
        const bool late = clock.nowMs() - startMs >= kAnswerTimeoutMs;
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (!devices[i].waiting) {
                continue;
            }
            DeviceLink& link = *devices[i].link;
            link.setObserver(nullptr);
            const int received = link.readRaw(frame.data(), static_cast<int>(frame.size()), 0);
            link.setObserver(observer_);
            if (received == 0 && !late) {
                continue;
            }
            if (observer_ != nullptr) {
                const std::span<const uint8_t> data(
                    frame.data(), static_cast<std::size_t>(std::max(received, 0)));
                observer_->read(data, received, true, received == 0 ? kAnswerTimeoutMs : 0);
            }
            if (received > 0 && classifyReport(frame, received) == ReportKind::Empty) {
                continue;  // a bootloader may send empty reports before its answer
            }
            versions[i] = propertyValue(frame, received);
            --waiting;
            judged(i);
        }
        if (waiting > 0 && !late) {
            pause_.pauseMs(kPollPauseMs);
        }
    }
    return versions;
}

}  // namespace orvanta
