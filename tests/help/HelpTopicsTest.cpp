// The help topic table against the help pages shipped in the source tree.
#include "help/HelpPages.h"
#include "shell/help/HelpTopics.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Text of a page in the source help folder, empty when the file is missing.
QString PageText(const QString& page)
{
    return ReadText(QDir(SourceHelpFolder()).filePath(page));
}

// Which topic each control's help context number opens.
struct ContextCase {
    int number;
    const char* topic;
};

// Listed in ascending order, the order ContextNumbers must return. Numbers 20, 24 and 25 share a
// topic but each opens its own "context-N" anchor.
const ContextCase kContextCases[] = {
    {1, "IDH_ContentList"},
    {4, "IDH_ModesOfOperation"},
    {10, "IDH_ProfileSetupModesOfOperation"},
    {11, "IDH_ProfileSetupWebFormStructure"},
    {12, "IDH_ProfileSetupTemplatesForReplyPreparation"},
    {16, "IDH_ProfileSetupEditPOP3List"},
    {17, "IDH_ProfileSetupEditSMTPList"},
    {20, "IDH_ProfileOperatorModeDescription"},
    {24, "IDH_ProfileOperatorModeDescription"},
    {25, "IDH_ProfileOperatorModeDescription"},
    {34, "IDH_DatabaseMode"},
};

} // namespace

TEST(HelpTopicTable, HoldsTheTopicNamesOfTheHelpCommands)
{
    // The order of TopicNames matters, since a list is compared, and the contents topic must
    // locate to the contents page.
    const QStringList expected{
        "IDH_ContentList", "IDH_ModesOfOperation", "IDH_ProfileSetupModesOfOperation",
        "IDH_ProfileSetupWebFormStructure", "IDH_ProfileSetupTemplatesForReplyPreparation",
        "IDH_ProfileSetupEditPOP3List", "IDH_ProfileSetupEditSMTPList",
        "IDH_ProfileOperatorModeDescription", "IDH_DatabaseMode"};
    EXPECT_EQ(HelpTopics::TopicNames(), expected);
    EXPECT_EQ(HelpTopics::ContentsTopic(), QString("IDH_ContentList"));
    EXPECT_EQ(HelpTopics::LocateTopic(HelpTopics::ContentsTopic()).page, HelpTopics::ContentsPage());
}

TEST(HelpTopicTable, UnknownNamesAndNumbersGiveNothing)
{
    // Lookups keep case, so the lower-case contents name is unknown, as is an empty name.
    for (const QString& name : {QString(), QString("IDH_Nothing"), QString("idh_contentlist")}) {
        EXPECT_FALSE(HelpTopics::IsTopic(name)) << name.toStdString();
        EXPECT_TRUE(HelpTopics::LocateTopic(name).page.isEmpty()) << name.toStdString();
    }
    // Numbers outside the table, including 0, negatives, the gap at 2 and 35 just past the last,
    // give no topic and no page.
    for (int number : {0, -1, 2, 35, 1000}) {
        EXPECT_TRUE(HelpTopics::TopicForContext(number).isEmpty()) << number;
        EXPECT_TRUE(HelpTopics::LocateContext(number).page.isEmpty()) << number;
    }
}

TEST(HelpTopicTable, LocationUrlPointsIntoTheHelpFolder)
{
    // HelpFolder adds "/help" and HelpFilePath adds "/help/index.htm" to the base folder.
    const QString folder = HelpTopics::HelpFolder(QStringLiteral("/data/Velmora"));
    EXPECT_EQ(folder, QString("/data/Velmora/help"));
    EXPECT_EQ(HelpTopics::HelpFilePath(QStringLiteral("/data/Velmora")),
              QString("/data/Velmora/help/index.htm"));
    // Context 16 lies in settings.htm, so its URL is that local file with the fragment
    // "context-16"; a location without an anchor gets no fragment.
    const QUrl url = HelpTopics::LocationUrl(folder, HelpTopics::LocateContext(16));
    EXPECT_EQ(url.toLocalFile(), QString("/data/Velmora/help/settings.htm"));
    EXPECT_EQ(url.fragment(), QString("context-16"));
    EXPECT_FALSE(HelpTopics::LocationUrl(folder, {"index.htm", {}}).hasFragment());
}

class TopicAnchor : public ::testing::TestWithParam<QString> {};

// Each topic's anchor must stand exactly once as an id and once as the name of an <a>, so both
// browsers and the help window can find it.
TEST_P(TopicAnchor, StandsOnItsPageForBrowsersAndTheHelpWindow)
{
    const HelpLocation where = HelpTopics::LocateTopic(GetParam());
    ASSERT_FALSE(where.page.isEmpty());
    const QString html = PageText(where.page);
    ASSERT_FALSE(html.isEmpty()) << where.page.toStdString();
    EXPECT_EQ(IdAttributes(html).count(where.anchor), 1);
    EXPECT_EQ(AnchorNames(html).count(where.anchor), 1);
}

// Instances come from TopicNames, so a topic added to the table gets checked against its page with
// no edit here.
INSTANTIATE_TEST_SUITE_P(AllTopics, TopicAnchor, ::testing::ValuesIn(HelpTopics::TopicNames()),
                         [](const auto& info) { return info.param.toStdString(); });

class ContextAnchor : public ::testing::TestWithParam<ContextCase> {};

