// Start-up of the real program under Xvfb, with a fresh data folder each run:
//  - exec -> splash mapped, exec -> main window mapped, exec -> main window painted (usable: the
//    main window is shown only once its first mode is entered, and it is painted right after);
//  - the processor time the program used up to then (a figure that other work on the computer
//    does not inflate, unlike the others);
//  - resident memory once the program is idle after start-up, and its peak.
// The X server tells when a window is mapped (SubstructureNotify on the root window); whether the
// main window has been painted is read from its pixels (the root is black, -br; a window is
// black until the program draws into it). The main window is told from the splash by its size.
//
// velmora_bench_startup [--program PATH] [--runs N]   (other options are ignored)
// PATH defaults to "velmora" beside this program; Xvfb must be installed.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0)
        return -1;
    return pid;
}

void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// An Xvfb of its own; the display number comes back through -displayfd once it accepts clients.
class Xvfb {
public:
    bool Start()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        std::vector<std::string> argv{"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                      "1280x1024x24", "-nolisten", "tcp", "-br", "-noreset"};
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        pid_ = Spawn(argv, env);
        ::close(fds[1]);
        if (pid_ < 0) {
            ::close(fds[0]);
            return false;
        }
        pollfd p{fds[0], POLLIN, 0};
        char buffer[32] = {};
        const bool ready = ::poll(&p, 1, 20000) == 1 && ::read(fds[0], buffer, sizeof buffer - 1) > 0;
        ::close(fds[0]);
        display_ = ":" + std::to_string(std::atoi(buffer));
        return ready;
    }
    ~Xvfb() { Stop(pid_); }
    [[nodiscard]] const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

long StatusKb(pid_t pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    return -1;
}

// Processor time the process has used (user and system), in ms.
double CpuMs(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

struct Run {
    double splashMs = -1, mappedMs = -1, paintedMs = -1, cpuMs = -1;
    long idleKb = -1, peakKb = -1;
};

class Watcher {
public:
    explicit Watcher(const std::string& display)
    {
        connection_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        ok_ = true;
    }
    ~Watcher()
    {
        if (connection_)
            xcb_disconnect(connection_);
    }
    [[nodiscard]] bool Ok() const { return ok_; }

    // Waits for top-level maps until the main window (at least minWidth wide) is mapped; fills the
    // splash's and the main window's times. The main window or 0 after timeoutMs.
    xcb_window_t WaitForMainWindow(Clock::time_point start, Run& run, int minWidth, double timeoutMs)
    {
        const int fd = xcb_get_file_descriptor(connection_);
        while (MsSince(start) < timeoutMs) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const double at = MsSince(start);
                xcb_window_t mapped = 0;
                if ((event->response_type & ~0x80) == XCB_MAP_NOTIFY)
                    mapped = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
                std::free(event);
                if (!mapped)
                    continue;
                const int width = Width(mapped);
                if (width >= minWidth) {
                    run.mappedMs = at;
                    return mapped;
                }
                if (run.splashMs < 0)
                    run.splashMs = at;
            }
            pollfd p{fd, POLLIN, 0};
            (void)::poll(&p, 1, 50);
        }
        return 0;
    }

    // True once most of a strip across the middle of the window is no longer black.
    bool Painted(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        if (!g)
            return false;
        const uint16_t w = g->width;
        const int16_t y = int16_t(g->height / 2);
        std::free(g);
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, y, w, 4, ~0u), nullptr);
        if (!image)
            return false;
        const uint8_t* data = xcb_get_image_data(image);
        const int length = xcb_get_image_data_length(image);
        int lit = 0;
        for (int i = 0; i + 3 < length; i += 4)
            lit += (data[i] | data[i + 1] | data[i + 2]) != 0;
        std::free(image);
        return lit * 4 > length / 2;
    }

private:
    int Width(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        const int width = g ? g->width : 0;
        std::free(g);
        return width;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    bool ok_ = false;
};

