#pragma once
// The framework's text and number functions. Positions and field numbers count from 1.

#include <QString>

// The n-th field of text split at every separator (not trimmed); empty beyond the last field
// or for n < 1.
QString NthField(const QString& text, const QString& separator, int n);
// The number of fields: the count of separators + 1; 0 for the empty text.
int CountFields(const QString& text, const QString& separator);
// 1-based position of the first occurrence of find in text, 0 when absent.
int InStr(const QString& text, const QString& find);
QString ReplaceAll(const QString& text, const QString& find, const QString& replacement);
QString Uppercase(const QString& text);
QString Chr(int code);
// The number at the start of the text, a leading sign included; 0 when the text does not
// begin with a number. What follows the number is ignored.
double Val(const QString& text);
// Number formatting with masks: "#" digit shown only where the number has one, "0" digit always
// shown, "," grouping by threes, "." decimal point, "%" multiplies by 100, literal characters
// copied, up to three ";"-separated sections (positive; negative shown as magnitude; zero).
QString Format(double number, const QString& mask);
// The conversion of a real number to a 32-bit whole number (truncates towards zero, saturates).
int ToInt32(double value);
