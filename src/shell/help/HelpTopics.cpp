#include "shell/help/HelpTopics.h"

#include <QDir>
#include <array>

namespace velmora {

namespace {

struct TopicRow {
    const char* topic;
    const char* page;
};

// Topic names and the page that holds each one's anchor, in the order of the contents.
constexpr std::array<TopicRow, 9> kTopics{{
    {"IDH_ContentList", "index.htm"},
    {"IDH_ModesOfOperation", "modes.htm"},
    {"IDH_ProfileSetupModesOfOperation", "settings.htm"},
    {"IDH_ProfileSetupWebFormStructure", "settings.htm"},
    {"IDH_ProfileSetupTemplatesForReplyPreparation", "settings.htm"},
    {"IDH_ProfileSetupEditPOP3List", "settings.htm"},
    {"IDH_ProfileSetupEditSMTPList", "settings.htm"},
    {"IDH_ProfileOperatorModeDescription", "operator.htm"},
    {"IDH_DatabaseMode", "database.htm"},
}};

struct ContextRow {
    int number;
    const char* topic;
};

// Help context numbers of the controls: the help key opens the number's own section, which
// lies inside the topic given here.
constexpr std::array<ContextRow, 11> kContexts{{
    {1, "IDH_ContentList"},                               // "Help topics" link
    {4, "IDH_ModesOfOperation"},                          // profile list
    {10, "IDH_ProfileSetupModesOfOperation"},             // general settings page
    {11, "IDH_ProfileSetupWebFormStructure"},             // field list and field dialog
    {12, "IDH_ProfileSetupTemplatesForReplyPreparation"}, // template list
    {16, "IDH_ProfileSetupEditPOP3List"},                 // incoming page and list
    {17, "IDH_ProfileSetupEditSMTPList"},                 // outgoing page and list
    {20, "IDH_ProfileOperatorModeDescription"},           // list of submitted forms
    {24, "IDH_ProfileOperatorModeDescription"},           // e-mail boxes (e-mail correction)
    {25, "IDH_ProfileOperatorModeDescription"},           // content of one form
    {34, "IDH_DatabaseMode"},                             // database search results
}};

const ContextRow* FindContext(int contextNumber)
{
    for (const ContextRow& row : kContexts) {
        if (row.number == contextNumber)
            return &row;
    }
    return nullptr;
}

} // namespace

QString HelpTopics::ContentsTopic()
{
    return QStringLiteral("IDH_ContentList");
}

QString HelpTopics::HelpFolderName()
{
    return QStringLiteral("help");
}

QString HelpTopics::ContentsPage()
{
    return QStringLiteral("index.htm");
}

QStringList HelpTopics::TopicNames()
{
    QStringList names;
    for (const TopicRow& row : kTopics)
        names << QString::fromLatin1(row.topic);
    return names;
}

QList<int> HelpTopics::ContextNumbers()
{
    QList<int> numbers;
    for (const ContextRow& row : kContexts)
        numbers << row.number;
    return numbers;
}

bool HelpTopics::IsTopic(const QString& topic)
{
    return !LocateTopic(topic).page.isEmpty();
}

HelpLocation HelpTopics::LocateTopic(const QString& topic)
{
    for (const TopicRow& row : kTopics) {
        if (topic == QLatin1String(row.topic))
            return {QString::fromLatin1(row.page), topic};
    }
    return {};
}

QString HelpTopics::TopicForContext(int contextNumber)
{
    const ContextRow* row = FindContext(contextNumber);
    return row ? QString::fromLatin1(row->topic) : QString();
}

HelpLocation HelpTopics::LocateContext(int contextNumber)
{
    const ContextRow* row = FindContext(contextNumber);
    if (!row)
        return {};
    return {LocateTopic(QString::fromLatin1(row->topic)).page, ContextAnchor(contextNumber)};
}

QString HelpTopics::ContextAnchor(int contextNumber)
{
    return QStringLiteral("context-%1").arg(contextNumber);
}

QString HelpTopics::HelpFolder(const QString& programFolder)
{
    return QDir(programFolder).filePath(HelpFolderName());
}

QString HelpTopics::HelpFilePath(const QString& programFolder)
{
    return QDir(HelpFolder(programFolder)).filePath(ContentsPage());
}

QUrl HelpTopics::LocationUrl(const QString& helpFolder, const HelpLocation& where)
{
    QUrl url = QUrl::fromLocalFile(QDir(helpFolder).filePath(where.page));
    if (!where.anchor.isEmpty())
        url.setFragment(where.anchor);
    return url;
}

} // namespace velmora
