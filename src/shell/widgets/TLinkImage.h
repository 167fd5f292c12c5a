#pragma once
// The icon of one action in a task link panel. It draws the action's image from an image list,
// enabled when the action is enabled or the icon is not clickable, greyed otherwise. A clickable
// icon shows the hand cursor and runs its action when clicked; it also tells assistive tools its
// action's caption and offers a press action. It is not a tab stop of its own: the link beside it
// runs the same action from the keyboard.

#include "shell/widgets/MouseClick.h"

#include <QPointer>
#include <QWidget>

class QAction;

namespace velmora {

class TImageList;

class TLinkImage : public QWidget {
    Q_OBJECT
public:
    explicit TLinkImage(QWidget* parent = nullptr);

    // The image list to draw from (not owned; it must outlive the icon). Sets the icon's size.
    void SetImages(const TImageList* images);
    [[nodiscard]] const TImageList* Images() const { return images_; }

    // The action whose image index is drawn, whose hint is shown and which a click runs.
    void SetLinkAction(QAction* action);
    [[nodiscard]] QAction* LinkAction() const { return action_; }

    void SetClickable(bool clickable);
    [[nodiscard]] bool Clickable() const { return clickable_; }

    // Background behind the picture.
    void SetColor(const QColor& color);

    // True when the picture is drawn enabled (action enabled, or the icon only shows it).
    [[nodiscard]] bool DrawsEnabled() const;
    // True when a picture is drawn at all (the image index is inside the image list).
    [[nodiscard]] bool DrawsPicture() const;

    // Runs the action when the icon is clickable and the action is enabled; true when it ran.
    bool Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void FollowAction();

    const TImageList* images_ = nullptr;
    QPointer<QAction> action_;
    QMetaObject::Connection actionChanged_;
    bool clickable_ = false;
    MouseClick mouseClick_;
};

} // namespace velmora
