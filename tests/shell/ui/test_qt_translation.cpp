// Qt's own texts in Chinese: the standard buttons of message boxes and the edit menus of the
// pickers' text fields and of the calculation text; English when no translation is found.
#include "shell/qt_translation.h"
#include "test_registry.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
QStringList menuTexts(QMenu *menu) {
  QStringList texts;
  for (const QAction *action : menu->actions())
    if (!action->isSeparator())
      // "复制(&C)\tCtrl+C" is read as 复制.
      texts.append(
          action->text().section(u'\t', 0, 0).remove(QRegularExpression(u"\\(&?\\w\\)|&"_s)));
  return texts;
}

QString okButtonText() {
  QMessageBox box(QMessageBox::Critical, u"错误"_s, u"出错："_s, QMessageBox::Ok);
  return box.button(QMessageBox::Ok)->text().remove(u'&');
}

// Takes an installed translator off the application again at the end of a test.
struct Uninstall {
  QTranslator *translator;
  ~Uninstall() {
    if (translator) {
      QCoreApplication::removeTranslator(translator);
      delete translator;
    }
  }
};

QString installedQtBase() {
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_zh_CN.qm"_s;
}
} // namespace

class TestQtTranslation : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void standardTextsInChinese() {
    if (!QFile::exists(installedQtBase()))
      QSKIP("Qt's translations are not installed (Debian package qt6-translations-l10n; "
            "scripts/setup.sh installs it)");
    QTranslator *translator = QtTranslation::installChinese();
    const Uninstall uninstall{translator};
    QVERIFY(translator);

    QCOMPARE(okButtonText(), u"确定"_s);
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), u"取消"_s);

    // The pickers' text field.
    QLineEdit edit(u"广州"_s);
    std::unique_ptr<QMenu> editMenu(edit.createStandardContextMenu());
    const QStringList editTexts = menuTexts(editMenu.get());
    for (const QString &text : {u"撤消"_s, u"剪切"_s, u"复制"_s, u"粘贴"_s, u"全选"_s})
      QVERIFY2(editTexts.contains(text), qPrintable(editTexts.join(u", "_s)));

    // The calculation text.
    QPlainTextEdit memo(u"计算过程："_s);
    memo.setReadOnly(true);
    std::unique_ptr<QMenu> memoMenu(memo.createStandardContextMenu());
    const QStringList memoTexts = menuTexts(memoMenu.get());
    for (const QString &text : {u"复制"_s, u"全选"_s})
      QVERIFY2(memoTexts.contains(text), qPrintable(memoTexts.join(u", "_s)));
  }

  void firstFolderWithAReadableFileWins() {
    if (!QFile::exists(installedQtBase()))
      QSKIP("Qt's translations are not installed (qt6-translations-l10n)");
    QTemporaryDir damaged, good;
    QFile bad(damaged.filePath(u"qtbase_zh_CN.qm"_s));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a translation file");
    bad.close();
    QVERIFY(QFile::copy(installedQtBase(), good.filePath(u"qtbase_zh_CN.qm"_s)));

    QTranslator *translator =
        QtTranslation::installChinese({QString(), damaged.path(), good.path()});
    const Uninstall uninstall{translator};
    QVERIFY(translator);
    QCOMPARE(translator->filePath(), good.filePath(u"qtbase_zh_CN.qm"_s));
    QCOMPARE(okButtonText(), u"确定"_s);
  }

  void missingTranslationLeavesEnglish() {
    QTemporaryDir empty;
    QTranslator *translator =
        QtTranslation::installChinese({empty.path(), empty.filePath(u"no"_s)});
    const Uninstall uninstall{translator};
    QVERIFY(!translator);
    QCOMPARE(okButtonText(), u"OK"_s);
  }
};

LINSUAN_TEST(TestQtTranslation)
#include "test_qt_translation.moc"
