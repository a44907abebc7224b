// The title block of the calculation sheets in options.ini: kept beside the window's own keys, and
// a date left at the day it was confirmed follows the calendar while a date set by hand stays.
#include "shell/settings_file.h"
#include "test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestTitleBlockSettings : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void namesComeBackAndOtherKeysStay() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("options.ini"));
    StoredSettings window;
    window.province = QStringLiteral("广东");
    window.calcType = 3;
    writeSettingsFile(path, window);

    const TitleBlock block{QStringLiteral(" 滨江新区 道路工程 "), QStringLiteral("雨水"),
                           QStringLiteral("张工"), QStringLiteral("李工"),
                           QStringLiteral("2026/12/01")};
    writeTitleBlock(path, block, QStringLiteral("2026/12/01"));
    // The window's shutdown writes its keys again; the title block stays.
    writeSettingsFile(path, readSettingsFile(path));

    const TitleBlock read = readTitleBlock(path, QStringLiteral("2026/12/01"));
    QCOMPARE(read.project, block.project);
    QCOMPARE(read.subItem, block.subItem);
    QCOMPARE(read.designer, block.designer);
    QCOMPARE(read.checker, block.checker);
    QCOMPARE(readSettingsFile(path).province, QStringLiteral("广东"));
    QCOMPARE(readSettingsFile(path).calcType, 3);
  }

  void dateOffered_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("confirmedOn");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("offered");
    QTest::newRow("left at that day: today")
        << QStringLiteral("2026/12/01") << QStringLiteral("2026/12/01")
        << QStringLiteral("2026/12/17") << QStringLiteral("2026/12/17");
    QTest::newRow("set to another day: kept")
        << QStringLiteral("2026/11/30") << QStringLiteral("2026/12/01")
        << QStringLiteral("2026/12/17") << QStringLiteral("2026/11/30");
    QTest::newRow("a free text: kept")
        << QStringLiteral("2026年12月") << QStringLiteral("2026/12/01")
        << QStringLiteral("2026/12/17") << QStringLiteral("2026年12月");
    QTest::newRow("empty: today") << QString() << QStringLiteral("2026/12/01")
                                  << QStringLiteral("2026/12/17") << QStringLiteral("2026/12/17");
  }
  void dateOffered() {
    QFETCH(QString, stored);
    QFETCH(QString, confirmedOn);
    QFETCH(QString, today);
    QFETCH(QString, offered);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("options.ini"));
    TitleBlock block;
    block.date = stored;
    writeTitleBlock(path, block, confirmedOn);
    QCOMPARE(readTitleBlock(path, today).date, offered);
  }

  void missingFileGivesEmptyNamesAndToday() {
    const TitleBlock read =
        readTitleBlock(QStringLiteral("/nonexistent/options.ini"), QStringLiteral("2026/12/17"));
    QVERIFY(read.project.isEmpty() && read.designer.isEmpty() && read.checker.isEmpty());
    QCOMPARE(read.date, QStringLiteral("2026/12/17"));
  }
};

LINSUAN_TEST(TestTitleBlockSettings)
#include "test_title_block_settings.moc"
