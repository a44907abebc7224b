#pragma once
// Putting the numbers of the duration t and the return period P into a calculation expression,
// as the evaluator then reads it. One routine for the formula's expression and for the
// coefficients that depend on P, so both write their numbers the same way.
#include <QString>

// Every "T"/"t" of `expression` becomes t, then every "P"/"p" becomes P, each written in plain
// decimals with the shortest digits that read back as the very value (formatPlainDecimal): the
// evaluator cannot read an exponent, and the expression must compute with the value that was
// checked.
QString substituteDurationAndPeriod(QString expression, double t, double p);
