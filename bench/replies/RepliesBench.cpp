// "Reply to all forms" over 10,000 forms with a tagged template, and "Send replies" of 2,000
// prepared replies to a local aiosmtpd, measured beside one plain client (Python's smtplib)
// sending the same composed messages on one connection in the same run, and a bare blocking loop
// sending them too: the least any client can take against that server without pipelining.
#include "mail/message/MimeWriter.h"
#include "mail/progress/ProgressSink.h"
#include "mail/agents/LinuxMailAgentPlatform.h"
#include "mail/message/MailConversions.h"
#include "mailsupport/SmtpServer.h"
#include "shell/core/CommandRegistry.h"
#include "foundation/MessageBoxPort.h"
#include "foundation/RecordCodec.h"
#include "shell/core/ShellState.h"
#include "foundation/TextUtils.h"
#include "submissions/operator/OperatorState.h"
#include "submissions/operator/SubmissionListView.h"
#include "composer/CaretMemory.h"
#include "composer/FileChooserPort.h"
#include "composer/MessageEditorModel.h"
#include "submissions/replies/ReplyController.h"
#include "submissions/replies/ReplyDialogPorts.h"
#include "submissions/replies/ReplyEditorController.h"
#include "submissions/replies/ReplyWork.h"
#include "submissions/replies/SendRepliesController.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velmora;

