#include "catalogue/custom_formula_file.h"
#include "catalogue/formula_share.h"
#include "catalogue/ui/form_add_modify_formula.h"
#include "shell/ui/balloon_hint.h"
#include "shell/ui/custom_formula_commands.h"
#include "shell/ui/formula_box.h"
#include "test_registry.h"
#include "window_fixture.h"
#include "zip_entries.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace WindowTest;
using namespace Qt::StringLiterals;

namespace {
QLineEdit *edit(QDialog *dialog, const char *name) {
  return dialog->findChild<QLineEdit *>(QString::fromLatin1(name));
}

// Fills the dialog's coefficients and leaves sharing as asked.
void fill(QDialog *dialog, const QString &province, const QString &city, bool share = false) {
  if (edit(dialog, "EditProvince")->isEnabled()) {
    edit(dialog, "EditProvince")->setText(province);
    edit(dialog, "EditCity")->setText(city);
  }
  edit(dialog, "Edit_a1_1")->setText(QStringLiteral("2001"));
  edit(dialog, "Edit_c_1")->setText(QStringLiteral("0.811"));
  edit(dialog, "Edit_b_1")->setText(QStringLiteral("8"));
  edit(dialog, "Edit_n_1")->setText(QStringLiteral("0.711"));
  dialog->findChild<QCheckBox *>(QStringLiteral("CheckBoxShare"))->setChecked(share);
}

void pressOk(QDialog *dialog) {
  dialog->findChild<QPushButton *>(QStringLiteral("ButtonOK"))->click();
}

QStringList fileLines(const Fixture &f) {
  CustomFormulaList list;
  loadCustomFormulaList(f.folder() + u'/' + CustomFormulaFileBaseName, list);
  return list.lines;
}

QString selectedEntry(const Fixture &f) {
  return f.find<QComboBox>(QStringLiteral("ComboBoxFormulaInCity"))->currentText();
}

int formulaCount(const Fixture &f) {
  return f.find<QComboBox>(QStringLiteral("ComboBoxFormulaInCity"))->count();
}

QString notice(const Fixture &f) {
  return f.find<QLabel>(QStringLiteral("Label_Notice"))->text();
}

QString memo(const Fixture &f) {
  return f.find<QPlainTextEdit>(QStringLiteral("Memo_Result"))->toPlainText();
}

const QString CustomNanning = QStringLiteral("50001|广西|南宁|4402|10|0.5||5|0.6");
} // namespace

class TestCustomFormulas : public QObject {
  Q_OBJECT

  static void choose(Fixture &f, const QString &province, const QString &city) {
    QVERIFY(f.window->findChild<FormulaBox *>()->selectProvinceNamed(province));
    QVERIFY(f.window->findChild<FormulaBox *>()->selectCityNamed(city));
  }

private Q_SLOTS:
  // A formula of a new province is saved, listed and selected.
  void addedFormulaOfANewProvinceIsSelected() {
    Fixture f;
    QVERIFY(f.start());
    f.watchdog.expectDialog(QStringLiteral("FormAddModifyFormula"), [](QDialog *dialog) {
      QCOMPARE(dialog->windowTitle(), QStringLiteral("添加"));
      // Nothing is shared unless the user asks: the box starts unticked.
      QVERIFY(!dialog->findChild<QCheckBox *>(QStringLiteral("CheckBoxShare"))->isChecked());
      fill(dialog, QStringLiteral("西藏"), QStringLiteral("拉萨"));
      pressOk(dialog);
    });
    f.window->buttonAddClick(FormulaCommand::Add);
    QCOMPARE(fileLines(f), QStringList{QStringLiteral("50001|西藏|拉萨|4369|2001|0.811||8|0.711")});
    QCOMPARE(f.window->currentProvince(), QStringLiteral("西藏"));
    QCOMPARE(f.window->currentCity(), QStringLiteral("拉萨"));
    QCOMPARE(selectedEntry(f), QStringLiteral("公式一 自定义"));
    QVERIFY(f.window->calcState().CurrentFormula);
    QCOMPARE(f.window->calcState().CurrentFormula->id, QStringLiteral("50001"));
    QVERIFY(f.watchdog.unexpected.isEmpty());
  }

