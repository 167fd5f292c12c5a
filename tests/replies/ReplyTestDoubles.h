#pragma once
// Scripted stand-ins for the windows of the template and reply editors, so the reply controllers
// run headless. Each dialog answers from a script in order; an empty script answers "cancel".

#include "composer/FileChooserPort.h"
#include "composer/TemplateDialogPorts.h"
#include "submissions/replies/TemplateListView.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmora::test {

class ScriptedFiles : public FileChooserPort {
public:
    [[nodiscard]] std::optional<QString> ChooseFile(const QString& filter) override
    {
        filters.append(filter);
        return paths.isEmpty() ? std::nullopt : paths.takeFirst();
    }
    QList<std::optional<QString>> paths;
    QStringList filters;
};

class ScriptedTemplateGeneral : public TemplateGeneralDialogPort {
public:
    [[nodiscard]] std::optional<TemplateGeneralValues> RunTemplateGeneral(const TemplateGeneralValues& values) override
    {
        shown.append(values);
        return outcomes.isEmpty() ? std::nullopt : outcomes.takeFirst();
    }
    QList<std::optional<TemplateGeneralValues>> outcomes;
    QList<TemplateGeneralValues> shown;
};

class ScriptedTags : public TagChooserPort {
public:
    [[nodiscard]] QString ChooseTag(const QList<RFormStructUnit>& fields) override
    {
        shownFields = fields;
        return tags.isEmpty() ? QString() : tags.takeFirst();
    }
    QStringList tags;
    QList<RFormStructUnit> shownFields;
};

// Runs the next scripted step as "the user" while the editor is open; the step's result is OK
// (true) or Cancel (false). No step left: Cancel.
class ScriptedTemplateEditor : public TemplateEditorPort {
public:
    [[nodiscard]] bool RunTemplateEditor() override
    {
        ++runs;
        return steps.isEmpty() ? false : steps.takeFirst()();
    }
    QList<std::function<bool()>> steps;
    int runs = 0;
};

class RecordingTemplateList : public TemplateListView {
public:
    void ShowTemplates(const QList<TemplateRow>& shown) override
    {
        rows = shown;
        selected = -1;
    }
    void SelectTemplateRow(int row) override { selected = row; }
    void FocusTemplateList() override { ++focusCount; }
    QList<TemplateRow> rows;
    int selected = -1;
    int focusCount = 0;
};

} // namespace velmora::test

#include "submissions/replies/ReplyDialogPorts.h"
#include "submissions/replies/TemplateSelectionModel.h"

namespace velmora::test {

class ScriptedReplyGeneral : public ReplyGeneralDialogPort {
public:
    [[nodiscard]] std::optional<ReplyGeneralValues> RunReplyGeneral(const ReplyGeneralValues& values) override
    {
        shown.append(values);
        return outcomes.isEmpty() ? std::nullopt : outcomes.takeFirst();
    }
    QList<std::optional<ReplyGeneralValues>> outcomes;
    QList<ReplyGeneralValues> shown;
};

// Each run plays the next step on the dialog's model; the step answers OK (true) or Cancel.
class ScriptedTemplateSelection : public TemplateSelectionPort {
public:
    [[nodiscard]] bool RunTemplateSelection(TemplateSelectionModel& model) override
    {
        ++runs;
        return steps.isEmpty() ? false : steps.takeFirst()(model);
    }
    QList<std::function<bool(TemplateSelectionModel&)>> steps;
    int runs = 0;
};

class ScriptedReplyEditor : public ReplyEditorPort {
public:
    [[nodiscard]] bool RunReplyEditor() override
    {
        ++runs;
        return steps.isEmpty() ? false : steps.takeFirst()();
    }
    QList<std::function<bool()>> steps;
    int runs = 0;
};

} // namespace velmora::test
