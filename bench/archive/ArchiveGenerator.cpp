/*
 * Builds a benchmark archive in which every record and kept submission is computed from its index
 * alone through Mix, so RecordAt, SubmissionAt, IsKept and KeptRecordIndex give benchmarks the
 * same values that WriteArchive put in the files. WriteArchive deletes the stamp, writes
 * fstruct.vdb, then streams each record into dbmain.vdb and each kept one into submperm.vdb
 * through two BlockWriters, and writes the stamp only after both files are flushed and renamed
 * into place. EnsureArchive reuses a folder only when its stamp matches StampText for the
 * requested size, cutting both files back to the byte counts recorded there; otherwise it calls
 * WriteArchive.
 */
#include "bench/archive/ArchiveGenerator.h"

#include "foundation/RecordCodec.h"
#include "foundation/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace velmora::bench {

namespace {

// Part of the stamp text, so raising it makes EnsureArchive rewrite every existing archive.
constexpr int GeneratorVersion = 1;
// Caps KeptCount: 256 MiB / 600 gives 447392 kept lines, while 2 GiB / 600 exceeds 1,000,000
// records, so every record is kept.
constexpr qint64 MinimumKeptLine = 600; // bytes of the smallest realistic kept submission
// Subtracted per line in BodyBytes to leave the share of the target that the message text may
// fill.
constexpr qint64 KeptLineOverhead = 320; // a kept line's bytes besides the message text
const char* const StampName = "bench-archive.stamp";

quint64 Mix(quint64 x)
{
    // splitmix64: a different, well-spread number for every index.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Callers pass differently shifted bits of one hash, so first name, last name and domain are drawn
// from separate bits.
template <size_t N>
QString Pick(const std::array<const char*, N>& list, quint64 h)
{
    return QString::fromUtf8(list[h % N]);
}

const std::array<const char*, 24> FirstNames{
    "Anna", "Jörg", "Marie", "Łukasz", "Sophie", "Jean-Luc", "Elena", "Mehmet", "Olga", "Tomás", "Ingrid", "Paul",
    "Chiara", "Søren", "Agnieszka", "David", "Yuki", "Fatima", "Lars", "Zoë", "Hannah", "Nikolai", "Emma", "Björn"};
const std::array<const char*, 24> LastNames{
    "Müller", "Schmidt", "Kowalski", "Dubois", "Rossi", "Jørgensen", "Novák", "Yılmaz", "Ivanova", "García",
    "Smith", "Papadopoulos", "Weber", "Fischer", "Nowak", "Lefèvre", "Bianchi", "Andersson", "Tanaka", "Okafor",
    "Brown", "Horvath", "Costa", "Öztürk"};
const std::array<const char*, 14> Domains{
    "gmail.com", "yahoo.com", "outlook.com", "hotmail.com", "web.de", "gmx.de", "mail.ru", "orange.fr",
    "libero.it", "wp.pl", "icloud.com", "t-online.de", "seznam.cz", "posteo.net"};
const std::array<const char*, 32> Words{
    "please", "call", "me", "back", "about", "the", "order", "delivery", "next", "week", "thank", "you",
    "for", "your", "quick", "answer", "we", "would", "like", "to", "book", "two", "rooms", "from", "Monday",
    "invoice", "address", "changed", "kind", "regards", "question", "price"};

// Lower-case ASCII for an address: accents dropped, other letters kept as they are.
QString AddressPartOf(const QString& text)
{
    QString out;
    // Decomposition splits an accented letter into its base letter and a combining mark; the mark
    // is not below 128 and is dropped, so "Jörg" gives "jorg" and "Jean-Luc" gives "jeanluc".
    // Letters without a decomposition are mapped by the branches below.
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c.toLower();
        else if (c == u'ł' || c == u'Ł')
            out += u'l';
        else if (c == u'ø' || c == u'Ø')
            out += u'o';
        else if (c == u'ı')
            out += u'i';
    }
    return out;
}

// The same for a name of the lists, worked out once.
const QString& AddressPart(const QString& name)
{
    // Only names from the two lists reach here, so at most 48 entries are ever cached; callers
    // copy the returned string at once.
    static QHash<QString, QString> parts;
    auto found = parts.find(name);
    if (found == parts.end())
        found = parts.insert(name, AddressPartOf(name));
    return *found;
}

QString Base36(quint64 value)
{
    return QString::number(value, 36);
}

// The visitor p: a name and an address of their own.
struct Visitor {
    QString name, email;
};

Visitor VisitorNumber(qint64 p)
{
    // The odd input 2p+1 keeps the visitor hash different from the record hash Mix(p) of the same
    // number.
    const quint64 h = Mix(quint64(p) * 2 + 1);
    const QString first = Pick(FirstNames, h);
    const QString last = Pick(LastNames, h >> 8);
    const QString domain = Pick(Domains, h >> 16);
    const QString f = AddressPart(first);
    const QString l = AddressPart(last);
    QString local;
    // Each pattern embeds p, so visitors with the same first and last name still get different
    // local parts; visitor 35 named Anna Müller under pattern 0 gets "anna.muller.z".
    switch ((h >> 24) % 4) {
    case 0: local = f + u'.' + l + u'.' + Base36(quint64(p)); break;
    case 1: local = f + l + QString::number(p); break;
    case 2: local = f.left(1) + u'.' + l + u'_' + Base36(quint64(p)); break;
    default: local = l + u'.' + f + QString::number(p % 100) + u'.' + Base36(quint64(p)); break;
    }
    return {first + u' ' + last, local + u'@' + domain};
}

QString MessageId(qint64 index, quint64 h)
{
    // The base-36 index makes each record's Id distinct whatever the noise and pattern.
    const QString unique = Base36(quint64(index));
    const QString noise = Base36(Mix(h)).left(10);
    switch (h % 4) {
    case 0: return QStringLiteral("<CA+%1%2-%3@mail.gmail.com>").arg(noise, Base36(h >> 20), unique);
    case 1: return QStringLiteral("<%1.%2@webform.shop-example.com>").arg(noise, unique);
    case 2: return QStringLiteral("<AM%1.%2.eurprd04.prod.outlook.com>").arg(noise.toUpper(), unique);
    default: return QStringLiteral("<%1-%2@smtp.mailer.example.net>").arg(unique, noise);
    }
}

QDateTime RecordDate(qint64 index, qint64 records, quint64 h)
{
    // Ten years, rising through the file, a few minutes of jitter.
    static const QDateTime start(QDate(2015, 1, 1), QTime(8, 0), Qt::UTC);
    const qint64 span = qint64(3652) * 24 * 3600;
    // With 1,000,000 records, index 500,000 lands half of the 3652 days in; neighbours are about
    // 315 s apart, less than the 0 to 599 s jitter, so adjacent dates need not ascend strictly.
    const qint64 at = records > 0 ? span * index / records : 0;
    const QDateTime utc = start.addSecs(at + qint64(h % 600));
    // Keeps the clock reading but drops the UTC spec, so the result carries local time.
    return QDateTime(utc.date(), utc.time());
}

// Writes a file in large blocks to "<path>.gen", then flushes it and renames it over path.
class BlockWriter {
public:
    explicit BlockWriter(const QString& path) : path_(path), temp_(path + QStringLiteral(".gen"))
    {
        // O_TRUNC discards a .gen left by an earlier run; a failure throws from the constructor.
        fd_ = ::open(QFile::encodeName(temp_).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0)
            Fail();
        // One extra MiB of room lets the line that crosses Block be appended without reallocating.
        buffer_.reserve(Block + (1 << 20));
    }
    ~BlockWriter()
    {
        // An open descriptor means Finish never completed, so the partial temporary file is
        // deleted and path is left as it was.
        if (fd_ >= 0) {
            ::close(fd_);
            ::unlink(QFile::encodeName(temp_).constData());
        }
    }
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    void Line(const QString& line)
    {
        buffer_ += line.toUtf8();
        // Every line, the last one included, ends in CRLF.
        buffer_ += "\r\n";
        if (buffer_.size() >= Block)
            Flush();
    }
    qint64 Finish()
    {
        Flush();
        // The benchmarks time fsyncs of their own: nothing of this file may still be on its way.
        if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
            // Cleared before throwing so the destructor does not close again; the .gen file then
            // stays until EnsureArchive's cleanup removes it.
            fd_ = -1;
            Fail();
        }
        fd_ = -1;
        // Within one file system the rename replaces path in a single step, so readers see the old
        // file or the whole new one.
        if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(path_).constData()) != 0)
            Fail();
        // The count of bytes actually written, which EnsureArchive later uses as the length to cut
        // back to.
        return written_;
    }

