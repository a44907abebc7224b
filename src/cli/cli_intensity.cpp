// The intensity commands: one intensity, the intensity table, the design storm.
#include "catalogue/validity_range.h"
#include "cli/cli_command.h"
#include "common/app_error.h"
#include "common/number_format.h"
#include "engine/calc_messages.h"
#include "storm/design_storm.h"

#include <optional>

namespace {

// Follows a table cell computed outside the formula's range of P or t.
const QString OutsideRangeMark = QStringLiteral("*");

QString entryText(CliSession &session) {
  const CityFormulaList &list = session.state().FormulaList;
  return list.selected >= 0 && list.selected < list.entries.size()
             ? list.entries[list.selected].text
             : QString();
}

// The warnings of a run whose formula was used outside its range of P or t; none for a value read
// from a city's table.
QStringList rangeWarnings(const CalcOutcome &outcome) {
  if (!outcome.intensity || outcome.intensity->source != Intensity::Source::Formula)
    return {};
  const Intensity &i = *outcome.intensity;
  return ValidityRanges::warnings(i.formula.range, i.P, i.t);
}

int commandIntensity(CliSession &session, const Parsed &p) {
  if (!p.values.contains(QStringLiteral("--P")) || !p.values.contains(QStringLiteral("--t")))
    throw UsageError{QStringLiteral("intensity 需要 --P 和 --t / intensity needs --P and --t")};
  listSession(session, p);
  const CalcOutcome outcome = check(session.run(
      intensityInputs(session, p, p.values[QStringLiteral("--P")], p.values[QStringLiteral("--t")]),
      false));
  if (!outcome.intensity)
    throw InputError{Messages::ErrorPrefix + QStringLiteral("没有对应的公式")};
  const Intensity &i = *outcome.intensity;
  out(QStringLiteral("q\t") + formatGeneral(i.q) + u'\n');
  out(QStringLiteral("i_mmmin\t") + formatGeneral(i.iMmMin) + u'\n');
  out(QStringLiteral("i_mmh\t") + formatGeneral(i.iMmH) + u'\n');
  // A value read from the city's table came from no formula.
  out(QStringLiteral("formula\t") + i.formula.A_显示公式 + u'\n');
  out(QStringLiteral("entry\t") + entryText(session) + u'\n');
  for (const QString &warning : rangeWarnings(outcome))
    err(warning + u'\n');
  return 0;
}

int commandTable(CliSession &session, const Parsed &p) {
  if (!p.values.contains(QStringLiteral("--P")) || !p.values.contains(QStringLiteral("--t")))
    throw UsageError{QStringLiteral("table 需要 --P 和 --t / table needs --P and --t")};
  const QStringList periods = numberList(p.values[QStringLiteral("--P")], QStringLiteral("--P"));
  const QStringList durations = numberList(p.values[QStringLiteral("--t")], QStringLiteral("--t"));
  const QString unit = p.values.value(QStringLiteral("--unit"), QStringLiteral("q"));
  if (!QStringList{"q", "mmmin", "mmh", "mm"}.contains(unit))
    throw UsageError{QStringLiteral("未知单位 / unknown unit: %1").arg(unit)};
  const int digits = optionalInt(p, QStringLiteral("--digits"), 3);
  if (digits < 0 || digits > 15)
    throw UsageError{QStringLiteral("--digits 应在 0 到 15 之间 / --digits must be 0 to 15")};
  const QChar sep = p.flags.contains(QStringLiteral("--csv")) ? u',' : u'\t';
  listSession(session, p);
  const int selected = session.state().FormulaList.selected;

  QString header = QStringLiteral("t");
  for (const QString &P : periods)
    header += sep + P;
  out(header + u'\n');
  // Each warning once, in the order the cells first gave it.
  QStringList warnings;
  for (const QString &t : durations) {
    QString row = t;
    for (const QString &P : periods) {
      // Every cell starts from the list as the window left it after the city change.
      session.state().FormulaList.selected = selected;
      const CalcOutcome outcome = check(session.run(intensityInputs(session, p, P, t), false));
      if (!outcome.intensity)
        throw InputError{Messages::ErrorPrefix +
                         QStringLiteral("没有对应的公式（P=%1，t=%2）").arg(P, t)};
      const Intensity &i = *outcome.intensity;
      double value = i.q;
      if (unit == QLatin1String("mmmin"))
        value = i.iMmMin;
      else if (unit == QLatin1String("mmh"))
        value = i.iMmH;
      else if (unit == QLatin1String("mm"))
        value = i.iMmMin * i.t;
      row += sep + (value == 0 ? QStringLiteral("0") : formatSignificant(digits, 0, value));
      const QStringList cellWarnings = rangeWarnings(outcome);
      // The CSV stays numbers only: the program's own fit and spreadsheets read it back.
      if (!cellWarnings.isEmpty() && sep != u',')
        row += OutsideRangeMark;
      for (const QString &warning : cellWarnings)
        if (!warnings.contains(warning))
          warnings << warning;
    }
    out(row + u'\n');
  }
  for (const QString &warning : warnings)
    err(warning + u'\n');
  if (!warnings.isEmpty())
    err(sep == u','
            ? QStringLiteral("注：表中有数值超出公式适用范围，仅供参考（CSV 中不加标记）\n")
            : QStringLiteral("注：标有%1的数值超出公式适用范围，仅供参考\n").arg(OutsideRangeMark));
  return 0;
}

double stormNumber(const Parsed &p, const QString &name, std::optional<double> fallback) {
  if (!p.values.contains(name)) {
    if (!fallback)
      throw UsageError{QStringLiteral("storm 需要 %1 / storm needs %1").arg(name)};
    return *fallback;
  }
  double v = 0;
  if (!parseNumber(p.values[name], v))
    throw UsageError{
        QStringLiteral("%1 的值不是数 / %1: not a number: %2").arg(name, p.values[name])};
  return v;
}

int commandStorm(CliSession &session, const Parsed &p) {
  if (!p.values.contains(QStringLiteral("--P")))
    throw UsageError{QStringLiteral("storm 需要 --P / storm needs --P")};
  const double duration = stormNumber(p, QStringLiteral("--duration"), std::nullopt);
  const double step = stormNumber(p, QStringLiteral("--step"), std::nullopt);
  std::optional<double> givenPeak;
  if (p.values.contains(QStringLiteral("--peak")))
    givenPeak = stormNumber(p, QStringLiteral("--peak"), std::nullopt);
  const QString format = p.values.value(QStringLiteral("--format"), QStringLiteral("table"));
  if (!QStringList{"table", "csv", "swmm"}.contains(format))
    throw UsageError{QStringLiteral("未知格式 / unknown format: %1").arg(format)};
  double P = 0;
  if (!parseNumber(p.values[QStringLiteral("--P")], P))
    throw UsageError{QStringLiteral("--P 的值不是数 / --P: not a number")};
  const FormulaSource source{p.positional[1], p.positional[2], session.mainOnly()};
  const PeakChoice peak = choosePeak(source, duration, givenPeak);
  checkStormInputs(duration, step, peak.r);
  listSession(session, p);
  const bool allowExtrapolation = p.flags.contains(QStringLiteral("--allow-extrapolation"));
  if (const QString refusal = stormDurationRefusal(session.state().FormulaList, duration);
      !refusal.isEmpty() && !allowExtrapolation)
    throw InputError{Messages::ErrorPrefix + refusal +
                     QStringLiteral("；如确需按公式外推，请加 --allow-extrapolation")};
  const DesignStorm storm =
      buildDesignStorm(session.session(), source, p.values[QStringLiteral("--P")], duration, step,
                       peak.r, allowExtrapolation ? Extrapolation::Allow : Extrapolation::Refuse);
  if (format == QLatin1String("csv"))
    out(designStormCsv(storm));
  else if (format == QLatin1String("swmm"))
    out(designStormSwmm(storm, QStringLiteral("Chicago_P") + formatGeneral(P)));
  else
    out(designStormTable(storm));
  err(QStringLiteral("formula\t%1\t%2\n").arg(storm.shape.formula, storm.shape.formulaSource));
  err(QStringLiteral("A_mmmin\t%1\tb\t%2\tn\t%3\n")
          .arg(formatGeneral(storm.shape.A), formatGeneral(storm.shape.b),
               formatGeneral(storm.shape.n)));
  err(QStringLiteral("total_mm\t%1\n").arg(QString::number(storm.totalDepth, 'f', 3)));
  // The r is said where it did not come from the command line or the usual 0.4: a published one,
  // or the default where the city published one for other durations.
  if (peak.origin == PeakChoice::Origin::Published)
    err(QStringLiteral("peak\t%1\n").arg(peak.text));
  else if (!peak.note.isEmpty())
    err(QStringLiteral("peak\t%1\t%2\n").arg(peak.text, peak.note));
  for (const QString &warning : storm.warnings)
    err(warning + u'\n');
  return 0;
}

} // namespace

QList<Command> intensityCommands() {
  return {
      {QStringLiteral("intensity"),
       3,
       {"--P", "--t", "--formula"},
       {"--main-only"},
       commandIntensity},
      {QStringLiteral("table"),
       3,
       {"--P", "--t", "--unit", "--formula", "--digits"},
       {"--main-only", "--csv"},
       commandTable},
      {QStringLiteral("storm"),
       3,
       {"--P", "--duration", "--step", "--peak", "--formula", "--format"},
       {"--main-only", "--allow-extrapolation"},
       commandStorm},
  };
}
