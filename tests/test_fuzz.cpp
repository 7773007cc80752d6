// Random and hostile input for the reply parser and the number functions: nothing crashes or
// hangs, and every number shown is a well-formed number.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "App.h"
#include "ClassPriceUpdateTimer.h"
#include "ClassStockDataRetriever.h"
#include "Date.h"
#include "Dictionary.h"
#include "MenuUpdater.h"
#include "TextFunctions.h"

namespace {

// In a mask with semicolons the sections stand for positive, negative and zero numbers, in that
// order. "#" shows no leading zero, so 0.5 comes out as ".50"; hence the digits before the point
// are optional in the forms with decimals.
const QString kPrice = "###,###.00";
const QString kVolume = "###,###,###,###";
const QString kChange = "+###,###.00;-###,###.00;###,###.00";
const QString kPercent = "+###,###.00%;-###,###.00%;###,###.00%";

// What the masks may produce: digits grouped by threes, two decimals where the mask has them.
const QRegularExpression kPriceForm("^-?(\\d{1,3}(,\\d{3})*)?\\.\\d\\d$");
// Without decimals at least one digit must stand, so "0" and "1,234" match while an empty text and
// "1234" do not.
const QRegularExpression kVolumeForm("^-?\\d{1,3}(,\\d{3})*$");
// A sign is required except on a bare ".00": "+12.25" and "-.50" match, "12.25" does not.
const QRegularExpression kChangeForm("^([+-](\\d{1,3}(,\\d{3})*)?\\.\\d\\d|\\.00)$");
// "N/A" may stand in place of a percentage, and in no other number field.
const QRegularExpression kPercentForm("^([+-](\\d{1,3}(,\\d{3})*)?\\.\\d\\d%|\\.00%|N/A)$");

// The display is not under test here: no drawing, no state changes.
class QuietMenuUpdater : public MenuUpdater {
public:
    void IndicateNoConnection() override {}
    void IndicateConnectionError() override {}
};
class QuietApp : public App {
public:
    void DrawMenu() override {}
};

// Each test gets a new fixture, and with it a newly seeded generator, a pinned clock and an
// application of its own, so no test depends on which ones ran before it.
class Fuzz : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pinned day is the date in the first quote below, so how a date is read does not
        // change with the day of the run.
        Date::SetNowForTesting(QDateTime(QDate(2007, 6, 15), QTime(16, 30)));
        app = std::make_shared<QuietApp>();
        Application::SetCurrent(app);
        app->PrefsDictionary = std::make_shared<Dictionary>();
        // Five symbols, among them an empty one and a control character, stand against three
        // names, so the lists differ in length.
        app->PrefsDictionary->SetValue("stocksymbols", "AAPL,GOOG,,\x01,HTML");
        app->PrefsDictionary->SetValue("stocknames", "Apple,Google,Empty");
        app->PrefsDictionary->SetValue("updatefrequency", "1");
        app->DataFetcher = std::make_shared<ClassStockDataRetriever>();
        app->MyTimer = std::make_shared<ClassPriceUpdateTimer>();
        app->MyTimer->StartTimer();
        app->MyMenuUpdater = std::make_shared<QuietMenuUpdater>();
        // A first quote: a reply that is not one leaves its well-formed texts as they are.
        app->DataFetcher->Event_PageReceived("", 200, {}, "AAPL,1,6/15/2007,t,1,1,1,1,1");
    }
    void TearDown() override
    {
        // The current application and the pinned clock are shared by the whole process; left set,
        // they would reach later tests.
        Application::SetCurrent(nullptr);
        Date::SetNowForTesting(QDateTime());
    }

    // Joins 0 to 5 parts, so a field can be empty, and pieces can meet to form near-numbers: "-",
    // "1" and "e308" give "-1e308". A piece may be a comma, which splits the field in two.
    QString RandomField()
    {
        static const QString pieces[] = {
            "0", "1", "9", "12", "-", "+", ".", ",", "e", "E", "e+", "e-308", "e308", "1e309",
            "N/A", "\"", " ", "\t", "\r\n", "\n", "\x01", "\x7f", "HTML", "html", "inf", "nan",
            "-inf", "NaN", "0x1p3", "/", "6/15/2007", "2007-06-15", "2/30/2007", "4:00pm",
            "\xc3\xa9", "%", ";", "#", "999999999999999999999", "0.0000000000000000001",
            "179769313486231570000000000000000000000000000000000000000000000000000000000000000",
        };
        QString field;
        const int parts = int(mRandom() % 6);
        for (int i = 0; i < parts; ++i) {
            // One part in four is a random UTF-16 unit, which may be a null or half of a surrogate
            // pair.
            if (mRandom() % 4 == 0)
                field += QChar(char16_t(mRandom() % 0x10000));
            else
                field += pieces[mRandom() % std::size(pieces)];
        }
        return field;
    }

    // Gives 0 to 13 fields where the well-formed quote in SetUp has 9, so replies come out both
    // too short and too long.
    QString RandomReply()
    {
        QString reply;
        const int fields = int(mRandom() % 14);
        for (int i = 0; i < fields; ++i) {
            // One separator in eight is a run of 1 to 50 commas. A run of 3 leaves two empty
            // fields between its neighbours.
            if (i > 0)
                reply += mRandom() % 8 == 0 ? QString(int(mRandom() % 50) + 1, ',') : QString(",");
            reply += RandomField();
        }
        return reply;
    }

    double RandomDouble()
    {
        switch (mRandom() % 4) {
        case 0:
            // Two 32-bit draws fill the 64 bits, so NaN, the infinities and subnormal numbers can
            // come up too.
            return std::bit_cast<double>(std::uint64_t(mRandom()) << 32 | std::uint64_t(mRandom()));
        case 1:
            // The exponent runs from -1100 to 999. With a factor near 2^31 the top end passes the
            // range of a double and gives infinity; the low end can sink to zero.
            return std::ldexp(double(std::int32_t(mRandom())), int(mRandom() % 2100) - 1100);
        case 2:
            // Three decimals against the two of the masks make Format round.
            return double(std::int32_t(mRandom())) / 1000.0;
        default:
            // Values from -1.000 to 0.999, where a number such as -0.004 rounds to zero and the
            // choice of sign matters.
            return double(std::int32_t(mRandom() % 2000) - 1000) / 1000.0;
        }
    }

    // A failed ASSERT leaves just this helper, so callers test HasFatalFailure() afterwards to
    // stop at the first bad reply.
    void CheckNumbers(const ClassStockDataRetriever& f, const std::string& input)
    {
        SCOPED_TRACE(input.substr(0, 200));
        for (const QString* s : {&f.StockPrice, &f.Open, &f.DayHigh, &f.DayLow})
            ASSERT_TRUE(kPriceForm.match(*s).hasMatch()) << s->toStdString();
        ASSERT_TRUE(kVolumeForm.match(f.Volume).hasMatch()) << f.Volume.toStdString();
        ASSERT_TRUE(kChangeForm.match(f.DayChange).hasMatch()) << f.DayChange.toStdString();
        ASSERT_TRUE(kPercentForm.match(f.DayPercentChange).hasMatch()) << f.DayPercentChange.toStdString();
    }

    std::shared_ptr<QuietApp> app;
    // The fixed seed repeats the same inputs on each run, so a failure can be reproduced.
    std::mt19937 mRandom{20070615};
};