namespace {

// The test server as the mail tests run it (every message parsed by Python's email package for
// their checks), and the same server taking each message only into a file, as a mail server's
// queue does: against the first both clients mostly wait for the parse.
test::SmtpServer* parsingServer = nullptr;
test::SmtpServer* queueServer = nullptr;
QTemporaryDir* home = nullptr;

class Quiet : public ProgressSink, public MessageBoxPort, public SubmissionListView, public FileChooserPort,
              public ReplyGeneralDialogPort, public TemplateSelectionPort, public ReplyEditorPort {
public:
    void SetProgress(int, const QString&, const QString&) override {}
    void ShowProgress() override {}
    void CloseProgress() override {}
    bool CancelRequested() const override { return false; }
    QString GetAnswer(const QString&, const QString&, const QString&) override { return QStringLiteral("ok"); }
    void ShowSubmissionRows(OperatorState&) override {}
    void ChecksChanged() override {}
    void SelectSubmissionRow(int) override {}
    void SetListEmail(const QString&) override {}
    QString ListEmail() const override { return {}; }
    void FocusSubmissionList() override {}
    std::optional<QString> ChooseFile(const QString&) override { return std::nullopt; }
    std::optional<ReplyGeneralValues> RunReplyGeneral(const ReplyGeneralValues&) override { return std::nullopt; }
    bool RunTemplateSelection(TemplateSelectionModel&) override { return false; }
    bool RunReplyEditor() override { return true; }
};

// An open operator state with count forms and a default tagged template, files in a new folder.
OperatorState FormsState(int count, const QString& folder)
{
    OperatorState s;
    s.IsOpen = true;
    s.CurrentProfile.Id = QStringLiteral("bench");
    s.ProfileFolder = folder;
    for (const char* name : {"email", "name", "city", "order"})
        s.FormStructure.append(EncodeRecord(RFormStructUnit{QString::fromLatin1(name), {}, {}, {}}));
    RReplyUnit t;
    t.Id = QStringLiteral("t1");
    t.Name = QStringLiteral("Thanks");
    t.Subject = QStringLiteral("Your order");
    t.SenderEmail = QStringLiteral("shop@form.test");
    t.SenderName = QStringLiteral("Shop");
    t.Text = QStringLiteral("Dear <!=name>,\r\nyour order <!=order> goes to <!=city> today.\r\nRegards").repeated(3);
    t.Format = QStringLiteral("text");
    t.Default = QStringLiteral("yes");
    s.TemplateList = {EncodeRecord(t)};
    s.DefaultTemplateIndex = 0;
    s.OutgoingRoute.SenderEmail = QStringLiteral("shop@form.test");
    s.SubmissionList.reserve(count);
    for (int i = 0; i < count; ++i) {
        RMailUnitIn f;
        f.Id = QStringLiteral("<m%1@site.test>").arg(i);
        f.Email = QStringLiteral("visitor%1@site.test").arg(i);
        f.Name = QStringLiteral("Visitor Nr %1").arg(i);
        f.Replied = QStringLiteral("no");
        f.Body = QStringLiteral("<!tbID>bench</!tbID><!email>%1</!email><!name>%2</!name><!city>Troms\u00f8</!city>"
                                "<!order>A-%3</!order>")
                     .arg(f.Email, f.Name)
                     .arg(i);
        s.SubmissionList.append(EncodeRecord(f));
    }
    s.SubmTempPath = JoinPath(folder, QStringLiteral("submtemp.vdb"));
    s.SubmPermPath = JoinPath(folder, QStringLiteral("submperm.vdb"));
    s.ReplTempPath = JoinPath(folder, QStringLiteral("repltemp.vdb"));
    s.ReplPermPath = JoinPath(folder, QStringLiteral("replperm.vdb"));
    s.DbMainPath = JoinPath(folder, QStringLiteral("dbmain.vdb"));
    return s;
}

// Fills ReplyList with one reply per form, as "Reply to all forms" does.
void ReplyToAll(OperatorState& state)
{
    ShellState shell;
    CommandRegistry commands;
    ReplyWork work;
    Quiet quiet;
    CaretMemory caret;
    MessageEditorModel model({false, false, {}}, {quiet, quiet, caret});
    ReplyEditorController editor(state, work, model, {quiet, quiet, quiet});
    ReplyController replying(shell, state, work, commands, editor, {quiet, quiet, quiet});
    replying.ReplyToAll();
}

void BM_ReplyToAll10000(benchmark::State& st)
{
    for (auto _ : st) {
        st.PauseTiming();
        const QString folder = home->filePath(QStringLiteral("all"));
        QDir().mkpath(folder);
        OperatorState state = FormsState(10000, folder);
        st.ResumeTiming();
        ReplyToAll(state);
        if (state.ReplyList.size() != 10000)
            st.SkipWithError("not every form got a reply");
    }
}
BENCHMARK(BM_ReplyToAll10000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The composed messages in files for the plain client: sender, recipient, then the wire.
void WriteComposed(const OperatorState& state, const QString& folder)
{
    QDir().mkpath(folder);
    int n = 0;
    for (const QString& line : state.ReplyList) {
        ComposedMail mail;
        (void)MimeWriter::Compose(*MailUnitFromReply(DecodeRecord<RMailUnitOut>(line)), QStringLiteral("Velmora"),
                                  QDateTime::currentDateTime(), mail);
        QFile file(QStringLiteral("%1/%2.eml").arg(folder).arg(n++, 6, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
        file.write(mail.sender.toUtf8() + '\n' + mail.recipients.first().toUtf8() + '\n' + mail.wire);
    }
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double PlainClientSeconds(const QString& folder, const test::SmtpServer* server)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VELMORA_BENCH_DIR "/plain_smtp_client.py"), folder,
                  QString::number(server->startTlsPort())});
    python.waitForFinished(600000);
    return python.readAllStandardOutput().trimmed().toDouble();
}

// The least any client can take without pipelining (the server offers none): the same composed
// messages sent by a bare blocking loop over a plain socket, each command written whole and its
// answer read before the next, nothing built, journalled or filed. Seconds, or -1 on a failure.
double FloorClientSeconds(const QString& folder, quint16 port)
{
    struct Message {
        QByteArray sender, recipient, data;
    };
    std::vector<Message> messages;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        Message m;
        m.sender = file.readLine().trimmed();
        m.recipient = file.readLine().trimmed();
        QByteArray wire = file.readAll();
        wire.replace("\r\n.", "\r\n..");
        if (wire.startsWith('.'))
            wire.prepend('.');
        m.data = wire + (wire.endsWith("\r\n") ? "" : "\r\n") + ".\r\n";
        messages.push_back(std::move(m));
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    QElapsedTimer timer;
    timer.start();
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    QByteArray pending;
    // Reads up to the last line of one answer ("250 ..." after any "250-..." lines); its code.
    const auto answer = [&]() -> int {
        for (;;) {
            qsizetype end = -1;
            while ((end = pending.indexOf("\r\n")) >= 0) {
                const QByteArray line = pending.left(end);
                pending.remove(0, end + 2);
                if (line.size() < 4 || line.at(3) != '-')
                    return line.left(3).toInt();
            }
            char buffer[4096];
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                return -1;
            pending.append(buffer, got);
        }
    };
    const auto command = [&](const QByteArray& bytes) {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t put = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (put <= 0)
                return -1;
            done += put;
        }
        return answer();
    };
    bool ok = answer() == 220 && command("EHLO bench.local\r\n") == 250;
    for (const Message& m : messages) {
        ok = ok && command("MAIL FROM:<" + m.sender + ">\r\n") == 250 && command("RCPT TO:<" + m.recipient + ">\r\n") == 250
             && command("DATA\r\n") == 354 && command(m.data) == 250;
    }
    ok = ok && command("QUIT\r\n") == 221;
    const double seconds = timer.nsecsElapsed() / 1e9;
    ::close(fd);
    return ok ? seconds : -1;
}

