// The range of P and t each shipped formula holds for, and what the calculation says when a
// formula is used outside it: one line in the text per P or t left, at the bounds in both
// directions, an item of the check block, and nothing changed in the result.
#include "build_settings.h"
#include "catalogue/city_formula_list.h"
#include "catalogue/formula_database.h"
#include "catalogue/validity_range.h"
#include "engine/formula_condition.h"
#include "engine/intensity.h"
#include "session/calc_session.h"
#include "test_registry.h"
#include "test_support.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <sqlite3.h>

namespace {

// Every storm row with its range columns, hidden ones too, straight from the packaged database.
struct RangeRow {
  QString id, city, condition, basis;
  bool hasRange = false;
  ValidityRange range;
};

QList<RangeRow> allRangeRows(const QString &path) {
  QList<RangeRow> rows;
  sqlite3 *db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  const QByteArray key(BuildSettings::DatabasePassword);
  sqlite3_key(db, key.constData(), int(key.size()));
  sqlite3_stmt *stmt = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT id, city, condition, p_min, p_max, t_min, t_max, range_basis "
                     "FROM storm",
                     -1, &stmt, nullptr);
  const auto text = [&](int col) {
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
    return p ? QString::fromUtf8(p) : QString();
  };
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    RangeRow r;
    r.id = text(0);
    r.city = text(1);
    r.condition = text(2);
    r.basis = text(7);
    r.hasRange = true;
    for (int col = 3; col <= 6; ++col)
      r.hasRange = r.hasRange && sqlite3_column_type(stmt, col) != SQLITE_NULL;
    r.range.pMin = sqlite3_column_double(stmt, 3);
    r.range.pMax = sqlite3_column_double(stmt, 4);
    r.range.tMin = sqlite3_column_double(stmt, 5);
    r.range.tMax = sqlite3_column_double(stmt, 6);
    r.range.isDefault = r.basis == QLatin1String("default");
    rows.append(r);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

const ValidityRange Defaults{1, 100, 5, 180, true};

} // namespace

Q_DECLARE_METATYPE(RangeRow)
Q_DECLARE_METATYPE(ValidityRange)

class TestValidityRanges : public QObject {
  Q_OBJECT

  QTemporaryDir m_exeFolder;
  std::unique_ptr<CalcSession> m_session; // the packaged catalogue, no custom files

  const TFormulaObject *record(const QString &province, const QString &city, const QString &id) {
    m_session->listCity(province, city, false);
    for (const auto &f : m_session->state().FormulaList.CityFormulas)
      if (f->id == id)
        return f.get();
    return nullptr;
  }

  // The outdoor estimate of 天津 (a formula of the default range) at P and t.
  CalcOutcome estimate(const QString &P, const QString &t, bool checks = false) {
    m_session->listCity(QStringLiteral("天津"), QStringLiteral("天津"), false);
    CalcInputs in;
    in.calcType = CalcType::OutdoorEstimate;
    in.province = QStringLiteral("天津");
    in.city = QStringLiteral("天津");
    in.EditRepeatYear = P;
    in.EditStormTime = t;
    in.EditFlowArea = QStringLiteral("5000");
    in.EditRunoffCoefficient = QStringLiteral("0.6");
    in.EditFlowK = QStringLiteral("1");
    in.EditPipeNum = QStringLiteral("1");
    in.EditHengGuanPoDu = QStringLiteral("3");
    in.EditXuanDiaoGuanPoDu = QStringLiteral("10");
    in.pipeMaterial = m_session->database().pipes()[7].pipeName;
    in.calcByInner = true;
    in.standardChecks = checks;
    return m_session->calculate(in);
  }

private Q_SLOTS:
  void initTestCase() {
    CalcSession::Sources sources;
    sources.exeFolder = m_exeFolder.path() + u'/';
    sources.measure = [](const QString &s) { return int(s.size()); };
    m_session = std::make_unique<CalcSession>(sources);
    m_session->openOrThrow();
  }
  void cleanupTestCase() { m_session.reset(); }

