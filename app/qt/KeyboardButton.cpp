#include "app/qt/KeyboardButton.h"

#include <QKeyEvent>
#include <QPainter>

namespace orvanta {

namespace {

// Outside a dialog Qt's button ignores Enter unless it is a default button, which would draw
// it differently; a check box ignores it always. True when the key was taken.
bool pressedByEnter(QAbstractButton& button, QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || event->modifiers() != Qt::NoModifier) {
        return false;
    }
    if (!event->isAutoRepeat()) {
        button.click();
    }
    event->accept();
    return true;
}

void paintFocusFrame(QAbstractButton& button) {
    if (!button.hasFocus()) {
        return;
    }
    QPainter painter(&button);
    const QColor colour = button.palette().color(QPalette::Highlight);
    const int w = KeyboardButton::kFocusFrameWidthPx;
    const QRect r = button.rect();
    painter.fillRect(r.left(), r.top(), r.width(), w, colour);
    painter.fillRect(r.left(), r.bottom() - w + 1, r.width(), w, colour);
    painter.fillRect(r.left(), r.top(), w, r.height(), colour);
    painter.fillRect(r.right() - w + 1, r.top(), w, r.height(), colour);
}

}  // namespace

void KeyboardButton::keyPressEvent(QKeyEvent* event) {
    if (!pressedByEnter(*this, event)) {
        QPushButton::keyPressEvent(event);
    }
}

void KeyboardButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    paintFocusFrame(*this);
}

void KeyboardCheckBox::keyPressEvent(QKeyEvent* event) {
    if (!pressedByEnter(*this, event)) {
        QCheckBox::keyPressEvent(event);
    }
}

void KeyboardCheckBox::paintEvent(QPaintEvent* event) {
    QCheckBox::paintEvent(event);
    paintFocusFrame(*this);
}

}  // namespace orvanta
