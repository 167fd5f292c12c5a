#pragma once
// The help pages shipped in the "help" folder of the program folder: the topic names the commands
// open, the help context numbers carried by controls (the F1 key), and where each one is found.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace velmora {

// Where one topic or context number lives: a page of the help folder and an anchor on it.
struct HelpLocation {
    QString page;   // file name inside the help folder, e.g. "settings.htm"
    QString anchor; // anchor name on that page
};

class HelpTopics {
public:
    // Name of the dynamic property that holds a control's help context number.
    static constexpr const char* ContextProperty = "velmoraHelpContext";
    // Topic of the help contents, opened by "Help topics" and for unknown numbers.
    static QString ContentsTopic();
    // Folder of the help pages and first page, relative to the program folder.
    static QString HelpFolderName();
    static QString ContentsPage();

    // Every topic name the commands open, in the order of the contents.
    [[nodiscard]] static QStringList TopicNames();
    // Every help context number that a control carries.
    [[nodiscard]] static QList<int> ContextNumbers();

    // True for a known topic name (matched exactly).
    [[nodiscard]] static bool IsTopic(const QString& topic);
    // The page and anchor of a topic; an unknown topic gives an empty location.
    [[nodiscard]] static HelpLocation LocateTopic(const QString& topic);
    // The topic a context number belongs to; an unknown number gives an empty text.
    [[nodiscard]] static QString TopicForContext(int contextNumber);
    // The page and the number's own anchor ("context-N"); unknown numbers give an empty location.
    [[nodiscard]] static HelpLocation LocateContext(int contextNumber);
    // Anchor name of a context number on its page.
    [[nodiscard]] static QString ContextAnchor(int contextNumber);

    // The help folder inside the program folder.
    [[nodiscard]] static QString HelpFolder(const QString& programFolder);
    // The contents page of the help inside the program folder.
    [[nodiscard]] static QString HelpFilePath(const QString& programFolder);
    // A file URL of a location inside the help folder, with the anchor as fragment.
    [[nodiscard]] static QUrl LocationUrl(const QString& helpFolder, const HelpLocation& where);
};

} // namespace velmora
