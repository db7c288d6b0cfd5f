/*
 * Builds the window's controls once, then shows, hides, moves and enables them as the tool's state
 * changes. The constructor makes the widgets; create() must follow, as it connects them to the
 * dispatcher and shows the window. Clicks go out through the dispatcher, and results come back
 * through the apply methods, which do their widget work on the window's thread. The keyboard focus
 * is carried across an operation by two shared members, focusBeforeOperation_ and
 * focusAwaitsOperationButtons_, so the methods for device buttons, operation buttons and the
 * running state depend on one another.
 */
#include "app/qt/QtMainWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QThread>
#include <algorithm>

#include "app/ClientHeight.h"
#include "app/RequestDispatcher.h"
#include "app/WindowLayout.h"
#include "app/qt/FileDialogSetup.h"
#include "app/qt/KeyboardButton.h"
#include "app/qt/SettingsFolder.h"
#include "app/qt/WindowAccessibility.h"
#include "devices/DeviceCatalogue.h"
#include "resources/Pictures.h"

namespace orvanta {

namespace {

// With CustomizeWindowHint Qt adds no title bar parts of its own, so the window has just those
// listed here; there is no maximize button, which a fixed size could not use.
constexpr Qt::WindowFlags kWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint;

constexpr int kMinStatusBarHeightPx = 22;
constexpr QSize kPictureSize(kPictureWidthPx, kPictureHeightPx);
constexpr QRect kProgressBarPlace(kProgressBarPlacePx.x, kProgressBarPlacePx.y,
                                  kProgressBarPlacePx.width, kProgressBarPlacePx.height);

QString identifier(int number) {
    return QString::number(number);
}

// Arial with a 14-pixel character cell, the size the button texts were laid out for. Qt's
// pixel size is the em, smaller than the cell: an em of 14 would cut "Load Wavetables".
QFont operationButtonFont() {
    QFont font(QStringLiteral("Arial"));
    font.setWeight(QFont::Normal);
    // Counts the em down from 14 until the font's whole height fits the cell. If 14 measures 16
    // pixels, 13 measures 15 and 12 measures 14, then 12 is kept.
    for (int em = kButtonFontCellHeightPx; em > 1; --em) {
        font.setPixelSize(em);
        if (QFontMetrics(font).height() <= kButtonFontCellHeightPx) {
            break;
        }
    }
    return font;
}

}  // namespace

QtMainWindow::QtMainWindow(const DeviceCatalogue& catalogue, std::string versionText,
                           WindowObservers observers)
    : QWidget(nullptr, kWindowFlags),
      MainWindow(catalogue, std::move(versionText)),
      observers_(std::move(observers)),
      backUpFolder_(std::make_unique<SettingsFolder>()) {
    installWindowAccessibility();
    setObjectName(QString::fromLatin1(kClassName));
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowIcon(programIcon());
    // The width stays for good; applyDeviceCellsInUse later changes the height.
    setFixedSize(kClientWidthPx, kClientHeightPx);
    // Creation order is the order of the controls' table: status bar, slots 0 to 6, the
    // check box, the progress bar, "Cancel", then the device buttons.
    createStatusBar();
    createOperationButtons();
    createBackUpFirstBox();
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(identifier(kProgressBarIdentifier));
    progressBar_->setGeometry(kProgressBarPlace);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(true);
    // Qt replaces %p by the percentage and leaves the lone percent sign, so 42 shows as "42 %".
    progressBar_->setFormat(QStringLiteral("%p %"));
    progressBar_->setAlignment(Qt::AlignCenter);
    progressBar_->setAccessibleName(QString::fromLatin1(kProgressBarName));
    progressBar_->hide();
    cancelButton_ = new KeyboardButton(QString::fromLatin1(kCancelPlace.text), this);
    cancelButton_->setObjectName(identifier(kCancelIdentifier));
    cancelButton_->setGeometry(kCancelPlace.x, kCancelPlace.y, kCancelPlace.width,
                               kCancelPlace.height);
    cancelButton_->setFont(operationButtonFont());
    cancelButton_->hide();
    createDeviceButtons();
    // Qt draws later siblings on top: the status bar stays readable and takes its own clicks
    // whatever lies beneath it.
    statusBar_->raise();
    // Comes last because the chain is made of the finished buttons and the check box.
    orderTabsAsOnScreen();
}

void QtMainWindow::createStatusBar() {
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(identifier(kStatusBarIdentifier));
    statusBar_->setSizeGripEnabled(false);
    // Opaque: nothing beneath it shows through, in any palette.
    statusBar_->setAutoFillBackground(true);
    // Grows with the font so that large text is not cut: a font height of 13 gives 21, raised to
    // 22, while 20 gives 28.
    const int height = std::max(kMinStatusBarHeightPx, statusBar_->fontMetrics().height() + 8);
    statusBar_->setGeometry(0, kClientHeightPx - height, kClientWidthPx, height);
    // The two parts are placed by hand: the status bar's own layout spaces its items.
    const int textWidth = kClientWidthPx - kVersionPartWidthPx;
    statusText_ = new StatusTextLabel(statusBar_);
    statusText_->setObjectName(QString::fromLatin1(kStatusTextName));
    statusText_->setGeometry(0, 0, textWidth, height);
    auto* version = new QLabel(QString::fromStdString(versionText()), statusBar_);
    version->setObjectName(QString::fromLatin1(kVersionTextName));
    version->setGeometry(textWidth, 0, kVersionPartWidthPx, height);
    for (QLabel* part : {static_cast<QLabel*>(statusText_), version}) {
        part->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        part->setIndent(3);
    }
}

void QtMainWindow::createOperationButtons() {
    const QFont font = operationButtonFont();
    for (int slot = 0; slot < kOperationButtonCount; ++slot) {
        const ButtonPlace& place = kOperationPlaces[slot];
        auto* button = new KeyboardButton(QString::fromLatin1(place.text), this);
        button->setObjectName(identifier(kFirstOperationIdentifier + slot));
        button->setGeometry(place.x, place.y, place.width, place.height);
        button->setFont(font);
        // Children that are not hidden explicitly appear together with the window, so at the start
        // "Find Devices" is the one operation on offer. The others wait for applyButtonVisible.
        if (slot != SlotFindDevices) {
            button->hide();
        }
        operationButtons_[slot] = button;
    }
}

void QtMainWindow::createBackUpFirstBox() {
    const ButtonPlace& place = kBackUpFirstPlace;
    backUpFirstBox_ = new KeyboardCheckBox(QString::fromLatin1(place.text), this);
    backUpFirstBox_->setObjectName(identifier(kBackUpFirstIdentifier));
    backUpFirstBox_->setAccessibleName(QString::fromLatin1(place.text));
    backUpFirstBox_->setGeometry(place.x, place.y, place.width, place.height);
    backUpFirstBox_->setFont(operationButtonFont());
    backUpFirstBox_->hide();
}

void QtMainWindow::createDeviceButtons() {
    const DeviceCatalogue& kinds = catalogue();
    deviceButtons_.reserve(kinds.size());
    for (uint32_t i = 0; i < kinds.size(); ++i) {
        auto* button = new KeyboardButton(this);
        // The identifiers run 301, 305, 309 and so on, in catalogue order. The same index finds
        // the button in deviceButtons_ and the kind in the catalogue.
        button->setObjectName(
            identifier(kFirstDeviceIdentifier + kDeviceIdentifierStep * static_cast<int>(i)));
        // The picture says the kind's name only to those who see it.
        const QString name = QString::fromUtf8(kinds.kindAt(i).displayName);
        button->setAccessibleName(name);
        button->setToolTip(name);
        // The place is provisional: applyDeviceButton moves the button to its cell before showing
        // it.
        button->setGeometry(0, 0, kDeviceButtonWidthPx, kDeviceButtonHeightPx);
        // A picture that cannot be loaded leaves the button without one.
        button->setIcon(pictureIcon(kinds.pictureIdOf(i)));
        button->setIconSize(kPictureSize);
        button->hide();
        deviceButtons_.push_back(button);
    }
}

// Find Devices, the pictures in catalogue order (the order of the grid's cells), then the
// operation buttons in slot order (left to right, row by row); hidden ones are passed over.
void QtMainWindow::orderTabsAsOnScreen() {
    std::vector<QWidget*> chain = {operationButtons_[SlotFindDevices]};
    chain.insert(chain.end(), deviceButtons_.begin(), deviceButtons_.end());
    for (int slot = SlotFindDevices + 1; slot < kOperationButtonCount; ++slot) {
        chain.push_back(operationButtons_[slot]);
        if (slot == SlotUpdate) {
            chain.push_back(backUpFirstBox_);
        }
    }
    // setTabOrder puts its second widget right after its first, so the pairs have to be linked
    // from front to back for the chain to hold.
    for (std::size_t i = 1; i < chain.size(); ++i) {
        setTabOrder(chain[i - 1], chain[i]);
    }
}

// Gives the focus to the first operation button after "Find Devices" that can take it. When there
// is none, focusAwaitsOperationButtons_ stays set, and the next button shown or the end of the
// operation tries again.
void QtMainWindow::focusFirstOperationButton() {
    for (int slot = SlotFindDevices + 1; slot < kOperationButtonCount; ++slot) {
        // A disabled one cannot take it: the operation running then ends by giving it.
        if (operationButtons_[slot]->isVisible() && operationButtons_[slot]->isEnabled()) {
            operationButtons_[slot]->setFocus(Qt::OtherFocusReason);
            focusAwaitsOperationButtons_ = false;
            return;
        }
    }
}

// The connections keep a reference to the dispatcher, so it has to live as long as clicks can
// arrive. Call this once: a second call would connect the buttons again, and one click would send
// two requests.
void QtMainWindow::create(RequestDispatcher& dispatcher) {
    for (int slot = 0; slot < kOperationButtonCount; ++slot) {
        connect(operationButtons_[slot], &QPushButton::clicked, this,
                [&dispatcher, slot] { dispatcher.request(slot); });
    }
    // Made before the check box is connected, because onBackUpFirstClicked uses it without a test
    // for null.
    backUpFirst_ = std::make_unique<BackUpFirst>(dispatcher, *backUpFolder_);
    connect(backUpFirstBox_, &QCheckBox::clicked, this,
            [this](bool ticked) { onBackUpFirstClicked(ticked); });
    for (uint32_t i = 0; i < deviceButtons_.size(); ++i) {
        connect(deviceButtons_[i], &QPushButton::clicked, this,
                [&dispatcher, i] { dispatcher.requestDevice(i); });
    }
    connect(cancelButton_, &QPushButton::clicked, this,
            [&dispatcher] { dispatcher.cancelBootloaderWait(); });
    // Esc ends the wait for the bootloader; at any other time it does nothing.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this,
            [&dispatcher] { dispatcher.cancelBootloaderWait(); });
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // On a 1920 by 1080 screen this gives 785 and 422. The screen's own origin is added below,
        // since the primary screen need not start at 0, 0 of the desktop.
        const WindowPlace place = centredWindowPlace(area.width(), area.height());
        move(area.x() + place.x, area.y() + place.y);
    }
    showNormal();
}

