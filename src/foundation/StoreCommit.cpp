// All-or-nothing changes to a store folder: staged files, a redo record, the apply step.

#include "foundation/StoreCommit.h"

#include "foundation/StoreError.h"
#include "foundation/StoreIo.h"
#include "foundation/TextUtils.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {
namespace {

const QLatin1String RecordHeader("velmora store commit 1");
const QLatin1String NewSuffix(".new");
const QLatin1String AddSuffix(".add");
const QLatin1String TmpSuffix(".tmp");

struct RecordEntry {
    QString kind; // "replace", "append" or "remove"
    QString name;
    std::int64_t oldSize = 0;
    QByteArray bytes; // appends: the staged bytes (read from "<name>.add" when recovering)
    bool staged = true;
};

QString PathIn(const QString& folder, const QString& name)
{
    return JoinPath(folder, name);
}

// A file name the record may name: directly inside the folder, no separators, not the record.
bool IsPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(u'\t') && !name.contains(u'\n') && !name.contains(u'\r');
}

QByteArray RecordBytes(const std::vector<RecordEntry>& entries)
{
    QByteArray text = QByteArray(RecordHeader.data(), RecordHeader.size()) + '\n';
    for (const RecordEntry& entry : entries) {
        text += entry.kind.toUtf8() + '\t' + entry.name.toUtf8();
        if (entry.kind == QLatin1String("append"))
            text += '\t' + QByteArray::number(qlonglong(entry.oldSize));
        text += '\n';
    }
    text += "end\t" + QByteArray::number(qsizetype(entries.size())) + '\n';
    return text;
}

// The entries of a complete record; nothing when it is torn or not a record of ours.
std::optional<std::vector<RecordEntry>> ParseRecord(const QByteArray& bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 3 || lines.first() != QByteArray(RecordHeader.data(), RecordHeader.size()))
        return std::nullopt;
    std::vector<RecordEntry> entries;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split('\t');
        if (fields.first() == "end") {
            bool ok = false;
            const qsizetype count = fields.value(1).toLongLong(&ok);
            if (!ok || count != qsizetype(entries.size()))
                return std::nullopt;
            return entries;
        }
        RecordEntry entry;
        entry.kind = QString::fromUtf8(fields.first());
        entry.name = QString::fromUtf8(fields.value(1));
        if (!IsPlainName(entry.name))
            return std::nullopt;
        if (entry.kind == QLatin1String("append")) {
            bool ok = false;
            entry.oldSize = fields.value(2).toLongLong(&ok);
            if (!ok || entry.oldSize < 0)
                return std::nullopt;
        } else if (entry.kind != QLatin1String("replace") && entry.kind != QLatin1String("remove")) {
            return std::nullopt;
        }
        entries.push_back(std::move(entry));
    }
    return std::nullopt; // no end line: the record was never finished
}

// Step 3 and 4 of the protocol; idempotent. Returns the failing target's path and the cause.
struct ApplyFailure {
    QString path;
    QString cause;
};

std::optional<ApplyFailure> Apply(const QString& folder, const std::vector<RecordEntry>& entries)
{
    for (const RecordEntry& entry : entries) {
        const QString target = PathIn(folder, entry.name);
        QString cause;
        if (entry.kind == QLatin1String("replace")) {
            const QString staged = target + NewSuffix;
            if (StoreIo::FileSize(staged) >= 0)
                cause = StoreIo::Rename(staged, target);
            // else: renamed by an earlier attempt
        } else if (entry.kind == QLatin1String("append")) {
            if (entry.staged)
                cause = StoreIo::AppendAt(target, entry.oldSize, entry.bytes);
        } else {
            cause = StoreIo::Remove(target);
        }
        if (!cause.isEmpty())
            return ApplyFailure{target, cause};
    }
    if (const QString cause = StoreIo::SyncFolder(folder); !cause.isEmpty())
        return ApplyFailure{folder, cause};
    return std::nullopt;
}

