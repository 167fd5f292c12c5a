#pragma once
// One task link: the caption of an action, drawn as a coloured text that may be underlined under
// the mouse. It follows its action's caption, hint and enabled state, and runs the action when
// clicked, on Enter (while focused) and on the release of Space, neither with Shift, Ctrl or Alt.
// Assistive tools see a link whose name is the action's caption and which can be pressed.

#include "shell/widgets/MouseClick.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QAction;

namespace velmora {

class TLink : public QWidget {
    Q_OBJECT
public:
    explicit TLink(QWidget* parent = nullptr);

    // Binds the link to an action (not owned): text, hint and enabled state follow it.
    void SetLinkAction(QAction* action);
    [[nodiscard]] QAction* LinkAction() const { return action_; }

    // Text colours of the resting, hovered and focused states; all start as the font colour.
    void SetNormalColor(const QColor& color);
    void SetHotColor(const QColor& color);
    void SetFocusColor(const QColor& color);
    [[nodiscard]] QColor NormalColor() const { return normalColor_; }
    [[nodiscard]] QColor HotColor() const { return hotColor_; }
    [[nodiscard]] QColor FocusColor() const { return focusColor_; }
    // The colour the text is drawn in now (a disabled link is drawn greyed in any case).
    [[nodiscard]] QColor TextColor() const { return textColor_; }
    void SetTextColor(const QColor& color);

    void SetUnderlineOnHover(bool on) { underlineOnHover_ = on; }
    [[nodiscard]] bool UnderlineOnHover() const { return underlineOnHover_; }
    // Take the keyboard focus when clicked.
    void SetFocusOnClick(bool on);
    [[nodiscard]] bool FocusOnClick() const { return focusOnClick_; }
    // Reachable with Tab.
    void SetTabStop(bool on);
    [[nodiscard]] bool TabStop() const { return tabStop_; }
    // Ignore every change of the action's enabled state (information links stay as they are).
    void SetKeepEnabled(bool on) { keepEnabled_ = on; }
    [[nodiscard]] bool KeepEnabled() const { return keepEnabled_; }
    [[nodiscard]] bool MouseInside() const { return mouseInside_; }
    [[nodiscard]] bool Underlined() const { return underlined_; }
    // Background behind the text.
    void SetColor(const QColor& color);

    // The text shown: the action's caption without mnemonic marks.
    [[nodiscard]] QString Text() const { return text_; }
    // caption without mnemonic marks ("&&" stays a single "&").
    [[nodiscard]] static QString CaptionText(const QString& caption);

    // A click: with FocusOnClick the link takes the focus first, then runs its action when the
    // action is enabled. True when the action ran.
    bool Click();

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void FollowAction();
    void UpdateFocusPolicy();
    [[nodiscard]] bool ActionEnabled() const;

    QPointer<QAction> action_;
    QMetaObject::Connection actionChanged_;
    QString text_;
    QColor normalColor_;
    QColor hotColor_;
    QColor focusColor_;
    QColor textColor_;
    bool underlineOnHover_ = false;
    bool focusOnClick_ = false;
    bool tabStop_ = true;
    bool keepEnabled_ = false;
    bool mouseInside_ = false;
    bool underlined_ = false;
    MouseClick mouseClick_;
};

} // namespace velmora
