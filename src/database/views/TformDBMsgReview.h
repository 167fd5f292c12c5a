#pragma once
// "MESSAGE EDITOR": the message editor window with the database message editor's commands.

#include "database/DbMessagePorts.h"
#include "composer/views/TMessageEditorWindow.h"

namespace velmora {

class DatabaseMessageEditor;

class TformDBMsgReview : public TMessageEditorWindow, public DbMessageEditorPort {
    Q_OBJECT
public:
    TformDBMsgReview(QWidget* mainWindow, TformHintArea& hintArea, DatabaseMessageEditor& editor);
    [[nodiscard]] bool RunDbMessageEditor(DatabaseMessageEditor& editor) override;
};

} // namespace velmora