// Qt has already changed the tick when clicked arrives, so the result of toggled() sets the final
// state and may take the tick back. setChecked does not emit clicked, so this does not call
// itself.
void QtMainWindow::onBackUpFirstClicked(bool ticked) {
    backUpFirstBox_->setChecked(
        backUpFirst_->toggled(ticked, [this] { return askForBackUpFolder(); }));
}

// Runs on the window thread, from the check box's click, and so needs no onWindowThread. Gives
// nothing when the dialog is cancelled or names no folder.
std::optional<std::string> QtMainWindow::askForBackUpFolder() {
    keepDialogsFromKeepingState();
    QFileDialog dialog(this, QString::fromLatin1(kBackUpFolderTitle));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    // Starts in the folder set for saving, or in the home folder when none is set.
    dialog.setDirectory(folders_.save.empty() ? QDir::homePath()
                                              : QString::fromStdString(folders_.save));
    dialog.setWindowModality(Qt::WindowModal);
    const int answer = dialog.exec();
    statusText_->holdAnnouncementsUntilActive();
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst().toStdString();
}

// Runs the action on the window's thread and returns when it is done. That wait is what lets
// callers capture their parameters and locals by reference. The window thread must be running its
// event loop and must not itself be waiting for the calling thread, or neither goes on.
template <typename Action>
void QtMainWindow::onWindowThread(Action&& action) {
    // A blocking queued call to one's own thread would deadlock, so there the action runs
    // directly.
    if (QThread::currentThread() == thread()) {
        action();
    } else {
        QMetaObject::invokeMethod(this, std::forward<Action>(action), Qt::BlockingQueuedConnection);
    }
}

