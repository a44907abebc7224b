#pragma once
// The intensity of one formula at one return period P and duration t, the rules some cities put
// on P, and the automatic choice of a city's formula for P and t, all as values.
//
// Nothing here keeps or changes state: a formula record goes in by const reference and what was
// used comes back inside the answer (the formula with its P- and t-dependent coefficients
// resolved, or the formula made by interpolation), so the same call gives the same answer in
// any order and any number of times. The window's driver (engine/storm_engine.h) writes its
// calculation text and selects its entries from these answers; the intensity table, the design
// storm and the command line call them for each P and t they need.
//
// Failures throw AppError with the reason in Chinese, except where a caller must say what came
// before the failure (the coefficients, the interpolation): there the answer carries the error.
#include "catalogue/formula_object.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Coefficients that depend on P or t

// One coefficient put in as its value.
struct ResolvedCoefficient {
  QString label;      // "167A", "c", "Ac", "b" or "n"
  QString expression; // as the record holds it
  QString value;      // its value at P and t, up to five decimals
};

// A formula whose coefficients 167A, b and n all hold an expression in brackets: they are
// computed at P and t before the formula itself.
bool hasIntervalCoefficients(const TFormulaObject &formula);

struct CoefficientResolution {
  // A copy of the record (without its id: the copy is no catalogue entry) with the values in
  // place of the expressions; the record itself when it has no such coefficients.
  TFormulaObject formula;
  bool resolved = false;                   // the formula had coefficients to compute
  QList<ResolvedCoefficient> coefficients; // those computed, in order
  // The coefficient that could not be computed (its value empty) and why; empty when all were.
  std::optional<ResolvedCoefficient> failed;
  QString error;
};

CoefficientResolution resolveCoefficients(const TFormulaObject &formula, double P, double t);

// ---------------------------------------------------------------------------------------------
// The intensity

struct Intensity {
  enum class Source {
    Formula, // evaluated from `formula`
    Table,   // read from the city's table of intensities by whole P and t; no formula
  };
  Source source = Source::Formula;
  double value = 0;  // what the formula gives, in its own unit (q or i)
  double q = 0;      // L/(s·ha)
  double iMmMin = 0; // mm/min
  double iMmH = 0;   // mm/h
  double P = 0;      // the return period the formula was evaluated at (after a city's conversion)
  double t = 0;      // min
  // The formula actually used: coefficients resolved, or made by interpolation; its display text
  // (A_显示公式) and expression (A_计算公式, still in P and t) are built.
  TFormulaObject formula;
  QList<ResolvedCoefficient> coefficients; // the coefficients computed at P and t
  QString expression;                      // the expression as evaluated, numbers in place
  QStringList notes;                       // the period conversion, an extrapolation
};

// value, q, i in mm/min and i in mm/h of `value` in the unit of `formulaType` (its UnitMask
// bits); q and i 0 for a type without a unit.
void intensityUnits(double value, std::int32_t formulaType, Intensity &into);

// The intensity of `formula` at P (years) and t (minutes). Throws AppError when a coefficient or
// the formula cannot be computed there. An intensity ≤ 0 is returned as it is: what follows from
// it is the caller's decision.
Intensity evaluate(const TFormulaObject &formula, double P, double t);

// evaluate() of a formula whose coefficients are numbers and whose texts formulaTexts already
// wrote into A_显示公式 and A_计算公式 (the window's driver builds them once for its panel).
Intensity evaluateBuilt(const TFormulaObject &formula, double P, double t);

// ---------------------------------------------------------------------------------------------
// City rules on the return period

enum class PeriodConversion {
  None,
  // The city's formulas were fitted to annual-maximum return periods: P (annual exceedance)
  // is converted before the formula is chosen and evaluated.
  AnnualMaximum,
};

struct CityRules {
  PeriodConversion conversion = PeriodConversion::None;
  QList<double> refusedPeriods; // return periods the city's formulas do not give
  QString refusal;              // why, said as the program says it
  double minimumPeriod = 0;     // the smallest P accepted (0: any P > 0)
};

// The rules of a city (none for most). The province may be empty where only the city is known.
CityRules cityRules(const QString &province, const QString &city);

struct PeriodRuling {
  double P = 0;    // the return period to choose and evaluate with
  QString refusal; // non-empty: the city refuses this P
  QString note;    // the conversion made, for the reader; empty for none
  bool refused() const { return !refusal.isEmpty(); }
};

PeriodRuling rulePeriod(const CityRules &rules, double P);

// evaluate() after the city's rules: throws AppError with the refusal for a refused P.
Intensity evaluate(const TFormulaObject &formula, double P, double t, const CityRules &rules);

// ---------------------------------------------------------------------------------------------
// The automatic choice by P and t

enum class ChoiceReason {
  ConditionHolds,      // the first formula in list order whose condition holds for P and t
  Interpolated,        // none held; made between the formulas of the neighbouring periods
  Extrapolated,        // none held and P lies outside their periods; made from the nearest two
  NoneFits,            // none held and this kind of choice makes none
  TooFewToInterpolate, // none held and fewer than two formulas to interpolate between
};

struct FormulaChoice {
  ChoiceReason reason = ChoiceReason::NoneFits;
  std::optional<std::size_t> index;      // the chosen formula's place in the list
  std::optional<TFormulaObject> formula; // the chosen record, or the formula made
  // Interpolated and Extrapolated: the return periods of the two formulas it was made from; for
  // an extrapolation also the lowest and highest of all.
  double lowerPeriod = 0;
  double upperPeriod = 0;
  double lowestPeriod = 0;
  double highestPeriod = 0;
  std::size_t formulaCount = 0;
  // Why the formula could not be made (a period that is no number, two formulas of the same
  // period, a made formula that means nothing at P and t); no formula then.
  QString error;

  bool found() const { return formula.has_value() && error.isEmpty(); }
  // The reason for a reader: "P=3, t=10 满足适用条件 P≥2|P<5", "按P=2和P=5的公式插值" …
  QString reasonText(double P, double t) const;
};

// The formula for P and t among `formulas` (the city's records in list order) by `kind`. A
// formula's condition that is no valid condition throws AppError. The table of a TableLookup
// city is the caller's to read; this gives the formula it falls back to.
FormulaChoice chooseFormula(AutoChoiceKind kind,
                            const std::vector<const TFormulaObject *> &formulas, double P,
                            double t);

// The return period of a record of a city with one formula per return period ("P=5" → 5).
// Throws AppError for a condition that is no such text.
double conditionPeriod(const TFormulaObject &formula);

// The coefficient at P between the values at pLower and pUpper, as the made formula writes it
// (up to five decimals). Throws AppError for equal periods or a result out of range.
QString interpolateValue(double pUpper, double pLower, double p, double vUpper, double vLower);
