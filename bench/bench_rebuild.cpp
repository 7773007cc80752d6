// The cost of a full rebuild of the status picture and menu, beside what Qt itself needs for the
// same result (the same pill drawn with one QPainter, the same rows added straight to a QMenu),
// and the memory of a long offline spell (a no-connection rebuild every 5 seconds).
//
// Also the handling of a quote reply (parsing, the name looked up in the settings, the full
// rebuild it leads to) for long symbol lists.
//
// Targets: a rebuild costs at most 1.5 times the floor, and its cost grows linearly with the
// number of watched symbols; handling a reply grows linearly up to 100,000 symbols; the resident
// size after 20,000 offline rebuilds is within 2 MB of that after 200, both on the stand-in status
// area (menus rendered one by one, as on an XEmbed tray) and through a StatusNotifierItem host
// (one exported menu rendered into in place), the latter measured in a process of its own on a
// private X server and session bus.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "App.h"
#include "ClassPriceUpdateTimer.h"
#include "ClassStockDataRetriever.h"
#include "Dictionary.h"
#include "MenuUpdater.h"
#include "NSMenuMBS.h"
#include "NSStatusItemMBS.h"
#include "StatusNotifierWatcherStub.h"
#include "XvfbSession.h"

namespace {
const int kSizes[] = {8, 100, 1000, 2000};
const int kReplySizes[] = {1000, 10000, 50000, 100000};

QString SymbolAt(int i)
{
    // Pads to four digits, so 7 becomes "S0007". The symbol keeps its length at each size used
    // here, and the width of the picture does not vary with the list.
    return QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'));
}

QString NameAt(int i)
{
    // The "&" makes menu texts need escaping. A name must not hold a comma, because MakeApp joins
    // the names with commas.
    return QStringLiteral("Company & Sons %1").arg(i);
}

void MakeApp(int symbols, bool standIn = true)
{
    auto app = std::make_shared<class App>();
    Application::SetCurrent(app);
    app->PrefsDictionary = std::make_shared<Dictionary>();
    Dictionary& d = *app->PrefsDictionary;
    QStringList list, names;
    for (int i = 0; i < symbols; ++i) {
        list << SymbolAt(i);
        names << NameAt(i);
    }
    d.SetValue(QStringLiteral("stocksymbols"), list.join(QLatin1Char(',')));
    d.SetValue(QStringLiteral("stocknames"), names.join(QLatin1Char(',')));
    d.SetValue(QStringLiteral("selection"), SymbolAt(symbols / 2));
    d.SetValue(QStringLiteral("showsymbol"), QStringLiteral("True"));
    d.SetValue(QStringLiteral("showprice"), QStringLiteral("True"));
    d.SetValue(QStringLiteral("showchange"), QStringLiteral("True"));
    d.SetValue(QStringLiteral("percentage"), QStringLiteral("True"));
    d.SetValue(QStringLiteral("greyscale"), QStringLiteral("False"));
    auto quote = std::make_shared<ClassStockDataRetriever>();
    quote->StockName = NameAt(symbols / 2);
    quote->StockSymbol = SymbolAt(symbols / 2);
    quote->StockPrice = QStringLiteral("1,234.50");
    quote->DayChange = QStringLiteral("+12.25");
    quote->DayPercentChange = QStringLiteral("+1.00%");
    quote->QuotationDate = QStringLiteral("Today");
    quote->QuotationTime = QStringLiteral("4:00pm");
    quote->Open = QStringLiteral("1,222.25");
    quote->DayHigh = QStringLiteral("1,240.00");
    quote->DayLow = QStringLiteral("1,220.10");
    quote->Volume = QStringLiteral("2,345,678");
    app->DataFetcher = quote;
    NSStatusItemMBS::SetStatusAreaForTesting(standIn, 0);
    app->StockMenu = std::make_shared<NSStatusItemMBS>();
    app->StockMenu->CreateMenu();
    app->MyTimer = std::make_shared<ClassPriceUpdateTimer>();
    app->MyMenuUpdater = std::make_shared<MenuUpdater>();
}

// What the event loop does between two rebuilds: the events the rebuild posted (repaints,
// layout, deferred deletions) are handled.
void RunPendingEvents()
{
    QCoreApplication::sendPostedEvents();
    // Deferred deletions are requested by type because no event loop is running here, and the
    // plain call above can leave them queued. Objects left waiting would pile up and look like
    // memory growth.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Where the status item does not render its menu itself, the rendering is done here, as the
// tray would: the previous QMenu goes when the new one comes.
QMenu* gRendered = nullptr;

void RenderInstalledMenu()
{
    if (App().StockMenu->RenderedMenu())
        return;
    // Deleting a null pointer does nothing, so the first call needs no special case. The old menu
    // goes before the new one is made, which keeps at most one alive here.
    delete gRendered;
    gRendered = RenderToQMenu(App().StockMenu->Menu());
}

void DropRenderedMenu()
{
    delete gRendered;
    // Cleared so that the next RenderInstalledMenu does not delete the same menu twice.
    gRendered = nullptr;
}

void BM_Rebuild(benchmark::State& state)
{
    // Set-up stays outside the loop and is not timed. One timed iteration covers building the
    // menu, rendering it and handling the events that this posts.
    MakeApp(int(state.range(0)));
    for (auto _ : state) {
        App().DrawMenu();
        RenderInstalledMenu();
        RunPendingEvents();
    }
    // The rendered menu goes while the application it was made from is still current.
    DropRenderedMenu();
    Application::SetCurrent(nullptr);
}

// Opening the "Symbols" submenu of a rendered menu: its entries are made then.
void BM_OpenSymbols(benchmark::State& state)
{
    MakeApp(int(state.range(0)));
    App().DrawMenu();
    for (auto _ : state) {
        state.PauseTiming();
        // A new menu for each iteration, because opening fills the submenu and a second opening of
        // the same menu would not measure the same work.
        std::unique_ptr<QMenu> menu(RenderToQMenu(App().StockMenu->Menu()));
        QMenu* symbols = nullptr;
        // Finds the submenu by its having a menu at all. If several rows had one, the last would
        // win; the signal below needs at least one.
        for (QAction* a : menu->actions())
            if (a->menu())
                symbols = a->menu();
        state.ResumeTiming();
        // Emitting the signal directly makes the entries without showing a window, so only their
        // creation is timed.
        emit symbols->aboutToShow();
        benchmark::DoNotOptimize(symbols->actions().size());
        state.PauseTiming();
        // Destroyed while the clock is paused, so that tearing down the entries is not counted.
        menu.reset();
        state.ResumeTiming();
    }
    Application::SetCurrent(nullptr);
}

// A quote reply for the last watched symbol, whose name is looked up at the end of the list,
// handled as it arrives from the socket; the rebuild it leads to is rendered as the tray would.
void BM_Reply(benchmark::State& state)
{
    const int symbols = int(state.range(0));
    MakeApp(symbols);
    const QString reply = SymbolAt(symbols - 1) +
                          QStringLiteral(",1234.50,6/15/2007,4:00pm,+12.25,1222.25,1240.00,1220.10,2345678\r\n");
    for (auto _ : state) {
        App().DataFetcher->Event_PageReceived(QString(), 200, InternetHeaders(), reply);
        RenderInstalledMenu();
        RunPendingEvents();
    }
    if (App().DataFetcher->StockName != NameAt(symbols - 1))
        state.SkipWithError("the name was not found");
    DropRenderedMenu();
    Application::SetCurrent(nullptr);
}

// The fetcher's own part of the same reply: parsing and the name lookup, without the rebuild.
class ParsingOnly : public ClassStockDataRetriever {
public:
    void UpdateMenu() override {}
};

void BM_ReplyParse(benchmark::State& state)
{
    const int symbols = int(state.range(0));
    MakeApp(symbols);
    auto fetcher = std::make_shared<ParsingOnly>();
    App().DataFetcher = fetcher;
    const QString reply = SymbolAt(symbols - 1) +
                          QStringLiteral(",1234.50,6/15/2007,4:00pm,+12.25,1222.25,1240.00,1220.10,2345678\r\n");
    for (auto _ : state)
        fetcher->Event_PageReceived(QString(), 200, InternetHeaders(), reply);
    if (fetcher->StockName != NameAt(symbols - 1))
        state.SkipWithError("the name was not found");
    Application::SetCurrent(nullptr);
}

// ---- The floor: the same picture and rows, straight on Qt ----

struct FloorState {
    QImage image;
    // Owned by this struct's user: FloorRows replaces it and BM_Floor deletes the last one.
    QMenu* menu = nullptr;
    // Gives the row handlers something to write, so each command row carries a working connection
    // as a real menu would.
    int chosen = 0;
};

QFont PillFont(bool bold)
{
    QFont f = QGuiApplication::font();
    f.setPointSizeF(11);
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoSubpixelAntialias);
    return f;
}

// The outline as the ring between two rounded rectangles, the quickest way QPainter has.
void FloorOutline(QPainter& p, const QRectF& r, const QColor& colour)
{
    // With the odd-even rule, the area inside both rectangles is left unfilled, which leaves a
    // band one pixel wide. The inner radius is 4, one less than the outer 5, to keep the band even
    // around the corners.
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRoundedRect(r, 5, 5);
    ring.addRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
    p.fillPath(ring, colour);
}

QImage FloorPicture(const QString& symbol, const QString& priceText, const QColor& sign)
{
    // The width must be known before the picture can be made, so a one-pixel image stands in for
    // measuring. It has the picture's resolution, since font metrics depend on it.
    QImage measure(1, 1, QImage::Format_ARGB32_Premultiplied);
    // 2835 dots per metre is about 72 per inch, so one point is one pixel and the 11-point font is
    // 11 pixels high.
    measure.setDotsPerMeterX(2835);
    measure.setDotsPerMeterY(2835);
    const QFont bold = PillFont(true);
    const QFontMetricsF fm(bold, &measure);
    const int sw = int(std::ceil(fm.horizontalAdvance(symbol)));
    const int pw = int(std::ceil(fm.horizontalAdvance(priceText)));
    // Ten pixels go to each part. With sw 40 and pw 120 the width is 180: the price block runs
    // from 50 to 180 and its text from 55 to 175, leaving 5 pixels on both sides.
    const int width = sw + pw + 20;

    QImage img(width, 16, QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(2835);
    img.setDotsPerMeterY(2835);
    // A new QImage has undefined contents, and the corners outside the pill are not painted later.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor dark(125, 125, 125);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(192, 192, 192));
    p.drawRoundedRect(QRectF(0, 0, width, 16), 5, 5);
    p.setBrush(sign);
    p.drawRoundedRect(QRectF(sw + 10, 0, pw + 10, 16), 5, 5);
    // Outlines come after both fills, which would otherwise cover them.
    FloorOutline(p, QRectF(sw + 10, 0, pw + 10, 16), dark);
    FloorOutline(p, QRectF(0, 0, width, 16), dark);
    p.setFont(bold);
    p.setPen(Qt::black);
    p.drawText(QPointF(6, 12), symbol);
    p.setPen(Qt::white);
    p.drawText(QPointF(sw + 15, 12), priceText);
    p.end();
    return img;
}

// Each action is made complete before it goes into its menu, the quickest order for QMenu.
void FloorRows(FloorState& s, const ClassStockDataRetriever& q, const QStringList& symbols,
               const QStringList& names, const QString& selection)
{
    auto* menu = new QMenu;
    auto info = [menu](const QString& text) {
        auto* a = new QAction(text, menu);
        a->setEnabled(false);
        menu->addAction(a);
    };
    // The handler holds a reference to s, so the FloorState must outlive the menu. Using the
    // action as context ends the connection when the action is deleted.
    auto command = [&s](QMenu* m, const QString& text, int tag) {
        auto* a = new QAction(text, m);
        QObject::connect(a, &QAction::triggered, a, [&s, tag] { s.chosen = tag; });
        m->addAction(a);
    };
    const QString tab = QStringLiteral("\t");
    // QMenu reads a single "&" as a shortcut marker, so "Company & Sons 4" must be passed as
    // "Company && Sons 4" to show as written.
    auto escaped = [](QString t) { return t.replace(QLatin1Char('&'), QLatin1String("&&")); };
    info(QStringLiteral("Name: ") + tab + escaped(q.StockName));
    info(QStringLiteral("Symbol: ") + tab + escaped(q.StockSymbol));
    info(QStringLiteral("Stock Price: ") + tab + q.StockPrice);
    info(QStringLiteral("Day's Change: ") + tab + q.DayChange + QStringLiteral(" (") + q.DayPercentChange +
         QStringLiteral(")"));
    info(QStringLiteral("Quote Time: ") + tab + q.QuotationDate + QStringLiteral(" - ") + q.QuotationTime +
         QStringLiteral(" ET"));
    info(QStringLiteral(" "));
    info(QStringLiteral("Opening Price: ") + tab + q.Open);
    info(QStringLiteral("Day's High: ") + tab + q.DayHigh);
    info(QStringLiteral("Day's Low: ") + tab + q.DayLow);
    info(QStringLiteral("Volume: ") + tab + q.Volume);
    info(QStringLiteral(" "));
    command(menu, QStringLiteral("More Information..."), 0);
    menu->addSeparator();
    // Parented to the menu, so deleting the menu also deletes the submenu and its actions.
    auto* sub = new QMenu(menu);
    for (qsizetype i = 0; i < symbols.size(); ++i) {
        // value(i) gives an empty name when the list of names is shorter than the list of symbols,
        // where indexing would be out of range.
        auto* a = new QAction(escaped(symbols[i] + QStringLiteral(" - ") + names.value(i)), sub);
        // Only the selected row is made checkable, so the others stay plain rows.
        if (symbols[i] == selection) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        QObject::connect(a, &QAction::triggered, a, [&s] { s.chosen = 99; });
        sub->addAction(a);
    }
    sub->addSeparator();
    command(sub, QStringLiteral("Edit Symbols..."), 2);
    sub->menuAction()->setText(QStringLiteral("Symbols"));
    menu->addAction(sub->menuAction());
    command(menu, QStringLiteral("Update Quote"), 1);
    menu->addSeparator();
    command(menu, QStringLiteral("Preferences..."), 3);
    menu->addSeparator();
    command(menu, QStringLiteral("About Zentrilo"), 4);
    command(menu, QStringLiteral("Software Update..."), 5);
    menu->addSeparator();
    command(menu, QStringLiteral("Help..."), 8);
    menu->addSeparator();
    command(menu, QStringLiteral("Quit"), 9);
    delete s.menu;
    s.menu = menu;
}

void BM_Floor(benchmark::State& state)
{
    // Uses the same settings and quote as BM_Rebuild, so both cases work on equal input.
    MakeApp(int(state.range(0)));
    // This reference stays valid because the application is kept until the end of the function.
    const ClassStockDataRetriever& q = *App().DataFetcher;
    FloorState s;
    for (auto _ : state) {
        // The settings are read at every rebuild, as the program reads them.
        const Dictionary& d = *App().PrefsDictionary;
        const QStringList symbols = d.Value(QStringLiteral("stocksymbols")).toString().split(QLatin1Char(','));
        const QStringList names = d.Value(QStringLiteral("stocknames")).toString().split(QLatin1Char(','));
        const QString selection = d.Value(QStringLiteral("selection")).toString();
        const QString priceText = q.StockPrice + QStringLiteral(" ") + q.DayChange + QStringLiteral(" (") +
                                  q.DayPercentChange + QStringLiteral(")");
        s.image = FloorPicture(q.StockSymbol, priceText, QColor(35, 173, 44));
        FloorRows(s, q, symbols, names, selection);
        RunPendingEvents();
    }
    delete s.menu;
    Application::SetCurrent(nullptr);
}

// The machine may be busy with other work: each case runs several times, interleaved with
// the others, and the quickest repetition counts.
double Quickest(const std::vector<double>& v)
{
    // Needs at least one value, since the result of min_element is dereferenced.
    return *std::min_element(v.begin(), v.end());
}

// The statistic's name "min" is what CollectingReporter searches for, and the microsecond unit is
// the unit main prints. Change them together.
BENCHMARK(BM_Rebuild)
    ->Arg(8)->Arg(100)->Arg(1000)->Arg(2000)
    ->MinTime(0.25)->Repetitions(7)->ComputeStatistics("min", Quickest)->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor)
    ->Arg(8)->Arg(100)->Arg(1000)->Arg(2000)
    ->MinTime(0.25)->Repetitions(7)->ComputeStatistics("min", Quickest)->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_Reply)
    ->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)
    ->MinTime(0.25)->Repetitions(5)->ComputeStatistics("min", Quickest)->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_ReplyParse)
    ->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)
    ->MinTime(0.25)->Repetitions(5)->ComputeStatistics("min", Quickest)->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// Has no repetitions and so no "min" aggregate; the reporter takes its single plain run instead.
