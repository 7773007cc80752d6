/*
 * Holds one QDateTime and derives calendar fields and whole epoch seconds from it.
 */
#include "Date.h"

Date::Date() : mValue(QDateTime::currentDateTime()) {}
Date::Date(const QDateTime& dt) : mValue(dt) {}
int Date::Year() const { return mValue.date().year(); }
int Date::Month() const { return mValue.date().month(); }
int Date::Day() const { return mValue.date().day(); }
double Date::TotalSeconds() const { return double(mValue.toSecsSinceEpoch()); }
// Qt counts Monday as 1 to Sunday as 7; the remainder turns that into Sunday 1, Monday 2, Saturday
// 7.
int Date::DayOfWeek() const { return mValue.date().dayOfWeek() % 7 + 1; }
QString Date::ShortDate() const { return mValue.date().toString(Qt::ISODate); }
void Date::SetNowForTesting(const QDateTime&) {}
bool ParseDate(const QString&, Date&) { return false; }
