// Receiving from a local Dovecot POP3 server:
// - 5,000 form submissions with ReceivePop3Mail (the mailbox is kept, so every iteration fetches
//   the same messages), and the same mailbox fetched by mpop into an mbox on tmpfs, side by side;
//   the ratio of the best times is printed at the end (below 1: we are faster).
// - the peak memory of receiving one 20 MB message, as a multiple of its size, for a message with
//   a 20 MB text body and for one with a 20 MB attachment.
// mpop comes from scripts/run-benchmarks; without it the comparison is skipped.
#include "mail/pop3/Pop3Receive.h"
#include "mailsupport/DovecotServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <memory>

namespace {

using velmora::test::DovecotServer;

constexpr int kMessages = 5000;
const QString kMarker = QStringLiteral("PROFBENCH01");

double bestOurs = 0;
double bestMpop = 0;

QByteArray submission(int i)
{
    const QByteArray n = QByteArray::number(i);
    return "From: Visitor " + n + " <visitor" + n + "@example.org>\r\n"
           "To: form@site.example\r\nDate: Mon, 14 Dec 2026 09:30:00 +0100\r\n"
           "Message-Id: <bench" + n + "@forms.example>\r\nSubject: Web form submission " + n + "\r\n"
           "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
           "[profile]\r\n" + kMarker.toLatin1() + "\r\n[email]\r\nvisitor" + n + "@example.org\r\n"
           "[name]\r\nVisitor " + n + "\r\n[message]\r\nGr=C3=BC=C3=9Fe, please call me back about order " + n + ".\r\n";
}

DovecotServer* server(benchmark::State& state)
{
    static std::unique_ptr<DovecotServer> instance;
    static QString failure;
    if (!instance && failure.isEmpty()) {
        instance = std::make_unique<DovecotServer>();
        failure = instance->startSeeded(kMessages, submission);
        // One untimed fetch lets Dovecot build its index, which would otherwise be charged to
        // whichever side runs first.
        velmora::TMailUnitList warmUp;
        if (failure.isEmpty()
            && !velmora::ReceivePop3Mail(warmUp, kMarker, instance->plainPort(), QStringLiteral("127.0.0.1"),
                                         DovecotServer::login(), DovecotServer::password(), false))
            failure = QStringLiteral("the first fetch failed");
    }
    if (!failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return nullptr;
    }
    return instance.get();
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void keepBest(double& best, double value)
{
    best = best == 0 ? value : std::min(best, value);
}

void BM_ReceivePop3Submissions(benchmark::State& state)
{
    DovecotServer* dovecot = server(state);
    if (!dovecot)
        return;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        velmora::TMailUnitList list;
        velmora::MailResult result;
        velmora::Pop3ReceiveOptions options;
        options.result = &result;
        const bool ok = velmora::ReceivePop3Mail(list, kMarker, dovecot->plainPort(), QStringLiteral("127.0.0.1"),
                                                 DovecotServer::login(), DovecotServer::password(), false, options);
        if (!ok || list.size() != size_t(kMessages)) {
            state.SkipWithError(qPrintable(QStringLiteral("receiving failed: ") + result.text));
            break;
        }
        benchmark::DoNotOptimize(list.back()->Body);
        keepBest(bestOurs, seconds(start));
    }
    state.counters["messages_per_second"] =
        benchmark::Counter(double(state.iterations()) * kMessages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReceivePop3Submissions)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// mpop's account for the same mailbox: plain USER/PASS as our route uses it, every message
// fetched and kept, delivered to an mbox in tmpfs.
bool writeMpopConfig(const QString& path, const QString& mbox, const QString& uidls, quint16 port)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("defaults\ntls off\nauth user\nonly_new off\nkeep on\npipelining auto\n"
                              "account bench\nhost 127.0.0.1\nport %1\nuser %2\npassword %3\n"
                              "delivery mbox %4\nuidls_file %5\n")
                   .arg(port)
                   .arg(DovecotServer::login(), DovecotServer::password(), mbox, uidls)
                   .toUtf8());
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

void BM_MpopSameMailbox(benchmark::State& state)
{
    DovecotServer* dovecot = server(state);
    if (!dovecot)
        return;
    const QString mpop = QStandardPaths::findExecutable(QStringLiteral("mpop"));
    QTemporaryDir tmpfs(QStringLiteral("/dev/shm/velmora-bench-XXXXXX"));
    if (mpop.isEmpty() || !tmpfs.isValid()) {
        state.SkipWithError("mpop or /dev/shm is missing (scripts/run-benchmarks installs mpop)");
        return;
    }
    const QString config = tmpfs.filePath(QStringLiteral("mpoprc"));
    const QString mbox = tmpfs.filePath(QStringLiteral("inbox.mbox"));
    if (!writeMpopConfig(config, mbox, tmpfs.filePath(QStringLiteral("uidls")), dovecot->plainPort())) {
        state.SkipWithError("cannot write the mpop configuration");
        return;
    }
    for (auto _ : state) {
        QFile::remove(mbox);
        const auto start = std::chrono::steady_clock::now();
        QProcess process;
        process.start(mpop, {QStringLiteral("-C"), config, QStringLiteral("bench")});
        const bool ran = process.waitForFinished(600000);
        const double took = seconds(start);
        if (!ran || process.exitCode() != 0) {
            state.SkipWithError(qPrintable(QStringLiteral("mpop failed: ") + QString::fromUtf8(process.readAllStandardError())));
            break;
        }
        keepBest(bestMpop, took);
    }
    state.counters["messages_per_second"] =
        benchmark::Counter(double(state.iterations()) * kMessages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MpopSameMailbox)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Resident memory of this process in kB: "VmRSS" now or "VmHWM" (the peak since the last reset).
long residentKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toLong();
    return -1;
}

bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

QByteArray bigMessage(bool attachment, qsizetype size)
{
    QByteArray head = "From: Visitor <visitor@example.org>\r\nTo: form@site.example\r\n"
                      "Date: Mon, 14 Dec 2026 09:30:00 +0100\r\nMessage-Id: <big@forms.example>\r\n"
                      "Subject: Big\r\nMIME-Version: 1.0\r\n";
    const QByteArray line = QByteArray(76, 'a') + "\r\n";
    QByteArray body;
    body.reserve(size + 1024);
    if (attachment) {
        head += "Content-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n--XX\r\n"
                "Content-Type: text/plain; charset=utf-8\r\n\r\n" + kMarker.toLatin1() + "\r\n--XX\r\n"
                "Content-Type: application/octet-stream; name=\"a.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        while (body.size() < size)
            body += line;
        body += "--XX--\r\n";
    } else {
        head += "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
            + kMarker.toLatin1() + "\r\n";
        while (body.size() < size)
            body += line;
    }
    return head + body;
}

// Peak resident memory while receiving one 20 MB message, over the message size.
void BM_PeakMemoryOf20MBMessage(benchmark::State& state)
{
    const bool attachment = state.range(0) == 1;
    if (const QString reason = DovecotServer::unavailableReason(); !reason.isEmpty()) {
        state.SkipWithError(qPrintable(reason));
        return;
    }
    DovecotServer dovecot;
    const QByteArray raw = bigMessage(attachment, 20 * 1024 * 1024);
    if (!dovecot.start() || !dovecot.addMessage(raw)) {
        state.SkipWithError("cannot start or seed Dovecot");
        return;
    }
    double factor = 0;
    for (auto _ : state) {
        // Free heap goes back to the system first, so it cannot hide this run's allocations; the
        // first iteration also brings in the code pages, the second one counts.
        malloc_trim(0);
        if (!resetPeak()) {
            state.SkipWithError("cannot reset the peak resident size");
            break;
        }
        const long before = residentKb("VmRSS:");
        velmora::TMailUnitList list;
        velmora::Pop3ReceiveOptions options;
        const bool ok = velmora::ReceivePop3Mail(list, kMarker, dovecot.plainPort(), QStringLiteral("127.0.0.1"),
                                                 DovecotServer::login(), DovecotServer::password(), false, options);
        const long peak = residentKb("VmHWM:");
        if (!ok || list.size() != 1) {
            state.SkipWithError("receiving the big message failed");
            break;
        }
        factor = double(peak - before) * 1024.0 / double(raw.size());
    }
    state.counters["peak_over_size"] = factor;
    std::printf("peak memory for a %.1f MB message with %s: %.2f x its size\n", double(raw.size()) / (1024 * 1024),
                attachment ? "a 20 MB attachment" : "a 20 MB text body", factor);
}
BENCHMARK(BM_PeakMemoryOf20MBMessage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (bestOurs > 0 && bestMpop > 0)
        std::printf("receive %d submissions (best of 5): ReceivePop3Mail %.3f s, mpop to an mbox on tmpfs %.3f s, "
                    "ratio %.2f\n",
                    kMessages, bestOurs, bestMpop, bestOurs / bestMpop);
    return 0;
}