private:
    static constexpr qsizetype Block = 8 << 20;

    void Flush()
    {
        const char* data = buffer_.constData();
        qsizetype left = buffer_.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, data, size_t(left));
            // A write interrupted by a signal is retried with the same data.
            if (n < 0 && errno == EINTR)
                continue;
            // A zero-byte write counts as failure as well, so the loop cannot spin forever.
            if (n <= 0)
                Fail();
            data += n;
            left -= n;
            written_ += n;
        }
        buffer_.clear();
    }
    [[noreturn]] void Fail() const
    {
        throw std::runtime_error("The file " + path_.toStdString() + " could not be written: " + std::strerror(errno));
    }

    QString path_, temp_;
    int fd_ = -1;
    QByteArray buffer_;
    qint64 written_ = 0;
};

// For 1,000,000 records and 256 MiB: count 447392, 268435456 / 447392 = 600, minus 320 gives 280
// characters; 2 GiB gives 2147 − 320 = 1827. Never less than 40, and 0 when nothing is kept.
int BodyBytes(const ArchiveSize& size)
{
    const qint64 count = KeptCount(size);
    if (count == 0)
        return 0;
    return int(std::max<qint64>(40, size.keptBytes / count - KeptLineOverhead));
}

QString StampText(const ArchiveSize& size, const ArchiveFacts& facts)
{
    // The profile id is not in the stamp, so EnsureArchive matches on size alone.
    return QStringLiteral("velmora-bench-archive %1\nrecords %2\nkept-target %3\ndatabase-bytes %4\nkept-count %5\n"
                          "kept-bytes %6\n")
        .arg(GeneratorVersion)
        .arg(size.records)
        .arg(size.keptBytes)
        .arg(facts.databaseBytes)
        .arg(facts.keptCount)
        .arg(facts.keptBytes);
}

} // namespace

