/*
 * Holds the main window's modes table, one row per ShellMode, built once and shared read-only.
 * Each row gives the page index, the fixed title, the link group, whether the control bar shows,
 * the CurrentMode text and the mode menu. An empty optional in a row leaves that setting as it was
 * when the mode is entered.
 */
#include "shell/core/ModeTable.h"

namespace velmora {

namespace {

QList<ModeSpec> BuildRows()
{
    using M = ShellMode;
    // Shorthand for the empty optional, used in rows that leave a setting unchanged.
    const auto none = std::nullopt;
    // Rows must stay in ShellMode declaration order, because Find uses the enum's value as the
    // list position.
    return {
        {M::StartPage, 0, QStringLiteral("PROFILE LISTING"), QStringLiteral("panMainMenu"), false, none,
         TopMenu::Control},
        {M::ProfileListManager, 0, QStringLiteral("PROFILE LISTING"), QStringLiteral("panProfileManager"),
         false, none, TopMenu::ProfileListManager},
        // CurrentMode and the menu are set only when entered by "Add" or "Edit".
        {M::GeneralSettings, 1, QStringLiteral("GENERAL SETTINGS"), QStringLiteral("panProfileSet"), true,
         none, none},
        {M::WebFormStructure, 2, QStringLiteral("WEB FORM STRUCTURE"), QStringLiteral("panProFormStruct"),
         true, none, none},
        {M::ReplyTemplates, 3, QStringLiteral("TEMPLATE LIST"), QStringLiteral("panReplySetMain"), true,
         none, none},
        {M::IncomingSettings, 4, QStringLiteral("INCOMING SETTINGS"), QStringLiteral("panProPOP3set"), true,
         none, none},
        {M::OutgoingSettings, 5, QStringLiteral("OUTGOING SETTINGS"), QStringLiteral("panProSMTPset"), true,
         none, none},
        {M::WebFormPreview, 6, QStringLiteral("WEB FORM CREATION"), none, true, none, none},
        // The menu is set only when entered by "Profile operator"; the title names the profile.
        {M::OperatorList, 7, QString(), QStringLiteral("panSubmMode"), false, ModeText::SubmList, none},
        {M::OperatorForm, 8, QString(), none, false, ModeText::SubmCurrentForm, none},
        {M::Database, 9, QStringLiteral("DATABASE MANAGEMENT"), QStringLiteral("panDatabase"), false,
         ModeText::DbMain, TopMenu::ProfileDatabase},
    };
}

} // namespace

const QList<ModeSpec>& ModeTable::Rows()
{
    // A function-local static, so it is built on the first call only, and the language makes that
    // first build thread-safe.
    static const QList<ModeSpec> rows = BuildRows();
    return rows;
}

const ModeSpec& ModeTable::Find(ShellMode mode)
{
    // The enum value is the row index: ReplyTemplates has value 4, so this returns the fifth row,
    // whose page is 3.
    return Rows().at(static_cast<qsizetype>(mode));
}

} // namespace velmora
