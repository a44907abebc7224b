// The pipe parameter editor's category list: every material, shipped or the user's, opens with
// the category it has and saves it unchanged, so the velocity limit and the checks' pipe class
// stay what they were.
#include "catalogue/formula_database.h"
#include "checks/standard_checks.h"
#include "hydraulics/custom_pipe_file.h"
#include "hydraulics/pipe_hydraulics.h"
#include "session/calc_session.h"
#include "test_registry.h"
#include "test_support.h"
#include "tools/ui/form_pipe_info.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using StandardChecks::PipeClass;
using StandardChecks::pipeClassOf;

namespace {
std::unique_ptr<CalcSession> shippedSession(const QTemporaryDir &dir) {
  CalcSession::Sources s;
  s.exeFolder = dir.path() + u'/';
  s.temporaryFolder = dir.path();
  s.measure = TestSupport::simpleMeasurer();
  auto session = std::make_unique<CalcSession>(s);
  session->openOrThrow();
  return session;
}

QStringList items(const QComboBox *box) {
  QStringList texts;
  for (int i = 0; i < box->count(); ++i)
    texts << box->itemText(i);
  return texts;
}
} // namespace

class TestPipeEditorCategories : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Each shipped material opens with its own category and saves it back unchanged; the limits
  // that hang on the category stay as they were.
  void shippedMaterialsKeepTheirCategory() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto session = shippedSession(dir);
    const QList<PipeRow> rows = session->database().pipes();
    QStringList names;
    for (const PipeRow &row : rows)
      names << row.pipeName;
    // The fault this guards against was a concrete pipe shown and saved as plastic.
    QVERIFY(names.contains(u"钢筋混凝土管"_s));

    TFormPipeInfo form(*session);
    QStringList errors;
    form.showSaved = [](const QString &) {};
    form.showError = [&errors](const QString &t) { errors << t; };
    form.fillFromMainWindow(names, 0);
    auto *pipes = form.findChild<QComboBox *>(u"cbb_Pipe"_s);
    auto *types = form.findChild<QComboBox *>(u"cbb_PipeType"_s);
    for (int i = 0; i < rows.size(); ++i) {
      const PipeRow &row = rows[i];
      pipes->setCurrentIndex(i);
      QCOMPARE(pipes->currentText(), row.pipeName);
      QCOMPARE(types->currentText(), row.pipeType);
      form.Button1Click(5);
      QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
      const QString saved = session->pipes().GetPipeRecord(row.pipeName).pipeType;
      QCOMPARE(saved, row.pipeType);
      QCOMPARE(pipeVelocityLimit(saved), pipeVelocityLimit(row.pipeType));
      QCOMPARE(pipeClassOf(saved), pipeClassOf(row.pipeType));
    }
    // What the categories decide, for the shipped concrete and steel pipes.
    QCOMPARE(pipeVelocityLimit(session->pipes().GetPipeRecord(u"钢筋混凝土管"_s).pipeType), 5.0);
    QCOMPARE(pipeClassOf(session->pipes().GetPipeRecord(u"钢筋混凝土管"_s).pipeType),
             PipeClass::NonMetal);
    QCOMPARE(pipeVelocityLimit(session->pipes().GetPipeRecord(u"焊接钢管"_s).pipeType), 10.0);
    QCOMPARE(pipeClassOf(session->pipes().GetPipeRecord(u"焊接钢管"_s).pipeType), PipeClass::Metal);
  }

  // A category only the user's file uses is offered and kept; a material without a category
  // shows none and saves none; a new material starts as the first category.
  void userCategoriesAreOffered() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto session = shippedSession(dir);
    const QString file = session->pipes().customFilePath();
    writeCustomPipeSection(
        file, {u"陶土管甲"_s, u"200|300"_s, u"200|300"_s, u"d"_s, u"0.013"_s, u"陶土管"_s});
    writeCustomPipeSection(file,
                           {u"无类别管"_s, u"200"_s, u"200"_s, u"d"_s, u"0.013"_s, QString()});

    TFormPipeInfo form(*session);
    form.showSaved = [](const QString &) {};
    QStringList errors;
    form.showError = [&errors](const QString &t) { errors << t; };
    form.fillFromMainWindow({u"陶土管甲"_s, u"无类别管"_s}, 0);
    auto *pipes = form.findChild<QComboBox *>(u"cbb_Pipe"_s);
    auto *types = form.findChild<QComboBox *>(u"cbb_PipeType"_s);
    QCOMPARE(items(types),
             (QStringList{u"塑料管"_s, u"混凝土管"_s, u"铸铁管"_s, u"钢管"_s, u"陶土管"_s}));
    QCOMPARE(types->currentText(), u"陶土管"_s);

    pipes->setCurrentIndex(1);
    QCOMPARE(types->currentIndex(), -1);
    form.Button1Click(5);
    QVERIFY(errors.isEmpty());
    QCOMPARE(session->pipes().GetPipeRecord(u"无类别管"_s).pipeType, QString());

    pipes->setEditText(u"新管材"_s);
    QCOMPARE(types->currentText(), u"塑料管"_s);
  }
};

LINSUAN_TEST(TestPipeEditorCategories)
#include "test_pipe_editor_categories.moc"
