#include "presets/PresetTransfer.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "devices/DeviceCatalogue.h"
#include "devices/DeviceLink.h"
#include "files/FileSystem.h"
#include "presets/PresetFiles.h"
#include "presets/PresetProtocol.h"

namespace orvanta {

namespace {

constexpr std::size_t kReadBufferBytes = 64 * 1024;
constexpr uint16_t kDataEnd = static_cast<uint16_t>(PresetCode::DataEnd);

}  // namespace

PresetTransfer::PresetTransfer(DeviceLink& link, const DeviceCatalogue& catalogue)
    : link_(link), catalogue_(catalogue) {}

bool PresetTransfer::expectsReply(uint16_t code) {
    return code == 0x0002 || code == 0x0006 || code == 0x0021;
}

PresetTransfer::Sent PresetTransfer::send(const PresetMessage& message, bool checkReply) {
    if (!link_.writeReport(message.data(), static_cast<int>(message.size()))) {
        return Sent::WriteFailed;
    }
    const uint16_t code = PresetProtocol::codeOf(message);
    if (!expectsReply(code)) {
        return Sent::Accepted;
    }
    PresetMessage reply{};
    const int received = link_.readReport(reply.data(), static_cast<int>(reply.size()));
    if (received <= 0) {
        return Sent::Refused;
    }
    const auto length = std::min<std::size_t>(static_cast<std::size_t>(received), reply.size());
    if (checkReply && !PresetProtocol::repliesTo(std::span(reply).first(length), code)) {
        return Sent::Foreign;
    }
    return PresetProtocol::ackOf(std::span(reply).first(length)) != 0 ? Sent::Accepted
                                                                      : Sent::Refused;
}

bool PresetTransfer::sendMessage(const PresetMessage& message) {
    return send(message, false) == Sent::Accepted;
}

bool PresetTransfer::sendSetPcConnection(uint16_t state) {
    return sendMessage(PresetProtocol::setPcConnection(state));
}

PresetTransfer::DumpEnd PresetTransfer::dump(uint16_t area, uint16_t index,
                                             const MessageSink& sink) {
    const PresetMessage request = PresetProtocol::dumpRequest(area, index);
    if (!link_.writeReport(request.data(), static_cast<int>(request.size()))) {
        return DumpEnd::RequestNotSent;
    }
    for (;;) {
        // A short report is kept zero-padded, so every stored message has 64 bytes.
        PresetMessage message{};
        const int received = link_.readReport(message.data(), static_cast<int>(message.size()));
        if (received < 0) {
            return DumpEnd::ReadFailed;
        }
        if (received == 0) {
            return DumpEnd::Answered;
        }
        sink(message);
        if (PresetProtocol::codeOf(message) == kDataEnd) {
            return DumpEnd::Answered;
        }
    }
}

int PresetTransfer::dumpToFile(uint16_t area, uint16_t index) {
    bool written = saveFile_.isOpen();
    bool headerSeen = false;
    bool foreign = false;
    const DumpEnd end = dump(area, index, [&](const PresetMessage& message) {
        if (foreign) {
            return;
        }
        // Every program that has the instrument open gets its reports; only ours are stored.
        if (PresetProtocol::judgeAnswerPart(message, area, index, headerSeen) ==
            PresetProtocol::AnswerPart::Foreign) {
            foreign = true;
            return;
        }
        headerSeen = true;
        written = saveFile_.append(message) && written;
    });
    if (end == DumpEnd::RequestNotSent) {
        return kSaveRequestFailed;
    }
    if (foreign) {
        return kSaveForeignAnswer;
    }
    if (end == DumpEnd::ReadFailed) {
        return kSaveReadFailed;
    }
    return written ? kOk : kSaveFileFailed;
}

void PresetTransfer::recordSetPcConnection(uint16_t state) {
    saveFile_.append(PresetProtocol::setPcConnection(state));
}

int PresetTransfer::saveToFile(int32_t bank, int32_t first, int32_t count) {
    const DeviceKind& kind = catalogue_.selectedKind();
    if (!link_.open(kind.usbVendorId(), kind.usbProductId())) {
        return kSaveOpenDeviceFailed;
    }
    // The instrument's refusal to enter or leave is not reported; its answers tell.
    sendSetPcConnection(1);

    int r1 = kOk;
    int r2 = kOk;
    if (!saveFile_.create(std::string(filePath.view()))) {
        r1 = kSaveFileFailed;
    } else {
        recordSetPcConnection(1);
        for (int32_t i = 0; i < count; ++i) {
            if (interruptRequested(interrupt_)) {
                r1 = kSaveInterrupted;
                break;
            }
            const auto index = static_cast<uint16_t>(first + i);
            r1 = dumpToFile(static_cast<uint16_t>(bank), index);
            r2 = dumpToFile(static_cast<uint16_t>(bank + 2), index);
            catalogue_.reportProgress(static_cast<int32_t>(int64_t{i} * 100 / count));
            if (r1 != kOk || r2 != kOk) {
                break;
            }
        }
        recordSetPcConnection(0);
    }

    sendSetPcConnection(0);
    link_.close();

    // A signal may also have cut a read short; it was the interruption that ended the save.
    if ((r1 != kOk || r2 != kOk) && interruptRequested(interrupt_)) {
        r1 = kSaveInterrupted;
    }
    if (r1 != kOk || r2 != kOk) {
        saveFile_.discard();
        return r1 != kOk ? r1 : r2;
    }
    if (!saveFile_.good()) {
        saveFile_.discard();
        return kSaveFileFailed;
    }
    // An instrument that stopped answering leaves a file that no load would accept.
    if (saveFile_.size() != PresetFiles::presetFileSizeFor(catalogue_)) {
        saveFile_.discard();
        return kSaveIncomplete;
    }
    return saveFile_.commit() ? kOk : kSaveFileFailed;
}

int PresetTransfer::loadFromFile(int32_t bank) {
    return sendFile(filePath.c_str(), bank);
}

int PresetTransfer::sendFile(const char* path, int32_t bank) {
    std::FILE* file = files::openRegularFile(path);
    if (file == nullptr) {
        return kLoadOpenFileFailed;
    }
    std::setvbuf(file, nullptr, _IOFBF, kReadBufferBytes);
    int64_t total = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        total = std::ftell(file);
    }
    if (total < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return kLoadOpenFileFailed;
    }
    const DeviceKind& kind = catalogue_.selectedKind();
    if (!link_.open(kind.usbVendorId(), kind.usbProductId())) {
        std::fclose(file);
        return kLoadOpenDeviceFailed;
    }

