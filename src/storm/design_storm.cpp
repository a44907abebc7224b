#include "storm/design_storm.h"

#include "catalogue/storm_peaks.h"
#include "catalogue/validity_range.h"
#include "common/app_error.h"
#include "common/number_format.h"
#include "engine/calc_fields.h"
#include "engine/calc_messages.h"
#include "engine/intensity.h"
#include "engine/storm_engine.h"
#include "presentation/condition_text.h"
#include "session/calc_session.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// The inputs of an intensity alone, as the command line's intensity and table give them.
CalcInputs intensityInputs(const FormulaSource &source, const QString &P, const QString &t) {
  CalcInputs in = defaultInputs(CalcType::RoofSingle);
  in.calcByInner = true;
  in.EditRepeatYear = P;
  in.EditStormTime = t;
  in.province = source.province;
  in.city = source.city;
  in.showMainFOnly = source.mainOnly;
  return in;
}

// The intensity the window's run would find at P and t for the source, as values: the same input
// checks, city rules and formula choice, without writing the session's state. A failure leaves
// the text the run would end with in `reason`.
struct SourceIntensity {
  std::optional<Intensity> intensity;
  QString reason;
  // The formula a table value came with: the city's first, which gives the table's source.
  const TFormulaObject *tableFormula = nullptr;
};

std::optional<int> wholeNumber(double value) {
  const double t = std::trunc(value);
  if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max()))
    return std::nullopt;
  return static_cast<int>(t);
}

// An intensity read from the city's table, in the unit its row names.
Intensity tableIntensity(const SubStormRow &row, double P, double t) {
  double q = row.storm;
  if ((row.type & FormulaType::UnitMask) == FormulaType::UnitMmH)
    q = row.storm / 0.006 / 60;
  else if (row.type & FormulaType::UnitMmMin)
    q = row.storm / 0.006;
  if (!std::isfinite(q))
    throw AppError(QStringLiteral("查表所得暴雨强度超出可计算的范围"));
  Intensity out;
  out.source = Intensity::Source::Table;
  out.P = P;
  out.t = t;
  intensityUnits(q, FormulaType::UnitLSha, out);
  return out;
}