BENCHMARK(BM_OpenSymbols)->Arg(8)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// ---- Memory of a long offline spell ----

long ResidentKilobytes()
{
    // Reads a line such as "VmRSS:   51200 kB": the six-character label is cut off and the first
    // word left, 51200, is returned. Where the file or line is missing the result is -1, which
    // main treats as a failed memory check.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// `settle` is what else happens in the 5 seconds between two rebuilds.
void OfflineRebuilds(int count, const std::function<void()>& settle)
{
    for (int i = 0; i < count; ++i) {
        App().MyMenuUpdater->IndicateNoConnection();
        RenderInstalledMenu();
        RunPendingEvents();
        if (settle)
            settle();
    }
}

// The resident sizes in kB after 200 and after 20,000 offline rebuilds of the program's menu on
// the status item that MakeApp has made.
struct OfflineSpell {
    long after200 = -1;
    long after20000 = -1;
};

OfflineSpell MeasureOfflineSpell(const std::function<void()>& settle = {})
{
    OfflineSpell spell;
    OfflineRebuilds(200, settle);
    spell.after200 = ResidentKilobytes();
    OfflineRebuilds(20000 - 200, settle);
    spell.after20000 = ResidentKilobytes();
    DropRenderedMenu();
    return spell;
}

bool ReportOfflineSpell(const char* path, const OfflineSpell& spell)
{
    const long grown = spell.after20000 - spell.after200;
    const bool ok = spell.after200 > 0 && spell.after20000 > 0 && grown <= 2048;
    std::printf("%s: %s: resident size %ld kB after 200 offline rebuilds, %ld kB after 20000 (%+ld kB, "
                "target within 2048 kB)\n",
                ok ? "PASS" : "FAIL", path, spell.after200, spell.after20000, grown);
    return ok;
}

const char kNotifierSpellOption[] = "--offline-spell-through-a-status-notifier-host";

// The process that measures the spell through a StatusNotifierItem host: a private X server and
// session bus, a watcher with a registered host, no XEmbed tray. Prints the two sizes.
int MeasureNotifierSpell(int argc, char** argv)
{
    XvfbSession::StartForTestProgram();
    if (!XvfbSession::Current()) {
        std::printf("no X server: %s\n", qPrintable(XvfbSession::SkipReason()));
        return 2;
    }
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    StatusNotifierWatcherStub host;
    if (!host.Running()) {
        std::printf("no private session bus\n");
        return 2;
    }
    MakeApp(8, false);
    if (!QTest::qWaitFor([&] { return !host.RegisteredItems().isEmpty(); }, 5000)) {
        std::printf("the item did not register with the host\n");
        return 2;
    }
    // A rebuild tells the host of every entry it adds, hides and removes, each a message on the
    // item's own bus connection; the real program leaves the bus 5 seconds to take them in. Here
    // each rebuild waits until the bus has: a round trip to the item, whose answer leaves the
    // item after those messages. (Without it, the messages of 20,000 rebuilds in a row pile up
    // in the process until the bus has read them.)
    QDBusMessage ping = QDBusMessage::createMethodCall(host.RegisteredItems().constFirst(),
                                                       QStringLiteral("/StatusNotifierItem"),
                                                       QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    bool answered = true;
    const OfflineSpell spell = MeasureOfflineSpell([&] {
        answered = QDBusConnection::sessionBus().call(ping, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage
                   && answered;
    });
    Application::SetCurrent(nullptr);
    if (!answered) {
        std::printf("the item did not answer on the bus\n");
        return 2;
    }
    std::printf("%ld %ld\n", spell.after200, spell.after20000);
    return 0;
}

OfflineSpell NotifierSpellInAProcessOfItsOwn()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kNotifierSpellOption)});
    OfflineSpell spell;
    if (!child.waitForFinished(600000)) {
        child.kill();
        child.waitForFinished();
        std::printf("the StatusNotifierItem spell did not end\n");
        return spell;
    }
    const QByteArray out = child.readAllStandardOutput().trimmed();
    const QList<QByteArray> fields = out.split(' ');
    if (child.exitCode() != 0 || fields.size() != 2) {
        std::printf("the StatusNotifierItem spell failed: %s\n", out.constData());
        return spell;
    }
    spell.after200 = fields[0].toLong();
    spell.after20000 = fields[1].toLong();
    return spell;
}

