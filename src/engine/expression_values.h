#pragma once
// Putting the numbers of the duration t and the return period P into a calculation expression,
// as the evaluator then reads it. One routine for the formula's expression and for the
// coefficients that depend on P, so both write their numbers the same way.
#include <QString>

// Every "T"/"t" of `expression` becomes t, then every "P"/"p" becomes P, each written in the
// general format (at most 15 significant digits, "." as the decimal separator).
QString SubstituteDurationAndPeriod(QString expression, double t, double p);