QStringList ArchiveFormStructure()
{
    QStringList lines;
    // The four fields in form order; the first title, "E-mail", is what the show-record benchmark
    // checks for first.
    for (const auto& [name, title] : {std::pair{"email", "E-mail"}, {"name", "Your name"}, {"phone", "Phone"},
                                      {"message", "Message"}}) {
        RFormStructUnit field;
        field.FieldName = QString::fromLatin1(name);
        field.FieldTitle = QString::fromLatin1(title);
        lines.append(EncodeRecord(field));
    }
    return lines;
}

namespace {

RDatabaseUnit RecordAt(qint64 index, qint64 records)
{
    const quint64 h = Mix(quint64(index));
    RDatabaseUnit record;
    record.Id = MessageId(index, h);
    // One record in ten is a visitor who came back; one of those in five wrote the address in
    // capitals, which makes it another address.
    const bool returning = index > 0 && h % 10 == 9;
    const Visitor visitor = VisitorNumber(returning ? qint64((h >> 32) % quint64(index)) : index);
    // An upper-cased address is a different string, so it counts as another address when
    // duplicates are removed.
    record.Email = returning && (h >> 4) % 5 == 0 ? visitor.email.toUpper() : visitor.email;
    // A form sent without a name is stored with the address as the name.
    record.Name = (h >> 40) % 20 == 0 ? record.Email : visitor.name;
    record.Date = RecordDate(index, records, h);
    return record;
}

} // namespace

