/*
 * Builds the opening tag "<!" key ">" and the closing tag "</!" key ">" and uses them to cut
 * blocks out of a template. ReplaceBlock swaps out one block. ReplaceSolo walks every single-value
 * block of a name, takes each block's inner text through BlockContent and fills it through
 * InsertElement.
 */
#include "webform/TemplateEngine.h"

namespace velmora {

namespace {

QString OpeningTag(QStringView key)
{
    QString tag = QStringLiteral("<!");
    tag.append(key).append(QLatin1Char('>'));
    return tag;
}

QString ClosingTag(QStringView key)
{
    QString tag = QStringLiteral("</!");
    tag.append(key).append(QLatin1Char('>'));
    return tag;
}

bool IsBlankOrControl(QChar c)
{
    // Covers the space and every C0 control; U+007F and Unicode spaces such as U+00A0 are kept.
    return c.unicode() <= 0x20;
}

} // namespace

QString TrimBlanksAndControls(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlankOrControl(text[begin]))
        ++begin;
    while (end > begin && IsBlankOrControl(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

QString ReplaceBlock(const QString& key, const QString& text, const QString& replacement)
{
    const QString opening = OpeningTag(key);
    const QString closing = ClosingTag(key);
    const qsizetype openAt = text.indexOf(opening);
    if (openAt < 0)
        return text;
    // The closing tag is searched for only after the opening tag, so a closing tag standing
    // earlier in the text is passed over.
    const qsizetype closeAt = text.indexOf(closing, openAt + opening.size());
    if (closeAt < 0)
        return text;
    QString result = text.left(openAt);
    result.append(replacement).append(QStringView(text).sliced(closeAt + closing.size()));
    return result;
}

QString ReplaceSolo(const QString& text, const QString& name, const QString& value)
{
    const QString key = SingleValueBlockKind + QLatin1Char('=') + name;
    const QString opening = OpeningTag(key);
    const QString closing = ClosingTag(key);
    if (TrimBlanksAndControls(text).isEmpty())
        return text;
    // The result is built left to right; the search goes on in the source text right after the
    // replaced block, so a value that holds the tags is never searched again.
    QString result;
    qsizetype done = 0; // text[0, done) has been handled
    for (;;) {
        const qsizetype openAt = text.indexOf(opening, done);
        if (openAt < 0)
            break;
        const qsizetype closeAt = text.indexOf(closing, openAt + opening.size());
        if (closeAt < 0)
            break;
        const qsizetype blockEnd = closeAt + closing.size();
        // The slice runs from the opening tag through the closing tag, so BlockContent's cut is
        // exactly the text between them, e.g. "<!vrsolo=a>x</!vrsolo=a>" gives "x".
        const QString inner = BlockContent(key, text.sliced(openAt, blockEnd - openAt));
        result += QStringView(text).sliced(done, openAt - done);
        result += inner.isEmpty() ? value : InsertElement(inner, value);
        done = blockEnd;
    }
    // No complete block was found, so the source is given back as it stands rather than the still
    // empty result.
    if (done == 0)
        return text;
    result += QStringView(text).sliced(done);
    return result;
}

QString InsertElement(const QString& inner, const QString& value)
{
    const qsizetype markAt = inner.indexOf(ElementMark);
    if (markAt < 0)
        return inner;
    QString result = inner.left(markAt);
    result.append(value).append(QStringView(inner).sliced(markAt + ElementMark.size()));
    return result;
}

QString BlockContent(const QString& key, const QString& block)
{
    const QString opening = OpeningTag(key);
    const QString closing = ClosingTag(key);
    // Checks only that each tag occurs somewhere in the block; the slice below then takes the
    // tags' lengths off the two ends.
    if (!block.contains(opening) || !block.contains(closing))
        return {};
    // With an odd key the two tags may overlap in a block shorter than both together.
    const qsizetype innerSize = block.size() - opening.size() - closing.size();
    if (innerSize <= 0)
        return {};
    return block.sliced(opening.size(), innerSize);
}

} // namespace velmora
