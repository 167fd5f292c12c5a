// Sends 500 messages through the SMTP route to a local aiosmtpd (which also parses and records
// each one) and reports messages per second.
#include "mail/progress/QuietProgress.h"
#include "mail/smtp/SmtpRoute.h"
#include "mail/smtp/SmtpRun.h"
#include "mailsupport/SmtpServer.h"
#include "mailsupport/TestCertificates.h"
#include "foundation/PasswordVault.h"
#include "common/DesktopSession.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velmora;

namespace {

// Sets both how many messages each run sends and, in the counters below, how many items one
// iteration counts.
constexpr int kMessages = 500;
// Set by main only after the server has started; SendFiveHundred dereferences it without a check,
// so it must not run before that.
velmora::test::SmtpServer* server = nullptr;

TMailUnitList Messages()
{
    TMailUnitList list;
    for (int i = 0; i < kMessages; ++i) {
        auto u = std::make_unique<TMailUnit>();
        u->FromAddress = QStringLiteral("owner@form.test");
        u->FromName = QStringLiteral("Form Owner");
        u->RecipientAddress = QStringLiteral("visitor%1@site.test").arg(i);
        u->Subject = QStringLiteral("Your submission no. %1 \u2013 thank you").arg(i);
        u->Body = QStringLiteral("Dear visitor,\r\nthank you for your message. Gr\u00fc\u00dfe!\r\n").repeated(10);
        u->ContentType = QStringLiteral("text/plain");
        list.push_back(std::move(u));
    }
    return list;
}

void SendFiveHundred(benchmark::State& state, const char* security)
{
    const TMailUnitList list = Messages();
    RSMTPHost route;
    route.Host = QStringLiteral("localhost");
    // Only "tls" selects the implicit-TLS port; "starttls" and "none" both use the STARTTLS port
    // and let Security decide the handshake.
    route.Port = QByteArray(security) == "tls" ? server->tlsPort() : server->startTlsPort();
    route.Login = QStringLiteral("bench");
    route.Password = ProtectPassword(QStringLiteral("bench-pass"));
    route.MailAgent = QStringLiteral("Velmora");
    route.Security = QString::fromLatin1(security);
    SmtpRouteOptions options;
    // Adds the test certificate as an extra CA certificate for this route.
    options.extraCaCertificates = {velmora::test::TestCertificates::instance().certificate()};
    QuietProgress progress;
    // The optional is dereferenced without a check, so settings for an unusable route end the run
    // rather than report an error.
    const SmtpSessionSettings settings = *SmtpSessionSettingsFor(route, options);
    // Composes message i only when RunSmtp asks for it. The lambda captures list and route by
    // reference, so both must outlive every RunSmtp call.
    const SmtpMessageSource source = [&](size_t i, ComposedMail& mail) {
        return MimeWriter::Compose(*list.at(i), route.MailAgent, QDateTime::currentDateTime(), mail);
    };
    for (auto _ : state) {
        // Empties the server's record before each round so its messages do not build up across
        // iterations.
        server->clear();
        const auto outcome = RunSmtp(settings, list.size(), source, progress, {}, options.timeouts);
        // A round counts only if the run returned, reported success and had every one of the 500
        // messages accepted.
        if (!outcome || !outcome->result.ok() || outcome->accepted != list.size())
            state.SkipWithError("not every message went out");
    }
    // With Iterations(2) this records 2 × 500 = 1000 items; the counter turns the same total into
    // a rate over the measured time.
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.counters["messages_per_second"] = benchmark::Counter(double(state.iterations() * kMessages), benchmark::Counter::kIsRate);
}

void BM_Send500Plain(benchmark::State& state) { SendFiveHundred(state, "none"); }
void BM_Send500StartTls(benchmark::State& state) { SendFiveHundred(state, "starttls"); }
void BM_Send500ImplicitTls(benchmark::State& state) { SendFiveHundred(state, "tls"); }

// Real time is measured because most of the work happens in the server process and on the socket,
// not in this thread's CPU.
BENCHMARK(BM_Send500Plain)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Send500StartTls)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Send500ImplicitTls)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    velmora::test::LeaveDesktopSession(); // the route's password stays out of the user's keyring
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // Points configuration and data folders into the temporary directory so nothing is written to
    // the user's own folders.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    velmora::test::SmtpServer smtp(QStringLiteral("bench"), QStringLiteral("bench-pass"));
    if (!smtp.start()) {
        std::fprintf(stderr, "SMTP server did not start: %s\n", qPrintable(smtp.error()));
        return 1;
    }
    // Published only after start() succeeded, so every benchmark sees a running server.
    server = &smtp;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