// Step 4: the record goes first, so a staged append is never without its record while it counts.
void Finish(const QString& folder, const std::vector<RecordEntry>& entries)
{
    const QString record = PathIn(folder, QString::fromLatin1(StoreCommit::RecordName));
    if (!StoreIo::Remove(record).isEmpty() || !StoreIo::SyncFolder(folder).isEmpty())
        return; // the record stays; applying it again at the next Recover changes nothing
    for (const RecordEntry& entry : entries)
        if (entry.kind == QLatin1String("append"))
            (void)StoreIo::Remove(PathIn(folder, entry.name) + AddSuffix);
}

void RemoveStaged(const QString& folder)
{
    const QDir dir(folder);
    // "*.idx.tmp": an index derived from a store file, killed while it was being written.
    const QStringList leftovers = dir.entryList(
        {QStringLiteral("*.vdb.new"), QStringLiteral("*.vdb.add"), QString::fromLatin1(StoreCommit::RecordName) + TmpSuffix,
         QStringLiteral("*.idx.tmp")},
        QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : leftovers)
        (void)StoreIo::Remove(dir.filePath(name));
}

} // namespace

StoreCommit::StoreCommit(QString folder) : folder_(std::move(folder)) {}

QByteArray StoreCommit::LinesBytes(const LineList& lines)
{
    qsizetype total = 0;
    for (const QString& line : lines)
        total += line.size() + 2;
    QString text;
    text.reserve(total);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text.toUtf8();
}

QString StoreCommit::NameOf(const QString& path) const
{
    const QString name = QFileInfo(path).fileName();
    Q_ASSERT(IsPlainName(name));
    Q_ASSERT(!path.contains(u'/') || QFileInfo(path).absolutePath() == QFileInfo(PathIn(folder_, name)).absolutePath());
    return name;
}

void StoreCommit::Replace(const QString& path, QByteArray bytes)
{
    const QString name = NameOf(path);
    std::erase_if(changes_, [&](const Change& change) { return change.name == name; });
    changes_.push_back({Kind::Replace, name, std::move(bytes), 0});
}

void StoreCommit::ReplaceLines(const QString& path, const LineList& lines)
{
    Replace(path, LinesBytes(lines));
}

void StoreCommit::Append(const QString& path, QByteArray bytes)
{
    const QString name = NameOf(path);
    for (Change& change : changes_) {
        if (change.name != name)
            continue;
        if (change.kind == Kind::Remove)
            change = {Kind::Replace, name, {}, 0};
        change.bytes += bytes; // after a replace or an earlier append of the same command
        return;
    }
    changes_.push_back({Kind::Append, name, std::move(bytes), 0});
}

void StoreCommit::AppendLines(const QString& path, const LineList& lines)
{
    if (!lines.isEmpty())
        Append(path, LinesBytes(lines));
}

void StoreCommit::Remove(const QString& path)
{
    const QString name = NameOf(path);
    std::erase_if(changes_, [&](const Change& change) { return change.name == name; });
    changes_.push_back({Kind::Remove, name, {}, 0});
}

