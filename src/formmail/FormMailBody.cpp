/*
 * Builds and checks the tagged mail body. Section escapes a value and wraps it in its tags.
 * BuildBody puts the tbID section first, then adds a section for each posted field that
 * IsPageField does not exclude, and joins them with CR LF. HoldsIdentifier compares the text
 * between the first identifier tags with the expected identifier.
 */
#include "formmail/FormMailBody.h"

namespace velmora::formmail {

QString Section(const QString& tag, const QString& value)
{
    QString text = value;
    // Example: the value "a<!b>" becomes "a< !b>", so it can no longer open a section inside the
    // body.
    text.replace(QLatin1String("</!"), QLatin1String("</ !"));
    text.replace(QLatin1String("<!"), QLatin1String("< !"));
    return QStringLiteral("<!") + tag + QLatin1Char('>') + text + QStringLiteral("</!") + tag + QLatin1Char('>');
}

bool IsPageField(const QString& name)
{
    // The match is exact and case-sensitive, so "Subject" is kept as a body field.
    static const QStringList page{QStringLiteral("tbID"),     QStringLiteral("body"),    QStringLiteral("recipient"),
                                  QStringLiteral("redirect"), QStringLiteral("subject"), QStringLiteral("website")};
    return page.contains(name);
}

bool IsSectionName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('<')) && !name.contains(QLatin1Char('>'));
}

QString BuildBody(const QString& tbId, const PostedFields& fields)
{
    // Example: tbId "f1" and a posted field city=Oslo give "<!tbID>f1</!tbID>", CR LF,
    // "<!city>Oslo</!city>". With no other fields, only the tbID section is returned.
    QStringList parts{Section(QStringLiteral("tbID"), tbId)};
    for (const PostedField& f : fields) {
        if (!IsPageField(f.name))
            parts.append(Section(f.name, f.value));
    }
    return parts.join(QLatin1String("\r\n"));
}

bool HoldsIdentifier(const QString& body, const QString& tbId)
{
    const QString opening = QStringLiteral("<!tbID>");
    const qsizetype openAt = body.indexOf(opening);
    const qsizetype closeAt = body.indexOf(QLatin1String("</!tbID>"));
    // This test is false when either tag is missing (index -1), or when the close tag starts
    // before the opening tag ends. For "<!tbID>f1</!tbID>" openAt is 0 and closeAt is 9, so the
    // two characters "f1" are compared.
    if (openAt < 0 || closeAt < openAt + opening.size())
        return false;
    return QStringView(body).sliced(openAt + opening.size(), closeAt - openAt - opening.size()) == tbId;
}

} // namespace velmora::formmail
