#include "shell/settings_file.h"
#include "test_registry.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringEncoder>

using namespace WindowTest;

namespace {
QByteArray ini(const QString &text) {
  return QStringEncoder("GB18030").encode(text);
}

QString text(const Fixture &f, const char *edit) {
  return f.find<QLineEdit>(QString::fromLatin1(edit))->text();
}

bool checked(const Fixture &f, const char *name) {
  return f.find<QAbstractButton>(QString::fromLatin1(name))->isChecked();
}

bool actionChecked(const Fixture &f, const char *name) {
  return f.window->findChild<QAction *>(QString::fromLatin1(name))->isChecked();
}

QString settingsPath(const Fixture &f) {
  return f.folder() + QStringLiteral("/settings/options.ini");
}

// The small catalogue with a first province whose first city chooses automatically without a
// main formula.
TestCatalogue::Catalogue catalogueWithKind5First() {
  TestCatalogue::Catalogue cat = smallCatalogue();
  cat.storm << formula(QStringLiteral("20"), QStringLiteral("安徽"), QStringLiteral("合肥"),
                       QStringLiteral("分区"), QStringLiteral("t≤120"));
  cat.autocity << TestCatalogue::AutoCity{QStringLiteral("合肥"),
                                          QStringLiteral("安徽"),
                                          int(AutoChoiceKind::ByConditionOrNotice),
                                          9,
                                          {}};
  return cat;
}
} // namespace

