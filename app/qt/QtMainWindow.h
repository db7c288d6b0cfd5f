#pragma once
// The main window on Qt Widgets: every control at its fixed place in the client area, found
// by its identifier as object name ("201", "317"), and the primitives of MainWindow.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/BackUpFirst.h"
#include "app/MainWindow.h"

class QCheckBox;
class QCloseEvent;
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

// What a program follows of the window, each on the window thread.
struct WindowObservers {
    // The tool asks the user to act at the instrument (press its reset button), right after
    // the request is shown.
    std::function<void()> userPrompt;
    // Every status text once it is shown: for tests that follow the whole exchange, never to
    // decide what happened.
    std::function<void(const std::string&)> status;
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
    // The title of the folder dialog of "Back up first".
    static constexpr const char* kBackUpFolderTitle = "Folder for backups before an update";

    // Window thread, after the QApplication. Builds the window and all its controls, hidden.
    QtMainWindow(const DeviceCatalogue& catalogue, std::string versionText,
                 WindowObservers observers = {});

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
    void applyUserPrompt(const std::string& text) override;
    // A dialog modal to this window; the caller waits until the user answers.
    std::optional<std::string> runFileDialog(const FileDialogRules& rules,
                                             std::string_view initialPath) override;
    void applyStatusExplanation(const std::string& text) override;
    // A close while a transfer runs waits until its handler has ended.
    void closeEvent(QCloseEvent* event) override;
    // From the worker: the held close is carried out on the window thread.
    void applyHeldClose() override;
    // Grows or shrinks the client area to the cells' rows, keeping the top-left corner.
    void applyDeviceCellsInUse(int cellCount) override;
    void applyOperationRunning(bool running) override;
    void applyCancelOffered(bool offered) override;

  private:
    template <typename Action>
    void onWindowThread(Action&& action);
    void createStatusBar();
    void createOperationButtons();
    void createBackUpFirstBox();
    // The box was clicked; asks for a folder when none is remembered.
    void onBackUpFirstClicked(bool ticked);
    std::optional<std::string> askForBackUpFolder();
    void createDeviceButtons();
    void orderTabsAsOnScreen();
    // After a picture was pressed: the first operation button of the selected kind.
    void focusFirstOperationButton();
    // The folder where the dialog of rules starts, empty for the working folder; the path it
    // offers, initialPath taken into that folder when it is a bare name.
    QString dialogFolder(const FileDialogRules& rules) const;
    QString dialogStartPath(const FileDialogRules& rules, std::string_view initialPath) const;

    const WindowObservers observers_;
    QStatusBar* statusBar_ = nullptr;
    StatusTextLabel* statusText_ = nullptr;
    QPushButton* operationButtons_[kSlotCount] = {};
    QCheckBox* backUpFirstBox_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    std::vector<QPushButton*> deviceButtons_;
    DialogFolders folders_;
    std::unique_ptr<RememberedFolder> backUpFolder_;
    std::unique_ptr<BackUpFirst> backUpFirst_;
    // A picture with the keyboard focus was hidden by its selection; the focus waits on the
    // window for the kind's operation buttons.
    bool focusAwaitsOperationButtons_ = false;
    QPushButton* cancelButton_ = nullptr;
    // The control with the focus when an operation began, focused again when it ends.
    QPointer<QWidget> focusBeforeOperation_;
};

}  // namespace orvanta
