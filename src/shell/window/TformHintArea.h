#pragma once
// The hint area: a borderless window with one read-only rich text in bold white letters on a
// coloured panel. An editor fills it with a summary, places it near itself and shows it while
// the pointer rests on its OK button, and closes it when the pointer leaves.

#include <QWidget>

class QTextEdit;

namespace velmora {

class TformHintArea : public QWidget {
    Q_OBJECT
public:
    explicit TformHintArea(QWidget* parent = nullptr);

    // Replaces the text (rich text: simple HTML).
    void SetHintText(const QString& richText);
    [[nodiscard]] QString HintText() const;
    // Places the window beside anchor (to its right, or to its left when the screen ends),
    // kept on the anchor's screen.
    void PlaceNear(const QWidget* anchor);
    // Shows the window without taking the focus from the editor.
    void ShowHint();
    // Hides the window.
    void CloseHint();

private:
    QTextEdit* txtHint_ = nullptr;
};

} // namespace velmora
