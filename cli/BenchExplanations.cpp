#include "cli/BenchExplanations.h"

#include <utility>

#include "app/OutcomeTable.h"
#include "firmware/FlashAddress.h"

namespace orvanta::cli {
namespace {

constexpr int kNoCode = -1;

constexpr BenchExplanation kExplanations[] = {
    {HandlerTask::Reset, Fault::NoBootloader, kNoCode,
     "No bootloader answered within the wait: press the instrument's reset button when \"Press "
     "reset button.\" appears, or give it longer with --wait SECONDS. Nothing was sent."},
    {HandlerTask::Erase, Fault::NoBootloader, kNoCode,
     "No bootloader answered within the wait: press the instrument's reset button when \"Press "
     "reset button.\" appears, or give it longer with --wait SECONDS. Nothing was erased."},
    {HandlerTask::Read, Fault::NoBootloader, kNoCode,
     "No bootloader answered within the wait: press the instrument's reset button when \"Press "
     "reset button.\" appears, or give it longer with --wait SECONDS. FILE is unchanged."},
    {HandlerTask::Verify, Fault::NoBootloader, kNoCode,
     "No bootloader answered within the wait: press the instrument's reset button when \"Press "
     "reset button.\" appears, or give it longer with --wait SECONDS. Nothing was compared."},
    {HandlerTask::Reset, Fault::SeveralBootloaders, kNoCode,
     "More than one HalfKay bootloader is attached and none was named: give the instrument's "
     "--serial, or restart the others first."},
    {HandlerTask::Reset, Fault::Code, 1,
     "The HalfKay bootloader did not take its reboot frame within 5 seconds: unplug the "
     "instrument and plug it in again to start it."},
    {HandlerTask::Reset, Fault::Code, 11,
     "No bootloader could be opened at the {kind}'s USB ids: it was unplugged, or this "
     "user may not open it."},
    {HandlerTask::Reset, Fault::Code, 51,
     "The Reset command got no answer within 1000 ms (unplugged?): unplug the instrument and "
     "plug it in again to start it."},
    {HandlerTask::Reset, Fault::Code, 52,
     "The answer to Reset was not a generic response: unplug the instrument and plug it in "
     "again to start it."},
    {HandlerTask::Reset, Fault::Code, 53,
     "The bootloader answered Reset as if to another command: unplug the instrument and plug it "
     "in again to start it."},
    {HandlerTask::Reset, Fault::Code, 54,
     "The bootloader refused to reset: unplug the instrument and plug it in again to start it."},
    {HandlerTask::Erase, Fault::Code, 11,
     "No bootloader could be opened at the {kind}'s USB ids: it left its bootloader or was "
     "unplugged; nothing was erased. Reset it into its bootloader and erase again."},
    {HandlerTask::Erase, Fault::Code, 31,
     "The erase command got no answer within 1000 ms (unplugged?): the flash may be erased in "
     "part. Reset the instrument into its bootloader and erase again."},
    {HandlerTask::Erase, Fault::Code, 32,
     "The answer to the erase command was not a KBOOT generic response: the device at the "
     "{kind}'s ids is not its bootloader."},
    {HandlerTask::Erase, Fault::Code, 33,
     "The bootloader answered the erase command as if to another one: the exchange went out of "
     "step. Reset the instrument into its bootloader and erase again."},
    {HandlerTask::Erase, Fault::Code, 34,
     "The bootloader refused to erase its flash (a protected region); the instrument waits in "
     "its bootloader."},
    {HandlerTask::Read, Fault::Code, 2,
     "The flash was read, but FILE could not be written (a full disk, or no right to write "
     "there); an earlier FILE is kept. Read into another folder."},
    {HandlerTask::Read, Fault::Code, 11,
     "No bootloader could be opened at the {kind}'s USB ids: it left its bootloader or was "
     "unplugged. FILE is unchanged."},
    {HandlerTask::Read, Fault::Code, 61,
     "The ReadMemory command got no answer within 1000 ms; FILE is unchanged. Reset the "
     "instrument into its bootloader and read again."},
    {HandlerTask::Read, Fault::Code, 62,
     "The bootloader does not answer ReadMemory as expected; FILE is unchanged."},
    {HandlerTask::Read, Fault::Code, 63,
     "The bootloader offered another number of bytes than asked for; FILE is unchanged. Read "
     "again."},
    {HandlerTask::Read, Fault::Code, 64,
     "The bootloader refused to read its flash (its flash security may be on); FILE is "
     "unchanged."},
    {HandlerTask::Read, Fault::Code, 65,
     "The data stopped at {address} (unplugged, or data lost on the way); FILE is unchanged. "
     "Read again, straight on a USB port of the computer."},
    {HandlerTask::Read, Fault::Interrupted, kNoCode,
     "The read stopped at Ctrl+C or a kill; FILE is unchanged and the instrument waits in its "
     "bootloader."},
    {HandlerTask::Verify, Fault::Code, 11,
     "No bootloader could be opened at the {kind}'s USB ids: it left its bootloader or was "
     "unplugged. Nothing was compared."},
    {HandlerTask::Verify, Fault::Code, 61,
     "The ReadMemory command got no answer within 1000 ms; nothing was compared. Reset the "
     "instrument into its bootloader and verify again."},
    {HandlerTask::Verify, Fault::Code, 62,
     "The bootloader does not answer ReadMemory as expected; nothing was compared."},
    {HandlerTask::Verify, Fault::Code, 63,
     "The bootloader offered another number of bytes than asked for; nothing was compared. "
     "Verify again."},
    {HandlerTask::Verify, Fault::Code, 64,
     "The bootloader refused to read its flash (its flash security may be on); nothing was "
     "compared."},
    {HandlerTask::Verify, Fault::Code, 65,
     "The data stopped at {address} (unplugged, or data lost on the way); the flash from there "
     "on is unchecked. Verify again."},
    {HandlerTask::Verify, Fault::Code, 66,
     "The flash differs from the file at {address}: the {kind} holds other firmware, or a write "
     "went wrong. Nothing was written; update with the file to make them equal."},
    {HandlerTask::Verify, Fault::Interrupted, kNoCode,
     "The verify stopped at Ctrl+C or a kill; nothing was written and the instrument waits in "
     "its bootloader."},
};

}  // namespace

std::span<const BenchExplanation> benchExplanations() {
    return kExplanations;
}

std::optional<std::string> explainBenchFailure(const HandlerOutcome& outcome,
                                               const std::string& kind) {
    const std::string address = outcome.address ? flashAddressText(*outcome.address) : "";
    const int code = outcome.code.value_or(kNoCode);
    for (const BenchExplanation& entry : kExplanations) {
        if (entry.task != outcome.task || entry.fault != outcome.fault || entry.code != code) {
            continue;
        }
        std::string text = entry.explanation;
        for (const auto& [placeholder, value] :
             {std::pair<std::string, std::string>{"{kind}", kind}, {"{address}", address}}) {
            for (std::size_t at = text.find(placeholder); at != std::string::npos;
                 at = text.find(placeholder, at + value.size())) {
                text.replace(at, placeholder.size(), value);
            }
        }
        return text;
    }
    return std::nullopt;
}

std::string benchStatusText(const BenchExplanation& entry) {
    const std::optional<int> code =
        entry.code == kNoCode ? std::optional<int>() : std::optional<int>(entry.code);
    return statusTextShown(entry.task, entry.fault, code,
                           {code ? std::to_string(*code) : "", "ADDRESS", ""})
        .value_or("");
}

std::string benchExplanationsMarkdown() {
    std::string table = "| Status text | Commands | What it means and what to do |\n";
    table += "| --- | --- | --- |\n";
    for (const BenchExplanation& entry : kExplanations) {
        const std::string status = benchStatusText(entry);
        const std::string command = status.substr(0, status.find(' '));
        std::string lower = command;
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        table += "| " + status + " | " + lower + " | " + entry.explanation + " |\n";
    }
    return table;
}

}  // namespace orvanta::cli
