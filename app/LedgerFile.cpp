#include "app/LedgerFile.h"

#include "app/LedgerReading.h"

namespace orvanta {
namespace {

// The lock between processes, held while a writer reads the file's end and adds to it.
class ProcessLock {
  public:
    explicit ProcessLock(files::AppendingFile& file) : file_(file), held_(file.lock()) {}
    ~ProcessLock() {
        if (held_) {
            file_.unlock();
        }
    }
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;
    bool held() const { return held_; }

  private:
    files::AppendingFile& file_;
    bool held_;
};

}  // namespace

std::optional<std::string> LedgerFile::open(const std::string& path) {
    const std::lock_guard guard(mutex_);
    end_ = LedgerEnd{};
    rows_.clear();
    damagedRows_ = 0;
    if (const auto problem = file_.open(path)) {
        return path + ": " + *problem;
    }
    const auto refuse = [&](const std::string& problem) {
        file_.close();
        return path + ": " + problem;
    };
    const ProcessLock lock(file_);
    if (!lock.held()) {
        return refuse("cannot be locked");
    }
    // A file that does not start as a ledger is refused before it is read whole: a firmware
    // image named by mistake can be large.
    const auto start = file_.readFrom(0, kLedgerHeaderLine.size());
    if (!start) {
        return refuse("cannot be read");
    }
    if (const auto problem = parseLedger(*start).problem;
        problem && !start->starts_with("format")) {
        return refuse(*problem);
    }
    auto text = file_.readFrom(0);
    if (!text) {
        return refuse("cannot be read");
    }
    end_.read(*text);
    // A new file, or one whose header a crash cut, gets the header (or the rest of it).
    if (text->size() < kLedgerHeaderLine.size() && kLedgerHeaderLine.starts_with(*text)) {
        const std::string rest = end_.lead();
        if (!file_.append(rest)) {
            return refuse("cannot be written");
        }
        end_.read(rest);
        *text += rest;
    }
    LedgerContents contents = parseLedger(*text);
    if (contents.problem) {
        return refuse(*contents.problem);
    }
    rows_ = std::move(contents.rows);
    damagedRows_ = contents.damagedRows;
    return std::nullopt;
}

bool LedgerFile::append(const LedgerRow& row) {
    const std::lock_guard guard(mutex_);
    if (!file_.isOpen()) {
        return false;
    }
    const ProcessLock lock(file_);
    if (!lock.held()) {
        return false;
    }
    // Others have written since this process last did: read on from there. A file that has
    // shrunk since is read again from its start.
    const auto size = file_.size();
    if (!size) {
        return false;
    }
    if (*size < end_.offset()) {
        end_ = LedgerEnd{};
    }
    const auto added = file_.readFrom(end_.offset());
    if (!added) {
        return false;
    }
    end_.read(*added);
    const std::string bytes = end_.lead() + ledgerLine(row);
    if (!file_.append(bytes)) {
        // How much of it landed is unknown: the next row reads the file from its start.
        end_ = LedgerEnd{};
        return false;
    }
    end_.read(bytes);
    return true;
}

}  // namespace orvanta