  // Modifying opens with the formula's own unit (mm/h) and replaces its line.
  void modifyKeepsTheIdAndShowsTheUnit() {
    Fixture f(smallCatalogue(),
              {QStringLiteral("// 我的"), QStringLiteral("50001|广西|南宁|4402|10|0.5||5|0.6")});
    QVERIFY(f.start());
    choose(f, QStringLiteral("广西"), QStringLiteral("南宁"));
    f.window->findChild<FormulaBox *>()->selectFormulaWithId(QStringLiteral("50001"));
    f.watchdog.expectDialog(QStringLiteral("FormAddModifyFormula"), [](QDialog *dialog) {
      QCOMPARE(dialog->windowTitle(), QStringLiteral("修改"));
      QVERIFY(!edit(dialog, "EditProvince")->isEnabled());
      QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("ComboBoxType_DanWei"))->currentText(),
               QStringLiteral("暴雨强度 i (mm/h)"));
      QCOMPARE(edit(dialog, "Edit_a1_1")->text(), QStringLiteral("10"));
      QCOMPARE(edit(dialog, "Edit_n_1")->text(), QStringLiteral("0.6"));
      edit(dialog, "Edit_n_1")->setText(QStringLiteral("0.65"));
      dialog->findChild<QCheckBox *>(QStringLiteral("CheckBoxShare"))->setChecked(false);
      pressOk(dialog);
    });
    f.window->buttonAddClick(FormulaCommand::Modify);
    QCOMPARE(fileLines(f), (QStringList{QStringLiteral("// 我的"),
                                        QStringLiteral("50001|广西|南宁|4402|10|0.5||5|0.65")}));
    QCOMPARE(f.window->calcState().CurrentFormula->id, QStringLiteral("50001"));
    QCOMPARE(f.window->calcState().CurrentFormula->n, QStringLiteral("0.65"));
  }

  // A database formula modified is listed as the custom version in its place; deleted, it is
  // hidden and the database is untouched.
  void databaseFormulaModifiedThenDeleted() {
    Fixture f;
    QVERIFY(f.start());
    choose(f, QStringLiteral("广东"), QStringLiteral("佛山"));
    f.watchdog.expectDialog(QStringLiteral("FormAddModifyFormula"), [](QDialog *dialog) {
      fill(dialog, QString(), QString());
      edit(dialog, "Edit_n_1")->setText(QStringLiteral("0.9"));
      pressOk(dialog);
    });
    f.window->buttonAddClick(FormulaCommand::Modify);
    QCOMPARE(fileLines(f), QStringList{QStringLiteral("6|广东|佛山|4369|2001|0.811||8|0.9")});
    QCOMPARE(f.find<QComboBox>(QStringLiteral("ComboBoxFormulaInCity"))->count(), 1);
    QCOMPARE(selectedEntry(f), QStringLiteral("公式一 自定义"));

    f.watchdog.expect(QStringLiteral("确认"));
    f.window->Menu_DelCurrentFormulaClick();
    QCOMPARE(f.watchdog.answered.size(), 1);
    QVERIFY(f.watchdog.answered[0].text.startsWith(
        QStringLiteral("即将删除\"广东-佛山 公式一 自定义\"")));
    QVERIFY(f.watchdog.answered[0].text.contains(QStringLiteral("q=2001(1+0.811lgP)/(t+8)^0.9")));
    QCOMPARE(fileLines(f), QStringList{QStringLiteral("0|6")});
    choose(f, QStringLiteral("广东"), QStringLiteral("广州"));
    f.window->findChild<FormulaBox *>()->selectFormulaEntry(0);
    f.watchdog.expect(QStringLiteral("确认"));
    f.window->Menu_DelCurrentFormulaClick();
    QCOMPARE(fileLines(f), QStringList{QStringLiteral("0|6|2")});
    // 佛山 has no formula left; 广州 lists its two others.
    QCOMPARE(f.window->session().cities(QStringLiteral("广东")),
             (QStringList{QStringLiteral("广州"), QStringLiteral("深圳")}));
    choose(f, QStringLiteral("广东"), QStringLiteral("广州"));
    QCOMPARE(f.find<QComboBox>(QStringLiteral("ComboBoxFormulaInCity"))->count(), 2);
    QVERIFY(f.watchdog.unexpected.isEmpty());
  }

  // A field that would break the line's fields is refused with the balloon; nothing is saved.
  void barInAFieldIsRefused() {
    Fixture f;
    QVERIFY(f.start());
    bool checked = false;
    f.watchdog.expectDialog(QStringLiteral("FormAddModifyFormula"), [&checked](QDialog *dialog) {
      fill(dialog, QStringLiteral("西藏"), QStringLiteral("拉|萨"));
      pressOk(dialog);
      QVERIFY(dialog->isVisible());
      auto *balloon = dialog->findChild<BalloonHint *>();
      QVERIFY(balloon && balloon->isVisible());
      QCOMPARE(balloon->text(), QStringLiteral("出错：[市/地]数值有误，请检查！"));
      QCOMPARE(balloon->hideAfterMs(), 1500);
      QCOMPARE(balloon->target(), edit(dialog, "EditCity"));
      edit(dialog, "EditCity")->setText(QStringLiteral("拉萨"));
      edit(dialog, "Edit_b_1")->clear();
      pressOk(dialog);
      QCOMPARE(balloon->text(), QStringLiteral("出错：[b]数值有误，请检查！"));
      checked = true;
      dialog->reject();
    });
    f.window->buttonAddClick(FormulaCommand::Add);
    QVERIFY(checked);
    QVERIFY(fileLines(f).isEmpty());
  }

  // Sharing to a server that never answers: the error after the time-out, the formula saved and
  // listed all the same.
  void failedShareKeepsTheFormula() {
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    Fixture f;
    QVERIFY(f.start());
    f.window->customFormulaCommands()->setShareEndpoint(
        QUrl(QStringLiteral("http://127.0.0.1:%1/zb_users/upload/nimbolex/upload.php")
                 .arg(silent.serverPort())));
    f.watchdog.expectDialog(QStringLiteral("FormAddModifyFormula"), [](QDialog *dialog) {
      fill(dialog, QStringLiteral("西藏"), QStringLiteral("拉萨"), true);
      pressOk(dialog);
    });
    f.watchdog.expect(QStringLiteral("确认"));
    f.watchdog.expect(QStringLiteral("错误"));
    QElapsedTimer clock;
    clock.start();
    f.window->buttonAddClick(FormulaCommand::Add);
    QVERIFY(clock.elapsed() >= 1900);
    QCOMPARE(f.watchdog.answered.size(), 2);
    QVERIFY2(f.watchdog.answered[1].text.startsWith(
                 QStringLiteral("出错：分享公式时连接分享服务器超时")),
             qPrintable(f.watchdog.answered[1].text));
    // It says the formula is safe.
    QVERIFY(f.watchdog.answered[1].text.endsWith(FormulaShare::SavedLocally));
    QCOMPARE(fileLines(f).size(), 1);
    QCOMPARE(f.window->currentCity(), QStringLiteral("拉萨"));
    QVERIFY(f.watchdog.unexpected.isEmpty());
  }

  // The confirmation of a delete answers 取消 to Enter; for a formula of the catalogue it says
  // that the formula is only hidden and how to bring it back.
  void deleteConfirmationDefaultsToCancel_data() {
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("standard");
    QTest::newRow("catalogue formula") << u"广东"_s << u"佛山"_s << u"6"_s << true;
    QTest::newRow("own formula") << u"广西"_s << u"南宁"_s << u"50001"_s << false;
  }
  void deleteConfirmationDefaultsToCancel() {
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QString, id);
    QFETCH(bool, standard);
    Fixture f(smallCatalogue(), {CustomNanning});
    QVERIFY(f.start());
    choose(f, province, city);
    QVERIFY(f.window->findChild<FormulaBox *>()->selectFormulaWithId(id));
    bool seen = false;
    f.watchdog.expectBox(u"确认"_s, [&](QMessageBox *box) {
      seen = true;
      QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
      QCOMPARE(box->text().contains(CustomFormulaCommandTexts::StandardFormulaHidden), standard);
      QVERIFY(box->text().startsWith(u"即将删除\"%1-%2 "_s.arg(province, city)));
      QTest::keyClick(box, Qt::Key_Return);
    });
    f.window->Menu_DelCurrentFormulaClick();
    QVERIFY(seen);
    QCOMPARE(fileLines(f), QStringList{CustomNanning});
    QCOMPARE(f.window->calcState().CurrentFormula->id, id);
    QVERIFY(f.watchdog.unexpected.isEmpty());
  }

  // Deleting the only formula of a province's only city: the city goes from the picker, and the
  // formula list, the panel, the notice and the calculation text go with it.
  void deletingTheOnlyFormulaClearsWhatShowedIt() {
    Fixture f;
    QVERIFY(f.start());
    choose(f, u"广西"_s, u"南宁"_s);
    QCOMPARE(notice(f), u"[广西-南宁] 共包括1个公式"_s);
    QVERIFY(!memo(f).isEmpty());
    f.watchdog.expectBox(u"确认"_s,
                         [](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); });
    f.window->Menu_DelCurrentFormulaClick();
    QCOMPARE(fileLines(f), QStringList{u"0|7"_s});
    QCOMPARE(f.find<QComboBox>(u"cbb_City"_s)->count(), 0);
    QCOMPARE(formulaCount(f), 0);
    QCOMPARE(notice(f), QString());
    QCOMPARE(memo(f), QString());
    QVERIFY(f.find(u"PanelFormula"_s)->isHidden());
    QVERIFY(!f.window->calcState().CurrentFormula);
    QCOMPARE(f.window->currentCity(), QString());
    // Nothing left to modify or delete.
    QVERIFY(!f.find(u"ButtonModify"_s)->isEnabled());
    QVERIFY(!f.window->findChild<QAction *>(u"menu_Del"_s)->isEnabled());
    QVERIFY(f.watchdog.unexpected.isEmpty());
  }

  // Deleting one of a city's formulas keeps the city (广州, not the province's first city 佛山)
  // and lists and calculates with what is left.
  void deletingOneFormulaKeepsTheCity() {
    Fixture f;
    QVERIFY(f.start());
    choose(f, u"广东"_s, u"广州"_s);
    QVERIFY(f.window->findChild<FormulaBox *>()->selectFormulaWithId(u"2"_s));
    QVERIFY(memo(f).contains(u"q=2001(1+0.811lgP)"_s));
    f.watchdog.expectBox(u"确认"_s,
                         [](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); });
    f.window->Menu_DelCurrentFormulaClick();
    QCOMPARE(fileLines(f), QStringList{u"0|2"_s});
    QCOMPARE(f.window->currentCity(), u"广州"_s);
    QCOMPARE(formulaCount(f), 2);
    QCOMPARE(notice(f), u"[广东-广州] 共包括2个公式"_s);
    const TFormulaObject *current = f.window->calcState().CurrentFormula;
    QVERIFY(current && current->id != u"2"_s);
    QVERIFY(memo(f).contains(u"q=%1(1+0.811lgP)"_s.arg(current->a1)));
    QVERIFY(!memo(f).contains(u"q=2001"_s));
    QVERIFY(f.watchdog.unexpected.isEmpty());
  }

  // 恢复隐藏的公式 removes every hidden-id line, keeps comments and formula lines, and lists the
  // formulas again; with nothing hidden it says so and writes nothing.
  void restoringHiddenFormulas() {
    Fixture f(smallCatalogue(), {u"// 我的公式"_s, u"0|6|7"_s, CustomNanning, u"0|2"_s});
    QVERIFY(f.start());
    QVERIFY(!f.window->session().cities(u"广东"_s).contains(u"佛山"_s));
    auto *restore = f.window->findChild<QAction *>(u"menu_RestoreHidden"_s);
    QVERIFY(restore && restore->isEnabled());
    f.watchdog.expect(u"信息"_s);
    restore->trigger();
    QCOMPARE(f.watchdog.answered.size(), 1);
    QCOMPARE(f.watchdog.answered[0].text, CustomFormulaCommandTexts::Restored.arg(3));
    QCOMPARE(fileLines(f), (QStringList{u"// 我的公式"_s, CustomNanning}));
    QVERIFY(f.window->session().cities(u"广东"_s).contains(u"佛山"_s));
    choose(f, u"广西"_s, u"南宁"_s);
    QCOMPARE(formulaCount(f), 2);
    choose(f, u"广东"_s, u"广州"_s);
    QCOMPARE(formulaCount(f), 3);

    f.watchdog.expect(u"信息"_s);
    restore->trigger();
    QCOMPARE(f.watchdog.answered.size(), 2);
    QCOMPARE(f.watchdog.answered[1].text, CustomFormulaCommandTexts::NothingHidden);
    QCOMPARE(fileLines(f), (QStringList{u"// 我的公式"_s, CustomNanning}));
    QVERIFY(f.watchdog.unexpected.isEmpty());
  }

  // Sharing sends the one formula saved and the attachment picked, nothing else of the file,
  // and only after the user has seen what goes where; the box keeps the user's last choice.
  void sharesOnlyTheFormulaAndRemembersTheChoice() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArray request;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
      QTcpSocket *socket = server.nextPendingConnection();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [&request, socket] {
        request += socket->readAll();
        const qsizetype end = request.indexOf("\r\n\r\n");
        const qsizetype at = request.toLower().indexOf("content-length:");
        if (end < 0 || at < 0)
          return;
        const qint64 length =
            request.mid(at + 15, request.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        if (request.size() - end - 4 >= length) {
          socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
          socket->disconnectFromHost();
        }
      });
    });
    const QStringList mine{QStringLiteral("// 我的公式，不给别人看"), QStringLiteral("0|7"),
                           QStringLiteral("50001|广西|南宁|4402|10|0.5||5|0.6")};
    Fixture f(smallCatalogue(), mine);
    QVERIFY(f.start());
    const QUrl endpoint(QStringLiteral("http://127.0.0.1:%1/zb_users/upload/nimbolex/upload.php")
                            .arg(server.serverPort()));
    f.window->customFormulaCommands()->setShareEndpoint(endpoint);
    QTemporaryDir attachments;
    const QString photo = attachments.filePath(QStringLiteral("公告.jpg"));
    {
      QFile file(photo);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("jpeg");
    }
    f.watchdog.expectDialog(QStringLiteral("FormAddModifyFormula"), [&](QDialog *dialog) {
      fill(dialog, QStringLiteral("西藏"), QStringLiteral("拉萨"), true);
      edit(dialog, "EditMemo")->setText(QStringLiteral("请收录"));
      auto *list = dialog->findChild<QListWidget *>(QStringLiteral("ListBoxAboutFiles"));
      auto *item = new QListWidgetItem(QStringLiteral("公告.jpg"), list);
      item->setData(Qt::UserRole, photo);
      pressOk(dialog);
    });
    f.watchdog.expect(QStringLiteral("确认"));
    f.watchdog.expect(QStringLiteral("信息"));
    f.window->buttonAddClick(FormulaCommand::Add);
    QCOMPARE(f.watchdog.answered.size(), 2);
    const QString confirmation = f.watchdog.answered[0].text;
    QVERIFY2(confirmation.contains(endpoint.toDisplayString()), qPrintable(confirmation));
    QVERIFY(confirmation.contains(QStringLiteral("50002|西藏|拉萨|4369|2001|0.811||8|0.711")));
    QVERIFY(confirmation.contains(QStringLiteral("公告.jpg")));
    QCOMPARE(f.watchdog.answered[1].text, QStringLiteral("ok"));
    QVERIFY(f.watchdog.unexpected.isEmpty());

    // The request carries one archive: the info file with the new line alone, and the photo.
    const qsizetype zipStart = request.indexOf("PK\x03\x04");
    QVERIFY(zipStart > 0);
    QTemporaryDir dir;
    const QString zipPath = dir.filePath(QStringLiteral("sent.zip"));
    {
      QFile zip(zipPath);
      QVERIFY(zip.open(QIODevice::WriteOnly));
      zip.write(request.mid(zipStart, request.lastIndexOf("\r\n--") - zipStart));
    }
    const QMap<QString, QByteArray> sent = TestZip::readZip(zipPath);
    QCOMPARE(sent.keys(), (QStringList{QStringLiteral("信息.txt"), QStringLiteral("公告.jpg")}));
    QCOMPARE(sent.value(QStringLiteral("公告.jpg")), QByteArray("jpeg"));
    const QString info = QStringDecoder("GB18030").decode(sent.value(QStringLiteral("信息.txt")));
    QCOMPARE(info, QStringLiteral("手机=\r\n留言=请收录\r\n出处=\r\n"
                                  "50002|西藏|拉萨|4369|2001|0.811||8|0.711\r\n"));
    for (const QString &line : mine)
      QVERIFY2(!info.contains(line), qPrintable(line));

    // The next opening keeps the ticked box; unticking it is kept too, also when cancelled.
    bool ticked = false;
    f.watchdog.expectDialog(QStringLiteral("FormAddModifyFormula"), [&](QDialog *dialog) {
      auto *box = dialog->findChild<QCheckBox *>(QStringLiteral("CheckBoxShare"));
      ticked = box->isChecked();
      box->setChecked(false);
      dialog->reject();
    });
    f.window->buttonAddClick(FormulaCommand::Add);
    QVERIFY(ticked);
    f.watchdog.expectDialog(QStringLiteral("FormAddModifyFormula"), [&](QDialog *dialog) {
      ticked = dialog->findChild<QCheckBox *>(QStringLiteral("CheckBoxShare"))->isChecked();
      dialog->reject();
    });
    f.window->buttonAddClick(FormulaCommand::Add);
    QVERIFY(!ticked);
    QVERIFY(f.watchdog.unexpected.isEmpty());
  }
};

LINSUAN_TEST(TestCustomFormulas)
#include "test_custom_formulas.moc"