Run StartOnce(const std::string& program, const std::string& display)
{
    Run run;
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral("data")));
    QDir().mkpath(home.filePath(QStringLiteral("config")));
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("DISPLAY=", 0) && entry.rfind("QT_QPA_PLATFORM=", 0) && entry.rfind("XDG_DATA_HOME=", 0)
            && entry.rfind("XDG_CONFIG_HOME=", 0) && entry.rfind("XDG_RUNTIME_DIR=", 0))
            env.push_back(entry);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("XDG_DATA_HOME=" + home.filePath(QStringLiteral("data")).toStdString());
    env.push_back("XDG_CONFIG_HOME=" + home.filePath(QStringLiteral("config")).toStdString());
    env.push_back("XDG_RUNTIME_DIR=" + home.path().toStdString());
    Watcher watcher(display);
    if (!watcher.Ok())
        return run;
    const Clock::time_point start = Clock::now();
    const pid_t pid = Spawn({program}, env);
    if (pid < 0)
        return run;
    const xcb_window_t main = watcher.WaitForMainWindow(start, run, 600, 20000);
    while (main && MsSince(start) < run.mappedMs + 5000) {
        if (watcher.Painted(main)) {
            run.paintedMs = MsSince(start);
            run.cpuMs = CpuMs(pid);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Idle: the resident size has settled (changed by less than 1% over a second).
    long last = StatusKb(pid, "VmRSS:");
    for (int stable = 0, i = 0; main && stable < 10 && i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const long now = StatusKb(pid, "VmRSS:");
        stable = std::abs(now - last) * 100 <= last ? stable + 1 : 0;
        last = now;
    }
    run.idleKb = last;
    run.peakKb = StatusKb(pid, "VmHWM:");
    Stop(pid);
    return run;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::string program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velmora")).toStdString();
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--program") == 0)
            program = argv[++i];
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[++i]));
    }
    if (::access(program.c_str(), X_OK) != 0 || ::access("/usr/bin/Xvfb", X_OK) != 0) {
        std::fprintf(stderr, "velmora_bench_startup: %s or /usr/bin/Xvfb is missing; skipped\n", program.c_str());
        return 0;
    }
    Xvfb server;
    if (!server.Start()) {
        std::fprintf(stderr, "velmora_bench_startup: Xvfb did not start\n");
        return 1;
    }
    // One run first for the page cache, as a user's second start would find it.
    (void)StartOnce(program, server.Display());
    std::vector<double> splash, mapped, painted, cpu, idle, peak;
    std::printf("%-6s %10s %10s %11s %8s %9s %9s\n", "run", "splash ms", "window ms", "painted ms", "cpu ms",
                "idle MB", "peak MB");
    for (int i = 0; i < runs; ++i) {
        const Run r = StartOnce(program, server.Display());
        if (r.paintedMs < 0) {
            std::fprintf(stderr, "velmora_bench_startup: run %d: the main window was not seen\n", i + 1);
            return 1;
        }
        std::printf("%-6d %10.0f %10.0f %11.0f %8.0f %9.1f %9.1f\n", i + 1, r.splashMs, r.mappedMs, r.paintedMs,
                    r.cpuMs, double(r.idleKb) / 1024, double(r.peakKb) / 1024);
        splash.push_back(r.splashMs);
        mapped.push_back(r.mappedMs);
        painted.push_back(r.paintedMs);
        cpu.push_back(r.cpuMs);
        idle.push_back(double(r.idleKb) / 1024);
        peak.push_back(double(r.peakKb) / 1024);
    }
    const double usable = Median(painted);
    std::printf("%-6s %10.0f %10.0f %11.0f %8.0f %9.1f %9.1f\n", "median", Median(splash), Median(mapped), usable,
                Median(cpu), Median(idle), Median(peak));
    std::printf("\nexec to the usable main window: %.0f ms (1500 ms splash wait + %.0f ms; target <= 1500 + 300) %s\n",
                usable, usable - 1500, usable <= 1800 ? "met" : "NOT MET");
    std::printf("resident memory, idle after start-up: %.1f MB (target <= 80 MB) %s\n", Median(idle),
                Median(idle) <= 80 ? "met" : "NOT MET");
    return 0;
}