void QtMainWindow::applyStatus(const std::string& text) {
    onWindowThread([this, &text] {
        statusText_->showStatus(QString::fromStdString(text));
        // The observer is optional and runs on the window thread, after the label has taken the
        // text.
        if (observers_.status) {
            observers_.status(text);
        }
    });
}

// The window shows the request as its status text already.
void QtMainWindow::applyUserPrompt(const std::string&) {
    onWindowThread([this] {
        if (observers_.userPrompt) {
            observers_.userPrompt();
        }
    });
}

void QtMainWindow::applyProgress(ProgressMode mode, int position) {
    onWindowThread([this, mode, position] {
        switch (mode) {
            case ProgressMode::Hidden:
                progressBar_->hide();
                break;
            case ProgressMode::Busy:
                // An empty range is Qt's running (indeterminate) bar.
                progressBar_->setRange(0, 0);
                progressBar_->show();
                break;
            case ProgressMode::Counting:
                // The range is set again before the value because Busy may have left it at 0 to 0.
                // Qt ignores a position outside 0 to 100 and keeps the old value.
                progressBar_->setRange(0, 100);
                progressBar_->setValue(position);
                progressBar_->show();
                break;
        }
    });
}

void QtMainWindow::applyButtonText(int slot, const std::string& text) {
    // A slot without a button, such as 7, is dropped here, before it could index past the array.
    if (slot < 0 || slot >= kOperationButtonCount) {
        return;
    }
    onWindowThread(
        [this, slot, &text] { operationButtons_[slot]->setText(QString::fromStdString(text)); });
}

