#pragma once
// The general settings page of a profile editing session (pgWorkArea02): the profile's name and
// comments, whether it is primary, what happens to collected forms at their source, and whether
// forms and replies are kept. A passive view: the session reads and sets its values.

#include "profiles/GeneralSettingsView.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QVBoxLayout;

namespace velmora {

class TProfileGeneralPage : public QWidget, public GeneralSettingsView {
    Q_OBJECT
public:
    explicit TProfileGeneralPage(QWidget* parent = nullptr);

    void SetGeneralValues(const GeneralPageValues& values) override;
    [[nodiscard]] GeneralPageValues GeneralValues() const override;
    void FocusGeneralPage() override;

private:
    void BuildProfileArea(QVBoxLayout* layout);
    void BuildDeletionArea(QVBoxLayout* layout);
    void BuildKeepArea(QVBoxLayout* layout);
    QCheckBox* AddKeepQuestion(QVBoxLayout* layout, const QString& question, const QString& objectName);

    QLineEdit* name_ = nullptr;
    QPlainTextEdit* comments_ = nullptr;
    QCheckBox* primary_ = nullptr;
    QButtonGroup* deletion_ = nullptr;
    QRadioButton* deleteNever_ = nullptr;
    QRadioButton* deleteAfterReceiving_ = nullptr;
    QRadioButton* deleteAfterReplies_ = nullptr;
    QCheckBox* keepForms_ = nullptr;
    QCheckBox* keepReplies_ = nullptr;
};

} // namespace velmora
