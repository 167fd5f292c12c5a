#pragma once
// The reply template list page (pgProReplies): adopts the list control the main window placed on
// the page, shows one row per template with its format icon and the default mark, and reports
// the user's selection and double clicks.

#include "submissions/replies/TemplateListView.h"

#include <QObject>

class QTreeWidget;

namespace velmora {

class TTemplateListPage : public QObject, public TemplateListView {
    Q_OBJECT
public:
    static constexpr int DefaultColumnWidth = 85;

    explicit TTemplateListPage(QTreeWidget* list, QObject* parent = nullptr);

    void ShowTemplates(const QList<TemplateRow>& rows) override;
    void SelectTemplateRow(int row) override;
    void FocusTemplateList() override;

    [[nodiscard]] QTreeWidget* List() const { return list_; }

signals:
    void rowClicked(int row);
    void rowDoubleClicked(int row);

private:
    QTreeWidget* list_;
};

} // namespace velmora