    int result = kOk;
    int failures = 0;
    int foreignReplies = 0;
    int64_t remaining = total;
    while (remaining > 0) {
        if (interruptRequested(interrupt_)) {
            // The file's own leave message will not come.
            sendSetPcConnection(0);
            result = kLoadInterrupted;
            break;
        }
        catalogue_.reportProgress(static_cast<int32_t>(100 - remaining * 100 / total));
        PresetMessage message{};
        const std::size_t read = std::fread(message.data(), 1, message.size(), file);
        if (read == 0) {
            // The file shrank or became unreadable while it was sent: its own leave message
            // will not come either.
            sendSetPcConnection(0);
            result = kLoadOpenFileFailed;
            break;
        }
        remaining -= static_cast<int64_t>(read);
        PresetProtocol::rewriteForBank(message, bank);
        const Sent sent = send(message, true);
        if (sent == Sent::WriteFailed) {
            result = kLoadWriteFailed;
            break;
        }
        if (sent == Sent::Refused) {
            ++failures;
        }
        if (sent == Sent::Foreign) {
            ++foreignReplies;
        }
    }
    std::fclose(file);
    link_.close();
    if (result != kOk) {
        return result;
    }
    if (foreignReplies > 0) {
        return kLoadForeignReply;
    }
    return failures > 0 ? kLoadNotAccepted : kOk;
}

}  // namespace orvanta
