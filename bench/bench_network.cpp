// The network against hostile and silent servers: how long a reply that cannot be a quote takes
// to handle, how much memory and time a reply far over the size limit or one whose headers never
// end costs, and how the program keeps up while the resolver never answers.
//
// Targets:
// - a reply of 2,000,000 characters is handled in under 50 ms, and no quote makes the picture
//   wider than 620 pixels;
// - while a server sends 200 MB (with Content-Length, chunked, or until it closes), a 1 GB gzip
//   bomb, or header lines for ever, the peak resident size grows by at most 16 MB, the request
//   ends in under a second, and the next good quote is shown;
// - with a DNS server that never answers: the status item is up within 1 s of start, timers fire
//   within 100 ms throughout, and the no-connection state follows the lookups' 5-second wait.
//   This part runs in a private mount and network namespace (as root, with `unshare`).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "App.h"
#include "ClassPriceUpdateTimer.h"
#include "ClassStockDataRetriever.h"
#include "Dictionary.h"
#include "Hosts.h"
#include "LoopbackHttpServer.h"
#include "MenuUpdater.h"
#include "NSImageMBS.h"
#include "NSMenuMBS.h"
#include "NSStatusItemMBS.h"
#include "Network.h"
#include "SilentResolver.h"
#include "TimerDelay.h"

