#include "storm/design_storm.h"

#include "common/app_error.h"
#include "common/number_format.h"
#include "engine/calc_fields.h"
#include "engine/calc_messages.h"
#include "engine/intensity.h"
#include "presentation/condition_text.h"
#include "session/calc_session.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// The calculation state as the main window left it; every engine run here restores it, so the
// window's formula list, panel and results are what the window last showed.
class StateKeeper {
public:
  explicit StateKeeper(StormCalcState &state)
      : m_state(state), m_allData(state.AllData), m_calcText(state.CalcText),
        m_spare(state.SpareFormula), m_current(state.CurrentFormula), m_panel(state.Panel),
        m_entries(state.FormulaList.entries), m_selected(state.FormulaList.selected),
        m_dropDown(state.FormulaList.dropDownEnabled),
        m_commands(state.FormulaList.commandsEnabled),
        m_panelVisible(state.FormulaList.panelVisible), m_notice(state.FormulaList.notice),
        m_repeatYears(state.FormulaList.repeatYears),
        m_repeatList(state.FormulaList.showRepeatYearList) {}
  ~StateKeeper() {
    m_state.AllData = m_allData;
    m_state.CalcText = m_calcText;
    m_state.SpareFormula = m_spare;
    m_state.CurrentFormula = m_current;
    m_state.Panel = m_panel;
    CityFormulaList &list = m_state.FormulaList;
    list.entries = m_entries;
    list.selected = m_selected;
    list.dropDownEnabled = m_dropDown;
    list.commandsEnabled = m_commands;
    list.panelVisible = m_panelVisible;
    list.notice = m_notice;
    list.repeatYears = m_repeatYears;
    list.showRepeatYearList = m_repeatList;
  }
  StateKeeper(const StateKeeper &) = delete;
  StateKeeper &operator=(const StateKeeper &) = delete;

  // Every run starts from the list as the window left it: the engine may select or rename
  // entries on the way.
  void reset() {
    m_state.FormulaList.entries = m_entries;
    m_state.FormulaList.selected = m_selected;
  }

private:
  StormCalcState &m_state;
  TAllData m_allData;
  QString m_calcText;
  TFormulaObject m_spare;
  TFormulaObject *m_current;
  FormulaPanelState m_panel;
  QList<FormulaListEntry> m_entries;
  int m_selected;
  bool m_dropDown, m_commands, m_panelVisible;
  QString m_notice;
  QStringList m_repeatYears;
  bool m_repeatList;
};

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

// Why a run left no intensity, in the words the window would use.
QString failureReason(const CalcOutcome &outcome) {
  switch (outcome.status) {
  case CalcOutcome::Status::InputRejected:
    return outcome.balloonText;
  case CalcOutcome::Status::Refused:
  case CalcOutcome::Status::Failed:
    return outcome.messageText;
  case CalcOutcome::Status::Skipped:
  case CalcOutcome::Status::Finished:
    break;
  }
  return Messages::ErrorPrefix + CalcMessages::NoFormula;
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
  StateKeeper keeper(session.state());
  for (const QString &t : durations) {
    QList<IntensityTableCell> row;
    row.reserve(periods.size());
    for (const QString &P : periods) {
      keeper.reset();
      IntensityTableCell cell;
      try {
        const CalcOutcome outcome = session.calculateIntensity(intensityInputs(source, P, t));
        if (outcome.intensity && outcome.status == CalcOutcome::Status::Finished) {
          cell.computed = true;
          cell.value = unitValue(*outcome.intensity, unit);
          cell.formula = usedFormula(*outcome.intensity);
        } else {
          cell.reason = failureReason(outcome);
        }
      } catch (const AppError &e) {
        cell.reason = e.message();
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

StormShape stormShapeAt(CalcSession &session, const FormulaSource &source, const QString &P,
                        double duration) {
  StateKeeper keeper(session.state());
  const CalcOutcome outcome =
      session.calculateIntensity(intensityInputs(source, P, formatGeneral(duration)));
  if (!outcome.intensity || outcome.status != CalcOutcome::Status::Finished)
    throw AppError(failureReason(outcome));
  const Intensity &intensity = *outcome.intensity;
  const StormCalcState &state = session.state();
  // A table value has no formula of its own; the shape is then tried from the city's first
  // formula, the one that gives the table's source.
  const TFormulaObject *f =
      intensity.source == Intensity::Source::Formula ? &intensity.formula : state.CurrentFormula;
  if (!f)
    throw AppError(
        Messages::ErrorPrefix +
        QStringLiteral("本次暴雨强度取自暴雨强度表，没有公式 i=A/(t+b)^n，无法生成芝加哥雨型"));
  StormShape shape;
  shape.P = intensity.P;
  shape.formula = f->A_显示公式;
  const CityFormulaList &list = state.FormulaList;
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
                             double duration, double step, double peakRatio) {
  checkStormInputs(duration, step, peakRatio);
  return chicagoStorm(stormShapeAt(session, source, P, duration), duration, step, peakRatio);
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
