// The main window's picture and Help commands: the area picture follows menu_ShowAreaDefine, a
// caption button opens its hint picture under its own caption, the about box shows its texts.
#include "help/ui/form_about.h"
#include "help/ui/form_my_hint.h"
#include "presentation/ui/form_area_define.h"
#include "test_registry.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>

using namespace WindowTest;

class TestWindowPictures : public QObject {
  Q_OBJECT

  std::unique_ptr<Fixture> f;

  QAction *action(const char *name) const {
    QAction *a = f->window->findChild<QAction *>(QString::fromLatin1(name));
    if (!a)
      qFatal("no action %s", name);
    return a;
  }
  // The one modal dialog the watchdog closed since the last call (waiting until it has closed
  // one).
  QString takeClosedDialog() {
    if (!QTest::qWaitFor([this] { return !f->watchdog.unexpected.isEmpty(); }, 5000))
      return QString(); // none closed: the caller's comparison says so
    const QStringList seen = f->watchdog.unexpected;
    f->watchdog.unexpected.clear();
    return seen.size() == 1 ? seen.front() : seen.join(u'|');
  }

private Q_SLOTS:
  void init() {
    f = std::make_unique<Fixture>();
    // Every city of the small catalogue has its area picture.
    QDir(f->folder()).mkpath(QStringLiteral("res"));
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (const char *name : {"广东-广州", "广东-深圳", "广东-佛山", "广西-南宁", "贵州-贵阳",
                             "北京-北京", "甘肃-兰州"})
      QVERIFY(picture.save(f->folder() + QStringLiteral("/res/") + QString::fromUtf8(name) +
                           QStringLiteral(".png")));
    // A manual beside the program makes 帮助 live.
    QFile manual(f->folder() + QStringLiteral("/软件说明书.pdf"));
    QVERIFY(manual.open(QIODevice::WriteOnly));
    QVERIFY(f->start());
  }
  void cleanup() {
    const QStringList unexpected = f->watchdog.unexpected;
    f.reset();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
  }

  void commandsAreLive() {
    for (const char *name :
         {"BMP1", "JPG1", "PNG1", "BMP2", "mniJPG2", "mniPNG2", "Menu_About", "Menu_help1",
          "menuVisitCity", "Menu_AddQQ", "menu_VisitWeb", "Menu_Exit", "menu_ShowAreaDefine"})
      QVERIFY2(action(name)->isEnabled(), name);
  }

  void areaPictureFollowsTheMenuItem() {
    // Start-up listed a city with a picture: shown, docked at the right edge.
    TFormAreaDefine *area = f->window->areaDefineForm();
    QVERIFY(area);
    QTRY_VERIFY(area->isVisible());
    QCOMPARE(area->picturePath(), f->folder() + QStringLiteral("/res/") +
                                      f->window->currentProvince() + u'-' +
                                      f->window->currentCity() + QStringLiteral(".png"));
    QCOMPARE(area->pos(),
             QPoint(f->window->frameGeometry().right() + 1, f->window->frameGeometry().top()));
    // Unticked: the window goes; ticked again: the current city's picture at once.
    action("menu_ShowAreaDefine")->trigger();
    QVERIFY(!action("menu_ShowAreaDefine")->isChecked());
    QTRY_VERIFY(!f->window->areaDefineForm());
    action("menu_ShowAreaDefine")->trigger();
    QVERIFY(f->window->areaDefineForm());
    QVERIFY(f->window->areaDefineForm()->isVisible());
  }

  void captionButtonsOpenTheirPicture_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::newRow("return period")
        << QStringLiteral("btn_RepeatYear") << QStringLiteral("重现期P(年)") << QSize(426, 309);
    QTest::newRow("duration") << QStringLiteral("btn_StormTime")
                              << QStringLiteral("降雨历时t(分钟)") << QSize(385, 231);
  }
  void captionButtonsOpenTheirPicture() {
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    auto *b = f->find<QAbstractButton>(button);
    QVERIFY(b);
    b->click();
    QCOMPARE(takeClosedDialog(), QStringLiteral("dialog ") + caption);
    auto *hint = f->window->findChild<TFormMyHint *>();
    QVERIFY(hint);
    QCOMPARE(hint->size(), size);
  }

  void aboutShowsVersionAndCount() {
    action("Menu_About")->trigger();
    QCOMPARE(takeClosedDialog(), QStringLiteral("dialog 关于"));
    auto *about = f->window->findChild<TFormAbout *>();
    QVERIFY(about);
    QCOMPARE(about->Label_Version->text(), QStringLiteral("版本：Ver2.35"));
    // The small catalogue has twelve formulas.
    QCOMPARE(about->Label_FormulaNum->text(), QStringLiteral("公式总数：12"));
    QVERIFY(about->Label_LastUpdateDate->text().startsWith(QStringLiteral("最后更新：")));
  }
};

LINSUAN_TEST(TestWindowPictures)
#include "test_window_pictures.moc"
