/*
 * Builds the general settings page as one vertical column: name, comments and the primary box,
 * then three deletion radio buttons, then two keep check boxes. Every control gets an object name
 * and an accessible name taken from its caption. SetGeneralValues and GeneralValues map
 * GeneralPageValues to and from the controls. The deletion choice lives in a button group, with
 * ids 1 to 3.
 */
#include "profiles/TProfileGeneralPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// A caption above its control; the control is named after the caption for assistive tools.
QLabel* AddCaption(QVBoxLayout* layout, const QString& text, QWidget* buddy)
{
    // The buddy lets the caption pass focus to its control.
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    label->setStyleSheet(QStringLiteral("font-weight:bold;"));
    label->setWordWrap(true);
    // Drops a trailing " :" and spaces from the name. For example, "Comments for this profile :"
    // becomes "Comments for this profile".
    buddy->setAccessibleName(text.chopped(text.endsWith(QLatin1String(" :")) ? 2 : 0).trimmed());
    layout->addWidget(label);
    return label;
}

QRadioButton* NewChoice(const QString& caption, const QString& objectName)
{
    auto* choice = new QRadioButton(caption);
    choice->setObjectName(objectName);
    choice->setAccessibleName(caption);
    return choice;
}

} // namespace

TProfileGeneralPage::TProfileGeneralPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("panProGeneral"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(3);
    BuildProfileArea(layout);
    layout->addSpacing(6);
    BuildDeletionArea(layout);
    layout->addSpacing(6);
    BuildKeepArea(layout);
    layout->addStretch(1);
}

void TProfileGeneralPage::BuildProfileArea(QVBoxLayout* layout)
{
    // The page's controls are created here; AddCaption and addWidget place them in the layout,
    // which parents them to the page.
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("txtProGeneral_Name"));
    AddCaption(layout, QStringLiteral("Profile name (as it appears in the list) :"), name_);
    layout->addWidget(name_);
    comments_ = new QPlainTextEdit;
    comments_->setObjectName(QStringLiteral("txtProGeneral_Comments"));
    // The tab key moves focus instead of typing a tab into the comments.
    comments_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    comments_->setTabChangesFocus(true);
    comments_->setMinimumHeight(48);
    comments_->setMaximumHeight(72);
    AddCaption(layout, QStringLiteral("Comments for this profile :"), comments_);
    layout->addWidget(comments_);
    primary_ = new QCheckBox(QStringLiteral("set this profile as primary"));
    primary_->setObjectName(QStringLiteral("cbProGeneral_Default"));
    primary_->setAccessibleName(primary_->text());
    layout->addWidget(primary_);
}

void TProfileGeneralPage::BuildDeletionArea(QVBoxLayout* layout)
{
    deleteNever_ = NewChoice(QStringLiteral("don't delete at all"), QStringLiteral("radProGeneral_DeleteForms1"));
    deleteAfterReceiving_ = NewChoice(QStringLiteral("delete after recieving from Inbox folder / POP3 server"),
                                      QStringLiteral("radProGeneral_DeleteForms2"));
    deleteAfterReplies_ =
        NewChoice(QStringLiteral("delete after replies are sent"), QStringLiteral("radProGeneral_DeleteForms3"));
    // The caption is bound to the first choice, which receives the caption's accessible name. The
    // next line gives that choice its own text back.
    auto* caption = AddCaption(layout, QStringLiteral("Deletion options for incoming forms  :"), deleteNever_);
    deleteNever_->setAccessibleName(deleteNever_->text());
    caption->setAccessibleName(QStringLiteral("Deletion options for incoming forms"));
    deletion_ = new QButtonGroup(this);
    int id = 0;
    for (QRadioButton* choice : {deleteNever_, deleteAfterReceiving_, deleteAfterReplies_}) {
        // Pre-increment numbers the three choices 1, 2 and 3, in order.
        deletion_->addButton(choice, ++id);
        layout->addWidget(choice);
    }
}

QCheckBox* TProfileGeneralPage::AddKeepQuestion(QVBoxLayout* layout, const QString& question, const QString& objectName)
{
    auto* box = new QCheckBox(QStringLiteral("yes, I want to keep them"));
    box->setObjectName(objectName);
    AddCaption(layout, question, box);
    // The accessible name joins the question and the box text, since every box has the same text.
    box->setAccessibleName(question + u' ' + box->text());
    layout->addWidget(box);
    return box;
}

void TProfileGeneralPage::BuildKeepArea(QVBoxLayout* layout)
{
    keepForms_ = AddKeepQuestion(layout, QStringLiteral("Do you want to store all incoming forms for future use?"),
                                 QStringLiteral("cbProGeneral_KeepForms"));
    layout->addSpacing(2);
    keepReplies_ = AddKeepQuestion(layout, QStringLiteral("Do you want to store all your replies for future use?"),
                                   QStringLiteral("cbProGeneral_KeepReplies"));
}

void TProfileGeneralPage::SetGeneralValues(const GeneralPageValues& values)
{
    name_->setText(values.name);
    comments_->setPlainText(values.comments);
    primary_->setChecked(values.primary);
    // None chosen is allowed: the group lets go of its choice while it is cleared.
    deletion_->setExclusive(false);
    deleteNever_->setChecked(values.deletion == DeletionChoice::DontDelete);
    deleteAfterReceiving_->setChecked(values.deletion == DeletionChoice::AfterReceiving);
    deleteAfterReplies_->setChecked(values.deletion == DeletionChoice::AfterReplies);
    deletion_->setExclusive(true);
    keepForms_->setChecked(values.keepForms);
    keepReplies_->setChecked(values.keepReplies);
}

GeneralPageValues TProfileGeneralPage::GeneralValues() const
{
    GeneralPageValues values;
    values.name = name_->text();
    values.comments = comments_->toPlainText();
    values.primary = primary_->isChecked();
    // With nothing checked, deletion keeps the value GeneralPageValues starts with, which
    // ApplySettings skips when it is None.
    if (deleteNever_->isChecked())
        values.deletion = DeletionChoice::DontDelete;
    else if (deleteAfterReceiving_->isChecked())
        values.deletion = DeletionChoice::AfterReceiving;
    else if (deleteAfterReplies_->isChecked())
        values.deletion = DeletionChoice::AfterReplies;
    values.keepForms = keepForms_->isChecked();
    values.keepReplies = keepReplies_->isChecked();
    return values;
}

void TProfileGeneralPage::FocusGeneralPage()
{
    // The name field takes focus, as it is the first field the completion checks.
    name_->setFocus(Qt::OtherFocusReason);
}

} // namespace velmora