SourceIntensity intensityAt(CalcSession &session, const FormulaSource &source, const QString &Ptext,
                            const QString &tText) {
  SourceIntensity found;
  const CalcInputs in = intensityInputs(source, Ptext, tText);
  double P = 0;
  double t = 0;
  // The duration is checked before the return period, as the window checks its edits.
  for (const auto &[edit, target] :
       {std::pair{CalcEdit::EditStormTime, &t}, std::pair{CalcEdit::EditRepeatYear, &P}}) {
    if (!StormEngine::CheckInputValue(in.text(edit), *target, true, calcField(edit).balloonLabel,
                                      in.city)) {
      found.reason = StormEngine::inputErrorText(balloonLabel(edit, in));
      return found;
    }
  }
  try {
    const PeriodRuling ruling = rulePeriod(cityRules(source.province, source.city), P);
    if (ruling.refused()) {
      found.reason = Messages::ErrorPrefix + ruling.refusal;
      return found;
    }
    P = ruling.P;
    const CityFormulaList &list = session.state().FormulaList;
    const auto noFormulaFor = [&] {
      return AppError(QStringLiteral("没有找到适用于重现期P=%1年、降雨历时t=%2分钟的公式")
                          .arg(formatGeneral(P), formatGeneral(t)));
    };
    const TFormulaObject *formula = nullptr;
    std::optional<TFormulaObject> chosen;
    const std::optional<AutoCityRow> autoRow =
        session.database().autoCity(source.city, source.province);
    if (autoRow && !source.mainOnly) {
      const std::optional<AutoChoiceKind> kind = autoChoiceKind(autoRow->calcType);
      if (kind && *kind == AutoChoiceKind::TableLookup) {
        const std::optional<int> wholeP = wholeNumber(P);
        const std::optional<int> wholeT = wholeNumber(t);
        if (wholeP && wholeT)
          if (const std::optional<SubStormRow> row =
                  session.database().subStorm(autoRow->autocityId, *wholeP, *wholeT)) {
            found.intensity = tableIntensity(*row, P, t);
            found.tableFormula = list.entries.isEmpty() ? nullptr : list.entries.first().formula;
          }
      }
      if (kind && !found.intensity) {
        std::vector<const TFormulaObject *> records;
        records.reserve(list.CityFormulas.size());
        for (const auto &record : list.CityFormulas)
          records.push_back(record.get());
        FormulaChoice choice = chooseFormula(*kind, records, P, t);
        switch (*kind) {
        case AutoChoiceKind::Interpolated:
          if (choice.reason == ChoiceReason::TooFewToInterpolate)
            throw AppError(
                QStringLiteral("插值法至少需要两个公式，%1-%2只有%3个")
                    .arg(source.province, source.city, QString::number(choice.formulaCount)));
          if (choice.reason != ChoiceReason::ConditionHolds && !choice.error.isEmpty())
            throw AppError(choice.error);
          if (!choice.formula)
            throw noFormulaFor();
          break;
        case AutoChoiceKind::TableLookup:
          if (!choice.found())
            throw noFormulaFor();
          break;
        case AutoChoiceKind::ByCondition:
        case AutoChoiceKind::ByListedReturnPeriod:
        case AutoChoiceKind::ByConditionOrNotice:
        case AutoChoiceKind::ByConditionNoMain:
          if (!choice.found())
            choice.formula.reset();
          break;
        }
        chosen = std::move(choice.formula);
        if (chosen)
          formula = &*chosen;
      }
    } else {
      formula = list.selectedFormula();
    }
    if (formula)
      found.intensity = evaluate(*formula, P, t);
    if (!found.intensity) {
      found.reason = Messages::ErrorPrefix + CalcMessages::NoFormula;
      return found;
    }
    // No rain flow follows from an intensity ≤ 0: the run stops there.
    if (!(found.intensity->q > 0))
      throw AppError(CalcMessages::nonPositiveIntensity(found.intensity->q));
    if (!std::isfinite(found.intensity->q))
      throw AppError(QStringLiteral("单位面积雨水流量超出可计算的范围"));
  } catch (const std::exception &e) {
    found.intensity.reset();
    found.reason = Messages::withErrorPrefix(errorMessage(e));
  }
  return found;
}

double unitValue(const Intensity &intensity, IntensityUnit unit) {
  switch (unit) {
  case IntensityUnit::LSha:
    return intensity.q;
  case IntensityUnit::MmMin:
    return intensity.iMmMin;
  case IntensityUnit::MmH:
    return intensity.iMmH;
  case IntensityUnit::DepthMm:
    return intensity.iMmMin * intensity.t;
  }
  return 0;
}

QString usedFormula(const Intensity &intensity) {
  return intensity.source == Intensity::Source::Formula ? intensity.formula.A_显示公式
                                                        : QStringLiteral("暴雨强度表查值");
}

bool dependsOnDuration(const QString &coefficient) {
  return coefficient.contains(u't', Qt::CaseInsensitive);
}

// What `formula` gives at t and P, in its own unit.
double evaluateAt(const TFormulaObject &formula, double t, double P) {
  return evaluate(formula, P, t).value;
}

QString three(double value) {
  return QString::number(value, 'f', 3);
}

} // namespace

QStringList defaultTablePeriods() {
  return {"1", "2", "3", "5", "10", "20", "30", "50", "100"};
}

QStringList defaultTableDurations() {
  return {"5", "10", "15", "20", "30", "45", "60", "90", "120", "150", "180"};
}

QStringList parseNumberList(const QString &text, const QString &caption) {
  static const QRegularExpression separators(QStringLiteral("[\\s,，、;；]+"));
  const QStringList items = text.split(separators, Qt::SkipEmptyParts);
  if (items.isEmpty())
    throw AppError(Messages::ErrorPrefix + caption + QStringLiteral("为空"));
  for (const QString &item : items) {
    double v = 0;
    if (!parseNumber(item, v) || !(v > 0))
      throw AppError(Messages::ErrorPrefix + caption +
                     QStringLiteral("中的“%1”不是正数").arg(item));
  }
  return items;
}

