#include "database/BulkMessage.h"

namespace velmora::BulkMessage {

namespace {

QString FieldText(QByteArrayView stored)
{
    QString text = RecordLines::BytesToText(stored);
    text.replace(QChar(0x04), QStringLiteral("\r\n"));
    return text;
}

} // namespace

QString FillTags(const QString& text, const QString& email, const QString& name)
{
    static const QString emailTag = QStringLiteral("<!=email>");
    static const QString nameTag = QStringLiteral("<!=name>");
    QString out;
    out.reserve(text.size() + email.size() + name.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype e = text.indexOf(emailTag, from);
        const qsizetype n = text.indexOf(nameTag, from);
        if (e < 0 && n < 0)
            break;
        const bool isEmail = n < 0 || (e >= 0 && e < n);
        const qsizetype at = isEmail ? e : n;
        out += QStringView(text).sliced(from, at - from);
        out += isEmail ? email : name;
        from = at + (isEmail ? emailTag.size() : nameTag.size());
    }
    out += QStringView(text).sliced(from);
    return out;
}

RMailUnitOut CopyFor(const RMailUnitOut& prepared, const RecordPieces& record)
{
    RMailUnitOut copy = prepared;
    copy.Id = FieldText(record.id);
    copy.SubmissionId = copy.Id;
    copy.RecipientEmail = FieldText(record.email);
    copy.RecipientName = FieldText(record.name);
    copy.TemplateId.clear();
    copy.Text = prepared.Format == QLatin1String("text") && !prepared.Text.isEmpty()
        ? FillTags(prepared.Text, copy.RecipientEmail, copy.RecipientName)
        : QString();
    return copy;
}

} // namespace velmora::BulkMessage
