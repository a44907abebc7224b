#pragma once
// Number texts of the calculation texts, the expressions and the files.
//
// Every number the program prints goes through one of these. Rounding is done on the decimal
// digits (half away from zero), never on the binary value, so 2.5415 rounds to 2.542 as a reader
// of the number expects.
#include <QString>
#include <functional>

// The program's own number routines, under the names the calculation texts are described with.
//  - formatSignificant / roundSignificant: at least d decimals, more until m significant
//    characters show;
//  - countSignificantChars: the characters from the first one that is neither "0" nor "." to the
//    end;
//  - padToWidth: fills a text up to a pixel width measured by the caller's font.
QString formatSignificant(int decimals, int minimumSignificant, double value);
double roundSignificant(int decimals, int minimumSignificant, double value);
int countSignificantChars(const QString &text);
using TextWidthMeasurer = std::function<int(const QString &)>;
QString padToWidth(const QString &text, int width, QChar fill, const TextWidthMeasurer &measure);

// Helpers of our own that the routines above and their callers share.
//  - formatGeneral: the general format (at most 15 significant digits, no trailing zeros, fixed
//    notation from 0.00001 up to 15 integer digits, else "1E-6" style), used for every %g and for
//    numbers put into expressions;
//  - formatUpToFiveDecimals: the "###0.#####" pattern;
//  - formatPlainDecimal: the shortest digits that read back as exactly the value, written without
//    an exponent (0.000001, 100000000000000000000): the evaluator cannot read a negative exponent,
//    whose sign it takes for an operator, and an expression must compute with the very value that
//    was checked;
//  - parseNumber: reads a number written with "." as the decimal separator, surrounding blanks
//    allowed; false for anything else (empty text, letters, "1,5", inf, nan);
//  - requireNumber: the same for a text that must be a number: anything else throws
//    AppError("“…”不是有效的数值").
QString formatGeneral(double value);
QString formatUpToFiveDecimals(double value);
QString formatPlainDecimal(double value);
bool parseNumber(const QString &text, double &value);
double requireNumber(const QString &text);

// The width of a text on a terminal, for padToWidth where there is no font: 6 "pixels" a column,
// a CJK character two columns. linsuan-cli aligns its calculation texts with it.
int terminalTextWidth(const QString &text);