RDatabaseUnit ArchiveRecord(qint64 index, const ArchiveSize& size)
{
    return RecordAt(index, size.records);
}

qint64 KeptCount(const ArchiveSize& size)
{
    // Never more kept lines than records, however large keptBytes is.
    return std::min(size.records, size.keptBytes / MinimumKeptLine);
}

bool IsKept(qint64 index, const ArchiveSize& size)
{
    const qint64 kept = KeptCount(size);
    // Record i is kept when floor(i·kept/records) steps up between i and i+1, giving exactly kept
    // records spread evenly: with 10 records and 4 kept, indexes 2, 4, 7 and 9.
    return size.records > 0 && (index + 1) * kept / size.records > index * kept / size.records;
}

qint64 KeptRecordIndex(qint64 k, const ArchiveSize& size)
{
    const qint64 kept = KeptCount(size);
    // Inverse of IsKept: ceil((k+1)·records/kept) − 1; with 10 records and 4 kept, k = 0 to 3 give
    // 2, 4, 7, 9. Returns −1 when nothing is kept.
    return kept > 0 ? ((k + 1) * size.records + kept - 1) / kept - 1 : -1;
}

namespace {

RMailUnitIn SubmissionAt(const RDatabaseUnit& record, qint64 index, const QString& profileId, int bodyBytes)
{
    // Seeded apart from the record hash so the body words do not repeat the record's own choices.
    const quint64 h = Mix(quint64(index) ^ 0x5bd1e995ULL);
    RMailUnitIn s;
    s.Id = record.Id;
    s.Email = record.Email;
    s.Name = record.Name;
    s.Subject = QStringLiteral("Web form submission");
    s.Date = record.Date;
    s.Replied = QStringLiteral("yes");
    QString message;
    message.reserve(bodyBytes + 16);
    quint64 w = h;
    int column = 0;
    // Stops at the first word that reaches bodyBytes, so the text overshoots by at most one word
    // and a separator; a CRLF follows a word once the line passes 72 characters.
    while (message.size() < bodyBytes) {
        w = Mix(w);
        const QString word = Pick(Words, w);
        message += word;
        column += int(word.size()) + 1;
        if (column > 72) {
            message += QStringLiteral("\r\n");
            column = 0;
        } else {
            message += u' ';
        }
    }
    // The phone number is always eight digits, 10,000,000 to 99,999,999; the multi-argument arg
    // fills all five places in one pass.
    s.Body = QStringLiteral("<!tbID>%1</!tbID>\r\n<!email>%2</!email>\r\n<!name>%3</!name>\r\n"
                            "<!phone>+49 30 %4</!phone>\r\n<!message>%5</!message>\r\n")
                 .arg(profileId, record.Email, record.Name, QString::number(h % 90'000'000 + 10'000'000), message);
    return s;
}

} // namespace

RMailUnitIn ArchiveSubmission(qint64 index, const QString& profileId, const ArchiveSize& size)
{
    // Recomputes the record and body size just as WriteArchive does, so the result equals the line
    // in submperm.vdb.
    return SubmissionAt(RecordAt(index, size.records), index, profileId, BodyBytes(size));
}

