#pragma once
// What a screen reader learns of the window beyond Qt's own accessibility: the window is a
// frame (a top-level window), the application has the window's title as its name, and every
// status text is announced once when it is shown.
#include <QAccessible>
#include <QLabel>
#include <deque>

namespace orvanta {

// The label of the status text. Each text it shows is also announced as a notification in
// the status bar that appears (AT-SPI's object:state-changed:showing, which screen readers
// speak); Qt before 6.8 passes no announcement of its own to AT-SPI. The notification keeps
// its text, so a reader that asks for it after the next text was shown still hears this one.
class StatusTextLabel final : public QLabel {
  public:
    using QLabel::QLabel;
    ~StatusTextLabel() override;

    // Shows text; a text that is not empty is announced once.
    void showStatus(const QString& text);

  private:
    // The latest announcements, kept for readers that come to them late.
    std::deque<QAccessible::Id> announcements_;
};

// Gives the main window and the application their accessibility, once per process. Window
// thread, after the QApplication and before the first widget: Qt keeps the first interface
// it made for an object.
void installWindowAccessibility();

}  // namespace orvanta
