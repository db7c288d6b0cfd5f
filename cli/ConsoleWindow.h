#pragma once
// The console in the window's place: status texts on standard output, one per line; the
// progress bar as a text bar on a terminal; file dialogs answered with a path given up front.
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "app/MainWindow.h"

namespace orvanta::cli {

class ConsoleWindow final : public MainWindow {
  public:
    // progress: where the text bar is drawn (a terminal), or null for no bar.
    ConsoleWindow(const DeviceCatalogue& catalogue, std::ostream& out, std::ostream* progress);

    // Every file dialog from now on is confirmed with this path.
    void answerDialogsWith(std::string path) { answer_ = std::move(path); }
    // Called with every status text just before it is printed, on the thread that set it.
    void onStatus(std::function<void(const std::string&)> observer) {
        observer_ = std::move(observer);
    }

    const std::string& lastStatus() const { return lastStatus_; }
    // The rules of the last dialog whose answer it does not take (too long a path).
    const FileDialogRules* refusedDialog() const { return refused_; }

  protected:
    void applyStatus(const std::string& text) override;
    void applyProgress(ProgressMode mode, int position) override;
    void applyButtonText(int, const std::string&) override {}
    void applyButtonVisible(int, bool) override {}
    void applyDeviceButton(uint32_t, bool, int, int) override {}
    std::optional<std::string> runFileDialog(const FileDialogRules& rules,
                                             std::string_view initialPath) override;

  private:
    void drawBar();
    void eraseBar();

    std::ostream& out_;
    std::ostream* progress_;
    std::optional<std::string> answer_;
    std::function<void(const std::string&)> observer_;
    std::string lastStatus_;
    const FileDialogRules* refused_ = nullptr;
    ProgressMode barMode_ = ProgressMode::Hidden;
    int barPosition_ = 0;
    bool barDrawn_ = false;
};

// One line of the text bar, without line end: "[#####               ]  25%", or a waiting
// bar for the busy form.
std::string progressBarLine(ProgressMode mode, int position);

}  // namespace orvanta::cli
