#pragma once
// The start of a journey through the real main window (offscreen): the data and config folders in
// temporary folders of their own, the window with the profile pages installed, every message box
// answered with OK (or Cancel when its text is in cancelTexts; its text recorded in seenTexts), and
// the window's commands run through their actions. Each journey installs the pages of its own modes between OpenWindow() and Start().

#include "common/TemporaryHomes.h"

#include "mail/agents/LinuxMailAgentPlatform.h"
#include "profiles/ProfilePages.h"
#include "profiles/ProfileSessionState.h"
#include "shell/widgets/TfrmMsgBox.h"
#include "shell/window/TfrmMain.h"

#include <QAction>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace velmora::test {

class MainWindowJourney : public ::testing::Test, public TemporaryHomes {
protected:
    void OpenWindow()
    {
        window = std::make_unique<TfrmMain>();
        profilePages = InstallProfilePages(*window, session);
    }

    // Answers every message box from now on, then starts the session.
    void Start()
    {
        AnswerEveryBox();
        window->StartSession();
    }

    // Every message box is answered with OK (confirmations included), or with Cancel when its text
    // is one of cancelTexts, and its text recorded.
    void AnswerEveryBox()
    {
        auto* box = window->findChild<TfrmMsgBox*>();
        ASSERT_NE(box, nullptr);
        QObject::connect(box, &TfrmMsgBox::Opened, box, [this, box] {
            const QString text = box->findChild<QWidget*>(QStringLiteral("txtMessageBox"))->property("plainText").toString();
            seenTexts.append(text);
            const QString button = cancelTexts.contains(text) ? QStringLiteral("btControl_Cancel")
                                                              : QStringLiteral("btControl_OK");
            QTimer::singleShot(0, box, [box, button] { box->findChild<QPushButton*>(button)->click(); });
        });
    }

    void Trigger(const char* command)
    {
        QAction* action = window->FindCommandAction(QString::fromLatin1(command));
        ASSERT_NE(action, nullptr) << command;
        action->trigger();
    }

    [[nodiscard]] int Page() const { return window->findChild<QStackedWidget*>(QStringLiteral("pageWorkArea"))->currentIndex(); }

    ProfileSessionState session;
    LinuxMailAgentPlatform agents;
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<ProfilePages> profilePages;
    QStringList seenTexts;
    QStringList cancelTexts;
};

} // namespace velmora::test
