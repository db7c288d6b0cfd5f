#pragma once
// The bench ledger on disk (--ledger FILE.csv): one CSV row appended per instrument when its
// work ends, by any thread of any number of processes at once. Each row is one write at the
// end of the file, forced to the disk before append returns, under a lock that every writer
// takes, so the file keeps one header and whole rows; a crash loses at most the row being
// written, and the next writer ends a row it cut before adding its own.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/LedgerEnd.h"
#include "app/LedgerRow.h"
#include "files/AppendingFile.h"

namespace orvanta {

class LedgerFile {
  public:
    // Opens the ledger at path (UTF-8), creating it with its header where it is missing or
    // empty. Refuses a folder, a link as the last name, a file that cannot be read and written,
    // and a file that is no ledger of this format. The problem, naming path, or nothing.
    // Not while another thread appends.
    std::optional<std::string> open(const std::string& path);

    // The rows that were there when it was opened.
    const std::vector<LedgerRow>& rows() const { return rows_; }
    // Records there that were no whole row (cut by a crash).
    std::size_t damagedRows() const { return damagedRows_; }

    // Adds row whole and forces it to the disk; false when it could not be written. Any thread.
    bool append(const LedgerRow& row);

  private:
    std::mutex mutex_;
    files::AppendingFile file_;
    LedgerEnd end_;
    std::vector<LedgerRow> rows_;
    std::size_t damagedRows_ = 0;
};

}  // namespace orvanta
