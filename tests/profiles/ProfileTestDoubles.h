/*
 * Records what the profile controllers push to the profile list, the general page and the field
 * list, and answers field-dialog runs from a queue, so a test can script the dialog's outcomes and
 * read back every call. Each view keeps the last data shown and a focus counter, and the two lists
 * also keep the selected row, which each refill of rows or fields resets to -1.
 */
#pragma once
// Recording stand-ins for the profile pages and a scripted field dialog, so the profile
// controllers run headless.

#include "profiles/FormFieldDialogPort.h"
#include "profiles/FormStructureView.h"
#include "profiles/GeneralSettingsView.h"
#include "profiles/ProfileListView.h"

#include <QList>

#include <optional>

namespace velmora::test {

class RecordingProfileList : public ProfileListView {
public:
    // fills counts refills, so a test can tell a redraw from an unchanged list.
    void ShowProfileRows(const QList<ProfileListRow>& shown) override
    {
        rows = shown;
        selected = -1;
        ++fills;
    }
    void SelectProfileRow(int row) override { selected = row; }
    [[nodiscard]] int SelectedProfileRow() const override { return selected; }
    void FocusProfileList() override { ++focusCount; }

    QList<ProfileListRow> rows;
    int selected = -1;
    int fills = 0;
    int focusCount = 0;
};

class RecordingGeneralPage : public GeneralSettingsView {
public:
    void SetGeneralValues(const GeneralPageValues& shown) override { values = shown; }
    // Returns exactly the last values set, so the controller reads back whatever a test put in
    // values.
    [[nodiscard]] GeneralPageValues GeneralValues() const override { return values; }
    void FocusGeneralPage() override { ++focusCount; }

    GeneralPageValues values;
    int focusCount = 0;
};

class RecordingStructureView : public FormStructureView {
public:
    void ShowFields(const QList<RFormStructUnit>& shown) override
    {
        fields = shown;
        selected = -1;
    }
    void SelectFieldRow(int row) override { selected = row; }
    void FocusFieldList() override { ++focusCount; }

    QList<RFormStructUnit> fields;
    int selected = -1;
    int focusCount = 0;
};

// Answers each run with the next scripted outcome (nothing: "cancel"); records what it was shown.
class ScriptedFieldDialog : public FormFieldDialogPort {
public:
    // Logs each request, then hands out and removes the oldest queued outcome.
    [[nodiscard]] std::optional<FormFieldDialogValues> RunFieldDialog(const FormFieldDialogValues& values) override
    {
        shown.append(values);
        return outcomes.isEmpty() ? std::nullopt : outcomes.takeFirst();
    }
    // "OK" with these boxes.
    void Ok(const QString& name, const QString& title) { outcomes.append(FormFieldDialogValues{name, title, false}); }
    // Ok queues values with a false third member; Cancel queues an explicit nullopt, so a cancel
    // can sit between OK answers in the queue.
    void Cancel() { outcomes.append(std::nullopt); }

    QList<std::optional<FormFieldDialogValues>> outcomes;
    QList<FormFieldDialogValues> shown;
};

} // namespace velmora::test
