// Receiving from a local Dovecot POP3 server:
// - 5,000 form submissions with ReceivePop3Mail in keep mode (nothing is deleted, so every run
//   fetches the same messages) against mpop fetching the same mailbox into an mbox on tmpfs. The
//   two alternate (ours, mpop, ours, mpop, ...) so that load from elsewhere on the machine falls on
//   both sides alike; the medians and their ratio ours/mpop are printed (below 1: we are faster).
//   VELMORA_BENCH_ROUNDS sets the number of runs of each side (default 5, at least 3).
// - ours alone, three times, for a profiler (perf record ... --benchmark_filter=Alone).
// - the peak memory of receiving one 20 MB message, as a multiple of its size, for a message with
//   a 20 MB text body and for one with a 20 MB attachment.
// mpop comes from scripts/run-benchmarks; without it the comparison is skipped.
#include "mail/pop3/Pop3Receive.h"
#include "mailsupport/DovecotServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <sys/resource.h>
#include <memory>
#include <vector>

namespace {

using velmora::test::DovecotServer;

constexpr int kMessages = 5000;
const QString kMarker = QStringLiteral("PROFBENCH01");

// Every 25th message is not a submission of the profile (mail that reaches the form's mailbox
// from elsewhere); receiving keeps the others.
bool isSubmission(int i)
{
    return i % 25 != 24;
}

int expectedUnits()
{
    int count = 0;
    for (int i = 0; i < kMessages; ++i)
        count += isSubmission(i) ? 1 : 0;
    return count;
}

// The header block a form mailer's message carries by the time it reaches the mailbox.
QByteArray headers(int i, const QByteArray& n)
{
    const QByteArray host = "web" + QByteArray::number(i % 7) + ".site.example";
    return "Return-Path: <www-data@" + host + ">\r\n"
           "Delivered-To: form@site.example\r\n"
           "Received: from mx1.site.example (mx1.site.example [192.0.2.25])\r\n\tby mail.site.example with ESMTPS id "
        + n + "A\r\n\tfor <form@site.example>; Mon, 14 Dec 2026 09:30:0" + QByteArray::number(i % 10) + " +0100\r\n"
           "Received: from " + host + " (" + host + " [198.51.100." + QByteArray::number(i % 250)
        + "])\r\n\tby mx1.site.example (Postfix) with ESMTP id " + n + "B\r\n\tfor <form@site.example>; "
          "Mon, 14 Dec 2026 09:30:00 +0100 (CET)\r\n"
           "DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=site.example; s=mail;\r\n"
           "\th=from:to:subject:date:message-id; bh=47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=;\r\n"
           "\tb=dGhpcyBpcyBub3QgYSByZWFsIHNpZ25hdHVyZSBidXQgaXQgaXMgYXMgbG9uZyBhcyBvbmUgbWlnaHQgYmUgaW4gdGhl\r\n"
           "\t IHdpbGQsIHNvIHRoZSBwYXJzZXIgaGFzIHNvbWV0aGluZyB0byByZWFk\r\n"
           "From: =?utf-8?Q?J=C3=BCrgen_Visitor_" + n + "?= <visitor" + n + "@example.org>\r\n"
           "Sender: Web Form <www-data@" + host + ">\r\n"
           "To: form@site.example\r\nDate: Mon, 14 Dec 2026 09:30:00 +0100\r\n"
           "Message-Id: <" + n + ".bench." + host + "@forms.example>\r\n"
           "Subject: =?utf-8?B?V2ViIGZvcm0gc3VibWlzc2lvbiDigJQgb3JkZXI=?= " + n + "\r\n"
           "X-Mailer: PHP/8.2.7\r\nMIME-Version: 1.0\r\n";
}

// The form's values in the tagged sections a submission's body holds.
QByteArray formText(int i, const QByteArray& n)
{
    QByteArray text = "[profile]\r\n" + (isSubmission(i) ? kMarker.toLatin1() : QByteArray("OTHERFORM")) + "\r\n"
                      "[email]\r\nvisitor" + n + "@example.org\r\n[name]\r\nJ=C3=BCrgen Visitor " + n + "\r\n"
                      "[company]\r\nVisitor & Sons Ltd.\r\n[phone]\r\n+49 30 5550" + n + "\r\n"
                      "[street]\r\nHauptstra=C3=9Fe " + QByteArray::number(i % 200) + "\r\n[city]\r\nBerlin\r\n"
                      "[product]\r\nModel " + QByteArray::number(i % 40) + "\r\n[quantity]\r\n" + QByteArray::number(i % 9 + 1)
        + "\r\n[message]\r\n";
    for (int line = 0; line < 4 + i % 5; ++line)
        text += "Gr=C3=BC=C3=9Fe, please call me back about order " + n + " before the delivery; line "
                + QByteArray::number(line) + " of my note.\r\n";
    return text;
}

// A realistic submission: most are a single quoted-printable text part, every third one a
// multipart/alternative with a plain and an HTML part, as some form mailers send them.
QByteArray submission(int i)
{
    const QByteArray n = QByteArray::number(i);
    const QByteArray text = formText(i, n);
    if (i % 3 != 0)
        return headers(i, n) + "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
            + text;
    const QByteArray boundary = "=_form_" + n;
    QByteArray html = "<html><body><table>\r\n";
    for (const QByteArray& line : text.split('\n'))
        html += "<tr><td>" + line.trimmed() + "</td></tr>\r\n";
    html += "</table></body></html>\r\n";
    return headers(i, n) + "Content-Type: multipart/alternative; boundary=\"" + boundary + "\"\r\n\r\n"
           "This is a multi-part message in MIME format.\r\n--" + boundary + "\r\n"
           "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" + text
        + "--" + boundary + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
        + html + "--" + boundary + "--\r\n";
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
                                         DovecotServer::login(), DovecotServer::password(), false).ok())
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// "1.234 1.301 ..." in the order run.
QString join(const std::vector<double>& values)
{
    QStringList texts;
    for (double value : values)
        texts << QString::number(value, 'f', 3);
    return texts.join(QLatin1Char(' '));
}