TEST_F(Fuzz, RandomRepliesGiveWellFormedNumbers)
{
    QElapsedTimer clock;
    clock.start();
    // One retriever takes all the replies, so whatever a reply leaves behind is there when the
    // next one arrives.
    auto& fetcher = *app->DataFetcher;
    for (int i = 0; i < 4000; ++i) {
        const QString reply = RandomReply();
        fetcher.Event_PageReceived("", 200, {}, reply);
        CheckNumbers(fetcher, reply.toStdString());
        if (HasFatalFailure())
            return;
    }
    // A guard against hanging: 20 seconds for 4000 replies is 5 ms each.
    EXPECT_LT(clock.elapsed(), 20000);
}

TEST_F(Fuzz, HostileRepliesGiveWellFormedNumbers)
{
    auto& fetcher = *app->DataFetcher;
    // 309 nines exceed the largest double, about 1.8e308, while 300 nines still fit, so both sides
    // of the limit are tried.
    const QString hostile[] = {
        QString(200000, ','),
        QString(200000, '9') + "," + QString(200000, '9'),
        "A," + QString(100000, '1') + ".5,x,t,-" + QString(300, '9') + "," + QString(300, '9') + ",1,1," + QString(309, '9'),
        "A,1e308,x,t,1e308,-1e-308,1e308,-1e308,1e308",
        "A,-0,x,t,-0,-0,-0,-0,-0",
        "A,.,x,t,-.,+.,e,E5,--1",
        QString(100000, QChar(0)) + "," + QString(1000, QChar(1)),
        QString(300000, '"'),
        "A,1,6/15/2007,t," + QString("1e5,").repeated(50000),
        QString("\r\n").repeated(50000),
        // As long as a quote reply may be, so that they are parsed.
        QString(4096, ','),
        QString(2000, '9') + "," + QString(2000, '9'),
        "A," + QString(3000, '1') + ".5,x,t,-" + QString(300, '9') + "," + QString(300, '9') + ",1,1," + QString(309, '9'),
        QString(4000, QChar(0)) + "," + QString(90, QChar(1)),
        QString(4096, '"'),
        "A,1,6/15/2007,t," + QString("1e5,").repeated(1000),
    };
    for (const QString& reply : hostile) {
        fetcher.Event_PageReceived("", 200, {}, reply);
        CheckNumbers(fetcher, reply.left(80).toStdString());
        if (HasFatalFailure())
            return;
    }
}

