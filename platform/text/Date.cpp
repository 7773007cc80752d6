/*
 * Holds a local date and time over QDateTime and reads dates from text. A default Date takes the
 * clock or the time fixed for tests, while ParseDate tries two numeric patterns first and the
 * system's short form last.
 */
#include "Date.h"

#include <QLocale>
#include <QRegularExpression>

namespace {
QDateTime& FixedNow()
{
    // Built on first use, so a Date made during static initialization finds it ready. It starts
    // out invalid, which stands for the real clock.
    static QDateTime now;
    return now;
}

QDate DateFromParts(int year, int month, int day)
{
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}
}

Date::Date() : mValue(FixedNow().isValid() ? FixedNow() : QDateTime::currentDateTime()) {}
Date::Date(const QDateTime& dt) : mValue(dt) {}
int Date::Year() const { return mValue.date().year(); }
int Date::Month() const { return mValue.date().month(); }
int Date::Day() const { return mValue.date().day(); }
double Date::TotalSeconds() const { return double(mValue.toMSecsSinceEpoch()) / 1000.0; }
// Qt counts Monday as 1 and Sunday as 7: Sunday gives 7 % 7 + 1 = 1, Saturday 6 + 1 = 7.
int Date::DayOfWeek() const { return mValue.date().dayOfWeek() % 7 + 1; }

QString Date::ShortDate() const
{
    return QLocale::system().toString(mValue.date(), QLocale::ShortFormat);
}

void Date::SetNowForTesting(const QDateTime& now)
{
    FixedNow() = now;
}

bool ParseDate(const QString& text, Date& d)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 64)
        return false;
    static const QRegularExpression mdy(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4}|[0-9]{2})$"));
    // The back reference demands the same separator twice, so 2024-05/01 does not match.
    static const QRegularExpression ymd(QStringLiteral("^([0-9]{4})([-/])([0-9]{1,2})\\2([0-9]{1,2})$"));
    QDate date;
    if (const auto m = mdy.match(t); m.hasMatch()) {
        int year = m.captured(3).toInt();
        if (m.captured(3).size() == 2)
            year += year < 50 ? 2000 : 1900;
        date = DateFromParts(year, m.captured(1).toInt(), m.captured(2).toInt());
    } else if (const auto m = ymd.match(t); m.hasMatch()) {
        date = DateFromParts(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    } else {
        const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
        date = QLocale::system().toDate(t, format);
        // Two-digit years read as in the service's form, not all in the 1900s.
        if (date.isValid() && !format.contains(QLatin1String("yyyy")) && date.year() < 1950)
            date = date.addYears(100);
    }
    // 2/30/2024 fits the first pattern and ends here, without a try at the system's form; d keeps
    // its old value.
    if (!date.isValid())
        return false;
    d = Date(date.startOfDay());
    return true;
}
