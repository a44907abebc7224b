#pragma once
// Number texts of the calculation texts, the expressions and the files.
//
// Every number the program prints goes through one of these:
//  - formatGeneral: the general format (at most 15 significant digits, no trailing zeros, fixed
//    notation from 0.00001 up to 15 integer digits, else "1E-6" style), used for every %g and for
//    numbers put into expressions;
//  - FormatSignificant / RoundSignificant: at least d decimals, more until m significant
//    characters show;
//  - formatUpToFiveDecimals: the "###0.#####" pattern;
//  - formatPlainDecimal: the numbers put into an expression for the evaluator;
//  - PadToWidth: fills a text up to a pixel width measured by the caller's font.
// Rounding is done on the decimal digits (half away from zero), never on the binary value, so
// 2.5415 rounds to 2.542 as a reader of the number expects.
#include <QString>
#include <functional>

QString formatGeneral(double value);
QString FormatSignificant(int decimals, int minimumSignificant, double value);
double RoundSignificant(int decimals, int minimumSignificant, double value);
QString formatUpToFiveDecimals(double value);
// The shortest digits that read back as exactly `value`, written without an exponent
// (0.000001, 100000000000000000000): the evaluator cannot read a negative exponent, whose sign
// it takes for an operator, and an expression must compute with the very value that was checked.
QString formatPlainDecimal(double value);

// Counts the characters from the first one that is neither "0" nor "." to the end.
int CountSignificantChars(const QString &text);

// Reads a number written with "." as the decimal separator, surrounding blanks allowed.
// Returns false for anything else (empty text, letters, "1,5", inf, nan).
bool parseNumber(const QString &text, double &value);

using TextWidthMeasurer = std::function<int(const QString &)>;
QString PadToWidth(const QString &text, int width, QChar fill, const TextWidthMeasurer &measure);
