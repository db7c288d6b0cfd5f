#include "app/qt/KeyboardButton.h"

#include <QKeyEvent>
#include <QPainter>

namespace orvanta {

void KeyboardButton::keyPressEvent(QKeyEvent* event) {
    // Outside a dialog Qt's button ignores Enter unless it is a default button, which
    // would draw it differently.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
        if (!event->isAutoRepeat()) {
            click();
        }
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void KeyboardButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    QPainter painter(this);
    const QColor colour = palette().color(QPalette::Highlight);
    const int w = kFocusFrameWidthPx;
    const QRect r = rect();
    painter.fillRect(r.left(), r.top(), r.width(), w, colour);
    painter.fillRect(r.left(), r.bottom() - w + 1, r.width(), w, colour);
    painter.fillRect(r.left(), r.top(), w, r.height(), colour);
    painter.fillRect(r.right() - w + 1, r.top(), w, r.height(), colour);
}

}  // namespace orvanta
