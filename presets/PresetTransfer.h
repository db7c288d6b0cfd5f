#pragma once
#include <cstdint>
#include <functional>

#include "devices/InterruptFlag.h"
#include "devices/PathBuffer.h"
#include "files/ReplacingFile.h"
#include "presets/PresetMessage.h"

namespace orvanta {

class DeviceCatalogue;
class DeviceLink;

// Runs preset and wavetable transfers with the selected kind over the device link, and holds
// the path buffer that their dialogs share. Worker thread only; one transfer at a time.
class PresetTransfer {
  public:
    // Result codes of saveToFile and loadFromFile, as the user sees them.
    static constexpr int kOk = 0;
    static constexpr int kSaveOpenDeviceFailed = 1;
    static constexpr int kSaveFileFailed = 2;
    static constexpr int kSaveRequestFailed = 3;
    static constexpr int kSaveReadFailed = 4;
    static constexpr int kSaveIncomplete = 5;
    static constexpr int kSaveInterrupted = 6;
    static constexpr int kSaveForeignAnswer = 7;
    static constexpr int kLoadOpenFileFailed = 1;
    static constexpr int kLoadOpenDeviceFailed = 2;
    static constexpr int kLoadWriteFailed = 3;
    static constexpr int kLoadNotAccepted = 5;
    static constexpr int kLoadInterrupted = 6;
    static constexpr int kLoadForeignReply = 7;

    static constexpr int kReplyTimeoutMs = 1000;

    enum class DumpEnd { Answered, RequestNotSent, ReadFailed };
    using MessageSink = std::function<void(const PresetMessage&)>;

    PresetTransfer(DeviceLink& link, const DeviceCatalogue& catalogue);

    // True for the codes that the instrument acknowledges: 0x0002, 0x0006, 0x0021.
    static bool expectsReply(uint16_t code);

    // Writes the message and, for an acknowledged code, reads the reply (1000 ms). True when
    // written and, where a reply is expected, accepted (bytes 2-3 non-zero).
    bool sendMessage(const PresetMessage& message);
    // Sends the setPcConnection message with state (1 enters, 0 leaves); sendMessage's result.
    bool sendSetPcConnection(uint16_t state);
    // Requests one area of one preset and hands every answer message to sink in arrival
    // order; the answer ends with DataEnd (handed over) or after 1000 ms without a report.
    DumpEnd dump(uint16_t area, uint16_t index, const MessageSink& sink);

    // Saves presets first .. first + count - 1 of bank into the file named by filePath: 0, or
    // 1 (device not opened), 2 (file not created or written), 3 (dump request not written),
    // 4 (answer not read), 5 (the file would not pass the load check of the selected kind),
    // 6 (interrupted: the watched flag was set; checked before each preset), 7 (a report that
    // is not the answer asked for: see PresetProtocol::judgeAnswerPart). Only a complete
    // save replaces the file; any failure leaves an earlier file as it was, and the instrument
    // is told to leave the PC connection whenever it was opened.
    int saveToFile(int32_t bank, int32_t first, int32_t count);
    // During a save: one dump appended to the file being written; 0, 2, 3, 4 or 7 (nothing
    // from the first foreign report on is appended).
    int dumpToFile(uint16_t area, uint16_t index);
    // During a save: appends a setPcConnection message with state to the file being written.
    void recordSetPcConnection(uint16_t state);

    // Replays the file named by filePath to the selected kind: see sendFile.
    int loadFromFile(int32_t bank);
    // Replays the file message by message, rewriting DataHeader areas for bank (-1: none):
    // 0, or 1 (file not opened or not read), 2 (device not opened), 3 (a write failed, the
    // rest not sent), 5 (all sent, an acknowledgement refused or missing), 6 (interrupted: the
    // watched flag was set, checked before each message; the instrument is then told to leave
    // the PC connection), 7 (all sent, a reply carried another message's code: it answered
    // another program, or the replies are out of step). Each acknowledged message waits up to
    // 1000 ms for its reply. The file is only read.
    int sendFile(const char* path, int32_t bank);

    // From now on a save or a load ends early, with 6, once flag is set.
    void watchInterrupts(const InterruptFlag& flag) { interrupt_ = &flag; }
    // Any thread, for a process that ends while a save may run: deletes the save's temporary
    // file at once; that save can no longer replace its file.
    void abandonSave() { saveFile_.abandon(); }
    // The last save's file: whether its folder reached the disk, and what it could not remove.
    const files::ReplacingFile& saveFile() const { return saveFile_; }

    PathBuffer filePath;

  private:
    enum class Sent { WriteFailed, Accepted, Refused, Foreign };
    // With checkReply, a reply that does not carry the message's code is Foreign.
    Sent send(const PresetMessage& message, bool checkReply);

    DeviceLink& link_;
    const DeviceCatalogue& catalogue_;
    // The file of the save in progress.
    files::ReplacingFile saveFile_;
    const InterruptFlag* interrupt_ = nullptr;
};

}  // namespace orvanta