// CPU seconds (user and system) used so far by this process (all its threads) or by its children
// that have ended.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto sum = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return sum(usage.ru_utime) + sum(usage.ru_stime);
}

int rounds()
{
    const char* text = std::getenv("VELMORA_BENCH_ROUNDS");
    return std::max(3, text ? std::atoi(text) : 5);
}

// One run of our route in keep mode, as "Receive submissions" runs it; the time in seconds, or a
// negative value with why in failure.
double receiveOnce(DovecotServer& dovecot, QString& failure, double* cpu = nullptr)
{
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    velmora::TMailUnitList list;
    const velmora::RouteOutcome outcome = velmora::ReceivePop3Mail(
        list, kMarker, dovecot.plainPort(), QStringLiteral("127.0.0.1"), DovecotServer::login(),
        DovecotServer::password(), false);
    const bool ok = outcome.ok();
    const velmora::MailResult& result = outcome.result;
    const double took = seconds(start);
    if (cpu)
        *cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    if (!ok || list.size() != size_t(expectedUnits())) {
        failure = QStringLiteral("receiving failed (%1 units): %2").arg(list.size()).arg(result.text);
        return -1;
    }
    return took;
}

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

// mpop with its configuration in a tmpfs folder; run() fetches the whole mailbox once.
class MpopRun {
public:
    explicit MpopRun(quint16 port)
        : program_(QStandardPaths::findExecutable(QStringLiteral("mpop"))),
          dir_(QStringLiteral("/dev/shm/velmora-bench-XXXXXX")), config_(dir_.filePath(QStringLiteral("mpoprc"))),
          mbox_(dir_.filePath(QStringLiteral("inbox.mbox")))
    {
        if (program_.isEmpty() || !dir_.isValid())
            problem_ = QStringLiteral("mpop or /dev/shm is missing (scripts/run-benchmarks installs mpop)");
        else if (!writeMpopConfig(config_, mbox_, dir_.filePath(QStringLiteral("uidls")), port))
            problem_ = QStringLiteral("cannot write the mpop configuration");
    }
    [[nodiscard]] const QString& problem() const { return problem_; }

