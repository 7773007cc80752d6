#pragma once
// The framework's date: a local calendar date and time.

#include <QDateTime>
#include <QString>

class Date {
public:
    // The current date and time (or the time fixed by SetNowForTesting).
    Date();
    explicit Date(const QDateTime& dt);

    int Year() const;
    int Month() const;
    int Day() const;
    // Seconds since a fixed origin (the Unix epoch), as a real number.
    double TotalSeconds() const;
    // 1 Sunday ... 7 Saturday.
    int DayOfWeek() const;
    // The date in the system's short form.
    QString ShortDate() const;

    QDateTime Value() const { return mValue; }

    // Substitution point for the current time; an invalid QDateTime restores the clock.
    static void SetNowForTesting(const QDateTime& now);

private:
    QDateTime mValue;
};

// Reads text as a date (at least M/D/YYYY and YYYY-MM-DD); on success fills d and returns true.
// Also read: M/D/YY (00-49 in this century, 50-99 in the last), YYYY/M/D, and the system's
// short date form. Blanks around the text are ignored; the date stands at midnight.
bool ParseDate(const QString& text, Date& d);
