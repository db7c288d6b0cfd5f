#pragma once
// The main window on Qt Widgets: every control at its fixed place in the client area, found
// by its identifier as object name ("201", "317"), and the primitives of MainWindow.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/MainWindow.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace orvanta {

class RequestDispatcher;
class StatusTextLabel;

// Where the file dialogs look when the path they are given is a bare name (a default file
// name) or empty; an empty folder leaves that to the working folder.
struct DialogFolders {
    std::string open;
    std::string save;
};

class QtMainWindow final : public QWidget, public MainWindow {
  public:
    static constexpr const char* kClassName = "OrvantaToolMainWindow";
    static constexpr const char* kTitle = "Orvanta Tool";
    // Object names of the two parts of the status bar.
    static constexpr const char* kStatusTextName = "statusText";
    static constexpr const char* kVersionTextName = "versionText";
    // What a screen reader calls the progress bar.
    static constexpr const char* kProgressBarName = "Operation progress";

    using StatusObserver = std::function<void(const std::string&)>;

    // Window thread, after the QApplication. Builds the window and all its controls, hidden.
    // observer, when given, sees every status text on the window thread once it is set.
    QtMainWindow(const DeviceCatalogue& catalogue, std::string versionText,
                 StatusObserver observer = {});

    // Window thread. Turns clicks into requests of dispatcher, places the window in the
    // middle of the primary screen and shows it.
    void create(RequestDispatcher& dispatcher);

    // Window thread, before the first dialog.
    void setDialogFolders(DialogFolders folders) { folders_ = std::move(folders); }

  protected:
    // Each runs on the window thread; called from another thread, it waits until done.
    void applyStatus(const std::string& text) override;
    void applyProgress(ProgressMode mode, int position) override;
    void applyButtonText(int slot, const std::string& text) override;
    void applyButtonVisible(int slot, bool visible) override;
    void applyDeviceButton(uint32_t kindIndex, bool visible, int x, int y) override;
    // A dialog modal to this window; the caller waits until the user answers.
    std::optional<std::string> runFileDialog(const FileDialogRules& rules,
                                             std::string_view initialPath) override;

  private:
    template <typename Action>
    void onWindowThread(Action&& action);
    void createStatusBar();
    void createOperationButtons();
    void createDeviceButtons();
    void orderTabsAsOnScreen();
    // After a picture was pressed: the first operation button of the selected kind.
    void focusFirstOperationButton();
    // The folder where the dialog of rules starts, empty for the working folder; the path it
    // offers, initialPath taken into that folder when it is a bare name.
    QString dialogFolder(const FileDialogRules& rules) const;
    QString dialogStartPath(const FileDialogRules& rules, std::string_view initialPath) const;

    const StatusObserver observer_;
    QStatusBar* statusBar_ = nullptr;
    StatusTextLabel* statusText_ = nullptr;
    QPushButton* operationButtons_[kSlotCount] = {};
    QProgressBar* progressBar_ = nullptr;
    std::vector<QPushButton*> deviceButtons_;
    DialogFolders folders_;
    // A picture with the keyboard focus was hidden by its selection; the focus waits on the
    // window for the kind's operation buttons.
    bool focusAwaitsOperationButtons_ = false;
};

}  // namespace orvanta