namespace {

long StatusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

bool ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

void Spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool SpinUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// A fetcher that notes what its socket delivered.
class WatchedFetcher : public ClassStockDataRetriever {
public:
    void Event_PageReceived(const QString& url, int status, const InternetHeaders& headers,
                            const QString& content) override
    {
        ++pages;
        ClassStockDataRetriever::Event_PageReceived(url, status, headers, content);
    }
    void Event_Error(int code) override
    {
        ++errors;
        lastCode = code;
        ClassStockDataRetriever::Event_Error(code);
    }
    int pages = 0, errors = 0, lastCode = 0;
};

std::shared_ptr<WatchedFetcher> MakeApp()
{
    auto app = std::make_shared<class App>();
    Application::SetCurrent(app);
    app->PrefsDictionary = std::make_shared<Dictionary>();
    Dictionary& d = *app->PrefsDictionary;
    d.SetValue(QStringLiteral("stocksymbols"), QStringLiteral("AAPL,GOOG"));
    d.SetValue(QStringLiteral("stocknames"), QStringLiteral("Apple,Google"));
    d.SetValue(QStringLiteral("selection"), QStringLiteral("AAPL"));
    for (const char* key : {"showsymbol", "showprice", "showchange", "percentage"})
        d.SetValue(QString::fromLatin1(key), QStringLiteral("True"));
    d.SetValue(QStringLiteral("greyscale"), QStringLiteral("False"));
    d.SetValue(QStringLiteral("updatefrequency"), QStringLiteral("1"));
    auto fetcher = std::make_shared<WatchedFetcher>();
    app->DataFetcher = fetcher;
    NSStatusItemMBS::SetStatusAreaForTesting(true, 0);
    app->StockMenu = std::make_shared<NSStatusItemMBS>();
    app->StockMenu->CreateMenu();
    app->MyTimer = std::make_shared<ClassPriceUpdateTimer>();
    app->MyTimer->StartTimer();
    app->MyMenuUpdater = std::make_shared<MenuUpdater>();
    return fetcher;
}

// ---- A reply of 2,000,000 characters ----

void BM_HugeReply(benchmark::State& state)
{
    auto fetcher = MakeApp();
    const QString reply(2'000'000, QLatin1Char('A'));
    for (auto _ : state) {
        fetcher->Event_PageReceived(QString(), 200, {}, reply);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Application::SetCurrent(nullptr);
}
BENCHMARK(BM_HugeReply)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The widest picture a quote can give: the longest reply that is still parsed, all wide letters.
int WidestPicture()
{
    auto fetcher = MakeApp();
    const QString wide = QString(2000, QLatin1Char('W')) + QStringLiteral(",1e308,x,t,-1e308,1,1,1,1");
    fetcher->Event_PageReceived(QString(), 200, {}, wide);
    const auto image = App().StockMenu->image();
    const int width = image ? image->Width() : -1;
    Application::SetCurrent(nullptr);
    return width;
}

// ---- A server that sends 200 MB, or header lines for ever ----

struct HostileReplyResult {
    long grownKilobytes = -1;
    qint64 endedMs = -1;   // from the request to its error
    int code = 0;
    bool nextQuoteShown = false;
};

HostileReplyResult HostileReply(const LoopbackHttpServer::Reply& reply)
{
    HostileReplyResult result;
    auto fetcher = MakeApp();
    LoopbackHttpServer server;
    Hosts::QuoteService = server.hostAndPort();
    server.setReply(QStringLiteral("*"), reply);
    Spin(50);
    const long before = StatusKilobytes("VmRSS:");
    if (!ResetPeak())
        return result;
    QElapsedTimer clock;
    clock.start();
    fetcher->GetStockData(QStringLiteral("AAPL"));
    if (!SpinUntil([&] { return fetcher->errors + fetcher->pages > 0; }, 60000))
        return result;
    result.endedMs = clock.elapsed();
    result.grownKilobytes = StatusKilobytes("VmHWM:") - before;
    result.code = fetcher->lastCode;
    server.setReply(QStringLiteral("*"), 200, "AAPL,123.45,6/15/2007,4:00pm,+1.5,122.00,124.10,121.90,12345678");
    fetcher->GetStockData(QStringLiteral("AAPL"));
    SpinUntil([&] { return fetcher->pages > 0; }, 10000);
    const auto menu = App().StockMenu->Menu();
    result.nextQuoteShown = menu && menu->Count() > 1 && menu->Item(1)->Title == QLatin1String("Symbol: \t\tAAPL") &&
                            fetcher->StockPrice == QLatin1String("123.45");
    fetcher->Close();
    Application::SetCurrent(nullptr);
    return result;
}

// ---- A DNS server that never answers (run in the namespace) ----

// Prints "startup-ms N", "worst-timer-ms N", "no-connection-ms N", "menu-ms N".
int SilentResolverRun()
{
    if (!BringLoopbackUp())
        return 2;
    SilentDnsServer dns;
    if (!dns.Listen())
        return 2;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    Hosts::ConnectivityFirst = QStringLiteral("connectivity-one.zentrilo.test");
    Hosts::ConnectivitySecond = QStringLiteral("connectivity-two.zentrilo.test");
    Hosts::QuoteService = QStringLiteral("127.0.0.1:9");
    Hosts::MakerServer = QStringLiteral("127.0.0.1:9");
    Network::SetConnectedForTesting(true);
    NSStatusItemMBS::SetStatusAreaForTesting(true, 0);

    auto app = std::make_shared<class App>();
    Application::SetCurrent(app);
    QElapsedTimer clock;
    clock.start();
    app->Event_Open();
    const qint64 startup = app->StockMenu && app->StockMenu->image() ? clock.elapsed() : -1;

    // Zero-interval timers and a menu rendering, over two rapid periods.
    qint64 worst = 0, menu = 0, noConnection = -1;
    while (clock.elapsed() < 11000) {
        worst = std::max(worst, ZeroTimerDelay());
        QElapsedTimer since;
        since.start();
        delete RenderToQMenu(app->StockMenu->Menu());
        menu = std::max(menu, since.elapsed());
        if (noConnection < 0 && app->StockMenu->Menu() && app->StockMenu->Menu()->Count() == 11)
            noConnection = clock.elapsed();
        Spin(20);
    }
    std::printf("startup-ms %lld\nworst-timer-ms %lld\nno-connection-ms %lld\nmenu-ms %lld\n",
                (long long)startup, (long long)worst, (long long)noConnection, (long long)menu);
    std::fflush(stdout);
    app->MyTimer->SetMode(Timer::ModeOff);
    Application::SetCurrent(nullptr);
    return 0;
}

// Runs this program again in a private mount and network namespace whose resolver points at a
// silent server; the numbers it printed, or an empty map when it could not run.
std::map<QString, long long> SilentResolver()
{
    std::map<QString, long long> numbers;
    SilentResolverNamespace resolver;
    if (!resolver.Prepare())
        return numbers;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZENTRILO_BENCH_SILENT_RESOLVER"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    resolver.Start(child, QCoreApplication::applicationFilePath());
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        std::printf("the silent-resolver run ended with %d: %s\n", child.exitCode(),
                    child.readAllStandardError().constData());
        return numbers;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            numbers[QString::fromLatin1(parts[0])] = parts[1].toLongLong();
    }
    return numbers;
}

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                millis[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> millis;
};
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (qEnvironmentVariableIsSet("ZENTRILO_BENCH_SILENT_RESOLVER"))
        return SilentResolverRun();