// "Send replies" as the user runs it (journal and filing included) against smtplib sending the
// same messages; the two take turns in going first, so neither always meets a fresh server.
// Argument 0: the parsing test server; 1: the queue-like one.
void BM_SendReplies2000(benchmark::State& st)
{
    test::SmtpServer* server = st.range(0) == 0 ? parsingServer : queueServer;
    const LinuxMailAgentPlatform agents;
    double plain = 0;
    double ours = 0;
    double oursCpu = 0; // of this process (user and system, every thread) while it sends
    double floor = 0;   // the bare loop, run right after smtplib
    double lowest = 1e9;  // the lowest and highest ratio of one round
    double highest = 0;
    int round = 0;
    for (auto _ : st) {
        const QString folder = home->filePath(QStringLiteral("send%1-%2").arg(st.range(0)).arg(round));
        QDir().mkpath(folder);
        OperatorState state = FormsState(2000, folder);
        ReplyToAll(state);
        state.OutgoingRoute.Id = QStringLiteral("smtp1");
        state.OutgoingRoute.Host = QStringLiteral("127.0.0.1");
        state.OutgoingRoute.Port = server->startTlsPort();
        state.OutgoingRoute.Security = QStringLiteral("none");
        WriteComposed(state, folder + QStringLiteral("/plain"));
        const auto runPlain = [&] {
            server->clear();
            plain += PlainClientSeconds(folder + QStringLiteral("/plain"), server);
            server->clear();
            const double bare = FloorClientSeconds(folder + QStringLiteral("/plain"), server->startTlsPort());
            if (bare < 0 || server->messages().size() != 2000)
                st.SkipWithError("the bare loop did not send every message");
            floor += bare;
        };
        const auto runOurs = [&] {
            server->clear();
            CommandRegistry commands;
            Quiet quiet;
            SendRepliesController sending(state, commands, {quiet, quiet, agents});
            QElapsedTimer timer;
            const double cpuBefore = ProcessCpuSeconds();
            timer.start();
            sending.SendReplies();
            ours += timer.nsecsElapsed() / 1e9;
            oursCpu += ProcessCpuSeconds() - cpuBefore;
            if (!state.ReplyList.isEmpty() || server->messages().size() != 2000)
                st.SkipWithError("not every reply went out and was filed");
        };
        const double plainBefore = plain;
        const double oursBefore = ours;
        if (round++ % 2 == 0) {
            runPlain();
            runOurs();
        } else {
            runOurs();
            runPlain();
        }
        const double ratio = (ours - oursBefore) / (plain - plainBefore);
        lowest = std::min(lowest, ratio);
        highest = std::max(highest, ratio);
    }
    st.counters["velmora_s"] = ours / st.iterations();
    st.counters["velmora_cpu_s"] = oursCpu / st.iterations();
    st.counters["smtplib_s"] = plain / st.iterations();
    st.counters["bare_loop_s"] = floor / st.iterations();
    st.counters["bare_to_smtplib"] = floor / plain; // no client without pipelining gets below this
    st.counters["ours_to_smtplib"] = ours / plain; // target: 0.6 or less
    st.counters["ratio_lowest"] = lowest;
    st.counters["ratio_highest"] = highest;
}
BENCHMARK(BM_SendReplies2000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    home = &dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    test::SmtpServer parsing(QStringLiteral("bench"), QStringLiteral("bench-pass"));
    test::SmtpServer queue(QStringLiteral("bench"), QStringLiteral("bench-pass"));
    queue.recordWithoutSummary();
    for (test::SmtpServer* smtp : {&parsing, &queue}) {
        if (!smtp->start()) {
            std::fprintf(stderr, "SMTP server did not start: %s\n", qPrintable(smtp->error()));
            return 1;
        }
    }
    parsingServer = &parsing;
    queueServer = &queue;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
