/*
 * Splits, searches and converts text, and formats numbers through masks. Format picks a mask
 * section by the number's sign, ParseSection turns it into tokens, and FormatSection lays the
 * digits over them. On the way the number is a Decimal, a string of decimal digits with a point
 * position, so percent scaling and rounding work on digits and not on binary fractions. The order
 * inside FormatSection matters: scaling comes before rounding, and rounding before the choice of
 * what to show.
 */
#include "TextFunctions.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

// Skips n - 1 separators, then takes the text up to the next one. For "a,b,c" and n = 2 the start
// moves to 2, the next separator is at 3, and "b" is returned.
QString NthField(const QString& text, const QString& separator, int n)
{
    if (n < 1)
        return QString();
    if (separator.isEmpty())
        return n == 1 ? text : QString();
    qsizetype start = 0;
    for (int field = 1; field < n; ++field) {
        const qsizetype at = text.indexOf(separator, start);
        if (at < 0)
            return QString();
        start = at + separator.size();
    }
    const qsizetype end = text.indexOf(separator, start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

int CountFields(const QString& text, const QString& separator)
{
    if (text.isEmpty())
        return 0;
    if (separator.isEmpty())
        return 1;
    const qsizetype count = text.count(separator);
    // The largest int is returned as it is, because adding 1 to it would overflow.
    return count >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                     : int(count) + 1;
}

int InStr(const QString& text, const QString& find)
{
    if (find.isEmpty())
        return text.isEmpty() ? 0 : 1;
    // indexOf gives -1 when nothing is found, which the + 1 turns into 0.
    return int(text.indexOf(find, 0, Qt::CaseInsensitive)) + 1;
}

QString ReplaceAll(const QString& text, const QString& find, const QString& replacement)
{
    // QString::replace with an empty search text would insert the replacement between the
    // characters, so that case never reaches it.
    return find.isEmpty() ? text : QString(text).replace(find, replacement);
}

QString Uppercase(const QString& text)
{
    return text.toUpper();
}

QString Chr(int code)
{
    // Surrogate halves are code units, not characters. A code above 0xFFFF gives a text two QChars
    // long.
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return QString();
    const char32_t c = char32_t(code);
    return QString::fromUcs4(&c, 1);
}

double Val(const QString& text)
{
    // An exponent counts only when digits follow the "e", so "2em" reads as 2. A comma ends the
    // number: "1,234" reads as 1.
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?)"));
    const auto m = number.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const double v = m.capturedView(1).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

namespace {

// A non-negative decimal number: digits d1..dn (no leading zero; empty for 0) and the count of
// them that stand before the decimal point (may be negative or larger than n).
struct Decimal {
    std::string digits;
    int point = 0;
};

// Takes apart the shortest scientific text that reads back as the same double. 1234.5 is written
// 1.2345e+03, giving digits 12345 and point 3 + 1 = 4; 0.05 is 5e-02, giving digit 5 and point -1.
Decimal ToDecimal(double magnitude)
{
    Decimal d;
    if (!(magnitude > 0))
        return d;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    const std::string text(buf, res.ptr);
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            d.digits += text[i];
    d.point = std::stoi(text.substr(e + 1)) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Rounds half away from zero to `decimals` digits after the point.
void RoundTo(Decimal& d, int decimals)
{
    // The number of leading digits that survive. For 1.005 at two decimals it is 1 + 2 = 3: the 5
    // at index 3 rounds 100 up to 101, which reads as 1.01.
    const long long keep = (long long)d.point + decimals;
    if (keep >= (long long)d.digits.size())
        return;
    // The first digit lies beyond the one that decides the rounding, so the result can only be
    // zero, as for 0.004 at one decimal.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[std::size_t(keep)] >= '5';
    d.digits.resize(std::size_t(keep));
    if (up) {
        std::size_t i = d.digits.size();
        while (i > 0 && d.digits[i - 1] == '9') {
            d.digits[i - 1] = '0';
            --i;
        }
        // Either the kept digits were all 9 or none was kept. 9.99 at one decimal goes from 99 to
        // 00 to 100 with point 2, which is 10; 0.5 at no decimals becomes the inserted 1 alone.
        if (i == 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[i - 1];
        }
    }
    // Restores the form without trailing zeros; FormatSection takes an empty digit string as the
    // sign of zero.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.point = 0;
}

enum class Kind { Literal, Digit, Zero, Point, Plus, Minus };

struct Token {
    Kind kind;
    QChar ch;
};

struct Section {
    std::vector<Token> tokens;
    bool grouping = false;
    bool percent = false;
};

// Keeps the backslash with the character it guards, so "\;" does not split and ParseSection can
// still see the escape. The last section is added even when empty, so the list has at least one
// entry.
QStringList SplitSections(const QString& mask)
{
    QStringList sections;
    QString current;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
            current += c;
            current += mask.at(++i);
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

// Tokens keep the mask's order. A grouping comma sets a flag and leaves no token, while "%" sets a
// flag and also stays as a literal.
Section ParseSection(const QString& text)
{
    Section s;
    bool seenPlace = false;
    bool seenPoint = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '\\':
            if (i + 1 < text.size())
                s.tokens.push_back({Kind::Literal, text.at(++i)});
            break;
        case '#':
            s.tokens.push_back({Kind::Digit, c});
            seenPlace = true;
            break;
        case '0':
            s.tokens.push_back({Kind::Zero, c});
            seenPlace = true;
            break;
        case '.':
            if (seenPoint) {
                s.tokens.push_back({Kind::Literal, c});
            } else {
                s.tokens.push_back({Kind::Point, c});
                seenPoint = true;
            }
            break;
        case ',':
            if (seenPlace && !seenPoint)
                s.grouping = true;
            else
                s.tokens.push_back({Kind::Literal, c});
            break;
        case '%':
            s.percent = true;
            s.tokens.push_back({Kind::Literal, c});
            break;
        case '+':
            s.tokens.push_back({Kind::Plus, c});
            break;
        case '-':
            s.tokens.push_back({Kind::Minus, c});
            break;
        default:
            s.tokens.push_back({Kind::Literal, c});
        }
    }
    // A sign character between digit places is an ordinary character ("###-####").
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < qsizetype(s.tokens.size()); ++i) {
        const Kind k = s.tokens[std::size_t(i)].kind;
        if (k == Kind::Digit || k == Kind::Zero) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    for (qsizetype i = first + 1; first >= 0 && i < last; ++i) {
        Token& t = s.tokens[std::size_t(i)];
        if (t.kind == Kind::Plus || t.kind == Kind::Minus)
            t.kind = Kind::Literal;
    }
    return s;
}

bool IsPlace(const Token& t)
{
    return t.kind == Kind::Digit || t.kind == Kind::Zero;
}

// Takes the magnitude and the sign apart: negative decides what the sign tokens show, and
// autoMinus asks for a minus in front of the whole section.
QString FormatSection(const Section& s, double magnitude, bool negative, bool autoMinus)
{
    const auto& tokens = s.tokens;
    const qsizetype n = qsizetype(tokens.size());
    qsizetype pointAt = -1;
    for (qsizetype i = 0; i < n; ++i)
        if (tokens[i].kind == Kind::Point)
            pointAt = i;
    const qsizetype intEnd = pointAt < 0 ? n : pointAt;   // integer places lie before this
    qsizetype firstInt = -1, lastInt = -1;
    int fractionPlaces = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (!IsPlace(tokens[i]))
            continue;
        if (i < intEnd) {
            if (firstInt < 0)
                firstInt = i;
            lastInt = i;
        } else {
            ++fractionPlaces;
        }
    }
    // A section with neither an integer place nor a point is plain text, such as "none" in
    // "0;-0;none", and is copied out without digits.
    const bool showsNumber = firstInt >= 0 || pointAt >= 0;

    Decimal d = ToDecimal(magnitude);
    // Moving the point multiplies by 100 without error: 0.256 goes from point 0 to point 2, and
    // "0%" shows 26%. Zero is left alone, since point 2 without digits would give "00" below.
    if (s.percent && !d.digits.empty())
        d.point += 2;
    RoundTo(d, fractionPlaces);
    const bool zero = d.digits.empty();

    std::string intDigits;
    // Places past the stored digits are the zeros stripped earlier: 1200 is held as 12 with point
    // 4.
    for (int i = 0; i < d.point; ++i)
        intDigits += i < int(d.digits.size()) ? d.digits[std::size_t(i)] : '0';
    std::string fracDigits;
    for (int j = 0; j < fractionPlaces; ++j) {
        // A negative index stands for a zero right after the point: 0.05 has point -1, so two
        // places give "0" and "5".
        const long long at = (long long)d.point + j;
        fracDigits += at >= 0 && at < (long long)d.digits.size() ? d.digits[std::size_t(at)] : '0';
    }

    // Zero places force digits: pad up to the leftmost "0" among the integer places.
    int forced = 0, fromRight = 0;
    for (qsizetype i = lastInt; i >= 0 && i >= firstInt; --i) {
        if (!IsPlace(tokens[i]))
            continue;
        ++fromRight;
        if (tokens[i].kind == Kind::Zero)
            forced = fromRight;
    }
    // Under "#0##" the leftmost "0" is third from the right, so 5 is padded to 005.
    if (int(intDigits.size()) < forced)
        intDigits.insert(0, std::size_t(forced) - intDigits.size(), '0');

    // A number that would show no digit at all shows "0" in its last integer place.
    if (intDigits.empty() && firstInt >= 0
        && fracDigits.find_first_not_of('0') == std::string::npos) {
        bool fractionShown = false;
        for (qsizetype i = intEnd + 1; i < n; ++i)
            if (tokens[i].kind == Kind::Zero)
                fractionShown = true;
        // Zero under "#" shows as "0", while under "#.00" it stays ".00", whose zero places
        // already show digits.
        if (!fractionShown)
            intDigits = "0";
    }

    const QString sign = negative ? QStringLiteral("-") : QString();
    auto tokenText = [&](const Token& t) -> QString {
        switch (t.kind) {
        case Kind::Plus:
            return negative ? QStringLiteral("-") : QStringLiteral("+");
        case Kind::Minus:
            return sign;
        case Kind::Point:
            return QStringLiteral(".");
        default:
            return QString(t.ch);
        }
    };

    // The integer digits, grouped, laid out from the right over the integer places.
    auto integerPart = [&](qsizetype from, qsizetype to) {
        QString reversed;
        std::size_t left = intDigits.size();
        int emitted = 0;
        auto emitDigit = [&]() {
            // Counts digits written, not mask places, so literals in between do not shift the
            // groups. 1234 under "#,##0" is built as "432,1" and turned round at the end.
            if (s.grouping && emitted > 0 && emitted % 3 == 0)
                reversed += QLatin1Char(',');
            reversed += QLatin1Char(intDigits[--left]);
            ++emitted;
        };
        for (qsizetype i = to; i >= from; --i) {
            const Token& t = tokens[i];
            if (IsPlace(t)) {
                if (left > 0)
                    emitDigit();
                // The leftmost place takes all the digits still left, so 12345 under "##" is shown
                // whole.
                if (i == from)
                    while (left > 0)
                        emitDigit();
            } else if (t.kind == Kind::Literal) {
                // Text between places is dropped once the digits run out: "###-####" shows 5551234
                // as 555-1234, but 1234 as 1234.
                if (left > 0) {
                    reversed += t.ch;
                }
            } else {
                const QString text = tokenText(t);
                for (qsizetype k = text.size() - 1; k >= 0; --k)
                    reversed += text.at(k);
            }
        }
        std::reverse(reversed.begin(), reversed.end());
        return reversed;
    };

    QString out;
    // Tested after rounding, so -0.4 under "0" gives "0" and not "-0".
    if (autoMinus && !zero)
        out += QLatin1Char('-');
    if (!showsNumber) {
        for (const Token& t : tokens)
            out += tokenText(t);
        return out;
    }
    // Trailing "#" places of the fraction do not show zeros.
    std::vector<bool> fracShown(std::size_t(fractionPlaces), true);
    {
        // Walks from the right and stops at the first "0" place or nonzero digit: 1.5 under
        // "0.0##" has the fraction 500 and shows 1.5.
        int j = fractionPlaces - 1;
        for (qsizetype i = n - 1; i > intEnd && j >= 0; --i) {
            if (!IsPlace(tokens[i]))
                continue;
            if (tokens[i].kind == Kind::Digit && fracDigits[std::size_t(j)] == '0')
                fracShown[std::size_t(j)] = false;
            else
                break;
            --j;
        }
    }
    int fracIndex = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // integerPart writes the whole span from the first to the last integer place, literals
        // included, so the loop jumps past it.
        if (firstInt >= 0 && i == firstInt) {
            out += integerPart(firstInt, lastInt);
            i = lastInt;
            continue;
        }
        const Token& t = tokens[i];
        if (firstInt < 0 && i == pointAt) {
            // No integer places: the integer digits stand before the point.
            for (std::size_t k = 0; k < intDigits.size(); ++k) {
                // A comma goes where the digits still to come are a multiple of three: 1234567
                // gets one at k = 1 and one at k = 4.
                if (s.grouping && k > 0 && (intDigits.size() - k) % 3 == 0)
                    out += QLatin1Char(',');
                out += QLatin1Char(intDigits[k]);
            }
        }
        if (i > intEnd && IsPlace(t)) {
            if (fracShown[std::size_t(fracIndex)])
                out += QLatin1Char(fracDigits[std::size_t(fracIndex)]);
            // Hidden places count too, which keeps the index in step with fracDigits.
            ++fracIndex;
            continue;
        }
        out += tokenText(t);
    }
    return out;
}

} // namespace

