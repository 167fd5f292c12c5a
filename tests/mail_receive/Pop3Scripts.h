#pragma once
// Building blocks of scripted POP3 conversations (rows as ScriptedLineSocket reads them).

#include <QList>
#include <QStringList>

namespace velmora::pop3script {

inline const QString kMarker = QStringLiteral("PROF1");
inline const QString kPassword = QStringLiteral("s3cret-PW");

// Logging in, and the capabilities of a server that does not know CAPA (so one command at a time).
inline QStringList login()
{
    return {"S: +OK POP3 ready", "C: USER form", "S: +OK", "C: PASS " + kPassword, "S: +OK Logged in.",
            "C: CAPA", "S: -ERR Unknown command."};
}

// STAT and the scan listing for messages of the given sizes.
inline QStringList listing(const QList<int>& sizes)
{
    int total = 0;
    for (int s : sizes)
        total += s;
    QStringList rows{"C: STAT", QStringLiteral("S: +OK %1 %2").arg(sizes.size()).arg(total), "C: LIST", "S: +OK"};
    for (int i = 0; i < sizes.size(); ++i)
        rows << QStringLiteral("S: %1 %2").arg(i + 1).arg(sizes[i]);
    rows << "S: .";
    return rows;
}

inline QStringList dele(int i)
{
    return {QStringLiteral("C: DELE %1").arg(i), "S: +OK Marked to be deleted."};
}

inline const QStringList kQuit{"C: QUIT", "S: +OK Logging out.", "[close]"};

// Logging in to a server whose CAPA lists these capabilities.
inline QStringList loginWith(const QStringList& capabilities)
{
    QStringList rows = login().mid(0, 5);
    rows << "C: CAPA" << "S: +OK Capability list follows";
    for (const QString& c : capabilities)
        rows << "S: " + c;
    rows << "S: .";
    return rows;
}

// The server's side of LIST i and of fetching message i (after RETR i or TOP i 0).
inline QStringList listReply(int i, int size)
{
    return {QStringLiteral("S: +OK %1 %2").arg(i).arg(size)};
}

inline QStringList messageReply(const QString& id, const QStringList& body, const QString& status = "S: +OK")
{
    QStringList rows{status};
    if (!id.isEmpty())
        rows << "S: Message-Id: " + id;
    rows << "S: From: Ann <ann@example.org>" << "S: Subject: form" << "S: ";
    for (const QString& line : body)
        rows << "S: " + line;
    rows << "S: .";
    return rows;
}

// LIST i and RETR i of a message with this id (none when empty) and body lines, one at a time.
inline QStringList fetch(int i, int size, const QString& id, const QStringList& body)
{
    return QStringList{QStringLiteral("C: LIST %1").arg(i)} + listReply(i, size)
           + QStringList{QStringLiteral("C: RETR %1").arg(i)} + messageReply(id, body, "S: +OK message follows");
}

} // namespace velmora::pop3script
