// A second process for the ledger's tests: appends rows to a ledger from three threads, named
// after its tag. Arguments: ledger path, tag, rows per thread. Exit status 0 when every row
// was written.
#include <atomic>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/LedgerFile.h"

namespace {

constexpr int kWritten = 0;
constexpr int kUsage = 2;
constexpr int kNotOpened = 3;
constexpr int kRowLost = 4;

// As the test's serialOf.
std::string serialOf(const std::string& writer, int index) {
    return writer + "-" + std::to_string(index) + (index % 3 == 0 ? ",\"x\"\r\n=" : "");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: ledger-writer LEDGER TAG ROWS\n";
        return kUsage;
    }
    const std::string tag = argv[2];
    const int rows = std::stoi(argv[3]);
    orvanta::LedgerFile ledger;
    if (const auto problem = ledger.open(argv[1])) {
        std::cerr << *problem << "\n";
        return kNotOpened;
    }
    std::atomic<bool> lost{false};
    std::vector<std::thread> threads;
    for (const char* thread : {"a", "b", "c"}) {
        threads.emplace_back([&, writer = tag + thread] {
            for (int index = 0; index < rows; ++index) {
                orvanta::LedgerRow row;
                row.utcTime = "2026-12-31T23:59:58.123Z";
                row.toolVersion = "1.2";
                row.command = "update";
                row.kind = "Nimbus";
                row.serial = serialOf(writer, index);
                row.result = "ok";
                if (!ledger.append(row)) {
                    lost = true;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return lost ? kRowLost : kWritten;
}
