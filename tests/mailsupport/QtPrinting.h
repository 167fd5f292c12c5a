/*
 * PrintTo overloads that make GoogleTest show QString, QByteArray and QStringList values as quoted
 * text; lists print as [a | b].
 */
#pragma once
// Readable GoogleTest output for Qt text values.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

// Declared in Qt's namespace so argument-dependent lookup finds them for Qt types.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}
QT_END_NAMESPACE