// Keeps the quickest repetition of every case, in microseconds per rebuild.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Keys have the form "BM_Rebuild/100", the same text main composes for its lookups.
        for (const Run& r : runs)
            if ((r.run_type == Run::RT_Aggregate && r.aggregate_name == "min") ||
                (r.run_type == Run::RT_Iteration && r.repetitions <= 1))
                micros[r.run_name.function_name + "/" + r.run_name.args] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> micros;
};
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], kNotifierSpellOption) == 0)
        return MeasureNotifierSpell(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    bool pass = true;
    std::printf("\n%-8s %12s %12s %8s\n", "symbols", "rebuild us", "floor us", "ratio");
    std::map<int, double> rebuild;
    for (int n : kSizes) {
        const auto r = reporter.micros.find("BM_Rebuild/" + std::to_string(n));
        const auto f = reporter.micros.find("BM_Floor/" + std::to_string(n));
        if (r == reporter.micros.end() || f == reporter.micros.end())
            continue;
        const double ratio = r->second / f->second;
        rebuild[n] = r->second;
        std::printf("%-8d %12.1f %12.1f %8.2f\n", n, r->second, f->second, ratio);
        const bool ok = ratio <= 1.5;
        pass = pass && ok;
        std::printf("%s: rebuild of %d symbols costs %.2f times the floor (target <= 1.5)\n",
                    ok ? "PASS" : "FAIL", n, ratio);
    }
    if (rebuild.size() == 4) {
        // Cost per added symbol over two long spans: no more per symbol for a longer list. (The
        // short span from 8 to 100 is too close to the measuring noise to compare.)
        const double lower = (rebuild[1000] - rebuild[100]) / 900.0;
        const double upper = (rebuild[2000] - rebuild[1000]) / 1000.0;
        const bool ok = upper <= 1.5 * lower;
        pass = pass && ok;
        std::printf("%s: cost per symbol %.2f us (100 to 1000), %.2f us (1000 to 2000): linear growth\n",
                    ok ? "PASS" : "FAIL", lower, upper);
    }

    std::printf("\n%-8s %12s %12s\n", "symbols", "reply ms", "parse ms");
    std::map<std::string, std::map<int, double>> reply;
    for (int n : kReplySizes) {
        const auto whole = reporter.micros.find("BM_Reply/" + std::to_string(n));
        const auto parse = reporter.micros.find("BM_ReplyParse/" + std::to_string(n));
        if (whole == reporter.micros.end() || parse == reporter.micros.end())
            continue;
        reply["reply handling"][n] = whole->second;
        reply["parsing and name lookup"][n] = parse->second;
        std::printf("%-8d %12.2f %12.2f\n", n, whole->second / 1000.0, parse->second / 1000.0);
    }
    for (auto& [what, cost] : reply) {
        if (cost.size() != 4)
            continue;
        // Cost per added symbol over two long spans: no more per symbol for a longer list.
        const double lower = (cost[50000] - cost[10000]) / 40000.0;
        const double upper = (cost[100000] - cost[50000]) / 50000.0;
        const bool ok = upper <= 1.5 * lower;
        pass = pass && ok;
        std::printf("%s: %s costs %.3f us per symbol (10000 to 50000), %.3f us (50000 to 100000): "
                    "linear growth\n",
                    ok ? "PASS" : "FAIL", what.c_str(), lower, upper);
    }

    for (int n : kSizes) {
        const auto o = reporter.micros.find("BM_OpenSymbols/" + std::to_string(n));
        if (o != reporter.micros.end())
            std::printf("info: opening the Symbols submenu of %d symbols makes its entries in %.1f us\n", n,
                        o->second);
    }

    std::printf("\n");
    MakeApp(8);
    const OfflineSpell standIn = MeasureOfflineSpell();
    Application::SetCurrent(nullptr);
    pass = ReportOfflineSpell("stand-in status area", standIn) && pass;
    pass = ReportOfflineSpell("StatusNotifierItem host", NotifierSpellInAProcessOfItsOwn()) && pass;
    std::printf("%s\n", pass ? "PASS: all targets met" : "FAIL: a target was missed");
    return pass ? 0 : 1;
}