IntensityTable buildIntensityTable(CalcSession &session, const FormulaSource &source,
                                   const QStringList &periods, const QStringList &durations,
                                   IntensityUnit unit) {
  IntensityTable table;
  table.periods = periods;
  table.durations = durations;
  table.unit = unit;
  for (const QString &t : durations) {
    QList<IntensityTableCell> row;
    row.reserve(periods.size());
    for (const QString &P : periods) {
      IntensityTableCell cell;
      const SourceIntensity found = intensityAt(session, source, P, t);
      if (found.intensity) {
        cell.computed = true;
        cell.value = unitValue(*found.intensity, unit);
        cell.formula = usedFormula(*found.intensity);
        if (found.intensity->source == Intensity::Source::Formula)
          cell.rangeWarnings = ValidityRanges::warnings(found.intensity->formula.range,
                                                        found.intensity->P, found.intensity->t);
      } else {
        cell.reason = found.reason;
      }
      row.append(cell);
    }
    table.cells.append(row);
  }
  return table;
}

QString formatTableValue(double value, int digits) {
  return value == 0 ? QStringLiteral("0") : formatSignificant(digits, 0, value);
}

QString intensityTableText(const IntensityTable &table, QChar separator, int digits) {
  QString text = QStringLiteral("t");
  for (const QString &P : table.periods)
    text += separator + P;
  text += CommonTexts::CRLF;
  for (qsizetype r = 0; r < table.durations.size(); ++r) {
    text += table.durations[r];
    for (const IntensityTableCell &cell : table.cells[r])
      text += separator + (cell.computed ? formatTableValue(cell.value, digits) : QString());
    text += CommonTexts::CRLF;
  }
  return text;
}

QString intensityUnitCaption(IntensityUnit unit) {
  switch (unit) {
  case IntensityUnit::LSha:
    return QStringLiteral("q (L/(s·ha))");
  case IntensityUnit::MmMin:
    return QStringLiteral("i (mm/min)");
  case IntensityUnit::MmH:
    return QStringLiteral("i (mm/h)");
  case IntensityUnit::DepthMm:
    return QStringLiteral("降雨量 (mm)");
  }
  return {};
}

void checkStormInputs(double duration, double step, double peakRatio) {
  if (!(duration > 0) || !std::isfinite(duration))
    throw AppError(Messages::ErrorPrefix + QStringLiteral("降雨总历时T应大于0"));
  if (!(step > 0) || !std::isfinite(step) || step != std::floor(step))
    throw AppError(Messages::ErrorPrefix + QStringLiteral("时间步长Δt应为正整数分钟"));
  if (duration != std::floor(duration) || std::fmod(duration, step) != 0)
    throw AppError(Messages::ErrorPrefix +
                   QStringLiteral("降雨总历时T（%1分钟）不是时间步长Δt（%2分钟）的整数倍")
                       .arg(formatGeneral(duration), formatGeneral(step)));
  if (!(peakRatio > 0 && peakRatio < 1))
    throw AppError(Messages::ErrorPrefix + QStringLiteral("雨峰位置系数r应在0与1之间（不含0和1）"));
}

PeakChoice choosePeak(const FormulaSource &source, double duration, std::optional<double> given) {
  PeakChoice choice;
  if (given) {
    choice.origin = PeakChoice::Origin::Given;
    choice.r = *given;
    choice.text = QStringLiteral("r=%1").arg(formatGeneral(*given));
    return choice;
  }
  if (const std::optional<PublishedPeak> published =
          publishedPeak(source.province, source.city, duration)) {
    choice.origin = PeakChoice::Origin::Published;
    choice.r = published->r;
    choice.text = published->caption();
    return choice;
  }
  choice.text = QStringLiteral("r=%1（默认）").arg(formatGeneral(DefaultPeakRatio));
  const QList<PublishedPeak> others = publishedPeaks(source.province, source.city);
  if (!others.isEmpty()) {
    QStringList items;
    for (const PublishedPeak &row : others)
      items << QStringLiteral("r=%1（%2，%3）")
                   .arg(formatGeneral(row.r), row.label, row.durationText());
    choice.note = QStringLiteral("%1公布的雨峰位置系数只适用于其他历时：%2")
                      .arg(others.first().city, items.join(u'、'));
  }
  return choice;
}

