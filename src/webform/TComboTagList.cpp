#include "webform/TComboTagList.h"

#include "webform/TemplateEngine.h"

#include <QHash>
#include <QList>
#include <algorithm>

namespace velmora {

namespace {

// Where the closing tags "</!" kind "=" NAME ">" of one kind stand in a text, by NAME.
// Looking a closing tag up here instead of scanning the rest of the text for it keeps a template
// full of unclosed opening tags from costing a full scan per tag.
class ClosingTagIndex {
public:
    ClosingTagIndex(const QString& text, const QString& closingPrefix)
    {
        qsizetype nameEnd = -1;
        for (qsizetype at = text.indexOf(closingPrefix); at >= 0;
             at = text.indexOf(closingPrefix, at + 1)) {
            const qsizetype nameStart = at + closingPrefix.size();
            if (nameEnd < nameStart)
                nameEnd = text.indexOf(QLatin1Char('>'), nameStart);
            if (nameEnd < 0)
                break; // no later closing tag can be complete either
            m_positions[QStringView(text).sliced(nameStart, nameEnd - nameStart)].append(at);
        }
    }

    // The first closing tag of this name that begins at or after `from`, or -1.
    [[nodiscard]] qsizetype find(QStringView name, qsizetype from) const
    {
        const auto found = m_positions.constFind(name);
        if (found == m_positions.cend())
            return -1;
        const auto at = std::lower_bound(found->cbegin(), found->cend(), from);
        return at == found->cend() ? -1 : *at;
    }

private:
    QHash<QStringView, QList<qsizetype>> m_positions;
};

} // namespace

void TComboTagList::LoadTags(const QString& text, const QString& kind)
{
    const QString prefix = QStringLiteral("<!") + kind + QLatin1Char('=');
    const QString closingPrefix = QStringLiteral("</!") + kind + QLatin1Char('=');
    const ClosingTagIndex closings(text, closingPrefix);
    // The rest of the text still to search is text[rest, end). Blanks between blocks need no
    // trimming: the search for the next opening tag passes over them anyway.
    qsizetype rest = 0;
    while (rest < text.size()) {
        const qsizetype openAt = text.indexOf(prefix, rest);
        if (openAt < 0)
            break;
        const qsizetype nameStart = openAt + prefix.size();
        const qsizetype nameEnd = text.indexOf(QLatin1Char('>'), nameStart);
        if (nameEnd < 0 || nameEnd + 1 == text.size())
            break; // no complete opening tag, or nothing after it
        const QStringView name = QStringView(text).sliced(nameStart, nameEnd - nameStart);
        const qsizetype closeAt = closings.find(name, nameEnd + 1);
        if (closeAt < 0) {
            rest = nameEnd + 1; // skip the unclosed opening tag
            continue;
        }
        const qsizetype blockEnd = closeAt + closingPrefix.size() + name.size() + 1;
        auto tag = std::make_unique<TComboTag>();
        tag->TagName = TrimBlanksAndControls(name);
        tag->Prefix = prefix;
        tag->Block = text.sliced(openAt, blockEnd - openAt);
        tag->Inner = text.sliced(nameEnd + 1, closeAt - nameEnd - 1);
        m_tags.push_back(std::move(tag));
        rest = blockEnd;
    }
}

TComboTag* TComboTagList::FindTag(const QString& name)
{
    return const_cast<TComboTag*>(std::as_const(*this).FindTag(name));
}

const TComboTag* TComboTagList::FindTag(const QString& name) const
{
    const QString wanted = name.toLower();
    for (const auto& tag : m_tags) {
        if (tag->TagName.toLower() == wanted)
            return tag.get();
    }
    return nullptr;
}

void TComboTagList::Clear()
{
    m_tags.clear();
}

} // namespace velmora
