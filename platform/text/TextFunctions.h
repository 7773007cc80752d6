#pragma once
// The framework's text and number functions. Positions and field numbers count from 1.

#include <QString>

// The n-th field of text split at every separator (not trimmed); empty beyond the last field
// or for n < 1. An empty separator leaves the text as one field.
QString NthField(const QString& text, const QString& separator, int n);
// The number of fields: the count of separators + 1; 0 for the empty text.
int CountFields(const QString& text, const QString& separator);
// 1-based position of the first occurrence of find in text, 0 when absent. Letter case is
// ignored, as the framework's search does. An empty find is found at position 1 of a
// non-empty text.
int InStr(const QString& text, const QString& find);
// Every occurrence of find replaced (letter case counts); an empty find changes nothing.
QString ReplaceAll(const QString& text, const QString& find, const QString& replacement);
QString Uppercase(const QString& text);
// The character of a Unicode code point; the empty text for a value that is not one.
QString Chr(int code);
// The number at the start of the text, a leading sign included; 0 when the text does not
// begin with a number. Blanks before the number are skipped; digits, one decimal point and an
// exponent ("1.5e3") are read; what follows the number is ignored. Always finite: a number too
// large to hold reads as 0.
double Val(const QString& text);
// Number formatting with masks: "#" digit shown only where the number has one, "0" digit always
// shown, "," between digit places groups the integer part by threes, "." decimal point, "%"
// multiplies by 100 (and is shown where it stands), "+" shows the sign ("+" or "-"), "-" shows
// "-" for a negative value, "\" shows the next character as it is, other characters are copied.
// Up to three ";"-separated sections: positive (and, with one section, all values, a negative
// one getting a leading "-" unless its section has a sign place); negative, shown as its
// magnitude; zero. Integer digits beyond the mask's places are all shown. The last shown decimal
// is rounded half away from zero, on the number as its shortest decimal text reads (1.005
// gives 1.01). A value that is not finite is formatted as 0. An empty mask gives the number
// in a plain general form.
QString Format(double number, const QString& mask);
// The conversion of a real number to a 32-bit whole number (truncates towards zero, saturates).
int ToInt32(double value);
