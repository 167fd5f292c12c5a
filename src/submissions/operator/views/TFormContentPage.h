#pragma once
// The form view (pgSubmAnketa): the read-only rich-text box rtfSubmAnketa_Text that shows one form
// as labelled values, and under it the strip panSubmAnketa_Email with the reply marker, the
// submitter's e-mail and the "Correct e-mail" button. Every value is inserted as plain text.

#include "submissions/operator/FormContentView.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QTextEdit;
class QToolButton;

namespace velmora {

class TFormContentPage : public QWidget, public FormContentView {
    Q_OBJECT
public:
    TFormContentPage(const QIcon& replyMarker, const QIcon& correct, QWidget* parent = nullptr);

    void ShowFormContent(const QList<FormContentPiece>& pieces) override;
    void SetFormEmail(const QString& email) override;
    [[nodiscard]] QString FormEmail() const override;
    void SetReplyMarkerVisible(bool visible) override;

    [[nodiscard]] QTextEdit* Box() const { return text_; }

signals:
    void correctEmailClicked();

private:
    QWidget* BuildEmailStrip(const QIcon& replyMarker, const QIcon& correct);

    QTextEdit* text_ = nullptr;
    QLabel* marker_ = nullptr;
    QLineEdit* email_ = nullptr;
    QToolButton* correct_ = nullptr;
};

} // namespace velmora
