// The user manual: it names every command of the window's menus and every command and option of
// linsuan-cli, every picture it shows was made, and every window's F1 finds its section. The help
// window reads the rendered manual, finds its sections and searches it; 帮助 and F1 open it.
#include "program_run.h"
#include "shell/help_sections.h"
#include "shell/ui/help_key.h"
#include "shell/ui/help_window.h"
#include "shell/ui/installed_commands.h"
#include "test_registry.h"
#include "window_fixture.h"

#include <QAction>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>

using namespace WindowTest;
using namespace Qt::StringLiterals;

namespace {

QString manualText() {
  QFile file(QStringLiteral(LINSUAN_MANUAL_SOURCE));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return QString::fromUtf8(file.readAll());
}

// A menu caption as the manual writes it: without its accelerator ("文件(&F)" → "文件") and
// the dots of a command that opens a dialog.
QString captionInText(QString caption) {
  static const QRegularExpression accelerator(u"\\(&[A-Za-z]\\)"_s);
  caption.remove(accelerator);
  caption.remove(u'&');
  for (const QString &dots : {u"..."_s, u"…"_s})
    if (caption.endsWith(dots))
      caption.chop(dots.size());
  return caption.trimmed();
}

// The headings of the Markdown text, without their "#" marks.
QStringList headings(const QString &text) {
  QStringList found;
  static const QRegularExpression heading(u"^#{1,6}\\s+(.+?)\\s*$"_s,
                                          QRegularExpression::MultilineOption);
  for (auto it = heading.globalMatch(text); it.hasNext();)
    found.append(it.next().captured(1));
  return found;
}

// A help page with three sections, for the window tests that need no rendered manual.
void writeSmallHelpPage(const QString &folder) {
  QDir(folder).mkpath(u"manual"_s);
  QFile page(folder + u"/manual/manual.html"_s);
  QVERIFY(page.open(QIODevice::WriteOnly));
  QString body;
  for (const QString &section : HelpSections::all())
    body += u"<h2>%1</h2>"_s.arg(section) + u"<p>正文。</p>"_s.repeated(40);
  page.write(u"<html><body><h1>说明书</h1>%1</body></html>"_s.arg(body).toUtf8());
}

HelpWindow *shownHelpWindow() {
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *help = qobject_cast<HelpWindow *>(widget); help && help->isVisible())
      return help;
  return nullptr;
}

// The heading the help window's cursor stands in.
QString currentHeading(HelpWindow *help) {
  auto *browser = help->findChild<QTextBrowser *>(u"BrowserManual"_s);
  return browser ? browser->textCursor().block().text().trimmed() : QString();
}

} // namespace

