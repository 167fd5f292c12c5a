#pragma once
// What the template commands ask of the template list page (lvProReplies_List).

#include <QList>
#include <QString>

namespace velmora {

struct TemplateRow {
    QString name;
    bool html = false;      // Format "html": the HTML icon, else the text icon
    bool isDefault = false; // the mark in the "Default" column
    bool operator==(const TemplateRow&) const = default;
};

class TemplateListView {
public:
    virtual ~TemplateListView() = default;
    // Clears the list, sets the column captions and adds one row per template; nothing selected.
    virtual void ShowTemplates(const QList<TemplateRow>& rows) = 0;
    // Selects one row (-1: none) without reporting it as a click.
    virtual void SelectTemplateRow(int row) = 0;
    // Gives the list the keyboard focus.
    virtual void FocusTemplateList() = 0;
};

} // namespace velmora
