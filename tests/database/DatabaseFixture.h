/*
 * Builds database mode, its records controller and the e-mail list exporter on top of the shell
 * stack, all working against recording views and scripted dialogs, with profile "p1" made current
 * before any test runs. Tests write the profile's files with WriteProfileFile and WriteDatabase.
 * OpenAndSearch then opens the mode and queues the criteria that the search dialog answers with.
 * FileBytes and DatabaseBytes read files back so tests can compare them byte for byte, and Counter
 * reads the caption of the records counter.
 */
#pragma once
// Database mode over the real shell controller with recording views and scripted answers, the
// data folder in a temporary folder of its own, and one profile "p1" whose files the tests write.

#include "DatabaseTestDoubles.h"
#include "common/ShellStack.h"

#include "database/DatabaseModeController.h"
#include "database/DatabaseRecordsController.h"
#include "database/EmailListExporter.h"
#include "mail/agents/EmulatedMailAgentPlatform.h"
#include "shell/core/CommandRegistry.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "shell/core/ShellController.h"
#include "shell/core/ShellState.h"
#include "shell/core/StartupController.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora::test {

// ShellStack's members, from state to shell, are built before this class's own members, which take
// state, commands, shell and messages from it.
class DatabaseFixture : public ::testing::Test, public ShellStack<DatabaseMessages> {
protected:
    DatabaseFixture()
    {
        RProfileUnit profile;
        profile.Id = QStringLiteral("p1");
        profile.Name = QStringLiteral("Shop");
        state.ProfileList = {EncodeRecord(profile)};
        // Index 0 points at the single encoded profile, so commands find a current profile from
        // the start.
        state.CurrentProfileIndex = 0;
    }

public:
    static QString DbLine(const QString& id, const QString& email, const QString& name, const QString& date)
    {
        // The fields are joined by the \x03 character, with an empty field after the id. The order
        // is id, empty, e-mail, name, date, and each field is closed by the separator.
        return id + u'\x03' + u'\x03' + email + u'\x03' + name + u'\x03' + date + u'\x03';
    }
    static QString SmtpLine(const QString& id, const QString& isDefault)
    {
        RSMTPHost host;
        host.Id = id;
        host.Name = QStringLiteral("Route ") + id;
        host.Host = QStringLiteral("127.0.0.1");
        host.Port = 25;
        host.Default = isDefault;
        host.SenderEmail = QStringLiteral("owner@example.org");
        return EncodeRecord(host);
    }

protected:
    static void WriteProfileFile(const QString& fileName, const QStringList& lines)
    {
        // The folder is made first, so the save has somewhere to write.
        ASSERT_TRUE(EnsureProfileFolder(QStringLiteral("p1")));
        ASSERT_TRUE(SaveLineList(ProfileFilePath(QStringLiteral("p1"), fileName), lines));
    }
    static void WriteDatabase(const QStringList& lines) { WriteProfileFile(StoreFileName::DbMain, lines); }
    [[nodiscard]] static QByteArray FileBytes(const QString& path)
    {
        QFile file(path);
        // A missing file reads as "<missing>", which no expected content matches, rather than as
        // empty bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    [[nodiscard]] static QByteArray DatabaseBytes()
    {
        return FileBytes(ProfileFilePath(QStringLiteral("p1"), StoreFileName::DbMain));
    }
    [[nodiscard]] QString Counter() const { return commands.Find(QStringLiteral("actRecordsTotal"))->caption; }
    // Opens the mode and searches with these criteria.
    void OpenAndSearch(const SearchCriteria& criteria)
    {
        // actMainWork04 opens database mode. The criteria queued next are what actDBmain02's
        // search dialog answers with.
        ASSERT_TRUE(commands.Run(QStringLiteral("actMainWork04")));
        search.outcomes.append(criteria);
        ASSERT_TRUE(commands.Run(QStringLiteral("actDBmain02")));
    }
    // Default criteria, with only the duplicate switch set.
    static SearchCriteria AllRecords(bool avoidDuplicates = false)
    {
        SearchCriteria c;
        c.avoidDuplicates = avoidDuplicates;
        return c;
    }

    EmulatedMailAgentPlatform agents;
    ScriptedSearchDialog search;
    RecordingResultList list;
    RecordingContent content;
    ScriptedSaveFile files;
    // Declared after the doubles they take. mode comes before records and exporter, which are
    // built on it.
    DatabaseModeController mode{state, commands, {shell, messages, search, list, agents}};
    DatabaseRecordsController records{mode, commands, {messages, list, content}};
    EmailListExporter exporter{mode.State(), commands, {messages, files}};
};

} // namespace velmora::test
