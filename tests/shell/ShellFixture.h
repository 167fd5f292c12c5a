#pragma once
// A shell (state, commands, controllers) over recording ports, with the data folder in a
// temporary folder of its own.

#include "common/ShellStack.h"

#include "shell/core/CommandRegistry.h"
#include "foundation/ProfileStore.h"
#include "foundation/RecordCodec.h"
#include "shell/core/ShellController.h"
#include "shell/core/ShellState.h"
#include "shell/core/StartupController.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora::test {

class ShellFixture : public ::testing::Test, public ShellStack<> {
protected:
    // A profile line.
    static QString ProfileLine(const QString& id, const QString& name)
    {
        RProfileUnit unit;
        unit.Id = id;
        unit.Name = name;
        return EncodeRecord(unit);
    }
    // Writes the program folder's two files.
    static void WriteStore(const QStringList& settings, const QStringList& profiles)
    {
        ASSERT_TRUE(SaveLineList(ProgramFilePath(StoreFileName::GeneralSet), settings));
        ASSERT_TRUE(SaveLineList(ProgramFilePath(StoreFileName::ProfileList), profiles));
    }
    // The commands among names that have no handler (or do not exist).
    [[nodiscard]] QStringList Unhandled(const QStringList& names) const
    {
        QStringList found;
        for (const QString& name : names) {
            const CommandInfo* info = commands.Find(name);
            if (!info || !info->handler)
                found.append(name);
        }
        return found;
    }

};

} // namespace velmora::test
