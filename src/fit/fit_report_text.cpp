#include "fit/fit_report_text.h"

QString fixedText(double value, int decimals) {
  QString text = QString::number(value, 'f', decimals);
  if (text.startsWith(u'-') && text.count(u'0') == text.size() - 2) // "-0.000"
    text.remove(0, 1);
  return text;
}

QString styleName(FormulaStyle style) {
  return style == FormulaStyle::Style1 ? QStringLiteral("样式一") : QStringLiteral("样式二");
}

QString statisticsText(const StormTable &table, const ErrorStatistics &s) {
  QString text = QStringLiteral("P\t绝对均方差(mm/min)\t相对均方差(%)\n");
  for (int k = 0; k < table.periodCount(); ++k)
    text += QString::number(table.periods[k], 'g', 12) + u'\t' + fixedText(s.absoluteRms[k], 4) +
            u'\t' + fixedText(s.relativeRms[k] * 100, 2) + u'\n';
  text += (s.averagedOverVerdictPeriods ? QStringLiteral("平均(2～20年)\t")
                                        : QStringLiteral("平均(全部重现期)\t")) +
          fixedText(s.meanAbsoluteRms, 4) + u'\t' + fixedText(s.meanRelativeRms * 100, 2) + u'\n';
  text += QStringLiteral("结论\t") + verdictText(s) + u'\n';
  return text;
}

QString fitText(const StormTable &table, TableUnit tableUnit, const TableFit &fit) {
  const double factor = coefficientFactor(fit.formulaUnit);
  QString text;
  text +=
      QStringLiteral("表格\t%1个重现期 × %2个降雨历时，单位 %3%4\n")
          .arg(table.periodCount())
          .arg(table.durationCount())
          .arg(unitText(tableUnit),
               fit.basis == PeriodBasis::AsGiven
                   ? QString()
                   : QStringLiteral("；表中 P 为年最大值法 P_M，公式用 P_E=1/(lnP_M−ln(P_M−1))"));
  const TotalFormula &t = fit.total;
  text += QStringLiteral("拟合\t%1（Levenberg–Marquardt，%2次计算）\n")
              .arg(fitOutcomeText(t.outcome))
              .arg(t.evaluations);
  if (t.outcome == FitOutcome::Converged) {
    text += QStringLiteral("总公式\t") + totalFormulaText(fit) + QStringLiteral("\t") +
            styleName(t.style) + u'\n';
    const QString a1Name = fit.formulaUnit == TableUnit::LitresPerSecondHectare
                               ? QStringLiteral("167A1")
                               : QStringLiteral("A1");
    const double c = t.style == FormulaStyle::Style1 ? t.C : t.C * factor;
    text += QStringLiteral("系数\t%1=%2\t%3=%4\tb=%5\tn=%6\n")
                .arg(a1Name, fixedText(roundCoefficient(t.A1 * factor), CoefficientDecimals),
                     t.style == FormulaStyle::Style1
                         ? QStringLiteral("C")
                         : (fit.formulaUnit == TableUnit::LitresPerSecondHectare
                                ? QStringLiteral("167A1C")
                                : QStringLiteral("C")),
                     fixedText(roundCoefficient(c), CoefficientDecimals),
                     fixedText(roundCoefficient(t.b), CoefficientDecimals),
                     fixedText(roundCoefficient(t.n), CoefficientDecimals));
  }
  text += QStringLiteral("单一重现期公式\nP\t公式\t绝对均方差(mm/min)\t相对均方差(%)\t拟合\n");
  for (int k = 0; k < fit.periodFormulas.size(); ++k) {
    const PeriodFormula &p = fit.periodFormulas[k];
    const bool ok = p.outcome == FitOutcome::Converged;
    text += QString::number(p.period, 'g', 12) + u'\t' +
            (ok ? periodFormulaText(fit, k) : QStringLiteral("—")) + u'\t' +
            (ok ? fixedText(fit.periodAbsoluteRms[k], 4) : QStringLiteral("—")) + u'\t' +
            (ok ? fixedText(fit.periodRelativeRms[k] * 100, 2) : QStringLiteral("—")) + u'\t' +
            fitOutcomeText(p.outcome) + u'\n';
  }
  if (t.outcome == FitOutcome::Converged) {
    text += QStringLiteral("总公式误差\n");
    text += statisticsText(table, fit.statistics);
  }
  return text;
}

QString recordsAnalysisText(const FrequencyAnalysis &a) {
  QString text =
      QStringLiteral("降雨资料\t%1年，%2，%3个降雨历时\n")
          .arg(a.years)
          .arg(a.sampling == Sampling::AnnualMaximum
                   ? QStringLiteral("年最大值法")
                   : QStringLiteral("年多个样法（每年取%1个）").arg(MultipleSamplesPerYear))
          .arg(a.durations.size());
  text += QStringLiteral(
      "t(分钟)\t样本数\t均值(mm/min)\tCv\tCs(适线)\t皮尔逊Ⅲ型离差\t耿贝尔 u\t耿贝尔 α\t"
      "耿贝尔离差\t指数 x0\t指数 β\t指数离差\n");
  for (const DurationAnalysis &d : a.durations) {
    const CurveParameters &p3 = d.curves[0].parameters;
    const CurveParameters &g = d.curves[1].parameters;
    const CurveParameters &e = d.curves[2].parameters;
    text += QString::number(d.duration, 'g', 12) + u'\t' + QString::number(d.sample.size()) +
            u'\t' + fixedText(p3.mean, 4) + u'\t' + fixedText(p3.cv, 3) + u'\t' +
            fixedText(p3.cs, 3) +
            (d.curves[0].converged ? QString() : QStringLiteral("(适线未收敛，取矩法)")) + u'\t' +
            fixedText(d.curves[0].absoluteRms, 4) + u'\t' + fixedText(g.location, 4) + u'\t' +
            fixedText(g.scale, 4) + u'\t' + fixedText(d.curves[1].absoluteRms, 4) + u'\t' +
            fixedText(e.location, 4) + u'\t' + fixedText(e.scale, 4) + u'\t' +
            fixedText(d.curves[2].absoluteRms, 4) + u'\n';
  }
  text += QStringLiteral("平均离差(mm/min)\t皮尔逊Ⅲ型 %1\t耿贝尔 %2\t指数 %3\n")
              .arg(fixedText(a.meanAbsoluteRms[0], 4), fixedText(a.meanAbsoluteRms[1], 4),
                   fixedText(a.meanAbsoluteRms[2], 4));
  text += QStringLiteral("选用\t%1分布（平均离差最小）\n").arg(distributionName(a.chosen));
  text += QStringLiteral("查算表(mm/min)\n") +
          intensityTableCsv(a.table, TableUnit::MmPerMinute, 4).replace(u',', u'\t');
  return text;
}
