// Start-up and shutdown of the main window: the temporary database, the fatal start-up errors,
// the termination signals, and the hint re-show.
#include "shell/ui/hint_reshow.h"
#include "shell/ui/termination_signals.h"
#include "test_registry.h"
#include "window_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QToolTip>
#include <cerrno>
#include <csignal>

using namespace Qt::StringLiterals;
using WindowTest::Fixture;

class TestWindowStartup : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void temporaryDatabaseLivesWhileTheWindowDoes() {
    auto first = std::make_unique<Fixture>();
    auto second = std::make_unique<Fixture>();
    QVERIFY(first->start());
    QVERIFY(second->start());
    const QString firstFile = first->window->databaseTempFileName();
    const QString secondFile = second->window->databaseTempFileName();
    QVERIFY(QFileInfo::exists(firstFile));
    QVERIFY(QFileInfo::exists(secondFile));
    QVERIFY(firstFile != secondFile);
    QVERIFY(TemporaryDatabaseFile::isOurFileName(QFileInfo(firstFile).fileName()));
    QVERIFY(first->window->settingsFileName().endsWith(u"/settings/options.ini"_s));
    QVERIFY(first->window->exeFolder().endsWith(u'/'));

    first->window.reset();
    QVERIFY(!QFileInfo::exists(firstFile));
    QVERIFY(QFileInfo::exists(secondFile));
    QVERIFY(first->watchdog.unexpected.isEmpty());
    second->window.reset();
    QVERIFY(!QFileInfo::exists(secondFile));
    QVERIFY(second->watchdog.unexpected.isEmpty());
  }

  void calculatesOnlyOnceTheWindowIsUp() {
    Fixture f;
    // Before the first idle moment nothing is listed and nothing calculated.
    QVERIFY(f.window->isInitializing());
    QVERIFY(!f.find(u"cbb_Province"_s)->isEnabled());
    QVERIFY(f.window->calcState().CalcText.isEmpty());
    QVERIFY(f.start());
    QVERIFY(!f.window->isInitializing());
    QVERIFY(f.window->calcState().CalcText.startsWith(u"计算过程："_s));
    QVERIFY(f.watchdog.unexpected.isEmpty());
  }

  void fatalDatabaseErrorsEndTheProgram_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textStart");
    QTest::newRow("empty resource")
        << QByteArray() << u"信息"_s << u"程序文件损坏，请重新下载新程序文件！"_s;
    QTest::newRow("not a database") << QByteArray(4096, 'x') << u"错误"_s << u"出错："_s;
  }

  void fatalDatabaseErrorsEndTheProgram() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, title);
    QFETCH(QString, textStart);
    QTemporaryDir dir;
    TFormStormCalc::StartupSources sources;
    sources.databaseBytes = bytes;
    sources.password = QByteArray();
    sources.exeFolder = dir.path();
    sources.settingsFolder = dir.path();
    WindowTest::ModalWatchdog watchdog;
    watchdog.expect(title);
    TFormStormCalc window(sources);
    window.show();
    QTRY_VERIFY(window.startupFailed());
    QCOMPARE(watchdog.answered.size(), 1);
    QVERIFY2(watchdog.answered[0].text.startsWith(textStart),
             qPrintable(watchdog.answered[0].text));
    QCOMPARE(watchdog.answered[0].icon, QMessageBox::Critical);
    QVERIFY(!window.isVisible());
    QVERIFY(!window.isStartupFinished());
    QVERIFY(!window.findChild<QWidget *>(u"cbb_Province"_s)->isEnabled());
    QVERIFY(watchdog.unexpected.isEmpty());
  }

  void wrongDatabaseVersionEndsSilently() {
    TestCatalogue::Catalogue cat = WindowTest::smallCatalogue();
    cat.options = QStringList{u"2.34"_s, u"2024/01/01"_s};
    Fixture f(cat);
    f.window->show();
    QTRY_VERIFY(f.window->startupFailed());
    QVERIFY(!f.window->isVisible());
    QVERIFY(f.watchdog.answered.isEmpty());
    QVERIFY(f.watchdog.unexpected.isEmpty());
    const QString file = f.window->databaseTempFileName();
    f.window.reset();
    QVERIFY(!QFileInfo::exists(file));
  }

  void startupErrorsAreReportedAndStartUpGoesOn() {
    // The first city chooses by return period, but its condition names none: listing it fails.
    // The error is shown with "出错：", and the pickers are still enabled afterwards. Restoring
    // the settings lists the first province again and meets the same fault; the last
    // calculation of start-up then reports it in its own words.
    TestCatalogue::Catalogue cat = WindowTest::smallCatalogue();
    cat.storm << WindowTest::formula(u"20"_s, u"安徽"_s, u"合肥"_s, u"P2"_s, u"P=两年"_s);
    cat.autocity << TestCatalogue::AutoCity{u"合肥"_s, u"安徽"_s, 4, 9, {}};
    Fixture f(cat);
    f.watchdog.expect(u"错误"_s);
    f.watchdog.expect(u"错误"_s);
    f.watchdog.expect(u"错误"_s);
    QVERIFY(f.start());
    QVERIFY(f.window->isStartupFinished());
    QCOMPARE(f.watchdog.answered.size(), 3);
    QVERIFY(f.watchdog.answered[1].text.startsWith(u"出错："_s));
    QVERIFY(f.watchdog.answered[1].text.contains(u"P=两年"_s));
    QVERIFY(f.watchdog.answered[0].text.startsWith(u"出错："_s));
    QVERIFY2(f.watchdog.answered[0].text.contains(u"P=两年"_s),
             qPrintable(f.watchdog.answered[0].text));
    QVERIFY(f.find(u"cbb_Province"_s)->isEnabled());
    QVERIFY(!f.window->isInitializing());
    QVERIFY2(f.watchdog.unexpected.isEmpty(), qPrintable(f.watchdog.unexpected.join(u'\n')));
  }

  // A problem with one of the user's files is said once at start, and costs no more than what
  // that file cannot give: the database's provinces and pipes are all there.
  void userFileProblemsAreReportedOnceAtStart_data() {
    QTest::addColumn<QByteArray>("formulaFile");
    QTest::addColumn<QByteArray>("pipeFile");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textStart");
    QTest::addColumn<QStringList>("customProvinces"); // listed from the formula file
    QTest::addColumn<QString>("customPipe");          // listed from the pipe file

    const QString good = u"50001|西藏|拉萨|4369|2001|0.811||8|0.711"_s;
    const QString pipe = u"[自制管]\r\nDiamter=110\r\nInnerDiamter=103\r\nCrudeRadio=0.009\r\n"_s;
    QStringEncoder gb("GB18030");
    QStringEncoder utf16(QStringConverter::Utf16LE);
    QTest::newRow("bad lines among good ones")
        << QByteArray(gb(u"// 我的公式\r\n50002|青海|西宁\r\n"_s + good + u"\r\n50003|新疆|"_s +
                         QString(100'000, u'x') + u"\r\n"_s))
        << QByteArray(gb(pipe)) << u"注意"_s
        << u"自定义暴雨强度公式文件中有2行格式有误，已跳过：第2、4行。其余公式照常使用。\n"
           u"自定义暴雨强度公式文件第2行缺少字段"_s
        << QStringList{u"西藏"_s} << u"自制管"_s;
    QTest::newRow("formula file in UTF-16 without a mark")
        << QByteArray(utf16(good + u"\r\n"_s)) << QByteArray(gb(pipe)) << u"错误"_s
        << u"出错：文件“"_s << QStringList() << u"自制管"_s;
    // 宁 ends in the byte 0x81, which GBK would pair with the "|" after it.
    QTest::newRow("formula file in UTF-8 without a mark")
        << (good + u"\r\n50004|辽宁|沈阳|4369|2001|0.811||8|0.711\r\n"_s).toUtf8()
        << QByteArray(gb(pipe)) << QString() << QString() << QStringList{u"西藏"_s, u"辽宁"_s}
        << u"自制管"_s;
    QTest::newRow("pipe file in UTF-16 without a mark")
        << QByteArray(gb(good)) << QByteArray(utf16(pipe)) << u"注意"_s << u"文件“"_s
        << QStringList{u"西藏"_s} << QString();
  }

  void userFileProblemsAreReportedOnceAtStart() {
    QFETCH(QByteArray, formulaFile);
    QFETCH(QByteArray, pipeFile);
    QFETCH(QString, title);
    QFETCH(QString, textStart);
    QFETCH(QStringList, customProvinces);
    QFETCH(QString, customPipe);

    Fixture f;
    for (const auto &[name, bytes] : {std::pair{u"自定义暴雨强度公式.txt"_s, formulaFile},
                                      std::pair{u"自定义管道.ini"_s, pipeFile}}) {
      QFile file(f.folder() + u'/' + name);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QCOMPARE(file.write(bytes), bytes.size());
    }
    if (!title.isEmpty())
      f.watchdog.expect(title);
    QVERIFY(f.start());
    QVERIFY(f.window->isStartupFinished());
    QCOMPARE(f.watchdog.answered.size(), title.isEmpty() ? 0 : 1);
    if (!title.isEmpty()) {
      const QString text = f.watchdog.answered[0].text;
      QVERIFY2(text.startsWith(textStart), qPrintable(text.left(300)));
      QVERIFY(text.size() < 400);
    }
    QVERIFY(f.watchdog.unexpected.isEmpty());

    const QStringList provinces = f.window->provincePairs().names();
    for (const QString &database : {u"北京"_s, u"广东"_s, u"贵州"_s})
      QVERIFY(provinces.contains(database));
    for (const QString &custom : {u"西藏"_s, u"辽宁"_s, u"青海"_s, u"新疆"_s})
      QCOMPARE(provinces.contains(custom), customProvinces.contains(custom));
    auto *pipes = f.find<QComboBox>(u"cbb_Pipe"_s);
    QVERIFY(pipes->findText(u"管材1"_s) >= 0);
    QCOMPARE(pipes->findText(u"自制管"_s) >= 0, !customPipe.isEmpty());
  }

  void terminationSignalsArriveInTheEventLoop() {
    TerminationSignalWatcher watcher;
    QVERIFY(watcher.isActive());
    QSignalSpy spy(&watcher, &TerminationSignalWatcher::terminationRequested);
    const QList<int> signalNumbers = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
    for (int signalNumber : signalNumbers)
      ::raise(signalNumber);
    QTRY_COMPARE(spy.count(), signalNumbers.size());
    for (int i = 0; i < signalNumbers.size(); ++i)
      QCOMPARE(spy.at(i).at(0).toInt(), signalNumbers[i]);
  }

  void ignoredSignalsStayIgnored() {
    // Started under nohup: a hang-up must not end the program.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before = {};
    ::sigaction(SIGHUP, &ignore, &before);
    {
      TerminationSignalWatcher watcher;
      struct sigaction during = {};
      ::sigaction(SIGHUP, nullptr, &during);
      QVERIFY(during.sa_handler == SIG_IGN);
      struct sigaction term = {};
      ::sigaction(SIGTERM, nullptr, &term);
      QVERIFY(term.sa_handler != SIG_IGN && term.sa_handler != SIG_DFL);
    }
    struct sigaction after = {};
    ::sigaction(SIGHUP, nullptr, &after);
    QVERIFY(after.sa_handler == SIG_IGN);
    ::sigaction(SIGHUP, &before, nullptr);
  }

  void temporaryFolderFailuresAreReported_data() {
    QTest::addColumn<QString>("folder"); // relative to a fresh temporary folder
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder under a file")
        << u"file/sub"_s << u"出错：无法创建临时文件（%1）："_s + qt_error_string(ENOTDIR);
    QTest::newRow("missing folder")
        << u"none"_s << u"出错：无法创建临时文件（%1）："_s + qt_error_string(ENOENT);
  }

  void temporaryFolderFailuresAreReported() {
    // Not the damaged-program message: what failed, where and why.
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QFile file(dir.filePath(u"file"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString target = dir.path() + u'/' + folder;
    TFormStormCalc::StartupSources sources;
    sources.exeFolder = dir.path();
    sources.settingsFolder = dir.path();
    sources.temporaryFolder = target;
    WindowTest::ModalWatchdog watchdog;
    watchdog.expect(u"错误"_s);
    TFormStormCalc window(sources);
    window.show();
    QTRY_VERIFY(window.startupFailed());
    QCOMPARE(watchdog.answered.size(), 1);
    QCOMPARE(watchdog.answered[0].text, expected.arg(target));
    QCOMPARE(watchdog.answered[0].icon, QMessageBox::Critical);
    QVERIFY(!window.isVisible());
    QVERIFY(watchdog.unexpected.isEmpty());
  }

  // An installed program (bin/ beside share/linsuan/) belongs to the package manager: it does
  // not update itself and leaves its folder as it is; run from a folder of its own it finishes a
  // staged picture update and offers the update as before.
  void installedProgramLeavesItsFolderAlone_data() {
    QTest::addColumn<bool>("installed");
    QTest::newRow("installed") << true;
    QTest::newRow("own folder") << false;
  }
  void installedProgramLeavesItsFolderAlone() {
    QFETCH(bool, installed);
    QTemporaryDir dir;
    const QString dbPath = dir.filePath(u"catalogue.db"_s);
    TestCatalogue::writeDatabase(dbPath, WindowTest::smallCatalogue());
    QFile db(dbPath);
    QVERIFY(db.open(QIODevice::ReadOnly));
    const QString bin = dir.filePath(u"bin/"_s);
    if (installed)
      QVERIFY(QDir().mkpath(dir.filePath(u"share/linsuan/res"_s)));
    const QString staged = bin + u"update/res/安徽.png"_s;
    QVERIFY(QDir().mkpath(QFileInfo(staged).path()));
    QFile picture(staged);
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.close();

    TFormStormCalc::StartupSources sources;
    sources.databaseBytes = db.readAll();
    sources.password = QByteArray();
    sources.exeFolder = bin;
    sources.settingsFolder = dir.filePath(u"settings/"_s);
    WindowTest::ModalWatchdog watchdog;
    auto window = std::make_unique<TFormStormCalc>(sources);
    window->show();
    QTRY_VERIFY(window->isStartupFinished());
    auto *update = window->findChild<QAction *>(u"Menu_Update"_s);
    QVERIFY(update);
    QCOMPARE(update->isEnabled(), !installed);
    window.reset();

    QCOMPARE(QFileInfo::exists(staged), installed);
    QCOMPARE(QFileInfo::exists(bin + u"res/安徽.png"_s), !installed);
    QVERIFY(QFileInfo::exists(dir.filePath(u"settings/options.ini"_s)));
    QVERIFY(watchdog.unexpected.isEmpty());
  }

  void terminationClosesTheWindowAndShutsDown() {
    // As the program entry wires it: the window closes and its shutdown removes the file.
    auto f = std::make_unique<Fixture>();
    QVERIFY(f->start());
    const QString file = f->window->databaseTempFileName();
    TerminationSignalWatcher watcher;
    TFormStormCalc *window = f->window.get();
    QObject::connect(&watcher, &TerminationSignalWatcher::terminationRequested, window,
                     [window] { window->close(); });
    ::raise(SIGTERM);
    QTRY_VERIFY(!window->isVisible());
    f->window.reset();
    QVERIFY(!QFileInfo::exists(file));
  }

  void hintsAreShownAgainWithTheirNewText() {
    QLabel label(u"label"_s);
    label.setToolTip(u"公式一 总公式"_s);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    HintReshow reshow;
    qApp->installEventFilter(&reshow);
    QToolTip::showText(label.mapToGlobal(QPoint(2, 2)), label.toolTip(), &label);
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label.mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(&label, &help);
    QVERIFY(reshow.isWatching());
    QTRY_VERIFY(QToolTip::isVisible());
    label.setToolTip(u"公式二 分区一"_s);
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), u"公式二 分区一"_s, 2000);
    QToolTip::hideText();
    QTRY_VERIFY(!reshow.isWatching());
    qApp->removeEventFilter(&reshow);
  }
};

LINSUAN_TEST(TestWindowStartup)
#include "test_window_startup.moc"
