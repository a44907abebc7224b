// 编辑 → 规范校核: the block below the calculation text, on at the first start, off and on again
// from the menu without touching the text above it, and remembered in the settings file.
#include "test_registry.h"
#include "window_fixture.h"

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStringDecoder>

using namespace WindowTest;

namespace {
const QString Heading = QStringLiteral("[规范校核]");

QString memo(const Fixture &f) {
  return f.find<QPlainTextEdit>(QStringLiteral("Memo_Result"))->toPlainText();
}
QAction *menuItem(const Fixture &f) {
  return f.window->findChild<QAction *>(QStringLiteral("menu_StandardChecks"));
}
} // namespace

class TestStandardChecksMenu : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void menuItemTogglesTheBlockAndIsRemembered() {
    QByteArray saved;
    {
      Fixture f;
      QVERIFY(f.start());
      QAction *item = menuItem(f);
      QVERIFY(item);
      QVERIFY(item->isCheckable());
      QVERIFY(item->isEnabled());
      QVERIFY(item->isChecked());
      QCOMPARE(item->text(), QStringLiteral("规范校核"));
      QCOMPARE(item->parent()->objectName(), QStringLiteral("menu_Edit"));

      // The outdoor estimate with a pipe: the checks of the pipe follow the text.
      f.find<QRadioButton>(QStringLiteral("RadioButton3"))->click();
      const QString with = memo(f);
      const qsizetype at = with.indexOf(Heading);
      QVERIFY2(at > 0, qPrintable(with));
      QVERIFY2(with.mid(at).contains(QStringLiteral("  依据 GB 50014-2021")), qPrintable(with));
      QVERIFY(with.mid(at).contains(QStringLiteral("  管道 dn")));

      item->trigger();
      QVERIFY(!item->isChecked());
      const QString without = memo(f);
      QVERIFY(!without.contains(Heading));
      QCOMPARE(without, with.left(at));

      item->trigger();
      QCOMPARE(memo(f), with);
      item->trigger();
      QVERIFY(f.watchdog.unexpected.isEmpty());
      f.window->close();
      QFile file(f.folder() + QStringLiteral("/settings/options.ini"));
      QVERIFY(file.open(QIODevice::ReadOnly));
      saved = file.readAll();
    }
    const QString written = QStringDecoder("GB18030").decode(saved);
    QVERIFY2(written.contains(QStringLiteral("规范校核=0\r\n")), qPrintable(written));

    // The next start keeps the block off.
    Fixture next(smallCatalogue(), {}, saved);
    QVERIFY(next.start());
    QVERIFY(!menuItem(next)->isChecked());
    QVERIFY(!memo(next).isEmpty());
    QVERIFY(!memo(next).contains(Heading));
  }

  // The roof types name the standard of the building's pipes and check nothing.
  void roofTypesReferToTheBuildingStandard() {
    Fixture f;
    QVERIFY(f.start());
    f.find<QRadioButton>(QStringLiteral("RadioButton2"))->click();
    const QString text = memo(f);
    QVERIFY2(text.contains(Heading + QStringLiteral("\n  屋面雨水的悬吊管、立管和排出管应按 "
                                                    "GB 50015-2019")),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("：不符合")));
  }
};

LINSUAN_TEST(TestStandardChecksMenu)
#include "test_standard_checks_menu.moc"