std::optional<ValidityRange> longestDurationRange(const CityFormulaList &list) {
  std::optional<ValidityRange> longest;
  for (const auto &record : list.CityFormulas)
    if (record && (!longest || record->range.tMax > longest->tMax))
      longest = record->range;
  return longest;
}

QString stormDurationRefusal(const CityFormulaList &list, double duration) {
  const std::optional<ValidityRange> longest = longestDurationRange(list);
  if (!longest || duration <= longest->tMax)
    return {};
  return QStringLiteral("降雨总历时T=%1分钟超出该城市各公式的适用范围（最长为%2～%3分钟）")
      .arg(formatGeneral(duration), formatGeneral(longest->tMin), formatGeneral(longest->tMax));
}

QString durationRangeWarning(const ValidityRange &range, double t) {
  if (range.containsT(t))
    return {};
  return QStringLiteral("注意：降雨历时t=%1分钟超出公式适用范围（%2～%3分钟），结果仅供参考")
      .arg(formatGeneral(t), formatGeneral(range.tMin), formatGeneral(range.tMax));
}

QString periodRangeWarning(const ValidityRange &range, double P) {
  if (range.containsP(P))
    return {};
  return QStringLiteral("注意：重现期P=%1年超出公式适用范围（%2～%3年），结果仅供参考")
      .arg(formatGeneral(P), formatGeneral(range.pMin), formatGeneral(range.pMax));
}

StormShape stormShapeAt(CalcSession &session, const FormulaSource &source, const QString &P,
                        double duration) {
  const SourceIntensity found = intensityAt(session, source, P, formatGeneral(duration));
  if (!found.intensity)
    throw AppError(found.reason);
  const Intensity &intensity = *found.intensity;
  // A table value has no formula of its own; the shape is then tried from the city's first
  // formula, the one that gives the table's source.
  const TFormulaObject *f =
      intensity.source == Intensity::Source::Formula ? &intensity.formula : found.tableFormula;
  if (!f)
    throw AppError(
        Messages::ErrorPrefix +
        QStringLiteral("本次暴雨强度取自暴雨强度表，没有公式 i=A/(t+b)^n，无法生成芝加哥雨型"));
  StormShape shape;
  shape.P = intensity.P;
  shape.formula = f->A_显示公式;
  shape.range = f->range;
  const CityFormulaList &list = session.state().FormulaList;
  const bool automatic = list.autoCity.has_value() && !source.mainOnly;
  if (automatic)
    shape.formulaSource =
        QStringLiteral("自动选择（P=%1，t=%2分钟）").arg(P, formatGeneral(duration)) +
        (f->A_condition.isEmpty() ? QString() : u'：' + readableCondition(f->A_condition));
  else if (list.selected >= 0 && list.selected < list.entries.size())
    shape.formulaSource = list.entries[list.selected].text;

  const std::int32_t type = f->Formula_Type;
  const bool style2 = (type & FormulaType::Style2) == FormulaType::Style2;
  const bool style1 = (type & FormulaType::Style1) == FormulaType::Style1;
  if (f->a1.trimmed() == QLatin1String("@") || (!style1 && !style2))
    throw AppError(Messages::ErrorPrefix +
                   QStringLiteral("所用公式不是 i=A/(t+b)^n 的形式，无法生成芝加哥雨型"));
  if (dependsOnDuration(f->a1) || dependsOnDuration(f->c) || dependsOnDuration(f->a1c) ||
      dependsOnDuration(f->b) || dependsOnDuration(f->n))
    throw AppError(
        Messages::ErrorPrefix +
        QStringLiteral("所用公式的参数随降雨历时变化，没有固定的 A、b、n，无法生成芝加哥雨型"));

  // The formula's own expression with the other parts neutralised gives each of A, b and n
  // exactly as the engine evaluates them (logarithm kind, signed b, coefficients in P).
  const double Pv = shape.P;
  TFormulaObject onlyA = *f;
  onlyA.b = QStringLiteral("0");
  onlyA.n = QStringLiteral("0");
  const double A = evaluateAt(onlyA, 1, Pv);
  TFormulaObject onlyB = *f;
  onlyB.a1 = QStringLiteral("1");
  onlyB.c = QStringLiteral("0");
  onlyB.a1c = QStringLiteral("0");
  onlyB.n = QStringLiteral("1");
  // 1/(t+b)^1 at t = 1000 is 1/(1000 + b), away from a zero base for any b of a real formula.
  const double b = 1 / evaluateAt(onlyB, 1000, Pv) - 1000;
  TFormulaObject onlyN = onlyB;
  onlyN.b = QStringLiteral("0");
  onlyN.n = f->n;
  const double n = -std::log10(evaluateAt(onlyN, 10, Pv));

  // The formula gives q, i in mm/min or i in mm/h; the storm is built in mm/min.
  double toMmMin = 1;
  if ((type & FormulaType::GivesI) == FormulaType::GivesI) {
    if ((type & FormulaType::UnitMask) == FormulaType::UnitMmH)
      toMmMin = 1.0 / 60;
  } else {
    toMmMin = 60.0 / 10000;
  }
  shape.A = A * toMmMin;
  shape.b = b;
  shape.n = n;
  // The shape must give what the engine gave at T; anything else is no A/(t+b)^n formula.
  const double engine = intensity.iMmMin;
  const double mine = shape.A / std::pow(duration + shape.b, shape.n);
  if (!std::isfinite(shape.A) || !std::isfinite(b) || !std::isfinite(n) || !(engine > 0) ||
      std::fabs(mine - engine) > 1e-9 * engine)
    throw AppError(Messages::ErrorPrefix +
                   QStringLiteral("所用公式不是 i=A/(t+b)^n 的形式，无法生成芝加哥雨型"));
  return shape;
}