TEST_P(ContextAnchor, OpensItsOwnSectionOnItsTopicsPage)
{
    // The number must map to its topic, lie on the topic's page under "context-N", and be unique
    // there as both id and name.
    const ContextCase c = GetParam();
    EXPECT_EQ(HelpTopics::TopicForContext(c.number), QString(c.topic));
    const HelpLocation where = HelpTopics::LocateContext(c.number);
    EXPECT_EQ(where.page, HelpTopics::LocateTopic(QString(c.topic)).page);
    EXPECT_EQ(where.anchor, QStringLiteral("context-%1").arg(c.number));
    const QString html = PageText(where.page);
    EXPECT_EQ(IdAttributes(html).count(where.anchor), 1);
    EXPECT_EQ(AnchorNames(html).count(where.anchor), 1);
    // The number's section comes at or after the start of its topic on the page.
    EXPECT_GE(html.indexOf(QStringLiteral("\"%1\"").arg(where.anchor)),
              html.indexOf(QStringLiteral("\"%1\"").arg(c.topic)));
}

// Each instance is named after its context number.
INSTANTIATE_TEST_SUITE_P(AllNumbers, ContextAnchor, ::testing::ValuesIn(kContextCases),
                         [](const auto& info) { return std::to_string(info.param.number); });

TEST(HelpTopicTable, KnowsExactlyTheControlsContextNumbers)
{
    // The table is compared in order, so ContextNumbers must hold exactly these numbers,
    // ascending.
    QList<int> expected;
    for (const ContextCase& c : kContextCases)
        expected << c.number;
    EXPECT_EQ(HelpTopics::ContextNumbers(), expected);
}

class HelpPage : public ::testing::TestWithParam<QString> {};

TEST_P(HelpPage, HasUniqueAnchorsAndLinksThatArrive)
{
    // Ids on each page must be unique, and every local link must reach an existing file and, when
    // it has one, an id in that file.
    const QString html = PageText(GetParam());
    ASSERT_FALSE(html.isEmpty());
    const QStringList ids = IdAttributes(html);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
    for (const QString& target : LinkTargets(html)) {
        // Web and mail links are skipped, as they point outside the help folder.
        if (target.startsWith(QLatin1String("http")) || target.startsWith(QLatin1String("mailto:")))
            continue;
        // "page.htm#a" splits into file "page.htm" and anchor "a"; "#a" has an empty file part,
        // which stands for the page being checked.
        const QString file = target.section(QLatin1Char('#'), 0, 0);
        const QString anchor = target.section(QLatin1Char('#'), 1);
        const QString path = QDir(SourceHelpFolder()).filePath(file.isEmpty() ? GetParam() : file);
        ASSERT_TRUE(QFileInfo::exists(path)) << GetParam().toStdString() << " -> " << target.toStdString();
        if (!anchor.isEmpty()) {
            EXPECT_TRUE(IdAttributes(ReadText(path)).contains(anchor))
                << GetParam().toStdString() << " -> " << target.toStdString();
        }
    }
}

// Pages are listed when the suite is built, sorted by name, and each instance is named after the
// file name up to the first dot.
INSTANTIATE_TEST_SUITE_P(EveryPage, HelpPage,
                         ::testing::ValuesIn(QDir(SourceHelpFolder())
                                                 .entryList({"*.htm"}, QDir::Files, QDir::Name)),
                         [](const auto& info) { return info.param.section('.', 0, 0).toStdString(); });

TEST(UserManual, ContentsLeadToItsSectionsAndIdsAreUnique)
{
    // The manual must be an English HTML5 page whose links all point inside itself to ids that
    // exist.
    const QString html = ReadText(QDir(SourceSuppliedFolder()).filePath("usermanual.htm"));
    ASSERT_FALSE(html.isEmpty());
    EXPECT_TRUE(html.startsWith(QLatin1String("<!DOCTYPE html>")));
    EXPECT_TRUE(html.contains(QLatin1String("<html lang=\"en\">")));
    const QStringList ids = IdAttributes(html);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
    const QStringList targets = LinkTargets(html);
    for (const QString& target : targets) {
        ASSERT_TRUE(target.startsWith(QLatin1Char('#'))) << target.toStdString();
        EXPECT_TRUE(ids.contains(target.mid(1))) << target.toStdString();
    }
    // The manual's subjects each have a section the contents lead to.
    for (const char* section : {"getting-started", "profiles", "web-form", "form-handler", "receiving",
                                "templates", "replying", "database", "data", "passwords"}) {
        EXPECT_TRUE(ids.contains(QLatin1String(section))) << section;
        EXPECT_TRUE(targets.contains(QLatin1Char('#') + QLatin1String(section))) << section;
    }
}

TEST(ShippedHelp, TheBuildShipsEveryHelpPageUnchanged)
{
    // The built share folder must hold every file of the source help folder with the same text,
    // the contents page among them.
    const QString shipped = HelpTopics::HelpFolder(QStringLiteral(VELMORA_SHARE_DIR));
    const QStringList pages = QDir(SourceHelpFolder()).entryList(QDir::Files, QDir::Name);
    ASSERT_TRUE(pages.contains(HelpTopics::ContentsPage()));
    for (const QString& page : pages) {
        EXPECT_EQ(ReadText(QDir(shipped).filePath(page)), ReadText(QDir(SourceHelpFolder()).filePath(page)))
            << page.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(HelpTopics::HelpFilePath(QStringLiteral(VELMORA_SHARE_DIR))));
}