  // Every row of the shipped catalogue states a range, sane and in agreement with its condition:
  // a "P=5" row's period lies inside its range; any other condition holds just inside each corner
  // of it (so the range never reaches where the row's condition sends P or t elsewhere).
  void everyShippedRowHasASaneRange_data() {
    QTest::addColumn<RangeRow>("row");
    const QList<RangeRow> rows = allRangeRows(m_session->databaseFileName());
    QVERIFY(rows.size() > 200);
    for (const RangeRow &r : rows)
      QTest::newRow(qPrintable(r.id + u' ' + r.city)) << r;
  }
  void everyShippedRowHasASaneRange() {
    QFETCH(RangeRow, row);
    QVERIFY(row.hasRange);
    const ValidityRange &r = row.range;
    QVERIFY2(QStringList({"stated", "partly", "default"}).contains(row.basis),
             qPrintable(row.basis));
    QVERIFY(r.pMin < r.pMax && r.tMin < r.tMax);
    QVERIFY(r.pMin >= 0.25 && r.pMax <= 1000);
    QVERIFY(r.tMin >= 1 && r.tMax <= 2880);
    if (row.basis == QLatin1String("default"))
      QCOMPARE(r, Defaults);
    if (row.condition.startsWith(QLatin1String("P="))) {
      const double period = row.condition.mid(2).toDouble();
      QVERIFY(r.containsP(period));
      return;
    }
    const double dp = (r.pMax - r.pMin) * 1e-6;
    const double dt = (r.tMax - r.tMin) * 1e-6;
    for (double p : {r.pMin + dp, r.pMax - dp})
      for (double t : {r.tMin + dt, r.tMax - dt})
        QVERIFY2(conditionHolds(row.condition, p, t),
                 qPrintable(QStringLiteral("%1 at P=%2, t=%3").arg(row.condition).arg(p).arg(t)));
  }

  // A user's own formula states its range in the four fields after the nine; a line of an older
  // file states none. Both reach the record the calculation uses.
  void customFormulasCarryTheirRange() {
    const QStringList lines{QStringLiteral("50001|西藏|拉萨|4369|2001|0.811||8|0.711|2|50|5|1440"),
                            QStringLiteral("50002|西藏|拉萨|4369|1602|1.037||11.593|0.681")};
    CityFormulaList list;
    buildCityFormulaList(list, m_session->database(), lines, QStringLiteral("西藏"),
                         QStringLiteral("拉萨"), false);
    QCOMPARE(list.CityFormulas.size(), std::size_t(2));
    QCOMPARE(list.CityFormulas[0]->range, (ValidityRange{2, 50, 5, 1440, false}));
    QCOMPARE(list.CityFormulas[1]->range, Defaults);
    QCOMPARE(ValidityRanges::warnings(list.CityFormulas[0]->range, 3, 600), QStringList());
    QCOMPARE(ValidityRanges::warnings(list.CityFormulas[1]->range, 3, 600).size(), 1);
  }