QString Format(double number, const QString& mask)
{
    if (!std::isfinite(number))
        number = 0;
    if (mask.isEmpty()) {
        // Negative zero also compares equal to 0 and would otherwise print as "-0".
        if (number == 0)
            return QStringLiteral("0");
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, number);
        return QString::fromLatin1(buf, res.ptr - buf);
    }
    const QStringList sections = SplitSections(mask);
    const bool negative = number < 0;
    int index = 0;
    bool autoMinus = false;
    // With two or more sections no minus is added: -5 under "0;(0)" picks the second and shows
    // (5). Zero uses the first section unless there is a third.
    if (sections.size() == 1) {
        autoMinus = negative;
    } else if (negative) {
        index = 1;
    } else if (number == 0 && sections.size() >= 3) {
        index = 2;
    }
    const Section section = ParseSection(sections.at(index));
    if (autoMinus) {
        // An escaped sign, or one between digit places, is a literal by now and does not count, so
        // -5 under "###-####" still gives -5.
        for (const Token& t : section.tokens)
            if (t.kind == Kind::Plus || t.kind == Kind::Minus)
                autoMinus = false;
    }
    return FormatSection(section, std::fabs(number), negative, autoMinus);
}

int ToInt32(double value)
{
    // NaN would fail both comparisons below, and converting it or an out-of-range value to int is
    // undefined behaviour.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}
