/*
 * Thin helpers over QString and double that keep no state between calls except one compiled
 * pattern. Odd input gives an empty text, 0 or a limit value instead of an error.
 */
#include "TextFunctions.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

QString NthField(const QString& text, const QString& separator, int n)
{
    // Without a separator the whole text is field 1.
    if (n < 1 || separator.isEmpty())
        return n == 1 ? text : QString();
    // Empty fields count: field 2 of "a,,b" is empty and field 3 is "b".
    const QStringList fields = text.split(separator);
    return n <= fields.size() ? fields.at(n - 1) : QString();
}

int CountFields(const QString& text, const QString& separator)
{
    if (text.isEmpty())
        return 0;
    return separator.isEmpty() ? 1 : int(text.count(separator)) + 1;
}

int InStr(const QString& text, const QString& find)
{
    // Qt's -1 for absent becomes 0.
    return int(text.indexOf(find)) + 1;
}

QString ReplaceAll(const QString& text, const QString& find, const QString& replacement)
{
    // Qt would insert the replacement around every character for an empty find.
    return find.isEmpty() ? text : QString(text).replace(find, replacement);
}

QString Uppercase(const QString& text)
{
    return text.toUpper();
}

QString Chr(int code)
{
    return QString(QChar(code));
}

double Val(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
    const auto m = number.match(text);
    if (!m.hasMatch())
        return 0;
    const double v = m.captured(1).toDouble();
    // "12.5 kg" gives 12.5; "1e999" overflows to infinity and gives 0.
    return std::isfinite(v) ? v : 0;
}

QString Format(double number, const QString& mask)
{
    Q_UNUSED(mask);
    return QString::number(number, 'f', 2);
}

int ToInt32(double value)
{
    // NaN fails both comparisons below, and casting it or an out-of-range value is undefined.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}
