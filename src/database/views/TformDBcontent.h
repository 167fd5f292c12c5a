#pragma once
// The record window "RECORD CONTENT": a read-only text box with the record's pieces, written as
// plain text in their styles, and "OK".

#include "database/DatabasePorts.h"

#include <QDialog>

class QPushButton;
class QTextEdit;

namespace velmora {

class TformDBcontent : public QDialog, public RecordContentPort {
    Q_OBJECT
public:
    explicit TformDBcontent(QWidget* mainWindow);

    void ShowRecordContent(const QList<RecordContentPiece>& pieces) override;
    // Fills the box without showing the window.
    void Fill(const QList<RecordContentPiece>& pieces);

    [[nodiscard]] QTextEdit* TextBox() const { return text_; }
    [[nodiscard]] QPushButton* OkButton() const { return ok_; }

private:
    QWidget* mainWindow_;
    QTextEdit* text_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace velmora