void QtMainWindow::applyButtonVisible(int slot, bool visible) {
    if (slot < 0 || slot >= kOperationButtonCount) {
        return;
    }
    onWindowThread([this, slot, visible] {
        operationButtons_[slot]->setVisible(visible);
        // The check box has no slot of its own and follows "Update" in both directions.
        if (slot == SlotUpdate) {
            backUpFirstBox_->setVisible(visible);
        }
        // The selected picture has given up the focus by now. If this button is still disabled,
        // the flag stays set and applyOperationRunning hands the focus over at the end.
        if (visible && focusAwaitsOperationButtons_) {
            focusFirstOperationButton();
        }
    });
}

void QtMainWindow::applyDeviceButton(uint32_t kindIndex, bool visible, int x, int y) {
    if (kindIndex >= deviceButtons_.size()) {
        return;
    }
    onWindowThread([this, kindIndex, visible, x, y] {
        QPushButton* button = deviceButtons_[kindIndex];
        // Disabled while the selection runs, it had the focus before.
        if (button->hasFocus() || button == focusBeforeOperation_) {
            // Forgotten here so that the end of the operation does not give the focus back to this
            // picture.
            focusBeforeOperation_ = nullptr;
            // Hidden, it would pass the focus on to "Find Devices", where the next Space
            // would start a search; the kind's first operation button takes it instead.
            button->clearFocus();
            focusAwaitsOperationButtons_ = true;
        }
        // Hidden first in either case, so a button that changes its cell is moved while out of
        // sight.
        button->hide();
        if (visible) {
            button->move(x, y);
            button->show();
        }
    });
}

