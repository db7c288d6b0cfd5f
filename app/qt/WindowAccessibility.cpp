#include "app/qt/WindowAccessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>

#include "app/qt/QtMainWindow.h"

namespace orvanta {

namespace {

// The name a screen reader gives the application in its list of programs.
class NamedApplication final : public QAccessibleApplication {
  public:
    explicit NamedApplication(QString name) : name_(std::move(name)) {}
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? name_ : QAccessibleApplication::text(t);
    }

  private:
    const QString name_;
};

constexpr std::size_t kKeptAnnouncements = 8;

// One status text as a notification of the status bar. It is no widget: Qt's tree does not
// list it, but it names the status bar as its parent, where screen readers look for it.
class StatusAnnouncement final : public QAccessibleInterface {
  public:
    StatusAnnouncement(QWidget* statusBar, QWidget* label, QString text, QString explanation)
        : statusBar_(statusBar),
          label_(label),
          text_(std::move(text)),
          explanation_(std::move(explanation)) {}

    bool isValid() const override { return !statusBar_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return statusBar_.isNull() ? nullptr : statusBar_->window()->windowHandle();
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation /*match*/) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(statusBar_.data());
    }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name          ? text_
               : t == QAccessible::Description ? explanation_
                                               : QString();
    }
    void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}
    QRect rect() const override {
        if (label_.isNull()) {
            return {};
        }
        return {label_->mapToGlobal(QPoint(0, 0)), label_->size()};
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

  private:
    const QPointer<QWidget> statusBar_;
    const QPointer<QWidget> label_;
    const QString text_;
    const QString explanation_;
};

// Qt asks each factory with the class names of an object from its own class upwards, the
// newest factory first. The window's classes have no meta-object of their own, so they are
// told apart by their objects' types.
QAccessibleInterface* windowAccessibilityFactory(const QString& /*className*/, QObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    if (object == qApp) {
        return new NamedApplication(QString::fromLatin1(QtMainWindow::kTitle));
    }
    if (auto* window = dynamic_cast<QtMainWindow*>(object)) {
        return new QAccessibleWidget(window, QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

StatusTextLabel::~StatusTextLabel() {
    for (const QAccessible::Id id : announcements_) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

StatusTextLabel::StatusTextLabel(QWidget* parent) : QLabel(parent), holdLimit_(new QTimer(this)) {
    holdLimit_->setSingleShot(true);
    holdLimit_->setInterval(kHeldAnnouncementLimitMs);
    connect(holdLimit_, &QTimer::timeout, this, [this] { releaseHeldAnnouncements(); });
    window()->installEventFilter(this);
}

void StatusTextLabel::setExplanation(const QString& explanation) {
    if (explanation == accessibleDescription()) {
        return;
    }
    setToolTip(explanation);
    setAccessibleDescription(explanation);
    parentWidget()->setAccessibleDescription(explanation);
}

void StatusTextLabel::holdAnnouncementsUntilActive() {
    if (window()->isActiveWindow()) {
        return;
    }
    holding_ = true;
    holdLimit_->start();
}

bool StatusTextLabel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window() && event->type() == QEvent::WindowActivate) {
        releaseHeldAnnouncements();
    }
    return QLabel::eventFilter(watched, event);
}

void StatusTextLabel::releaseHeldAnnouncements() {
    holding_ = false;
    holdLimit_->stop();
    while (!held_.empty()) {
        const HeldText next = held_.front();
        held_.pop_front();
        announce(next.text, next.explanation);
    }
}

void StatusTextLabel::showStatus(const QString& text) {
    setText(text);
    if (text.isEmpty()) {
        return;
    }
    if (holding_) {
        held_.push_back({text, accessibleDescription()});
        if (held_.size() > kKeptAnnouncements) {
            held_.pop_front();
        }
        return;
    }
    announce(text, accessibleDescription());
}

void StatusTextLabel::announce(const QString& text, const QString& explanation) {
    if (follower_) {
        follower_(text, explanation);
    }
    if (!QAccessible::isActive()) {
        return;
    }
    auto* announcement = new StatusAnnouncement(parentWidget(), this, text, explanation);
    announcements_.push_back(QAccessible::registerAccessibleInterface(announcement));
    QAccessibleEvent shown(announcement, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    if (announcements_.size() > kKeptAnnouncements) {
        QAccessible::deleteAccessibleInterface(announcements_.front());
        announcements_.pop_front();
    }
}

void installWindowAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&windowAccessibilityFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace orvanta
