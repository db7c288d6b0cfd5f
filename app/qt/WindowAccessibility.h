#pragma once
// What a screen reader learns of the window beyond Qt's own accessibility: the window is a
// frame (a top-level window), the application has the window's title as its name, and every
// status text is announced once when it is shown.
#include <QAccessible>
#include <QLabel>
#include <QTimer>
#include <deque>
#include <functional>

namespace orvanta {

// The label of the status text. Each text it shows is also announced as a notification in
// the status bar that appears (AT-SPI's object:state-changed:showing, which screen readers
// speak); Qt before 6.8 passes no announcement of its own to AT-SPI. The notification keeps
// its text, so a reader that asks for it after the next text was shown still hears this one.
//
// The explanation of the status is the label's tooltip and accessible description, and the
// announcement's description, which a reader speaks after the text.
class StatusTextLabel final : public QLabel {
  public:
    static constexpr int kHeldAnnouncementLimitMs = 3000;

    // parent lies in the window whose activation ends a hold.
    explicit StatusTextLabel(QWidget* parent);
    ~StatusTextLabel() override;

    // Shows text; a text that is not empty is announced once, with the explanation shown.
    void showStatus(const QString& text);
    // The explanation of the next status text; empty: none.
    void setExplanation(const QString& explanation);
    // A file dialog has just closed: a reader misses what is announced before the window is
    // active again, so the texts shown meanwhile are announced, in order, once it is (or
    // after kHeldAnnouncementLimitMs, should it never be). Nothing when it is active already.
    void holdAnnouncementsUntilActive();
    // Told of each announcement as it is made, whether or not a reader listens: for tests.
    void followAnnouncements(std::function<void(const QString&, const QString&)> follower) {
        follower_ = std::move(follower);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct HeldText {
        QString text;
        QString explanation;
    };
    void announce(const QString& text, const QString& explanation);
    void releaseHeldAnnouncements();

    // The latest announcements, kept for readers that come to them late.
    std::deque<QAccessible::Id> announcements_;
    bool holding_ = false;
    std::deque<HeldText> held_;
    QTimer* holdLimit_ = nullptr;
    std::function<void(const QString&, const QString&)> follower_;
};

// Gives the main window and the application their accessibility, once per process. Window
// thread, after the QApplication and before the first widget: Qt keeps the first interface
// it made for an object.
void installWindowAccessibility();

}  // namespace orvanta