double stormDepth(const StormShape &shape, double tau) {
  if (tau <= 0)
    return 0;
  return shape.A * tau / std::pow(tau + shape.b, shape.n);
}

DesignStorm chicagoStorm(const StormShape &shape, double duration, double step, double peakRatio) {
  checkStormInputs(duration, step, peakRatio);
  // The storm reaches down to τ = 0 at its peak, where t + b < 0 has no intensity.
  if (!(shape.b >= 0))
    throw AppError(
        Messages::ErrorPrefix +
        QStringLiteral("公式中 b = %1 小于0，雨峰附近历时的雨强没有定义，无法生成芝加哥雨型")
            .arg(formatGeneral(shape.b)));
  DesignStorm storm;
  storm.shape = shape;
  storm.duration = duration;
  storm.step = step;
  storm.peakRatio = peakRatio;
  const double r = peakRatio;
  const double tp = r * duration;
  const double total = stormDepth(shape, duration);
  // Cumulative depth from the start: the most intense τ minutes straddle the peak, r·τ of them
  // before it and (1 − r)·τ after.
  const auto cumulative = [&](double s) {
    if (s <= tp)
      return r * (total - stormDepth(shape, duration - s / r));
    return r * total + (1 - r) * stormDepth(shape, (s - tp) / (1 - r));
  };
  const int steps = int(std::lround(duration / step));
  storm.endMinutes.reserve(size_t(steps));
  storm.intensityMmH.reserve(size_t(steps));
  storm.depthMm.reserve(size_t(steps));
  storm.cumulativeMm.reserve(size_t(steps));
  double before = 0;
  for (int k = 1; k <= steps; ++k) {
    const double end = k * step;
    const double after = k == steps ? total : cumulative(end);
    const double depth = after - before;
    storm.endMinutes.push_back(end);
    storm.depthMm.push_back(depth);
    storm.intensityMmH.push_back(depth / step * 60);
    storm.cumulativeMm.push_back(after);
    if (depth / step * 60 > storm.peakIntensityMmH) {
      storm.peakIntensityMmH = depth / step * 60;
      storm.peakStep = k - 1;
    }
    before = after;
  }
  storm.totalDepth = total;
  for (const double depth : storm.depthMm)
    if (!std::isfinite(depth) || depth < 0)
      throw AppError(Messages::ErrorPrefix +
                     QStringLiteral("所用公式在雨峰附近没有有限的雨强，无法生成芝加哥雨型"));
  return storm;
}

