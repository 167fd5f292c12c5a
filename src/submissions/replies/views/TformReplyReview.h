#pragma once
// "REPLY TEMPLATE EDITOR": the message editor window with the template editor's commands.

#include "composer/TemplateDialogPorts.h"
#include "composer/views/TMessageEditorWindow.h"

namespace velmora {

class TemplateEditorController;

class TformReplyReview : public TMessageEditorWindow, public TemplateEditorPort {
    Q_OBJECT
public:
    TformReplyReview(QWidget* mainWindow, TformHintArea& hintArea, TemplateEditorController& editor);
    [[nodiscard]] bool RunTemplateEditor() override { return RunEditor(); }
};

} // namespace velmora