class TestManual : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void everyMenuCommandIsDescribed() {
    const QString text = manualText();
    QVERIFY(!text.isEmpty());
    Fixture f;
    QVERIFY(f.start());
    QStringList missing;
    int seen = 0;
    // The menu bar, the formula's pop-up menu and the chain grid's pop-up menu.
    for (QMenu *menu : f.window->findChildren<QMenu *>()) {
      const QString title = captionInText(menu->title());
      if (!title.isEmpty() && !text.contains(title))
        missing.append(title);
      for (QAction *action : menu->actions()) {
        if (action->isSeparator() || action->menu())
          continue;
        const QString caption = captionInText(action->text());
        ++seen;
        if (!text.contains(caption))
          missing.append(caption);
      }
    }
    for (QAction *action : f.window->menuBar()->actions()) {
      const QString caption = captionInText(action->text());
      if (!action->menu() && !text.contains(caption))
        missing.append(caption);
    }
    QVERIFY2(seen > 30, qPrintable(u"only %1 menu commands found"_s.arg(seen)));
    missing.removeDuplicates();
    QVERIFY2(missing.isEmpty(), qPrintable(u"not in the manual: "_s + missing.join(u", "_s)));
  }

  void everyCommandLineCommandAndOptionIsDescribed() {
    const QString text = manualText();
    const TestProcess::Run run =
        TestProcess::runProgram(QStringLiteral(LINSUAN_CLI_PATH), {u"--help"_s});
    QCOMPARE(run.exitCode, 0);
    QStringList commands;
    static const QRegularExpression usage(u"^\\s*linsuan-cli ([a-z]+)"_s,
                                          QRegularExpression::MultilineOption);
    for (auto it = usage.globalMatch(run.out); it.hasNext();)
      commands.append(it.next().captured(1));
    commands.removeDuplicates();
    QVERIFY2(commands.size() >= 12, qPrintable(commands.join(u' ')));
    QStringList options;
    static const QRegularExpression option(
        u"(?<![A-Za-z0-9-])(--[a-z][a-z0-9-]*|-h)(?![a-z0-9-])"_s);
    for (auto it = option.globalMatch(run.out); it.hasNext();)
      options.append(it.next().captured(1));
    options.removeDuplicates();
    QVERIFY2(options.size() >= 35, qPrintable(options.join(u' ')));

    QStringList missing;
    for (const QString &command : commands)
      if (!text.contains(u"linsuan-cli "_s + command))
        missing.append(command);
    for (const QString &name : options) {
      // "--t" is not "--type": the option stands on its own.
      const QRegularExpression own(u"(?<![A-Za-z0-9-])"_s + QRegularExpression::escape(name) +
                                   u"(?![a-z0-9-])"_s);
      if (!own.match(text).hasMatch())
        missing.append(name);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(u"not in the manual: "_s + missing.join(u", "_s)));
    // And the help points to the manual.
    QVERIFY(run.out.contains(u"软件说明书.pdf"_s));
  }

  void everyPictureWasMade() {
    const QString text = manualText();
    static const QRegularExpression picture(u"!\\[[^\\]]*\\]\\(([^)\\s]+)\\)"_s);
    QStringList pictures;
    for (auto it = picture.globalMatch(text); it.hasNext();)
      pictures.append(it.next().captured(1));
    QVERIFY(pictures.size() >= 8);
    const QString out = QStringLiteral(LINSUAN_MANUAL_OUT);
    for (const QString &name : pictures) {
      QVERIFY2(name.startsWith(u"images/"_s), qPrintable(name));
      const QSize size = QImageReader(out + u"/manual/"_s + name).size();
      QVERIFY2(size.width() >= 100 && size.height() >= 100,
               qPrintable(u"%1: %2×%3"_s.arg(name).arg(size.width()).arg(size.height())));
    }
    QFile pdf(out + u"/软件说明书.pdf"_s);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    QVERIFY(pdf.size() > 100000); // the text and its pictures, not an empty page
  }

  void everyWindowHasItsSection() {
    QStringList plain;
    for (const QString &heading : headings(manualText()))
      plain.append(heading);
    for (const QString &section : HelpSections::all())
      QVERIFY2(plain.contains(section), qPrintable(section));
    QCOMPARE(HelpSections::forWindow(u"FormStormCalc"_s), u"快速入门"_s);
    QCOMPARE(HelpSections::forWindow(u"FormStormCalc"_s, true), u"室外详算"_s);
    QCOMPARE(HelpSections::forWindow(u"FormPipeCalc"_s), u"雨水管优化计算"_s);
    QCOMPARE(HelpSections::forWindow(u"NoSuchWindow"_s), u"快速入门"_s);
  }

  void helpWindowShowsContentsFindsSectionsAndSearches() {
    HelpWindow help(QStringLiteral(LINSUAN_MANUAL_OUT) + u"/"_s + HelpSections::HelpPage);
    QVERIFY(help.isLoaded());
    const QStringList contents = help.contents();
    QVERIFY2(contents.contains(u"  快速入门"_s), qPrintable(contents.join(u'\n')));
    QVERIFY(contents.contains(u"    初算和复算"_s));
    for (const QString &section : HelpSections::all()) {
      QVERIFY2(help.showSection(section), qPrintable(section));
      QCOMPARE(currentHeading(&help), section);
    }
    QVERIFY(!help.showSection(u"没有这一节"_s));
    // The pictures of the page were read.
    auto *browser = help.findChild<QTextBrowser *>(u"BrowserManual"_s);
    const QVariant picture = browser->document()->resource(QTextDocument::ImageResource,
                                                           QUrl(u"images/chain_window.png"_s));
    QVERIFY(picture.isValid());

    auto *label = help.findChild<QLabel *>(u"LabelSearch"_s);
    QVERIFY(help.showSection(u"快速入门"_s)); // the search goes on from there
    QVERIFY(help.findText(u"复算"_s));
    QVERIFY(label->text().isEmpty());
    const int first = browser->textCursor().position();
    QVERIFY(help.findText(u"复算"_s));
    QVERIFY(browser->textCursor().position() > first);
    QVERIFY(help.findText(u"复算"_s, true));
    QCOMPARE(browser->textCursor().position(), first);
    QVERIFY(!help.findText(u"这段文字不在说明书中"_s));
    QCOMPARE(label->text(), u"没有找到“这段文字不在说明书中”"_s);

    // A page that is not there says so instead of showing an empty window.
    HelpWindow none(u"/nonexistent/manual.html"_s);
    QVERIFY(!none.isLoaded());
    QVERIFY(none.findChild<QTextBrowser *>(u"BrowserManual"_s)
                ->toPlainText()
                .startsWith(u"无法读取软件说明书"_s));
  }

  void helpMenuAndF1OpenTheManualAtTheWindowsSection() {
    Fixture f;
    QVERIFY(f.start());
    writeSmallHelpPage(f.folder());
    auto *help = f.window->findChild<QAction *>(u"Menu_help1"_s);
    Q_EMIT f.find<QMenu>(u"menu_Help"_s)->aboutToShow();
    QVERIFY(help->isEnabled());

    help->trigger();
    HelpWindow *shown = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (shown = shownHelpWindow()) != nullptr; }, 2000));
    QVERIFY(shown->isLoaded());
    shown->close();
    QVERIFY(QTest::qWaitFor([] { return shownHelpWindow() == nullptr; }, 2000));

    // F1 in the main window: getting started; with the outdoor chain shown, its section.
    QTest::keyClick(f.window.get(), Qt::Key_F1);
    QVERIFY(QTest::qWaitFor([&] { return (shown = shownHelpWindow()) != nullptr; }, 2000));
    QCOMPARE(currentHeading(shown), u"快速入门"_s);
    f.window->RadioButton1Click(f.find<QRadioButton>(u"RadioButton4"_s));
    QTest::keyClick(f.window->findChild<QWidget *>(u"SG_DetailCalc"_s), Qt::Key_F1);
    QVERIFY(QTest::qWaitFor([&] { return currentHeading(shown) == u"室外详算"_s; }, 2000));
    // F1 in another window: that window's section.
    QWidget tool;
    tool.setObjectName(u"FormRectDitchCalc"_s);
    QTest::keyClick(&tool, Qt::Key_F1);
    QVERIFY(
        QTest::qWaitFor([&] { return currentHeading(shown) == u"矩形(梯形)明沟计算"_s; }, 2000));
    shown->close();
    QVERIFY(f.watchdog.unexpected.isEmpty());
  }

  void withoutAManualF1SaysSoAndTheAboutBoxLinksThePdf() {
    Fixture f;
    QVERIFY(f.start());
    f.watchdog.expect(u"提示"_s);
    QTest::keyClick(f.window.get(), Qt::Key_F1);
    QVERIFY(QTest::qWaitFor([&] { return f.watchdog.answered.size() == 1; }, 2000));
    QCOMPARE(f.watchdog.answered[0].text,
             InstalledCommands::NoManual.arg(QDir::toNativeSeparators(f.window->exeFolder())));
    QVERIFY(shownHelpWindow() == nullptr);

    // The about box: no link without a printed manual, a link to it where there is one.
    bool linkShown = true;
    f.watchdog.expectDialog(u"FormAbout"_s, [&](QDialog *box) {
      linkShown = box->findChild<QLabel *>(u"LinkManual"_s)->isVisible();
      box->accept();
    });
    f.window->findChild<QAction *>(u"Menu_About"_s)->trigger();
    QVERIFY(!linkShown);
    QFile pdf(f.folder() + u"/软件说明书.pdf"_s);
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();
    QString link;
    f.watchdog.expectDialog(u"FormAbout"_s, [&](QDialog *box) {
      auto *label = box->findChild<QLabel *>(u"LinkManual"_s);
      linkShown = label->isVisible();
      link = label->text();
      box->accept();
    });
    f.window->findChild<QAction *>(u"Menu_About"_s)->trigger();
    QVERIFY(linkShown);
    QVERIFY2(link.contains(QUrl::fromLocalFile(pdf.fileName()).toString(QUrl::FullyEncoded)),
             qPrintable(link));
    QVERIFY(f.watchdog.unexpected.isEmpty());
  }
};

LINSUAN_TEST(TestManual)
#include "test_manual.moc"
