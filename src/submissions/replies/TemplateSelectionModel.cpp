/*
 * Keeps the template selection dialog's state consistent as clicks and the default box change it.
 * Click fills the three fields from the clicked template and ticks the box only on the working
 * default's row. SetDefaultChecked moves or clears the working default. OkRefusal checks the
 * selection and the fields as the user left them.
 */
#include "submissions/replies/TemplateSelectionModel.h"

#include "submissions/replies/ReplyTexts.h"

namespace velmora {

TemplateSelectionModel::TemplateSelectionModel(QList<RReplyUnit> templates, int defaultIndex)
    : templates_(std::move(templates))
{
    // An out-of-range default leaves no row selected, no working default and empty fields.
    if (defaultIndex >= 0 && defaultIndex < templates_.size()) {
        workingDefault_ = selected_ = defaultIndex;
        defaultChecked_ = true;
        FillFrom(defaultIndex);
    }
}

void TemplateSelectionModel::FillFrom(int row)
{
    const RReplyUnit& t = templates_.at(row);
    senderEmail = t.SenderEmail;
    senderName = t.SenderName;
    subject = t.Subject;
}

void TemplateSelectionModel::Click(int row)
{
    // The fields are cleared first, so a click on no row leaves them blank, and text typed before
    // any click is lost.
    senderEmail.clear();
    senderName.clear();
    subject.clear();
    if (row < 0 || row >= templates_.size()) {
        selected_ = -1;
        defaultChecked_ = false;
        return;
    }
    selected_ = row;
    FillFrom(row);
    defaultChecked_ = row == workingDefault_;
}

void TemplateSelectionModel::SetDefaultChecked(bool checked)
{
    // With no row selected, the box cannot stay checked and the working default is kept.
    if (selected_ < 0) {
        defaultChecked_ = false;
        return;
    }
    defaultChecked_ = checked;
    // Checking moves the working default to the selected row; for example, working default 2 and a
    // check on row 4 gives 4. Unchecking leaves no row marked.
    workingDefault_ = checked ? selected_ : -1;
}

QString TemplateSelectionModel::OkRefusal() const
{
    if (selected_ < 0)
        return ReplyTexts::NoTemplateSelected;
    if (senderEmail.trimmed().isEmpty() || subject.trimmed().isEmpty())
        return ReplyTexts::RequiredBlank;
    return {};
}

} // namespace velmora