DesignStorm buildDesignStorm(CalcSession &session, const FormulaSource &source, const QString &P,
                             double duration, double step, double peakRatio,
                             Extrapolation extrapolation) {
  checkStormInputs(duration, step, peakRatio);
  if (extrapolation == Extrapolation::Refuse)
    if (const QString refusal = stormDurationRefusal(session.state().FormulaList, duration);
        !refusal.isEmpty())
      throw AppError(Messages::ErrorPrefix + refusal);
  DesignStorm storm =
      chicagoStorm(stormShapeAt(session, source, P, duration), duration, step, peakRatio);
  // The return period as given: a city's conversion of it is no concern of the reader's.
  double givenP = storm.shape.P;
  parseNumber(P, givenP);
  for (const QString &warning : {durationRangeWarning(storm.shape.range, duration),
                                 periodRangeWarning(storm.shape.range, givenP)})
    if (!warning.isEmpty())
      storm.warnings << warning;
  return storm;
}

QString designStormTable(const DesignStorm &storm) {
  QString text = QStringLiteral("t_min\ti_mmh\tdepth_mm\tcumulative_mm\n");
  for (size_t k = 0; k < storm.endMinutes.size(); ++k)
    text += formatGeneral(storm.endMinutes[k]) + u'\t' + three(storm.intensityMmH[k]) + u'\t' +
            three(storm.depthMm[k]) + u'\t' + three(storm.cumulativeMm[k]) + u'\n';
  return text;
}

QString designStormCsv(const DesignStorm &storm) {
  QString text =
      QStringLiteral("时间(min),雨强(mm/h),降雨量(mm),累计降雨量(mm)") + CommonTexts::CRLF;
  for (size_t k = 0; k < storm.endMinutes.size(); ++k)
    text += formatGeneral(storm.endMinutes[k]) + u',' + three(storm.intensityMmH[k]) + u',' +
            three(storm.depthMm[k]) + u',' + three(storm.cumulativeMm[k]) + CommonTexts::CRLF;
  return text;
}

QString swmmTime(double minutes) {
  const long long whole = std::llround(minutes);
  return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString designStormSwmm(const DesignStorm &storm, const QString &name) {
  QString series = name.trimmed();
  // A SWMM name is one token: spaces would split the line, ';' starts a comment, '"' quotes.
  static const QRegularExpression forbidden(QStringLiteral("[\\s;\"]"));
  series.replace(forbidden, QStringLiteral("_"));
  if (series.isEmpty())
    series = QStringLiteral("Chicago");
  QString text;
  text += QStringLiteral("[RAINGAGES]\n");
  text += QStringLiteral(";;Name           Format    Interval SCF      Source\n");
  text +=
      QStringLiteral("RG_%1 INTENSITY %2 1.0 TIMESERIES %1\n\n").arg(series, swmmTime(storm.step));
  text += QStringLiteral("[TIMESERIES]\n");
  text += QStringLiteral(";;Name           Date       Time       Value\n");
  // A rain gage's value holds from its time stamp for one interval, so each step is written at
  // its start; a zero at the end closes the storm.
  for (size_t k = 0; k < storm.endMinutes.size(); ++k)
    text +=
        QStringLiteral("%1 %2 %3\n")
            .arg(series, swmmTime(storm.endMinutes[k] - storm.step), three(storm.intensityMmH[k]));
  text += QStringLiteral("%1 %2 %3\n").arg(series, swmmTime(storm.duration), three(0));
  return text;
}
