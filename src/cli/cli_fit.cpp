#include "cli/cli_fit.h"

#include "catalogue/name_resolution.h"
#include "cli/cli_command.h"
#include "cli/cli_drawing.h"
#include "cli/cli_session.h"
#include "common/app_error.h"
#include "common/app_folders.h"
#include "common/number_format.h"
#include "common/text_file.h"
#include "engine/calc_fields.h"
#include "engine/formula_expression.h"
#include "fit/fit_report_text.h"
#include "fit/formula_fit.h"
#include "fit/frequency_analysis.h"
#include "fit/intensity_table.h"
#include "fit/workbook_cells.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <optional>

const char *const fitUsageText =
    "  linsuan-cli fit TABLE.csv [--unit q|mmmin|mmh|mm] [--style 1|2] [--pm]\n"
    "                  [--check PROVINCE CITY [--formula K] [--main-only]]\n"
    "                  [--records [--sampling max|multiple] [--periods LIST]] [--report OUT.pdf]\n";

namespace {

struct FitUsageError {
  QString message;
};

struct FitOptions {
  QString file;
  TableUnit unit = TableUnit::LitresPerSecondHectare;
  bool unitGiven = false;
  FormulaStyle style = FormulaStyle::Style1;
  PeriodBasis basis = PeriodBasis::AsGiven;
  std::optional<QStringList> check; // province, city
  int formula = 0;                  // 0: as the city lists it
  bool mainOnly = false;
  bool records = false;
  Sampling sampling = Sampling::AnnualMaximum;
  QList<double> periods = defaultRecordPeriods();
  QString report;
};

QString value(const QStringList &args, int &i) {
  if (i + 1 >= args.size())
    throw FitUsageError{QStringLiteral("缺少 %1 的值 / missing value of %1").arg(args[i])};
  return args[++i];
}

FitOptions parseOptions(const QStringList &args) {
  FitOptions o;
  QStringList given;
  QStringList positional;
  for (int i = 1; i < args.size(); ++i) {
    const QString &a = args[i];
    if (!a.startsWith(QStringLiteral("--"))) {
      positional.append(a);
      continue;
    }
    if (given.contains(a))
      throw FitUsageError{QStringLiteral("选项重复 / option given twice: %1").arg(a)};
    given.append(a);
    if (a == QLatin1String("--unit")) {
      if (!unitFromOptionName(value(args, i), o.unit))
        throw FitUsageError{QStringLiteral("未知单位 / unknown unit: %1").arg(args[i])};
      o.unitGiven = true;
    } else if (a == QLatin1String("--style")) {
      const QString s = value(args, i);
      if (s != QLatin1String("1") && s != QLatin1String("2"))
        throw FitUsageError{QStringLiteral("--style 只能是 1 或 2 / --style must be 1 or 2")};
      o.style = s == QLatin1String("1") ? FormulaStyle::Style1 : FormulaStyle::Style2;
    } else if (a == QLatin1String("--pm")) {
      o.basis = PeriodBasis::AnnualMaximumToExceedance;
    } else if (a == QLatin1String("--check")) {
      const QString province = value(args, i);
      o.check = QStringList{province, value(args, i)};
    } else if (a == QLatin1String("--formula")) {
      bool ok = false;
      o.formula = value(args, i).toInt(&ok);
      if (!ok || o.formula < 1)
        throw FitUsageError{
            QStringLiteral("--formula 需要正整数 / --formula needs a positive integer")};
    } else if (a == QLatin1String("--main-only")) {
      o.mainOnly = true;
    } else if (a == QLatin1String("--records")) {
      o.records = true;
    } else if (a == QLatin1String("--sampling")) {
      const QString s = value(args, i);
      if (s != QLatin1String("max") && s != QLatin1String("multiple"))
        throw FitUsageError{QStringLiteral(
            "--sampling 只能是 max 或 multiple / --sampling must be max or multiple")};
      o.sampling = s == QLatin1String("max") ? Sampling::AnnualMaximum : Sampling::AnnualMultiple;
    } else if (a == QLatin1String("--periods")) {
      o.periods.clear();
      for (const QString &item : value(args, i).split(u',', Qt::SkipEmptyParts)) {
        double P = 0;
        if (!parseNumber(item.trimmed(), P) || !(P > 0))
          throw FitUsageError{
              QStringLiteral("--periods 的值不是正数 / --periods: not a positive number: %1")
                  .arg(item)};
        if (!o.periods.isEmpty() && !(P > o.periods.last()))
          throw FitUsageError{QStringLiteral("--periods 应递增 / --periods must increase")};
        o.periods.append(P);
      }
      if (o.periods.isEmpty())
        throw FitUsageError{QStringLiteral("缺少 --periods 的值 / missing value of --periods")};
    } else if (a == QLatin1String("--report")) {
      o.report = value(args, i);
    } else {
      throw FitUsageError{QStringLiteral("未知选项 / unknown option: %1").arg(a)};
    }
  }
  if (positional.size() != 1)
    throw FitUsageError{QStringLiteral("参数个数不对 / wrong number of arguments")};
  o.file = positional.front();
  if ((o.formula > 0 || o.mainOnly) && !o.check)
    throw FitUsageError{QStringLiteral(
        "--formula、--main-only 只用于 --check / --formula, --main-only go with --check")};
  if (given.contains(QStringLiteral("--sampling")) && !o.records)
    throw FitUsageError{
        QStringLiteral("--sampling 只用于 --records / --sampling goes with --records")};
  if (given.contains(QStringLiteral("--periods")) && !o.records)
    throw FitUsageError{
        QStringLiteral("--periods 只用于 --records / --periods goes with --records")};
  if (o.check && o.records)
    throw FitUsageError{QStringLiteral(
        "--check 需要表格，不能与 --records 同用 / --check takes a table, not --records")};
  // Records are rainfall depths unless said otherwise; a table is in q, as `table` writes it.
  if (o.records && !o.unitGiven)
    o.unit = TableUnit::DepthMm;
  return o;
}

QString readInput(const QString &path) {
  if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
    return readWorkbookAsText(path);
  return readTextFile(path).text;
}

// The catalogue formula's intensities at the table's cells, as `table` computes them.
QList<QList<double>> catalogueIntensities(CliSession &session, const FitOptions &o,
                                          const StormTable &table, QString &formulaText) {
  const NameResolution province = resolveName(session.provinces(), o.check->at(0));
  if (!province.found())
    throw AppError(Messages::ErrorPrefix +
                   unresolvedProvinceText(o.check->at(0), province.candidates));
  const NameResolution city = resolveName(session.cities(province.name), o.check->at(1));
  if (!city.found())
    throw AppError(Messages::ErrorPrefix +
                   unresolvedCityText(province.name, o.check->at(1), city.candidates));
  session.listCity(province.name, city.name, o.mainOnly);
  if (!session.warning().isEmpty())
    err(session.warning() + u'\n');
  if (o.formula > 0)
    session.selectEntry(o.formula);
  const int selected = session.state().FormulaList.selected;
  QList<QList<double>> values;
  QStringList formulas;
  for (int k = 0; k < table.periodCount(); ++k) {
    QList<double> column;
    for (int j = 0; j < table.durationCount(); ++j) {
      session.state().FormulaList.selected = selected;
      CalcInputs in = defaultInputs(CalcType::RoofSingle);
      in.calcByInner = true;
      in.EditRepeatYear = QString::number(table.periods[k], 'g', 12);
      in.EditStormTime = QString::number(table.durations[j], 'g', 12);
      in.province = province.name;
      in.city = city.name;
      in.showMainFOnly = session.mainOnly();
      const CalcOutcome outcome = session.run(in, false);
      if (outcome.status == CalcOutcome::Status::InputRejected)
        throw AppError(outcome.balloonText);
      if (outcome.status != CalcOutcome::Status::Finished)
        throw AppError(outcome.messageText);
      if (!outcome.intensity)
        throw AppError(Messages::ErrorPrefix + QStringLiteral("没有对应的公式（P=%1，t=%2）")
                                                   .arg(in.EditRepeatYear, in.EditStormTime));
      column.append(outcome.intensity->iMmMin);
      if (const TFormulaObject *f = session.state().CurrentFormula) {
        if (!formulas.contains(f->A_显示公式))
          formulas.append(f->A_显示公式);
      }
    }
    values.append(column);
  }
  formulaText = province.name + u'-' + city.name + u'\t' + formulas.join(QStringLiteral("；"));
  return values;
}

int run(const QStringList &args) {
  const FitOptions o = parseOptions(args);
  const QString text = readInput(o.file);
  std::optional<FrequencyAnalysis> analysis;
  StormTable table;
  if (o.records) {
    const RainfallRecords records = parseRainfallRecords(text, o.unit, o.sampling);
    analysis = analyseRecords(records, o.sampling, o.periods);
    table = analysis->table;
    out(recordsAnalysisText(*analysis));
  } else {
    table = parseIntensityTable(text, o.unit);
  }
  const TableUnit tableUnit = o.records ? TableUnit::MmPerMinute : o.unit;

  if (o.check) {
    CliSession session(AppFolders::exeFolder());
    if (const QString warning = session.customFormulaWarning(); !warning.isEmpty())
      err(warning + u'\n');
    QString formula;
    const QList<QList<double>> computed = catalogueIntensities(session, o, table, formula);
    const ErrorStatistics statistics = compareWithTable(table, computed);
    out(QStringLiteral("公式\t") + formula + u'\n');
    out(statisticsText(table, statistics));
    if (!o.report.isEmpty())
      Drawing::writeCheckReportPdf(o.report, QFileInfo(o.file).fileName(), table, tableUnit,
                                   formula, statistics);
    return 0;
  }

  const TableFit fit = fitTable(table, o.style, tableUnit, o.basis);
  out(fitText(table, tableUnit, fit));
  if (fit.total.outcome != FitOutcome::Converged) {
    err(Messages::ErrorPrefix +
        QStringLiteral("总公式的拟合%1，未给出公式。\n").arg(fitOutcomeText(fit.total.outcome)));
    return 1;
  }
  if (!o.report.isEmpty())
    Drawing::writeFitReportPdf(o.report, QFileInfo(o.file).fileName(), table, tableUnit, fit,
                               analysis ? &*analysis : nullptr);
  if (!fit.converged()) {
    err(Messages::ErrorPrefix + QStringLiteral("有单一重现期公式的拟合未收敛（见上表）。\n"));
    return 1;
  }
  return 0;
}

} // namespace

int runFitCommand() {
  const QStringList args = QCoreApplication::arguments().mid(1);
  if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
    out(QStringLiteral("用法 / Usage:\n") + QString::fromUtf8(fitUsageText));
    return 0;
  }
  try {
    return run(args);
  } catch (const InputError &e) {
    err(e.message + u'\n');
    return 1;
  } catch (const FitUsageError &e) {
    err(e.message + QStringLiteral("\n用法 / usage:\n") + QString::fromUtf8(fitUsageText));
    return 2;
  } catch (const std::exception &e) {
    const QString m = errorMessage(e);
    err(Messages::withErrorPrefix(m) + u'\n');
    return 1;
  }
}
