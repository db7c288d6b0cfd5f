#pragma once
// A push button and a check box for keyboard users as well: Enter presses them like Space
// does, and while one has the focus a frame of kFocusFrameWidthPx in the palette's highlight
// colour runs along its edge, over the button's own border (never over a picture, which
// leaves a margin).
#include <QCheckBox>
#include <QPushButton>

namespace orvanta {

class KeyboardButton final : public QPushButton {
  public:
    static constexpr int kFocusFrameWidthPx = 2;

    using QPushButton::QPushButton;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class KeyboardCheckBox final : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace orvanta