// Locks the controls while an operation runs and unlocks them after it, taking the focus away
// before and giving it back afterwards. "Cancel" is left out of the list, so it can still be
// pressed during the wait it ends.
void QtMainWindow::applyOperationRunning(bool running) {
    onWindowThread([this, running] {
        std::vector<QWidget*> controls(operationButtons_,
                                       operationButtons_ + kOperationButtonCount);
        controls.push_back(backUpFirstBox_);
        controls.insert(controls.end(), deviceButtons_.begin(), deviceButtons_.end());
        if (running) {
            // Remembered even when it is not one of the controls below, and null when nothing in
            // the window has the focus.
            focusBeforeOperation_ = focusWidget();
            // Disabled, it would pass the focus on through the others, each announced.
            if (focusBeforeOperation_ != nullptr &&
                std::find(controls.begin(), controls.end(), focusBeforeOperation_) !=
                    controls.end()) {
                focusBeforeOperation_->clearFocus();
            }
        }
        // Enabling has to come before the focus is handed back below, since a disabled widget
        // cannot take it.
        for (QWidget* control : controls) {
            control->setEnabled(!running);
        }
        if (running) {
            return;
        }
        // A waiting operation button goes first; otherwise the focus returns to where it was,
        // unless that widget has been hidden meanwhile.
        if (focusAwaitsOperationButtons_) {
            focusFirstOperationButton();
        } else if (focusBeforeOperation_ != nullptr && focusBeforeOperation_->isVisible()) {
            focusBeforeOperation_->setFocus(Qt::OtherFocusReason);
        }
    });
}

void QtMainWindow::applyCancelOffered(bool offered) {
    onWindowThread([this, offered] { cancelButton_->setVisible(offered); });
}

QString QtMainWindow::dialogFolder(const FileDialogRules& rules) const {
    return QString::fromStdString(rules.save ? folders_.save : folders_.open);
}

// Puts a bare file name into the dialog's folder: "a.hex" with the folder "/data" becomes
// "/data/a.hex". An absolute path stays as it is, and an empty one stays empty so that no file
// name is offered.
QString QtMainWindow::dialogStartPath(const FileDialogRules& rules,
                                      std::string_view initialPath) const {
    const QString path =
        QString::fromUtf8(initialPath.data(), static_cast<qsizetype>(initialPath.size()));
    const QString folder = dialogFolder(rules);
    if (folder.isEmpty() || path.isEmpty() || QDir::isAbsolutePath(path)) {
        return path;
    }
    return QDir(folder).filePath(path);
}

// May be called from another thread, which then waits until the user has closed the dialog. The
// result is empty when the dialog was cancelled.
std::optional<std::string> QtMainWindow::runFileDialog(const FileDialogRules& rules,
                                                       std::string_view initialPath) {
    std::optional<std::string> chosen;
    // Capturing the result by reference is sound because onWindowThread returns after the action
    // has finished.
    onWindowThread([this, &rules, initialPath, &chosen] {
        keepDialogsFromKeepingState();
        QFileDialog dialog(this);
        if (const QString folder = dialogFolder(rules); !folder.isEmpty()) {
            dialog.setDirectory(folder);
        }
        setUpFileDialog(dialog, rules, dialogStartPath(rules, initialPath));
        // Window modal blocks input to this window alone; exec runs its own event loop, so calls
        // queued from other threads still get through while the dialog is open.
        dialog.setWindowModality(Qt::WindowModal);
        const int answer = dialog.exec();
        statusText_->holdAnnouncementsUntilActive();
        if (answer == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            chosen = dialog.selectedFiles().constFirst().toStdString();
        }
    });
    return chosen;
}

void QtMainWindow::applyStatusExplanation(const std::string& text) {
    onWindowThread([this, &text] { statusText_->setExplanation(QString::fromStdString(text)); });
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
    if (mayCloseNow()) {
        event->accept();
    } else {
        // The window stays open; applyHeldClose can close it later.
        event->ignore();
    }
}

// Queued and not waited for, unlike the other apply methods: the caller goes on at once, and the
// close runs from the event loop. It passes through closeEvent again, so mayCloseNow is asked once
// more.
void QtMainWindow::applyHeldClose() {
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

void QtMainWindow::applyDeviceCellsInUse(int cellCount) {
    onWindowThread([this, cellCount] {
        const int height = clientHeightFor(cellCount, statusBar_->height());
        // The local height is the new one, this->height() the present one; equal heights need no
        // change.
        if (height == this->height()) {
            return;
        }
        setFixedSize(kClientWidthPx, height);
        // The bar is placed by hand, so it has to follow the new bottom edge: a height of 206 with
        // a bar of 22 puts it at 184.
        statusBar_->move(0, height - statusBar_->height());
    });
}

}  // namespace orvanta
