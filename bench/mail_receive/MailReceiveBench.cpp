// Receives 2,000 form submissions from a local Dovecot POP3 server per iteration (the mailbox is
// kept, so every iteration fetches the same messages) and reports messages per second.
#include "mail/Pop3Receive.h"
#include "mailsupport/DovecotServer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using velmora::test::DovecotServer;

constexpr int kMessages = 2000;
const QString kMarker = QStringLiteral("PROFBENCH01");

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
        failure = DovecotServer::unavailableReason();
        if (failure.isEmpty()) {
            instance = std::make_unique<DovecotServer>();
            if (!instance->start())
                failure = instance->error();
            for (int i = 0; i < kMessages && failure.isEmpty(); ++i)
                if (!instance->addMessage(submission(i)))
                    failure = QStringLiteral("cannot seed the mailbox");
        }
    }
    if (!failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return nullptr;
    }
    return instance.get();
}

void BM_ReceivePop3Submissions(benchmark::State& state)
{
    DovecotServer* dovecot = server(state);
    if (!dovecot)
        return;
    for (auto _ : state) {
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
    }
    state.counters["messages_per_second"] =
        benchmark::Counter(double(state.iterations()) * kMessages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReceivePop3Submissions)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
