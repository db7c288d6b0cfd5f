#include "cli/FaultTable.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/OutcomeTable.h"
#include "cli/Operations.h"

namespace orvanta::cli {
namespace {

// The command whose handler carries the task out; nothing for the steps every command takes.
std::optional<Command> commandOf(HandlerTask task) {
    switch (task) {
        case HandlerTask::Update:
            return Command::Update;
        case HandlerTask::SavePresets:
            return Command::Save;
        case HandlerTask::SaveBankB:
            return Command::SaveBankB;
        case HandlerTask::LoadPresets:
            return Command::Load;
        case HandlerTask::LoadBankB:
            return Command::LoadBankB;
        case HandlerTask::LoadWavetables:
            return Command::LoadWavetables;
        case HandlerTask::Reset:
            return Command::Reset;
        case HandlerTask::Erase:
            return Command::Erase;
        case HandlerTask::Read:
            return Command::Read;
        case HandlerTask::Verify:
            return Command::Verify;
        case HandlerTask::Backup:
            return Command::Backup;
        case HandlerTask::FindDevices:
        case HandlerTask::SelectDevice:
            break;
    }
    return std::nullopt;
}

std::string codeRange(const OutcomeMatch& match) {
    if (match.firstCode == OutcomeMatch::kAnyCode) {
        return "";
    }
    return match.firstCode == match.lastCode
               ? std::to_string(match.firstCode)
               : std::to_string(match.firstCode) + "-" + std::to_string(match.lastCode);
}

struct ShownText {
    std::string text;  // empty: the status line shows none
    std::string commands;
};

void add(std::vector<ShownText>& texts, const std::string& text, HandlerTask task) {
    auto found = std::find_if(texts.begin(), texts.end(),
                              [&](const ShownText& shown) { return shown.text == text; });
    if (found == texts.end()) {
        found = texts.insert(texts.end(), {text, ""});
    }
    if (const std::optional<Command> command = commandOf(task)) {
        found->commands +=
            (found->commands.empty() ? "" : ", ") + std::string(operationOf(*command)->name);
    }
}

// The texts of every task the entry covers, each once with the commands that show it; "(none)"
// where the status line shows no text of its own.
std::string statusTexts(const FaultEntry& entry) {
    std::vector<ShownText> texts;
    for (const OutcomeMatch& match : entry.matches) {
        if (match.tasks == 0) {
            continue;
        }
        const std::optional<int> code = match.firstCode == OutcomeMatch::kAnyCode
                                            ? std::optional<int>()
                                            : std::optional<int>(match.firstCode);
        const ShownValues shown{codeRange(match), "ADDRESS",
                                "KIND's HalfKay bootloader (or: KIND, which has no bootloader)",
                                match.fault == Fault::InUse ? "KIND SERIAL (or: KIND on port PORT)"
                                : match.fault == Fault::OtherKindsBootloader ? "KIND"
                                                                             : "KIND SERIAL"};
        for (HandlerTask task : kAllTasks) {
            if ((match.tasks & taskBit(task)) != 0) {
                add(texts, statusTextShown(task, match.fault, code, shown).value_or(""), task);
            }
        }
    }
    std::string cell;
    for (const ShownText& shown : texts) {
        cell += cell.empty() ? "" : "; ";
        cell += shown.text.empty() ? "(none)" : "\"" + shown.text + "\"";
        cell += shown.commands.empty() ? "" : " (" + shown.commands + ")";
    }
    return cell.empty() ? "(any other)" : cell;
}

}  // namespace

std::string faultTableMarkdown() {
    std::string table = "| `fault` | Status texts (commands) | Exit status | What it means |\n";
    table += "| --- | --- | --- | --- |\n";
    for (const FaultEntry& entry : faultEntries()) {
        table += std::string("| `") + entry.name + "` | " + statusTexts(entry) + " | " +
                 std::to_string(entry.exitStatus) + " | " + entry.meaning + " |\n";
    }
    return table;
}

}  // namespace orvanta::cli