class TestSettingsRestore : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // No settings file: type 1, the first province and city, the options as designed; the file is
  // written when the window closes.
  void firstRunDefaultsAndSaveAtClose() {
    Fixture f;
    QVERIFY(f.start());
    QVERIFY(checked(f, "RadioButton1"));
    QCOMPARE(f.window->currentProvince(), QStringLiteral("北京"));
    QCOMPARE(f.window->currentCity(), QStringLiteral("北京"));
    QVERIFY(actionChecked(f, "menu_ShowAreaDefine"));
    QVERIFY(!actionChecked(f, "menu_ScrollCalcBookToBotoom"));
    QVERIFY(checked(f, "chk_CalcByInner"));
    QVERIFY(!QFile::exists(settingsPath(f)));

    f.find<QLineEdit>(QStringLiteral("EditFlowArea"))->setText(QStringLiteral("1234"));
    f.window->close();
    const StoredSettings s = readSettingsFile(settingsPath(f));
    QCOMPARE(s.calcType, 1);
    QCOMPARE(s.province, QStringLiteral("北京"));
    QCOMPARE(s.city, QStringLiteral("北京"));
    QCOMPARE(s.formulaIndex, 0);
    QCOMPARE(s.flowArea, QStringLiteral("1234"));
    QCOMPARE(s.calcByInner, true);
    QCOMPARE(s.showAreaDefine, true);
    QVERIFY(f.watchdog.unexpected.isEmpty());
  }

  // What one run saves the next restores: type 3 with a ditch, its inputs, the place.
  void typeThreeWithADitchRoundTrip() {
    QByteArray saved;
    {
      Fixture f(smallCatalogue(), {},
                ini(QStringLiteral(
                    "[LASTDATA]\r\n计算类型序号=3\r\n管材序号=9\r\n明沟宽=0.8\r\n"
                    "明沟粗糙系数=0.02\r\n明沟边坡系数=1.5\r\n省=广东\r\n市=广州\r\n公式编号=1\r\n"
                    "汇水面积=5000\r\n按内径计算=0\r\n"
                    "[OPTIONS]\r\n显示适用范围图示=0\r\n计算书滚动至末尾=1\r\n")));
      QVERIFY(f.start());
      QVERIFY(checked(f, "RadioButton3"));
      QCOMPARE(f.find<QComboBox>(QStringLiteral("cbb_Pipe"))->currentText(),
               QStringLiteral("矩形明沟"));
      QCOMPARE(text(f, "EditGouKuan"), QStringLiteral("0.8"));
      QCOMPARE(text(f, "EditGouCuCaoXiShu"), QStringLiteral("0.02"));
      QCOMPARE(text(f, "EditBianPoXiShu"), QStringLiteral("1.5"));
      QCOMPARE(text(f, "EditFlowArea"), QStringLiteral("5000"));
      QVERIFY(!checked(f, "chk_CalcByInner"));
      QVERIFY(!actionChecked(f, "menu_ShowAreaDefine"));
      QVERIFY(actionChecked(f, "menu_ScrollCalcBookToBotoom"));
      QCOMPARE(f.window->currentProvince(), QStringLiteral("广东"));
      QCOMPARE(f.window->currentCity(), QStringLiteral("广州"));
      QCOMPARE(f.find<QComboBox>(QStringLiteral("ComboBoxFormulaInCity"))->currentIndex(), 1);
      // The restored formula is the one calculated.
      QVERIFY(f.window->calcState().CurrentFormula);
      QCOMPARE(f.window->calcState().CurrentFormula->A_title, QStringLiteral("分区一"));
      QVERIFY(f.watchdog.unexpected.isEmpty());
      f.window->close();
      QFile file(settingsPath(f));
      QVERIFY(file.open(QIODevice::ReadOnly));
      saved = file.readAll();
    }
    const QString written = QStringDecoder("GB18030").decode(saved);
    QVERIFY2(written.contains(QStringLiteral("计算类型序号=3\r\n")), qPrintable(written));
    QVERIFY(written.contains(QStringLiteral("管材序号=9\r\n")));
    QVERIFY(written.contains(QStringLiteral("公式编号=1\r\n")));
    QVERIFY(written.contains(QStringLiteral("明沟宽=0.8\r\n")));
    QVERIFY(written.contains(QStringLiteral("明沟边坡系数=1.5\r\n")));
  }

  // A city of one formula per return period is restored after the inputs: its first period
  // replaces the stored one. Blanks around a stored value stay.
  void kindFourCityReplacesTheReturnPeriod_data() {
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("repeatYear");
    QTest::newRow("兰州, kind 4") << QStringLiteral(
                                         "[LASTDATA]\r\n省=甘肃\r\n市=兰州\r\n重现期=7\r\n")
                                  << QStringLiteral("2");
    QTest::newRow("blanks kept") << QStringLiteral(
                                        "[LASTDATA]\r\n省=北京\r\n市=北京\r\n重现期=\" 7 \"\r\n")
                                 << QStringLiteral(" 7 ");
  }
  void kindFourCityReplacesTheReturnPeriod() {
    QFETCH(QString, city);
    QFETCH(QString, repeatYear);
    Fixture f(smallCatalogue(), {}, ini(city));
    QVERIFY(f.start());
    QCOMPARE(text(f, "EditRepeatYear"), repeatYear);
  }

  // "只显示总公式" stored with a first city that has no main formula: the warning once at start,
  // the option unchecked, then the stored place.
  void mainFormulaWarningAtStart() {
    Fixture f(catalogueWithKind5First(), {},
              ini(QStringLiteral("[LASTDATA]\r\n只显示总公式=1\r\n省=广东\r\n市=广州\r\n")));
    f.watchdog.expect(QStringLiteral("注意"));
    QVERIFY(f.start());
    QCOMPARE(f.watchdog.answered.size(), 1);
    QVERIFY(f.watchdog.answered[0].text.contains(QStringLiteral("安徽-合肥 不包含总公式!")));
    QVERIFY(!checked(f, "chk_ShowMainFOnly"));
    QCOMPARE(f.window->currentCity(), QStringLiteral("广州"));
    QVERIFY(f.watchdog.unexpected.isEmpty());
  }

  // A damaged or hand-edited file never stops the start: each bad value gives its default, a
  // place no longer listed the first one.
  void damagedFileFallsBack_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::newRow("letters in numbers, a province gone")
        << ini(QStringLiteral("[LASTDATA]\r\n计算类型序号=三\r\n管材序号=999\r\n公式编号=x\r\n"
                              "省=不存在\r\n市=广州\r\n"))
        << QStringLiteral("北京") << QStringLiteral("北京");
    QTest::newRow("a city gone") << ini(QStringLiteral("[LASTDATA]\r\n省=广东\r\n市=汕头\r\n"))
                                 << QStringLiteral("广东") << QStringLiteral("佛山");
    QTest::newRow("binary") << QByteArray("\xff\xfe\x00\x01[LASTDATA]\x00", 15)
                            << QStringLiteral("北京") << QStringLiteral("北京");
    QTest::newRow("formula number beyond the list")
        << ini(QStringLiteral("[LASTDATA]\r\n省=广西\r\n公式编号=5\r\n")) << QStringLiteral("广西")
        << QStringLiteral("南宁");
  }
  void damagedFileFallsBack() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, province);
    QFETCH(QString, city);
    Fixture f(smallCatalogue(), {}, bytes);
    QVERIFY(f.start());
    QVERIFY(checked(f, "RadioButton1"));
    QCOMPARE(f.window->currentProvince(), province);
    QCOMPARE(f.window->currentCity(), city);
    QVERIFY2(f.watchdog.unexpected.isEmpty(), qPrintable(f.watchdog.unexpected.join(u'\n')));
  }
};

LINSUAN_TEST(TestSettingsRestore)
#include "test_settings_restore.moc"
