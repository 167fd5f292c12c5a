// Runs the template engine on arbitrary templates and compares the block search and the
// single-value filling with plain versions that copy the rest of the text at every step.
#include "webform/TComboTagList.h"
#include "webform/TemplateEngine.h"

#include <QList>

#include <cstdint>
#include <cstdlib>

using namespace velmora;

namespace {

struct PlainTag {
    QString name, block, inner;
};

// The block search done the slow way: copy the rest of the text after every step.
QList<PlainTag> PlainLoadTags(const QString& text, const QString& kind)
{
    QList<PlainTag> tags;
    const QString prefix = "<!" + kind + "=";
    QString rest = text;
    while (!rest.isEmpty()) {
        const qsizetype at = rest.indexOf(prefix);
        if (at < 0)
            break;
        rest = rest.mid(at);
        const qsizetype gt = rest.indexOf('>');
        if (gt < 0 || gt + 1 == rest.size())
            break;
        const QString name = rest.mid(prefix.size(), gt - prefix.size());
        const QString closing = "</!" + kind + "=" + name + ">";
        const qsizetype closeAt = rest.indexOf(closing);
        if (closeAt < 0) {
            rest = rest.mid(gt + 1);
            continue;
        }
        tags.append({TrimBlanksAndControls(name), rest.left(closeAt + closing.size()),
                     rest.mid(gt + 1, closeAt - gt - 1)});
        rest = TrimBlanksAndControls(rest.mid(closeAt + closing.size()));
    }
    return tags;
}

// Single-value filling done in place, searching on right after each inserted replacement.
QString PlainReplaceSolo(QString text, const QString& name, const QString& value)
{
    const QString key = "vrsolo=" + name;
    const QString opening = "<!" + key + ">";
    const QString closing = "</!" + key + ">";
    if (TrimBlanksAndControls(text).isEmpty())
        return text;
    qsizetype from = 0;
    for (;;) {
        const qsizetype openAt = text.indexOf(opening, from);
        if (openAt < 0)
            break;
        const qsizetype closeAt = text.indexOf(closing, openAt);
        if (closeAt < 0)
            break;
        const QString block = text.mid(openAt, closeAt + closing.size() - openAt);
        const QString inner = BlockContent(key, block);
        const QString replacement = inner.isEmpty() ? value : InsertElement(inner, value);
        text.replace(openAt, block.size(), replacement);
        from = openAt + replacement.size();
    }
    return text;
}

void CheckLoadTags(const QString& text, const QString& kind)
{
    TComboTagList list;
    list.LoadTags(text, kind);
    const QList<PlainTag> plain = PlainLoadTags(text, kind);
    if (list.Count() != plain.size())
        std::abort();
    for (qsizetype i = 0; i < list.Count(); ++i) {
        const TComboTag& tag = list.At(i);
        if (tag.TagName != plain[i].name || tag.Block != plain[i].block
            || tag.Inner != plain[i].inner || !tag.Value.isEmpty())
            std::abort();
        const TComboTag* found = list.FindTag(tag.TagName);
        if (found == nullptr || found->TagName.toLower() != tag.TagName.toLower())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first line names the block and serves as the value; the whole input is the template.
    const QString name = input.section('\n', 0, 0);
    const QString& text = input;

    CheckLoadTags(text, "vrstring");
    if (!name.contains('>'))
        CheckLoadTags(text, name);

    for (const QString& value : {name, QStringLiteral("<!vrsolo=%1>%element%</!vrsolo=%1>").arg(name)}) {
        if (ReplaceSolo(text, name, value) != PlainReplaceSolo(text, name, value))
            std::abort();
    }
    (void)ReplaceBlock("vrstring=" + name, text, name);
    (void)BlockContent(name, text);
    (void)InsertElement(text, name);
    return 0;
}
