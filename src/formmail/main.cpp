// velmora-formmail: the web form's mail handler, run by a web server as a CGI program (RFC 3875),
// or as "velmora-formmail --flush" to send what waits in the spool.
#include "formmail/FormMailHandler.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace {

// Reads up to n bytes from standard input, retrying on EINTR. At end of input or on an error, it
// returns the shorter prefix read so far.
QByteArray ReadStdin(qint64 n)
{
    QByteArray bytes;
    bytes.resize(n);
    qint64 done = 0;
    while (done < n) {
        const ssize_t got = ::read(STDIN_FILENO, bytes.data() + done, size_t(n - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

// Diagnostics go to stderr with the program's prefix, kept apart from the response on stdout.
void Log(const QString& text)
{
    std::fprintf(stderr, "velmora-formmail: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

void Usage()
{
    std::fprintf(stderr, "usage: velmora-formmail            (run by the web server as a CGI program)\n"
                         "       velmora-formmail --flush    (send what waits in the spool)\n"
                         "The configuration is $VELMORA_FORMMAIL_CONFIG, else /etc/velmora/formmail.conf.\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    using namespace velmora::formmail;
    HandlerParts parts;
    parts.readBody = ReadStdin;
    parts.log = Log;
    const QStringList args = app.arguments().mid(1);
    // Only the exact single argument "--flush" selects flushing. Any other argument, or an empty
    // or missing GATEWAY_INTERFACE, prints usage and exits with 2.
    if (args == QStringList{QStringLiteral("--flush")})
        return FlushSpool(ConfigPath(), parts);
    if (!args.isEmpty() || qEnvironmentVariableIsEmpty("GATEWAY_INTERFACE")) {
        Usage();
        return 2;
    }
    CgiRequest request;
    request.method = qgetenv("REQUEST_METHOD");
    request.contentType = qgetenv("CONTENT_TYPE");
    request.contentLength = qgetenv("CONTENT_LENGTH");
    request.accept = qgetenv("HTTP_ACCEPT");
    request.remoteAddr = qgetenv("REMOTE_ADDR");
    // The response is written whole to stdout, and the exit status is 0 whatever it holds.
    const QByteArray response = HandleRequest(ConfigPath(), request, parts);
    std::fwrite(response.constData(), 1, size_t(response.size()), stdout);
    std::fflush(stdout);
    return 0;
}