ArchiveFacts WriteArchive(const QString& folder, const QString& profileId, const ArchiveSize& size)
{
    const QDir dir(folder);
    // Removed first so a write that fails part-way leaves no stamp for EnsureArchive to trust.
    QFile::remove(dir.filePath(QString::fromLatin1(StampName)));
    if (!SaveLineList(dir.filePath(QStringLiteral("fstruct.vdb")), ArchiveFormStructure()))
        throw std::runtime_error("The file " + dir.filePath(QStringLiteral("fstruct.vdb")).toStdString()
                                 + " could not be written");
    ArchiveFacts facts;
    facts.records = size.records;
    BlockWriter database(dir.filePath(QStringLiteral("dbmain.vdb")));
    BlockWriter kept(dir.filePath(QStringLiteral("submperm.vdb")));
    const int bodyBytes = BodyBytes(size);
    for (qint64 i = 0; i < size.records; ++i) {
        const RDatabaseUnit record = RecordAt(i, size.records);
        database.Line(EncodeRecord(record));
        if (IsKept(i, size)) {
            kept.Line(EncodeRecord(SubmissionAt(record, i, profileId, bodyBytes)));
            ++facts.keptCount;
        }
    }
    facts.databaseBytes = database.Finish();
    facts.keptBytes = kept.Finish();
    QFile stamp(dir.filePath(QString::fromLatin1(StampName)));
    // The stamp is written last, only after both data files are complete.
    if (!stamp.open(QIODevice::WriteOnly) || stamp.write(StampText(size, facts).toUtf8()) < 0)
        throw std::runtime_error("The file " + stamp.fileName().toStdString() + " could not be written");
    return facts;
}

ArchiveFacts EnsureArchive(const QString& folder, const QString& profileId, const ArchiveSize& size)
{
    const QDir dir(folder);
    // A benchmark that ended half-way may have left a commit record: it must not be applied later.
    for (const QString& name : dir.entryList({QStringLiteral("commit.vdb*"), QStringLiteral("*.new"),
                                              QStringLiteral("*.add"), QStringLiteral("*.gen")},
                                             QDir::Files))
        QFile::remove(dir.filePath(name));
    QFile stamp(dir.filePath(QString::fromLatin1(StampName)));
    if (stamp.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(stamp.readAll());
        ArchiveFacts facts;
        facts.records = size.records;
        // Lines that are not exactly "key value" are skipped; records comes from size, not from
        // the stamp.
        for (const QString& line : text.split(u'\n')) {
            const QStringList pair = line.split(u' ');
            if (pair.size() != 2)
                continue;
            if (pair[0] == QLatin1String("database-bytes"))
                facts.databaseBytes = pair[1].toLongLong();
            else if (pair[0] == QLatin1String("kept-count"))
                facts.keptCount = pair[1].toLongLong();
            else if (pair[0] == QLatin1String("kept-bytes"))
                facts.keptBytes = pair[1].toLongLong();
        }
        const QString database = dir.filePath(QStringLiteral("dbmain.vdb"));
        const QString kept = dir.filePath(QStringLiteral("submperm.vdb"));
        // Appending is all a benchmark does to these files: cutting it off restores them.
        if (text == StampText(size, facts) && QFileInfo(database).size() >= facts.databaseBytes
            && QFileInfo(kept).size() >= facts.keptBytes && QFile::resize(database, facts.databaseBytes)
            && QFile::resize(kept, facts.keptBytes)) {
            facts.reused = true;
            return facts;
        }
    }
    return WriteArchive(folder, profileId, size);
}

ArchiveSize ArchiveSizeFromEnvironment()
{
    ArchiveSize size;
    bool ok = false;
    // An unset or non-numeric variable leaves ok false and keeps the default.
    const qint64 records = qEnvironmentVariable("VELMORA_BENCH_RECORDS").toLongLong(&ok);
    if (ok && records >= 0)
        size.records = records;
    const qint64 megabytes = qEnvironmentVariable("VELMORA_BENCH_KEPT_MB").toLongLong(&ok);
    if (ok && megabytes >= 0)
        size.keptBytes = megabytes << 20;
    else
        size.keptBytes = (qEnvironmentVariableIntValue("VELMORA_BENCH_FULL") ? qint64(2048) : qint64(256)) << 20;
    return size;
}

} // namespace velmora::bench
