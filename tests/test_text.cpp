// The text, number and date functions of the platform layer.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <limits>

#include "Date.h"
#include "TextFunctions.h"

// Readable values in failure messages.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Fields are numbered from 1. A number outside the text's fields, 0 and -1 included, is expected
// to give an empty string, the same result as a field that exists but is empty, so a caller cannot
// tell the two apart from the result. Blanks and line ends stay part of the field.
TEST(TextFunctions, FieldsAreSplitAtEverySeparatorAndNotTrimmed)
{
    struct Case {
        QString text;
        int n;
        QString expected;
    };
    const Case cases[] = {
        {"a,b,c", 1, "a"},
        {"a,b,c", 3, "c"},
        {"a,b,c", 4, ""},
        {"a,b,c", 0, ""},
        {"a,b,c", -1, ""},
        {"a,,c", 2, ""},
        {" a , b", 2, " b"},
        {"", 1, ""},
        {"abc", 1, "abc"},
        {"x,y\r\n", 2, "y\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " #" + std::to_string(c.n));
        EXPECT_EQ(NthField(c.text, ",", c.n), c.expected);
    }
    // The separator may be longer than one character. Cut at single colons, field 2 would be the
    // empty text between the first two; cut at "::" it is "b".
    EXPECT_EQ(NthField("a::b::c", "::", 2), "b");
}

TEST(TextFunctions, CountFieldsCountsSeparatorsPlusOne)
{
    struct Case {
        QString text;
        int expected;
    };
    // Empty text breaks the rule of separators plus one: it has 0 fields, while a lone "," has 2
    // empty ones.
    const Case cases[] = {{"", 0}, {"a", 1}, {"a,b,c", 3}, {"a,", 2}, {",", 2}, {",,,", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(CountFields(c.text, ","), c.expected);
    }
}

TEST(TextFunctions, InStrGivesTheFirstPositionFromOneIgnoringCase)
{
    struct Case {
        QString text, find;
        int expected;
    };
    // Positions count from 1 so that 0 can mean "not found". In "<!DOCTYPE html>" ten characters,
    // the blank included, come before the "h", which gives 11.
    const Case cases[] = {
        {"HTML,1,2", "HTML", 1},
        {"<HTML><body>", "HTML", 2},
        {"<!DOCTYPE html>", "HTML", 11},
        {"AAPL,1.5", "HTML", 0},
        {"", "HTML", 0},
        {"abcabc", "c", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(InStr(c.text, c.find), c.expected);
    }
}

TEST(TextFunctions, ReplaceAllAndChr)
{
    EXPECT_EQ(Chr(34), "\"");
    EXPECT_EQ(ReplaceAll("\"AAPL\",\"1.5\"", Chr(34), ""), "AAPL,1.5");
    // An empty search text has to leave the input as it is, since it would otherwise match between
    // any two letters.
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(Chr(0x1F600).size(), 2);   // outside the basic plane: a surrogate pair
    EXPECT_EQ(Chr(-1), "");
    // 0xD800 is one half of a surrogate pair and no character by itself, so it gives empty text
    // just as a negative code does.
    EXPECT_EQ(Chr(0xD800), "");
}

TEST(TextFunctions, ValReadsTheNumberAtTheStart)
{
    struct Case {
        QString text;
        double expected;
    };
    // The longest start of the text that forms a number counts, after leading blanks. "1.2.3"
    // stops at the second point, "1e" drops the exponent that has no digits, and "0x10" stops at
    // the "x" with 0. A number too large for a double, such as 1e400 or 400 nines, gives 0 and not
    // infinity.
    const Case cases[] = {
        {"12", 12},
        {"-3.5abc", -3.5},
        {"+4", 4},
        {".5", 0.5},
        {"-.27", -0.27},
        {"  7", 7},
        {"12345678\r\n", 12345678},
        {"1,200", 1},
        {"1.2.3", 1.2},
        {"1e3", 1000},
        {"2E-2x", 0.02},
        {"1e", 1},
        {"5-", 5},
        {"N/A", 0},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"--5", 0},
        {"0x10", 0},
        {"1e400", 0},
        {"-1e400", 0},
        {QString(400, '9'), 0},
    };
    for (const Case& c : cases) {
        // One case is 400 digits long, so the trace shows only its first 40 characters.
        SCOPED_TRACE(c.text.left(40).toStdString());
        EXPECT_DOUBLE_EQ(Val(c.text), c.expected);
    }
}

TEST(TextFunctions, FormatWithTheQuoteMasks)
{
    const QString price = "###,###.00";
    const QString volume = "###,###,###,###";
    const QString change = "+###,###.00;-###,###.00;###,###.00";
    const QString percent = "+###,###.00%;-###,###.00%;###,###.00%";
    struct Case {
        double value;
        QString mask;
        QString expected;
    };
    // The sections of a three-part mask serve positive, negative and zero values in that order.
    // Rounding has to follow the decimal form of the value: the double nearest to 1.005 lies
    // slightly below it, and rounding its exact value would give 1.00. Percent masks multiply by
    // 100 before they round, so 0.00125 becomes 0.125 and then ".13%". Infinity and NaN are shown
    // like zero.
    const Case cases[] = {
        {1200, price, "1,200.00"},
        {0.5, price, ".50"},
        {0, price, ".00"},
        {123.456, price, "123.46"},
        {1234567.891, price, "1,234,567.89"},
        {1.005, price, "1.01"},          // the third decimal rounds half away from zero
        {2.675, price, "2.68"},
        {999.995, price, "1,000.00"},
        {0.004, price, ".00"},
        {-0.004, price, ".00"},          // no lone minus before a zero
        {-1.005, price, "-1.01"},
        {-1234.5, price, "-1,234.50"},
        {123456789012.0, price, "123,456,789,012.00"},
        {1e20, price, "100,000,000,000,000,000,000.00"},
        {1.5, change, "+1.50"},
        {-0.27, change, "-.27"},
        {0, change, ".00"},
        {-0.0, change, ".00"},
        {0.005, change, "+.01"},
        {-0.005, change, "-.01"},
        {-1234567.5, change, "-1,234,567.50"},
        {0.012, percent, "+1.20%"},
        {-0.005, percent, "-.50%"},
        {0, percent, ".00%"},
        {0.00125, percent, "+.13%"},
        {12.5, percent, "+1,250.00%"},
        {0, volume, "0"},
        {0.4, volume, "0"},
        {2.5, volume, "3"},
        {999, volume, "999"},
        {1000, volume, "1,000"},
        {12345678, volume, "12,345,678"},
        {1234567890123456.0, volume, "1,234,567,890,123,456"},
        {std::numeric_limits<double>::infinity(), price, ".00"},
        {std::numeric_limits<double>::quiet_NaN(), percent, ".00%"},
    };
    for (const Case& c : cases) {
        // Seventeen significant digits tell any two doubles apart, so the trace shows 1.005 as
        // 1.0049999999999999.
        SCOPED_TRACE(QString("%1 with %2").arg(c.value, 0, 'g', 17).arg(c.mask).toStdString());
        EXPECT_EQ(Format(c.value, c.mask), c.expected);
    }
}

TEST(TextFunctions, FormatInterpretsOtherMasks)
{
    struct Case {
        double value;
        QString mask;
        QString expected;
    };
    // A "0" forces a digit and a "#" shows one only where needed, yet in "#.#0" the forced
    // hundredths bring the tenths along. A negative section supplies its own sign, hence "(5.00)"
    // without a minus. In "###-####" digits fill from the right, and 12 never reaches the dash,
    // which is then left out.
    const Case cases[] = {
        {0.5, "0.00", "0.50"},
        {0, "#,##0", "0"},
        {5, "000", "005"},
        {1234, "#,##0.0", "1,234.0"},
        {-5, "$#.00", "-$5.00"},
        {-5, "#.00;(#.00)", "(5.00)"},
        {5, "#.00;(#.00)", "5.00"},
        {0, "#.00;(#.00)", ".00"},
        {1.5, "#.##", "1.5"},
        {1, "#.#0", "1.00"},
        {5, "\\#0", "#5"},
        {5, "+0", "+5"},
        {-5, "+0", "-5"},
        {-5, "-0", "-5"},
        {5, "-0", "5"},
        {0.25, "0%", "25%"},
        {7.5, ".00", "7.50"},
        {1234.5, "#,.00", "1,234.50"},
        {5551234, "###-####", "555-1234"},
        {12, "###-####", "12"},
        {5, "abc", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 with %2").arg(c.value).arg(c.mask).toStdString());
        EXPECT_EQ(Format(c.value, c.mask), c.expected);
    }
}

TEST(TextFunctions, FormatShowsHugeNumbersInFull)
{
    const double huge = std::numeric_limits<double>::max();
    const QString volume = Format(huge, "###,###,###,###");
    EXPECT_TRUE(volume.startsWith("179,769,313,486,231,57")) << volume.toStdString();
    EXPECT_EQ(volume.size(), 309 + 102);   // 309 digits in groups of three
    // Multiplying the largest double by 100 would overflow to infinity, so the percent has to be
    // formed without that product. The result has 311 digits before the point, which leaves a
    // first group of two, "17".
    const QString percent = Format(-huge, "+###,###.00%;-###,###.00%;###,###.00%");
    EXPECT_TRUE(percent.startsWith("-17,976,931,348,623,157")) << percent.toStdString();
    EXPECT_TRUE(percent.endsWith(",000.00%"));
    EXPECT_EQ(Format(std::numeric_limits<double>::denorm_min(), "###,###.00"), ".00");
}

TEST(TextFunctions, ToInt32TruncatesAndSaturates)
{
    // Converting a double outside the range of int is undefined in C++, so the limits, and 0 for
    // NaN, must be chosen before the conversion.
    EXPECT_EQ(ToInt32(1.9), 1);
    EXPECT_EQ(ToInt32(-1.9), -1);
    EXPECT_EQ(ToInt32(1e20), std::numeric_limits<int>::max());
    EXPECT_EQ(ToInt32(-1e20), std::numeric_limits<int>::min());
    EXPECT_EQ(ToInt32(std::nan("")), 0);
}

TEST(Dates, ParseDateReadsTheServiceFormAndIsoDates)
{
    struct Case {
        QString text;
        bool ok;
        int year, month, day;
    };
    // A year in front means year, month, day; otherwise the month comes first. The two-digit years
    // 99 and 05 land in 1999 and 2005. A day that does not exist, such as 2/29/2007, is refused
    // and not carried over into March.
    const Case cases[] = {
        {"6/15/2007", true, 2007, 6, 15},
        {"12/31/2007", true, 2007, 12, 31},
        {" 6/15/2007 ", true, 2007, 6, 15},
        {"2007-06-15", true, 2007, 6, 15},
        {"2007/6/5", true, 2007, 6, 5},
        {"12/31/99", true, 1999, 12, 31},
        {"1/2/05", true, 2005, 1, 2},
        {"2/29/2008", true, 2008, 2, 29},
        {"2/29/2007", false, 0, 0, 0},
        {"13/1/2007", false, 0, 0, 0},
        {"6/15/2007x", false, 0, 0, 0},
        {"2007-06", false, 0, 0, 0},
        {"0/0/0000", false, 0, 0, 0},
        {"N/A", false, 0, 0, 0},
        {"4:00pm", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Date d;
        // An ASSERT leaves the whole test at the first mismatch, so d is not compared after a
        // wrong result.
        ASSERT_EQ(ParseDate(c.text, d), c.ok);
        if (c.ok) {
            EXPECT_EQ(d.Year(), c.year);
            EXPECT_EQ(d.Month(), c.month);
            EXPECT_EQ(d.Day(), c.day);
            EXPECT_EQ(d.Value().time(), QTime(0, 0));
        }
    }
}

TEST(Dates, TheShortDateReadsBack)
{
    for (const QDate& date : {QDate(2007, 6, 11), QDate(1999, 12, 31), QDate(2031, 1, 2)}) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        const QString shortDate = Date(date.startOfDay()).ShortDate();
        Date back;
        ASSERT_TRUE(ParseDate(shortDate, back)) << shortDate.toStdString();
        EXPECT_EQ(back.Value().date(), date);
    }
}

TEST(Dates, DayOfWeekCountsFromSunday)
{
    struct Case {
        QDate date;
        int expected;
    };
    // QDate counts Monday as 1 and Sunday as 7, so the expected numbers are shifted: Sunday is 1
    // and Saturday 7.
    const Case cases[] = {
        {QDate(2007, 6, 17), 1},   // Sunday
        {QDate(2007, 6, 18), 2},
        {QDate(2007, 6, 15), 6},
        {QDate(2007, 6, 16), 7},   // Saturday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(Date(c.date.startOfDay()).DayOfWeek(), c.expected);
    }
}

TEST(Dates, TotalSecondsCountsRealSeconds)
{
    // UTC has no daylight saving changes, so the 345600 seconds are exactly four days.
    const QDateTime a(QDate(2007, 6, 11), QTime(0, 0), QTimeZone::utc());
    EXPECT_DOUBLE_EQ(Date(a.addSecs(345600)).TotalSeconds() - Date(a).TotalSeconds(), 345600);
    EXPECT_DOUBLE_EQ(Date(a.addMSecs(1500)).TotalSeconds() - Date(a).TotalSeconds(), 1.5);
}

TEST(Dates, NowCanBeFixed)
{
    const QDateTime fixed(QDate(2007, 6, 15), QTime(16, 30));
    Date::SetNowForTesting(fixed);
    EXPECT_EQ(Date().Value(), fixed);
    // A null QDateTime brings the real clock back. Without this step the fixed time would stay in
    // force for tests that run later in the same process.
    Date::SetNowForTesting(QDateTime());
    EXPECT_LT(std::fabs(Date().TotalSeconds() - double(QDateTime::currentSecsSinceEpoch())), 5);
}

} // namespace
