// The storm page of the intensity window: r taken from the city's published coefficients unless
// typed, and a duration beyond every formula of the city put to the user before it is computed.
#include "session/calc_session.h"
#include "storm/ui/intensity_window.h"
#include "test_catalogue.h"
#include "test_registry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// A city that published r = 0.433 for storms of 5–180 min; its formula here is made up.
const QString Province = u"河南"_s;
const QString City = u"郑州"_s;
} // namespace

class TestStormPeakWindow : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  std::unique_ptr<CalcSession> m_session;
  std::unique_ptr<IntensityWindow> m_window;

  QLineEdit *edit(const QString &name) { return m_window->findChild<QLineEdit *>(name); }
  QString info() { return m_window->findChild<QLabel *>(u"lbl_StormInfo"_s)->text(); }

  // Enters a duration as the user does: typed, then confirmed; the question box that may follow
  // is answered with `answer`. Returns the question asked, empty for none.
  QString enterDuration(const QString &T, QMessageBox::StandardButton answer) {
    QString asked;
    QTimer::singleShot(0, this, [&] {
      if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        asked = box->text();
        box->button(answer)->click();
      }
    });
    edit(u"edt_StormT"_s)->setText(T);
    Q_EMIT edit(u"edt_StormT"_s)->editingFinished();
    QCoreApplication::processEvents();
    return asked;
  }

private Q_SLOTS:
  void initTestCase() {
    TestCatalogue::Catalogue cat;
    cat.storm << TestCatalogue::storm(u"1"_s, Province, City, 4369, u"2001"_s, u"0.811"_s, {},
                                      u"8"_s, u"0.711"_s, u"总公式"_s);
    m_session = std::make_unique<CalcSession>(TestCatalogue::sessionSources(m_dir.path(), cat));
    m_session->openOrThrow();
    m_session->listCity(Province, City, false);
    m_session->state().FormulaList.CityFormulas.front()->range =
        ValidityRange{1, 100, 5, 180, false};
    m_window = std::make_unique<IntensityWindow>(*m_session, [] {
      return FormulaSource{Province, City, false};
    });
    m_window->refresh();
  }
  void cleanupTestCase() {
    m_window.reset();
    m_session.reset();
  }

  void publishedPeakUnlessTyped() {
    QVERIFY(m_window->storm().has_value());
    QCOMPARE(m_window->storm()->peakRatio, 0.433);
    QCOMPARE(edit(u"edt_StormPeak"_s)->text(), QString());
    QCOMPARE(edit(u"edt_StormPeak"_s)->placeholderText(), u"0.433（郑州市2023年发布）"_s);
    QVERIFY2(info().contains(u"雨峰位置系数 r=0.433（郑州市2023年发布）"_s), qPrintable(info()));

    edit(u"edt_StormPeak"_s)->setText(u"0.5"_s);
    QCOMPARE(m_window->storm()->peakRatio, 0.5);
    QVERIFY2(info().contains(u"雨峰位置系数 r=0.5\n"_s), qPrintable(info()));
    edit(u"edt_StormPeak"_s)->clear();
    QCOMPARE(m_window->storm()->peakRatio, 0.433);
  }

  void longDurationAsked() {
    // At the end of the range: computed, nothing asked, no warning.
    QCOMPARE(enterDuration(u"180"_s, QMessageBox::No), QString());
    QVERIFY(m_window->storm().has_value());
    QVERIFY2(!info().contains(u"超出"_s), qPrintable(info()));

    // Beyond it: while typed only refused; once entered, asked.
    edit(u"edt_StormT"_s)->setText(u"240"_s);
    QVERIFY(!m_window->storm().has_value());
    QVERIFY2(
        info().contains(u"降雨总历时T=240分钟超出该城市各公式的适用范围（最长为5～180分钟）"_s),
        qPrintable(info()));
    const QString asked = enterDuration(u"240"_s, QMessageBox::No);
    QVERIFY2(asked.contains(u"超出该城市各公式的适用范围"_s), qPrintable(asked));
    QVERIFY(!m_window->storm().has_value());
    QVERIFY(!m_window->findChild<QPushButton *>(u"btn_SaveStormSwmm"_s)->isEnabled());

    // Allowed: the storm with its warning; r is no longer the published one (180 min at most).
    QVERIFY(!enterDuration(u"250"_s, QMessageBox::Yes).isEmpty());
    QVERIFY(m_window->storm().has_value());
    QCOMPARE(m_window->storm()->endMinutes.size(), std::size_t(50));
    QCOMPARE(m_window->storm()->peakRatio, 0.4);
    QVERIFY2(
        info().contains(u"注意：降雨历时t=250分钟超出公式适用范围（5～180分钟），结果仅供参考"_s),
        qPrintable(info()));
    // The answer holds for that duration: editing the step does not ask again.
    QCOMPARE(enterDuration(u"250"_s, QMessageBox::No), QString());
    QVERIFY(m_window->storm().has_value());
  }
};

LINSUAN_TEST(TestStormPeakWindow)
#include "test_storm_peak_window.moc"