TEST_F(Fuzz, ValIsAlwaysFiniteAndFormatAlwaysWellFormed)
{
    for (int i = 0; i < 5000; ++i) {
        const QString text = RandomField() + RandomField();
        const double v = Val(text);
        ASSERT_TRUE(std::isfinite(v)) << text.toStdString();
        // Odd rounds format what Val read; even rounds take a raw double, which may be infinite or
        // NaN and must still give a well-formed number.
        const double d = i % 2 ? v : RandomDouble();
        SCOPED_TRACE(QString::number(d, 'g', 17).toStdString());
        ASSERT_TRUE(kPriceForm.match(Format(d, kPrice)).hasMatch()) << Format(d, kPrice).toStdString();
        ASSERT_TRUE(kVolumeForm.match(Format(d, kVolume)).hasMatch()) << Format(d, kVolume).toStdString();
        ASSERT_TRUE(kChangeForm.match(Format(d, kChange)).hasMatch()) << Format(d, kChange).toStdString();
        ASSERT_TRUE(kPercentForm.match(Format(d, kPercent)).hasMatch()) << Format(d, kPercent).toStdString();
    }
}

TEST_F(Fuzz, RandomMasksDoNotBreakFormat)
{
    static const char alphabet[] = "#0,.%;+-\\ x$()";
    for (int i = 0; i < 5000; ++i) {
        QString mask;
        const int length = int(mRandom() % 24);
        for (int k = 0; k < length; ++k)
            mask += QLatin1Char(alphabet[mRandom() % (sizeof alphabet - 1)]);
        const double d = RandomDouble();
        // 311 digits take 103 commas, 414 characters together, which is where the 420 below comes
        // from.
        const QString out = Format(d, mask);
        // At most every digit of a double (309 before the point, plus 2 for a percentage, in
        // groups) and what the mask brings itself.
        ASSERT_LE(out.size(), 420 + 2 * mask.size()) << mask.toStdString();
        // The mask alphabet has no letter but "x", so these words could come only from the number
        // itself.
        ASSERT_FALSE(out.contains("inf", Qt::CaseInsensitive)) << mask.toStdString();
        ASSERT_FALSE(out.contains("nan", Qt::CaseInsensitive)) << mask.toStdString();
    }
}

} // namespace