  // The ranges reach the records the program computes with, as the sources give them.
  void recordsCarryTheirRanges_data() {
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("id");
    QTest::addColumn<ValidityRange>("range");
    QTest::newRow("长沙 P ≤ 10") << "湖南"
                                 << "长沙"
                                 << "5151" << ValidityRange{2, 10, 5, 180, false};
    QTest::newRow("长沙 P > 10") << "湖南"
                                 << "长沙"
                                 << "5152" << ValidityRange{10, 100, 5, 180, false};
    QTest::newRow("海口市 I") << "海南"
                              << "海口市"
                              << "1502" << ValidityRange{2, 10, 5, 180, false};
    QTest::newRow("海口市 II") << "海南"
                               << "海口市"
                               << "1503" << ValidityRange{2, 100, 5, 1440, false};
    QTest::newRow("成都 long") << "四川"
                               << "成都"
                               << "5162" << ValidityRange{2, 100, 180, 1440, false};
    QTest::newRow("郑州 to 1440") << "河南"
                                  << "郑州"
                                  << "5141" << ValidityRange{1, 100, 5, 1440, false};
    QTest::newRow("广州 band") << "广东"
                               << "广州中心城区"
                               << "2002" << ValidityRange{10, 100, 5, 180, false};
    QTest::newRow("天津 default") << "天津"
                                  << "天津"
                                  << "5011" << Defaults;
  }
  void recordsCarryTheirRanges() {
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QString, id);
    QFETCH(ValidityRange, range);
    const TFormulaObject *f = record(province, city, id);
    QVERIFY(f);
    QCOMPARE(f->range, range);
  }

  // One line per P or t outside the range, placed after the formula's header; the result is
  // the same as without it. The bounds belong to the range.
  void textSaysWhenPOrTLeaveTheRange_data() {
    QTest::addColumn<QString>("P");
    QTest::addColumn<QString>("t");
    QTest::addColumn<QStringList>("warnings");
    const QString tLine =
        QStringLiteral("注意：降雨历时t=%1分钟超出公式适用范围（5～180分钟），结果仅供参考");
    const QString pLine =
        QStringLiteral("注意：重现期P=%1年超出公式适用范围（1～100年），结果仅供参考");
    QTest::newRow("t = 180 inside") << "3"
                                    << "180" << QStringList();
    QTest::newRow("t = 180.01 outside") << "3"
                                        << "180.01" << QStringList{tLine.arg("180.01")};
    QTest::newRow("t = 5 inside") << "3"
                                  << "5" << QStringList();
    QTest::newRow("t = 4.99 outside") << "3"
                                      << "4.99" << QStringList{tLine.arg("4.99")};
    QTest::newRow("t = 600 outside") << "3"
                                     << "600" << QStringList{tLine.arg("600")};
    QTest::newRow("P = 1 inside") << "1"
                                  << "10" << QStringList();
    QTest::newRow("P = 0.99 outside") << "0.99"
                                      << "10" << QStringList{pLine.arg("0.99")};
    QTest::newRow("P = 100 inside") << "100"
                                    << "10" << QStringList();
    QTest::newRow("P = 100.5 outside") << "100.5"
                                       << "10" << QStringList{pLine.arg("100.5")};
    QTest::newRow("both outside") << "200"
                                  << "1440" << QStringList{pLine.arg("200"), tLine.arg("1440")};
  }
  void textSaysWhenPOrTLeaveTheRange() {
    QFETCH(QString, P);
    QFETCH(QString, t);
    QFETCH(QStringList, warnings);
    const CalcOutcome out = estimate(P, t);
    QCOMPARE(out.status, CalcOutcome::Status::Finished);
    QVERIFY(out.intensityComputed);
    const QStringList lines = out.memoText.split(QStringLiteral("\r\n"));
    QStringList found;
    for (const QString &line : lines)
      if (line.startsWith(QStringLiteral("注意：")))
        found << line;
    QCOMPARE(found, warnings);
    if (!warnings.isEmpty()) {
      // Right after the formula's header, before the values computed with it.
      const qsizetype at = lines.indexOf(warnings.first());
      QVERIFY(lines.at(at - 1).startsWith(QStringLiteral("      公式出处：")) ||
              lines.at(at - 1).startsWith(QStringLiteral("      适用")));
    }
    // Computed all the same: 天津 q = 2141(1 + 0.7562 lg P)/(t + 9.6093)^0.6893.
    const double p = P.toDouble(), d = t.toDouble();
    const double q = 2141 * (1 + 0.7562 * std::log10(p)) / std::pow(d + 9.6093, 0.6893);
    QVERIFY2(std::abs(out.intensity->q - q) < 1e-6 * q,
             qPrintable(QString::number(out.intensity->q)));
  }

  // The check block lists the range left, for every calculation type that has a block, and says
  // nothing of it inside the range.
  void checkBlockListsTheRangeLeft() {
    const CalcOutcome outside = estimate(QStringLiteral("3"), QStringLiteral("240"), true);
    const qsizetype block = outside.memoText.indexOf(QStringLiteral("[规范校核]"));
    QVERIFY(block > 0);
    QVERIFY2(outside.memoText.mid(block).contains(QStringLiteral(
                 "  暴雨强度公式：超出适用范围\r\n    · 注意：降雨历时t=240分钟超出公式适用范围"
                 "（5～180分钟），结果仅供参考\r\n")),
             qPrintable(outside.memoText.mid(block)));
    const CalcOutcome inside = estimate(QStringLiteral("3"), QStringLiteral("180"), true);
    QVERIFY(inside.memoText.contains(QStringLiteral("[规范校核]")));
    QVERIFY(!inside.memoText.contains(QStringLiteral("超出适用范围")));
  }

  // A formula made by interpolation holds for what its two formulas hold for: inside the
  // published periods no warning, beyond them (extrapolated) one.
  void interpolatedFormulasKeepTheSetsRange() {
    const TFormulaObject *p5 =
        record(QStringLiteral("广东"), QStringLiteral("广州中心城区（单一重现期）"),
               QStringLiteral("2014"));
    QVERIFY(p5);
    QCOMPARE(p5->range, (ValidityRange{1, 100, 5, 180, false}));
    std::vector<const TFormulaObject *> formulas;
    for (const auto &f : m_session->state().FormulaList.CityFormulas)
      formulas.push_back(f.get());
    const FormulaChoice between = chooseFormula(AutoChoiceKind::Interpolated, formulas, 4, 10);
    QCOMPARE(between.reason, ChoiceReason::Interpolated);
    QCOMPARE(between.formula->range, (ValidityRange{1, 100, 5, 180, false}));
    const FormulaChoice beyond = chooseFormula(AutoChoiceKind::Interpolated, formulas, 200, 10);
    QCOMPARE(beyond.reason, ChoiceReason::Extrapolated);
    QCOMPARE(ValidityRanges::warnings(beyond.formula->range, 200, 10).size(), 1);
  }

  // Interval coefficients are resolved into a copy of the record: the copy keeps the range.
  void resolvedCoefficientsKeepTheRange() {
    const TFormulaObject *band =
        record(QStringLiteral("广东"), QStringLiteral("广州中心城区"), QStringLiteral("2001"));
    QVERIFY(band);
    const Intensity i = evaluate(*band, 5, 10);
    QCOMPARE(i.formula.range, band->range);
    QCOMPARE(i.formula.range.pMax, 10.0);
  }

  // 茂名's band II against the document's own worked value q(25, 50) = 284.174 L/(s·ha), which
  // rounds A, b and n to three decimals first. The row's expressions, evaluated exactly, give
  // 284.147; the program rounds interval coefficients to five decimals before the formula, which
  // moves q by a few thousandths (284.143).
  void maomingWorkedValue() {
    const TFormulaObject *band =
        record(QStringLiteral("广东"), QStringLiteral("茂名"), QStringLiteral("5262"));
    QVERIFY(band);
    // p1 + p2·ln(P − p3) of each coefficient, read from the row as shipped.
    static const QRegularExpression term(
        QStringLiteral("([0-9.]+)([+-])([0-9.]+)ln\\(P-([0-9.]+)\\)"));
    const auto value = [](const QString &text, double P) {
      const QRegularExpressionMatch m = term.match(text);
      if (!m.hasMatch())
        return std::nan("");
      const double sign = m.captured(2) == u'-' ? -1 : 1;
      return m.captured(1).toDouble() +
             sign * m.captured(3).toDouble() * std::log(P - m.captured(4).toDouble());
    };
    QVERIFY(band->a1.startsWith(QStringLiteral("167*(")));
    const double A = value(band->a1, 25), b = value(band->b, 25), n = value(band->n, 25);
    QVERIFY(std::abs(A - 14.93654) < 1e-5); // the document's A at P = 25
    const double exact = 167 * A / std::pow(50 + b, n);
    QVERIFY2(std::abs(exact - 284.147) < 0.001, qPrintable(QString::number(exact, 'f', 4)));
    QVERIFY2(std::abs(exact - 284.174) <= 0.03, qPrintable(QString::number(exact, 'f', 4)));
    const Intensity i = evaluate(*band, 25, 50);
    QVERIFY2(std::abs(i.q - exact) < 0.005, qPrintable(QString::number(i.q, 'f', 4)));
    // The main formula, by hand: 1861.341(1 + 0.360 lg 2)/(10 + 5.590)^0.567.
    const TFormulaObject *main =
        record(QStringLiteral("广东"), QStringLiteral("茂名"), QStringLiteral("5261"));
    QVERIFY(main);
    const double q = 1861.341 * (1 + 0.360 * std::log10(2.0)) / std::pow(15.590, 0.567);
    QVERIFY(std::abs(evaluate(*main, 2, 10).q - q) < 1e-6 * q);
  }
};

LINSUAN_TEST(TestValidityRanges)
#include "test_validity_ranges.moc"
