// Every formula the program ships, evaluated through the program's own path (interval variables,
// text builder, expression, evaluator) over the return periods and durations it applies to.
#include "build_settings.h"
#include "catalogue/city_formula_list.h"
#include "catalogue/formula_database.h"
#include "common/app_error.h"
#include "common/text_file.h"
#include "engine/formula_condition.h"
#include "engine/intensity.h"
#include "session/calc_session.h"
#include "test_registry.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <sqlite3.h>

namespace {

// Every storm row, hidden ones too, straight from the packaged database.
QList<StormRow> allRows(const QString &path) {
  QList<StormRow> rows;
  sqlite3 *db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  const QByteArray key(BuildSettings::DatabasePassword);
  sqlite3_key(db, key.constData(), int(key.size()));
  sqlite3_stmt *stmt = nullptr;
  sqlite3_prepare_v2(
      db, "SELECT id, province, city, type, a1, c, a1c, b, n, condition, hide FROM storm", -1,
      &stmt, nullptr);
  const auto text = [&](int col) {
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
    return p ? QString::fromUtf8(p) : QString();
  };
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    StormRow r;
    r.id = text(0);
    r.province = text(1);
    r.city = text(2);
    r.type = sqlite3_column_int(stmt, 3);
    r.a1 = text(4);
    r.c = text(5);
    r.a1c = text(6);
    r.b = text(7);
    r.n = text(8);
    r.condition = text(9);
    r.hide = text(10);
    rows.append(r);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

const double Periods[] = {1, 2, 3, 5, 10, 20, 50, 100};

// Every 5 minutes up to 180, then the long durations that the formulas published for t > 180 min
// apply to (up to 1440 min).
QList<double> durations() {
  QList<double> list;
  for (double t = 5; t <= 180; t += 5)
    list.append(t);
  list << 240 << 360 << 720 << 1440;
  return list;
}

} // namespace

Q_DECLARE_METATYPE(StormRow)

class TestShippedCatalogue : public QObject {
  Q_OBJECT

  QTemporaryDir m_exeFolder;              // no custom files: the shipped catalogue alone
  std::unique_ptr<CalcSession> m_session; // the packaged catalogue

  // q of one record for P and t.
  static double intensity(const StormRow &row, double p, double t) {
    return evaluate(*recordFromRow(row), p, t).q;
  }

private Q_SLOTS:
  void initTestCase() {
    CalcSession::Sources sources;
    sources.exeFolder = m_exeFolder.path();
    sources.measure = TestSupport::simpleMeasurer();
    m_session = std::make_unique<CalcSession>(sources);
    m_session->openOrThrow();
  }
  void cleanupTestCase() { m_session.reset(); }

  void everyFormulaEvaluatesAndBehaves_data() {
    QTest::addColumn<StormRow>("row");
    const QList<StormRow> rows = allRows(m_session->databaseFileName());
    QVERIFY(rows.size() > 100);
    for (const StormRow &r : rows)
      QTest::newRow(qPrintable(r.id + u' ' + r.city +
                               (r.hide.isEmpty() ? QString() : QStringLiteral(" (hidden)"))))
          << r;
  }
  void everyFormulaEvaluatesAndBehaves() {
    QFETCH(StormRow, row);
    int points = 0;
    QList<double> periods(std::begin(Periods), std::end(Periods));
    // A formula of one return period ("P=0.5") is checked at its own period too.
    if (row.condition.startsWith(QStringLiteral("P=")))
      periods.append(row.condition.mid(2).toDouble());
    std::sort(periods.begin(), periods.end());
    periods.erase(std::unique(periods.begin(), periods.end()), periods.end());
    QMap<double, QMap<double, double>> q; // t → P → q
    for (double p : periods) {
      for (double t : durations()) {
        if (!conditionHolds(row.condition, p, t))
          continue;
        double value = 0;
        try {
          value = intensity(row, p, t);
        } catch (const AppError &e) {
          QFAIL(qPrintable(QStringLiteral("P=%1 t=%2: %3").arg(p).arg(t).arg(e.message())));
        }
        QVERIFY2(std::isfinite(value) && value > 0,
                 qPrintable(QStringLiteral("P=%1 t=%2: q=%3").arg(p).arg(t).arg(value)));
        q[t][p] = value;
        ++points;
      }
    }
    QVERIFY2(points > 0, "the condition admits no P and t of the checked grid");
    // Falls as t grows at every P, rises with P at every t.
    for (auto it = q.begin(); std::next(it) != q.end(); ++it)
      for (auto pq = it.value().begin(); pq != it.value().end(); ++pq)
        if (std::next(it).value().contains(pq.key()))
          QVERIFY2(
              std::next(it).value()[pq.key()] < pq.value(),
              qPrintable(
                  QStringLiteral("q does not fall from t=%1 at P=%2").arg(it.key()).arg(pq.key())));
    for (auto it = q.begin(); it != q.end(); ++it) {
      const auto &byP = it.value();
      for (auto pq = byP.begin(); std::next(pq) != byP.end(); ++pq)
        QVERIFY2(
            std::next(pq).value() > pq.value(),
            qPrintable(
                QStringLiteral("q does not rise from P=%1 at t=%2").arg(pq.key()).arg(it.key())));
    }
  }

  // Published design depths of 深圳 (west basin), through the whole engine with its automatic
  // choice, within the table's rounding (0.5 %).
  void shenzhenPublishedDepths_data() {
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("depth");
    const TextFileContent file =
        readTextFile(QStringLiteral(LINSUAN_SHARED_CHECKS "/checks-shenzhen.tsv"));
    const QStringList lines = splitLines(file.text);
    for (int i = 1; i < lines.size(); ++i) {
      const QStringList f = lines[i].split(u'\t');
      if (f.size() < 7 || f[6] != QLatin1String("mm"))
        continue;
      QTest::newRow(qPrintable(QStringLiteral("P=%1 t=%2").arg(f[3], f[4])))
          << f[3].toDouble() << f[4].toDouble() << f[5].toDouble();
    }
  }
  void shenzhenPublishedDepths() {
    QFETCH(double, p);
    QFETCH(double, t);
    QFETCH(double, depth);
    const QString province = QStringLiteral("广东");
    const QString city = QStringLiteral("深圳西部流域");
    m_session->listCity(province, city, false);
    CalcInputs in;
    in.calcType = CalcType::RoofSingle;
    in.EditRepeatYear = QString::number(p);
    in.EditStormTime = QString::number(t);
    in.EditFlowK = in.EditFlowArea = in.EditRunoffCoefficient = in.EditPipeNum =
        QStringLiteral("1");
    in.EditHengGuanPoDu = in.EditXuanDiaoGuanPoDu = QStringLiteral("10");
    in.province = province;
    in.city = city;
    const CalcOutcome outcome = m_session->calculateIntensity(in);
    QVERIFY2(outcome.intensityComputed, qPrintable(outcome.messageText));
    const double computed = m_session->state().AllData.A_暴雨强度_MmMin * t;
    QVERIFY2(
        std::fabs(computed - depth) <= 0.005 * depth,
        qPrintable(QStringLiteral("%1 mm against the published %2 mm").arg(computed).arg(depth)));
  }
};

LINSUAN_TEST(TestShippedCatalogue)
#include "test_shipped_catalogue.moc"