void StoreCommit::Commit()
{
    if (changes_.empty())
        return;
    if (!QFileInfo(folder_).isDir())
        ThrowNotWritten(PathIn(folder_, changes_.front().name), QStringLiteral("its folder does not exist"));
    const QString record = PathIn(folder_, QString::fromLatin1(RecordName));
    if (StoreIo::FileSize(record) != -1)
        Recover(folder_); // an earlier command's record is finished before this one starts

    std::vector<RecordEntry> entries;
    entries.reserve(changes_.size());
    auto fail = [&](const QString& path, const QString& cause) {
        RemoveStaged(folder_);
        ThrowNotWritten(path, cause);
    };

    // 1. Stage. A target that is there but is no regular file (a folder, a device) would only fail
    // after the commit point, so it fails the command here.
    for (Change& change : changes_) {
        const QString target = PathIn(folder_, change.name);
        QString targetCause;
        if (StoreIo::FileSize(target, &targetCause) == -2)
            fail(target, targetCause);
        RecordEntry entry;
        entry.name = change.name;
        switch (change.kind) {
        case Kind::Replace:
            entry.kind = QStringLiteral("replace");
            if (const QString cause = StoreIo::WriteNewFile(target + NewSuffix, change.bytes); !cause.isEmpty())
                fail(target, cause);
            break;
        case Kind::Append: {
            entry.kind = QStringLiteral("append");
            const std::int64_t size = StoreIo::FileSize(target);
            entry.oldSize = size < 0 ? 0 : size;
            change.oldSize = entry.oldSize;
            // A last line without its line end (a file edited by hand) is ended first, so the
            // first new line does not join it.
            if (entry.oldSize > 0) {
                const int last = StoreIo::LastByte(target, entry.oldSize);
                if (last != '\n' && last != '\r')
                    change.bytes.prepend("\r\n");
            }
            if (const QString cause = StoreIo::WriteNewFile(target + AddSuffix, change.bytes); !cause.isEmpty())
                fail(target, cause);
            entry.bytes = std::move(change.bytes);
            break;
        }
        case Kind::Remove:
            entry.kind = QStringLiteral("remove");
            break;
        }
        entries.push_back(std::move(entry));
    }
    if (const QString cause = StoreIo::SyncFolder(folder_); !cause.isEmpty())
        fail(PathIn(folder_, changes_.front().name), cause);

    // 2. The commit point.
    const QString pending = record + TmpSuffix;
    if (const QString cause = StoreIo::WriteNewFile(pending, RecordBytes(entries)); !cause.isEmpty())
        fail(PathIn(folder_, changes_.front().name), cause);
    if (const QString cause = StoreIo::Rename(pending, record); !cause.isEmpty())
        fail(PathIn(folder_, changes_.front().name), cause);
    if (const QString cause = StoreIo::SyncFolder(folder_); !cause.isEmpty()) {
        // Not known to be durable: take the record back while that is still possible.
        if (StoreIo::Remove(record).isEmpty())
            fail(PathIn(folder_, changes_.front().name), cause);
    }

    // 3. Apply (once more at once when a step fails), 4. finish. From the commit point on the
    // command has happened: when applying still fails, the record stays and the next Recover (at
    // the next commit or opening of this folder) finishes it. Throwing here would let the user run
    // the command again on top of a record that is still going to be applied.
    std::optional<ApplyFailure> failure = Apply(folder_, entries);
    if (failure)
        failure = Apply(folder_, entries);
    if (!failure)
        Finish(folder_, entries);
    changes_.clear();
}

void StoreCommit::Recover(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return;
    const QString record = PathIn(folder, QString::fromLatin1(RecordName));
    const StoreIo::ReadResult read = StoreIo::ReadAll(record);
    if (!read.error.isEmpty())
        ThrowNotRead(record, read.error);
    if (!read.exists) {
        RemoveStaged(folder);
        return;
    }
    std::optional<std::vector<RecordEntry>> entries = ParseRecord(read.bytes);
    if (!entries) {
        // Never completed, so never the commit point: the store is as before that command.
        if (const QString cause = StoreIo::Remove(record); !cause.isEmpty())
            ThrowNotWritten(record, cause);
        RemoveStaged(folder);
        return;
    }
    for (RecordEntry& entry : *entries) {
        if (entry.kind != QLatin1String("append"))
            continue;
        const QString staged = PathIn(folder, entry.name) + AddSuffix;
        const StoreIo::ReadResult bytes = StoreIo::ReadAll(staged);
        if (!bytes.error.isEmpty())
            ThrowNotRead(staged, bytes.error);
        entry.staged = bytes.exists;
        entry.bytes = bytes.bytes;
    }
    std::optional<ApplyFailure> failure = Apply(folder, *entries);
    if (failure)
        failure = Apply(folder, *entries);
    if (failure)
        ThrowNotWritten(failure->path, failure->cause);
    Finish(folder, *entries);
    RemoveStaged(folder);
}

QString FileNotWrittenText(const QString& path, const QString& cause)
{
    return QStringLiteral("The file %1 could not be written: %2").arg(path, cause);
}

QString FileNotReadText(const QString& path, const QString& cause)
{
    return QStringLiteral("The file %1 could not be read: %2").arg(path, cause);
}

void ThrowNotWritten(const QString& path, const QString& cause)
{
    throw StoreWriteError(FileNotWrittenText(path, cause).toStdString());
}

void ThrowNotRead(const QString& path, const QString& cause)
{
    throw StoreReadError(FileNotReadText(path, cause).toStdString());
}

} // namespace velmora