    // Seconds taken, or a negative value with why in failure.
    double run(QString& failure, double* cpu = nullptr)
    {
        QFile::remove(mbox_);
        const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
        const auto start = std::chrono::steady_clock::now();
        QProcess process;
        process.start(program_, {QStringLiteral("-C"), config_, QStringLiteral("bench")});
        const bool ran = process.waitForFinished(600000);
        const double took = seconds(start);
        if (cpu)
            *cpu = cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
        if (!ran || process.exitCode() != 0) {
            failure = QStringLiteral("mpop failed: ") + QString::fromUtf8(process.readAllStandardError());
            return -1;
        }
        return took;
    }

private:
    QString program_;
    QTemporaryDir dir_;
    QString config_;
    QString mbox_;
    QString problem_;
};

QString comparisonLine;

void BM_ReceiveAgainstMpop(benchmark::State& state)
{
    DovecotServer* dovecot = server(state);
    if (!dovecot)
        return;
    MpopRun mpop(dovecot->plainPort());
    if (!mpop.problem().isEmpty()) {
        state.SkipWithError(qPrintable(mpop.problem()));
        return;
    }
    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<double> oursCpu; // CPU seconds of each run: time not spent waiting for the server
    std::vector<double> theirsCpu;
    for (auto _ : state) {
        for (int round = 0; round < rounds(); ++round) {
            QString failure;
            double cpuA = 0;
            double cpuB = 0;
            const double a = receiveOnce(*dovecot, failure, &cpuA);
            const double b = a < 0 ? -1 : mpop.run(failure, &cpuB);
            if (a < 0 || b < 0) {
                state.SkipWithError(qPrintable(failure));
                return;
            }
            ours.push_back(a);
            theirs.push_back(b);
            oursCpu.push_back(cpuA);
            theirsCpu.push_back(cpuB);
        }
    }
    const double ourMedian = median(ours);
    const double mpopMedian = median(theirs);
    state.counters["ours_median_s"] = ourMedian;
    state.counters["mpop_median_s"] = mpopMedian;
    state.counters["ratio"] = ourMedian / mpopMedian;
    comparisonLine = QStringLiteral("receive %1 submissions, keep mode, %2 alternating runs each: ReceivePop3Mail "
                                    "median %3 s (%4; CPU median %5 s), mpop to an mbox on tmpfs median %6 s (%7; CPU "
                                    "median %8 s), ratio ours/mpop %9")
                         .arg(kMessages)
                         .arg(ours.size())
                         .arg(ourMedian, 0, 'f', 3)
                         .arg(join(ours))
                         .arg(median(oursCpu), 0, 'f', 3)
                         .arg(mpopMedian, 0, 'f', 3)
                         .arg(join(theirs))
                         .arg(median(theirsCpu), 0, 'f', 3)
                         .arg(ourMedian / mpopMedian, 0, 'f', 2);
}
BENCHMARK(BM_ReceiveAgainstMpop)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ReceivePop3SubmissionsAlone(benchmark::State& state)
{
    DovecotServer* dovecot = server(state);
    if (!dovecot)
        return;
    for (auto _ : state) {
        QString failure;
        if (receiveOnce(*dovecot, failure) < 0) {
            state.SkipWithError(qPrintable(failure));
            break;
        }
    }
    state.counters["messages_per_second"] =
        benchmark::Counter(double(state.iterations()) * kMessages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReceivePop3SubmissionsAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
                                                 DovecotServer::login(), DovecotServer::password(), false, options)
                            .ok();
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
    if (!comparisonLine.isEmpty())
        std::printf("%s\n", qPrintable(comparisonLine));
    return 0;
}
