// 帮助 and 显示适用范围图示 on an installation without the manual or the area pictures: disabled,
// with a tooltip that says what is missing; live again once the files are there.
#include "shell/ui/installed_commands.h"
#include "test_registry.h"
#include "window_fixture.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>

using namespace WindowTest;
using namespace Qt::StringLiterals;

class TestInstalledCommands : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void missingFilesDisableTheirCommands() {
    Fixture f;
    QVERIFY(f.start());
    auto *help = f.window->findChild<QAction *>(u"Menu_help1"_s);
    auto *area = f.window->findChild<QAction *>(u"menu_ShowAreaDefine"_s);
    const QString folder = QDir::toNativeSeparators(f.window->exeFolder());
    const QString pictures = QDir::toNativeSeparators(f.window->exeFolder() + u"res/"_s);

    QVERIFY(!help->isEnabled());
    QCOMPARE(help->toolTip(), InstalledCommands::NoManual.arg(folder));
    QVERIFY(!area->isEnabled());
    QCOMPARE(area->toolTip(), InstalledCommands::NoAreaPictures.arg(pictures));
    // The saved choice is kept; only the command is unavailable.
    QVERIFY(area->isChecked());
    // The tooltips of disabled items show in their menus.
    QVERIFY(f.find<QMenu>(u"menu_Help"_s)->toolTipsVisible());
    QVERIFY(f.find<QMenu>(u"menu_File"_s)->toolTipsVisible());

    // An empty picture folder holds no picture either.
    QVERIFY(QDir(f.folder()).mkpath(u"res"_s));
    Q_EMIT f.find<QMenu>(u"menu_File"_s)->aboutToShow();
    QVERIFY(!area->isEnabled());

    // Installed later: live again the next time the menus open, with the explanation gone (an
    // action without a tooltip of its own reads its text as one).
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(f.folder() + u"/res/广东-佛山.png"_s));
    QFile manual(f.folder() + u"/软件说明书.pdf"_s);
    QVERIFY(manual.open(QIODevice::WriteOnly));
    manual.close();
    Q_EMIT f.find<QMenu>(u"menu_File"_s)->aboutToShow();
    QVERIFY(area->isEnabled());
    QCOMPARE(area->toolTip(), area->text());
    Q_EMIT f.find<QMenu>(u"menu_Help"_s)->aboutToShow();
    QVERIFY(help->isEnabled());
    QCOMPARE(help->toolTip(), help->text());
    QVERIFY(f.watchdog.unexpected.isEmpty());
  }
};

LINSUAN_TEST(TestInstalledCommands)
#include "test_installed_commands.moc"
