#pragma once
// The application's own modal message box: a blue title band with the caption, one of four
// pictures, the message text and one or two buttons. GetAnswer gives "ok" when the user pressed
// btControl_OK ("Yes"/"OK") and "cancel" in every other case ("No", Escape).
// Child object names: panTopTitle, imgMsgQuestion, imgMsgInfo, imgMsgWarning, imgMsgMistake,
// txtMessageBox, btControl_Cancel, btControl_OK, lblResult.

#include <QDialog>
#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velmora {

class TfrmMsgBox : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMsgBox(QWidget* parent = nullptr);

    // The window the box is placed against when shown: 30 px below its top edge and 2 px right
    // of its left edge. Without one the box is centred by the window system.
    void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }

    // Fills the box for kind ("question", "info", "warning", "mistake", any case; anything else
    // counts as "info"), shows it modally and gives "ok" or "cancel" once it has closed.
    [[nodiscard]] QString GetAnswer(const QString& kind, const QString& caption, const QString& text);

    // Fills caption, text, picture and buttons for kind without showing the box.
    void Prepare(const QString& kind, const QString& caption, const QString& text);
    // The answer held in lblResult.
    [[nodiscard]] QString Result() const;

signals:
    // Emitted each time the box has been shown (after placing it).
    void Opened();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildTitle();
    void BuildPictures();
    void BuildText();
    void BuildButtons();
    void Answer(const QString& result);

    QPointer<QWidget> mainWindow_;
    QLabel* panTopTitle_ = nullptr;
    QLabel* imgMsgQuestion_ = nullptr;
    QLabel* imgMsgInfo_ = nullptr;
    QLabel* imgMsgWarning_ = nullptr;
    QLabel* imgMsgMistake_ = nullptr;
    QPlainTextEdit* txtMessageBox_ = nullptr;
    QPushButton* btControl_Cancel_ = nullptr;
    QPushButton* btControl_OK_ = nullptr;
    QLabel* lblResult_ = nullptr;
};

} // namespace velmora
