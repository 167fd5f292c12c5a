#pragma once
// "REPLY EDITOR": the message editor window with the reply editor's commands (no tags).

#include "submissions/replies/ReplyDialogPorts.h"
#include "composer/views/TMessageEditorWindow.h"

namespace velmora {

class ReplyEditorController;

class TformAnketaReplyReview : public TMessageEditorWindow, public ReplyEditorPort {
    Q_OBJECT
public:
    TformAnketaReplyReview(QWidget* mainWindow, TformHintArea& hintArea, ReplyEditorController& editor);
    [[nodiscard]] bool RunReplyEditor() override { return RunEditor(); }
};

} // namespace velmora
