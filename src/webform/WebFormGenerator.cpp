/*
 * Builds the submission form page in two passes. TComboTagList finds the repeated "fields" block,
 * whose inner pattern is expanded once per form-structure line and put back with ReplaceBlock.
 * Then the four single-value names are filled across the whole page, with every inserted text
 * HTML-escaped.
 */
#include "webform/WebFormGenerator.h"

#include "foundation/RecordCodec.h"
#include "webform/TComboTagList.h"
#include "webform/TemplateEngine.h"
#include "webform/WebFormTexts.h"

namespace velmora::WebFormGenerator {

namespace {

const QLatin1String LineEnd("\r\n");

QString TrimmedOr(const QString& text, const QString& fallback)
{
    const QString trimmed = TrimBlanksAndControls(text);
    return trimmed.isEmpty() ? fallback : trimmed;
}

// Fills the single-value blocks of the whole page, one name after another.
QString FillPageValues(QString page, const WebFormContent& content)
{
    // A blank return address falls back to the trimmed default, and when that is blank too the
    // block gets an empty value.
    const QList<std::pair<QLatin1String, QString>> values{
        {WebFormTexts::FormRecipient, TrimBlanksAndControls(content.recipient)},
        {WebFormTexts::ProfileId, TrimBlanksAndControls(content.profileId)},
        {WebFormTexts::FormTitle, TrimmedOr(content.title, WebFormTexts::DefaultFormTitle)},
        {WebFormTexts::ReturnUrl, TrimmedOr(content.returnUrl, TrimBlanksAndControls(content.defaultReturnUrl))},
    };
    for (const auto& [name, value] : values)
        page = ReplaceSolo(page, name, HtmlEscaped(value));
    return page;
}

} // namespace

QString HtmlEscaped(const QString& text)
{
    QString escaped = text.toHtmlEscaped();
    // toHtmlEscaped leaves single quotes alone. Because this runs after it, the & of "&#39;" is
    // not escaped a second time.
    escaped.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return escaped;
}

QString FieldRows(const QString& pattern, const LineList& formStructure)
{
    QString rows;
    for (const QString& line : formStructure) {
        // Each line is decoded as one field record, and only its title and name reach the row.
        const auto field = DecodeRecord<RFormStructUnit>(line);
        QString row = ReplaceSolo(pattern, WebFormTexts::FieldTitle, HtmlEscaped(field.FieldTitle));
        row = ReplaceSolo(row, WebFormTexts::FieldName, HtmlEscaped(field.FieldName));
        rows.append(row).append(LineEnd);
    }
    return rows;
}

std::optional<QString> Generate(const QString& templateText, const WebFormContent& content)
{
    TComboTagList tags;
    tags.LoadTags(templateText, RepeatedBlockKind);
    TComboTag* fields = tags.FindTag(WebFormTexts::FieldsBlock);
    // Without this block the text is not a web form template, and the caller reports that to the
    // user.
    if (!fields)
        return std::nullopt;
    fields->Value = FieldRows(fields->Inner, content.formStructure);
    // The block is replaced only where its name is written exactly "fields".
    const QString page = ReplaceBlock(WebFormTexts::FieldsBlockKey, templateText, fields->Value);
    return FillPageValues(page, content);
}

} // namespace velmora::WebFormGenerator
