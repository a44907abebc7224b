// Where every open and save dialog starts: the folder of the last file of its kind while that is
// still a folder, else the documents folder (home where there is none).
#include "common/app_folders.h"
#include "common/ui/file_dialogs.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using FileDialogs::Kind;

Q_DECLARE_METATYPE(FileDialogs::Kind)

class TestFileDialogs : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;
  QHash<QString, QString> m_stored;

  QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(QDir().mkpath(path(u"csv folder"_s)));
    QVERIFY(QDir().mkpath(path(u"pdf folder"_s)));
    QFile file(path(u"plain file"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  void init() {
    m_stored.clear();
    FileDialogs::setFolderStore(
        {[this](const QString &key) { return m_stored.value(key); },
         [this](const QString &key, const QString &folder) { m_stored.insert(key, folder); }});
  }
  void cleanupTestCase() { FileDialogs::setFolderStore({}); }

  void startFolder_data() {
    QTest::addColumn<QStringList>("chosen"); // "kind:file" chosen earlier, in order
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("expected"); // empty: the documents folder
    QTest::newRow("nothing chosen yet") << QStringList() << Kind::Csv << QString();
    QTest::newRow("last file of the kind")
        << QStringList{u"csv:csv folder/a.csv"_s} << Kind::Csv << u"csv folder"_s;
    QTest::newRow("the later choice wins")
        << QStringList{u"csv:pdf folder/a.csv"_s, u"csv:csv folder/b.csv"_s} << Kind::Csv
        << u"csv folder"_s;
    QTest::newRow("another kind's folder is not this one's")
        << QStringList{u"pdf:pdf folder/a.pdf"_s} << Kind::Csv << QString();
    QTest::newRow("each kind its own")
        << QStringList{u"csv:csv folder/a.csv"_s, u"pdf:pdf folder/a.pdf"_s} << Kind::PdfSheet
        << u"pdf folder"_s;
    QTest::newRow("a cancelled dialog forgets nothing")
        << QStringList{u"csv:csv folder/a.csv"_s, u"csv:"_s} << Kind::Csv << u"csv folder"_s;
    QTest::newRow("a folder removed since")
        << QStringList{u"data:gone/a.txt"_s} << Kind::DataFile << QString();
    QTest::newRow("a remembered name that is a file")
        << QStringList{u"chart:plain file/x.png"_s} << Kind::Chart << QString();
  }
  void startFolder() {
    QFETCH(QStringList, chosen);
    QFETCH(Kind, kind);
    QFETCH(QString, expected);
    const QHash<QString, Kind> kinds{{u"csv"_s, Kind::Csv},
                                     {u"pdf"_s, Kind::PdfSheet},
                                     {u"data"_s, Kind::DataFile},
                                     {u"chart"_s, Kind::Chart}};
    for (const QString &c : chosen) {
      const QString file = c.section(u':', 1);
      FileDialogs::remember(kinds.value(c.section(u':', 0, 0)),
                            file.isEmpty() ? QString() : path(file));
    }
    const QString folder = expected.isEmpty() ? AppFolders::documentsFolder() : path(expected);
    QCOMPARE(FileDialogs::startFolder(kind), folder);
    // A proposed name lands in that folder whatever folder it came with.
    QCOMPARE(FileDialogs::startPath(kind, u"/elsewhere/表.csv"_s),
             QDir(folder).filePath(u"表.csv"_s));
  }
};

LINSUAN_TEST(TestFileDialogs)
#include "test_file_dialogs.moc"
