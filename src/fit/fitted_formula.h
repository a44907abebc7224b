#pragma once
// A fitted total formula as a line of the user's custom formula file, so that the catalogue lists
// it under its province and city and every calculation can use it.
#include "catalogue/custom_formula_file.h"
#include "fit/formula_fit.h"

// The formula as the add dialog would take it: the table's unit (q, i in mm/min or mm/h), the
// fitted style, lg, and the coefficients as the report writes them. Throws AppError for a fit
// that did not converge, or one whose P is P_E converted from P_M (the file's formulas take P as
// it is given).
CustomFormulaInput customFormulaInput(const TableFit &fit, const QString &province,
                                      const QString &city);