    bool pass = true;
    auto report = [&](bool ok, const QString& text) {
        pass = pass && ok;
        std::printf("%s: %s\n", ok ? "PASS" : "FAIL", qPrintable(text));
    };

    // First, while the process is fresh: the memory of a reply far over the limit, and of one
    // whose headers never end.
    using B = LoopbackHttpServer::Behaviour;
    using F = LoopbackHttpServer::Framing;
    const std::pair<const char*, LoopbackHttpServer::Reply> hostile[] = {
        {"200 MB with Content-Length", {200, {}, B::Stream, 0, 200'000'000, F::Length}},
        {"200 MB chunked", {200, {}, B::Stream, 0, 200'000'000, F::Chunked}},
        {"200 MB until the connection ends", {200, {}, B::Stream, 0, 200'000'000, F::UntilClose}},
        {"a 1 GB gzip bomb without a length", {200, {}, B::Stream, 0, 1'000'000'000, F::UntilClose, "text/plain", "gzip"}},
        {"header lines for ever", {200, {}, B::EndlessHeaders}},
    };
    for (const auto& [what, reply] : hostile) {
        const HostileReplyResult r = HostileReply(reply);
        report(r.grownKilobytes >= 0 && r.grownKilobytes <= 16 * 1024 && r.code == 100,
               QStringLiteral("%1: error %2, peak resident size grew by %3 kB (target <= 16384 kB)")
                   .arg(QLatin1String(what)).arg(r.code).arg(r.grownKilobytes));
        report(r.endedMs >= 0 && r.endedMs < 1000,
               QStringLiteral("%1: the request ended %2 ms after it was made (target < 1000 ms)")
                   .arg(QLatin1String(what)).arg(r.endedMs));
        report(r.nextQuoteShown, QStringLiteral("%1: the next good quote is shown").arg(QLatin1String(what)));
    }

    std::vector<char*> args(argv, argv + argc);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto it = reporter.millis.find("BM_HugeReply"); it != reporter.millis.end())
        report(it->second < 50, QStringLiteral("a reply of 2,000,000 characters is handled in %1 ms (target < 50 ms)")
                                    .arg(it->second, 0, 'f', 2));
    {
        // The same reply through a real connection, transfer and decoding included.
        auto fetcher = MakeApp();
        LoopbackHttpServer server;
        Hosts::QuoteService = server.hostAndPort();
        server.setReply(QStringLiteral("*"), {200, {}, LoopbackHttpServer::Behaviour::Stream, 0, 2'000'000, LoopbackHttpServer::Framing::Length});
        QElapsedTimer clock;
        clock.start();
        fetcher->GetStockData(QStringLiteral("AAPL"));
        SpinUntil([&] { return fetcher->pages > 0; }, 10000);
        const auto menu = App().StockMenu->Menu();
        report(menu && menu->Count() == 11 && clock.elapsed() < 50,
               QStringLiteral("a reply of 2,000,000 characters from a server on 127.0.0.1 ends in the "
                              "connection-error state %1 ms after the request (target < 50 ms)")
                   .arg(clock.elapsed()));
        Application::SetCurrent(nullptr);
    }
    const int widest = WidestPicture();
    report(widest > 0 && widest <= 620,
           QStringLiteral("the widest quote picture is %1 pixels (target <= 620)").arg(widest));

    const auto silent = SilentResolver();
    if (silent.empty()) {
        report(false, QStringLiteral("the silent-resolver run did not run (it needs root and unshare)"));
    } else {
        const long long startup = silent.at(QStringLiteral("startup-ms"));
        const long long worst = silent.at(QStringLiteral("worst-timer-ms"));
        const long long noConnection = silent.at(QStringLiteral("no-connection-ms"));
        const long long menu = silent.at(QStringLiteral("menu-ms"));
        report(startup >= 0 && startup < 1000,
               QStringLiteral("silent resolver: the status item is up %1 ms after start (target < 1000 ms)").arg(startup));
        report(worst < 100, QStringLiteral("silent resolver: timers fire at most %1 ms late (target < 100 ms)").arg(worst));
        report(menu < 500, QStringLiteral("silent resolver: the menu renders in at most %1 ms (target < 500 ms)").arg(menu));
        report(noConnection >= 4900 && noConnection < 6000,
               QStringLiteral("silent resolver: no connection shown %1 ms after start (5 s wait)").arg(noConnection));
    }
    std::printf("%s\n", pass ? "PASS: all targets met" : "FAIL: a target was missed");
    return pass ? 0 : 1;
}
