#pragma once
// The main window on a small catalogue, offscreen, for the window tests: its own temporary folder
// as the executable's and the settings folder, a watchdog that answers the message boxes a test
// expects and fails the test on any other modal dialog instead of hanging.
#include "shell/ui/form_storm_calc.h"
#include "test_catalogue.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace WindowTest {

// Answers expected message boxes and closes every other modal dialog, recording it.
class ModalWatchdog : public QObject {
public:
  struct Box {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
  };

  ModalWatchdog() {
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
    m_timer.start();
  }

  // The next box with this title is expected; its text and icon are recorded in `answered`.
  void expect(const QString &title) { m_expected.append(title); }
  // The next modal dialog with this objectName is handed to `handle` (once) instead of being
  // rejected; `handle` fills it in and accepts or rejects it.
  void expectDialog(const QString &name, std::function<void(QDialog *)> handle) {
    m_dialogs.append({name, std::move(handle)});
  }
  // The next message box with this title is recorded in `answered` and handed to `handle`,
  // which answers it (for example with the key a user would press).
  void expectBox(const QString &title, std::function<void(QMessageBox *)> handle) {
    m_expected.append(title);
    m_boxHandlers.insert(m_expected.size() - 1, std::move(handle));
  }

  QList<Box> answered;
  QStringList unexpected;

  void check() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
      if (!widget->isVisible())
        continue;
      if (auto *box = qobject_cast<QMessageBox *>(widget)) {
        const Box seen{box->windowTitle(), box->text(), box->icon()};
        if (!m_expected.isEmpty() && m_expected.front() == seen.title) {
          m_expected.removeFirst();
          answered.append(seen);
          const auto handler = m_boxHandlers.take(0);
          // The handlers of later boxes move up with their expectations.
          QHash<qsizetype, std::function<void(QMessageBox *)>> shifted;
          for (auto it = m_boxHandlers.cbegin(); it != m_boxHandlers.cend(); ++it)
            shifted.insert(it.key() - 1, it.value());
          m_boxHandlers = shifted;
          if (handler) {
            handler(box);
            if (box->isVisible())
              box->done(QMessageBox::Cancel);
            continue;
          }
        } else {
          unexpected.append(seen.title + QStringLiteral(": ") + seen.text);
        }
        box->done(QMessageBox::Ok);
      } else if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isModal()) {
        if (!m_dialogs.isEmpty() && m_dialogs.front().first == dialog->objectName()) {
          const auto handle = m_dialogs.takeFirst().second;
          handle(dialog);
          continue;
        }
        unexpected.append(QStringLiteral("dialog ") + dialog->windowTitle());
        dialog->reject();
      }
    }
  }

  int pendingExpectations() const { return static_cast<int>(m_expected.size() + m_dialogs.size()); }

private:
  QTimer m_timer;
  QStringList m_expected;
  QHash<qsizetype, std::function<void(QMessageBox *)>> m_boxHandlers; // by place in m_expected
  QList<std::pair<QString, std::function<void(QDialog *)>>> m_dialogs;
};

// Nine pipes, so the 4th and the 8th positions the calculation types select exist.
inline TestCatalogue::Catalogue pipeCatalogue() {
  TestCatalogue::Catalogue cat;
  for (int i = 1; i <= 9; ++i) {
    PipeRow pipe;
    pipe.pipeName = QStringLiteral("管材%1").arg(i);
    pipe.pipeType = QStringLiteral("塑料管");
    pipe.diameter = QStringLiteral("75|110|160|200|250|300|400|500|600");
    pipe.innerDiameter = QStringLiteral("70|103|150|188|235|282|376|470|564");
    pipe.prefix = QStringLiteral("dn");
    pipe.crudeRadio = 0.009;
    cat.pipe.append(pipe);
  }
  return cat;
}

// q = 2001(1+0.811 lg P)/(t+8)^0.711 in L/(s·ha).
inline constexpr int SampleType =
    FormulaType::GivesQ | FormulaType::UnitLSha | FormulaType::Style1 | FormulaType::Log10;

inline StormRow formula(const QString &id, const QString &province, const QString &city,
                        const QString &title, const QString &condition = QString(),
                        double prior = -1, const QString &a1 = QStringLiteral("2001")) {
  return TestCatalogue::storm(id, province, city, SampleType, a1, QStringLiteral("0.811"),
                              QString(), QStringLiteral("8"), QStringLiteral("0.711"), title,
                              condition, prior);
}

// Provinces 北京, 甘肃, 广东, 广西, 贵州 (initials BJ, GS, GD, GX, GZ) with:
//  广东 广州: three formulas whose priors list them as 总公式, 分区一, 分区二;
//  广东 深圳: automatic choice of kind 2: 总公式 for t > 10, 短历时 for t ≤ 10;
//  广东 佛山: one formula;
//  贵州 贵阳: automatic choice of kind 5 (no main formula);
//  甘肃 兰州: one formula per return period (kind 4), P = 2, 5.0 and 10.
inline TestCatalogue::Catalogue smallCatalogue() {
  TestCatalogue::Catalogue cat = pipeCatalogue();
  const QString gd = QStringLiteral("广东");
  cat.storm << formula(QStringLiteral("1"), gd, QStringLiteral("广州"), QStringLiteral("分区二"),
                       {}, 3, QStringLiteral("2003"))
            << formula(QStringLiteral("2"), gd, QStringLiteral("广州"), QStringLiteral("总公式"),
                       {}, 1)
            << formula(QStringLiteral("3"), gd, QStringLiteral("广州"), QStringLiteral("分区一"),
                       {}, 2, QStringLiteral("2002"))
            << formula(QStringLiteral("4"), gd, QStringLiteral("深圳"), QStringLiteral("总公式"),
                       QStringLiteral("t>10"))
            << formula(QStringLiteral("5"), gd, QStringLiteral("深圳"), QStringLiteral("短历时"),
                       QStringLiteral("t≤10"))
            << formula(QStringLiteral("6"), gd, QStringLiteral("佛山"), QStringLiteral("总公式"))
            << formula(QStringLiteral("7"), QStringLiteral("广西"), QStringLiteral("南宁"),
                       QStringLiteral("总公式"))
            << formula(QStringLiteral("8"), QStringLiteral("贵州"), QStringLiteral("贵阳"),
                       QStringLiteral("分区"), QStringLiteral("t≤120"))
            << formula(QStringLiteral("9"), QStringLiteral("北京"), QStringLiteral("北京"),
                       QStringLiteral("总公式"))
            << formula(QStringLiteral("10"), QStringLiteral("甘肃"), QStringLiteral("兰州"),
                       QStringLiteral("P2"), QStringLiteral("P=2"))
            << formula(QStringLiteral("11"), QStringLiteral("甘肃"), QStringLiteral("兰州"),
                       QStringLiteral("P5"), QStringLiteral("P=5.0"))
            << formula(QStringLiteral("12"), QStringLiteral("甘肃"), QStringLiteral("兰州"),
                       QStringLiteral("P10"), QStringLiteral("P=10"));
  cat.autocity << TestCatalogue::AutoCity{QStringLiteral("深圳"),
                                          gd,
                                          int(AutoChoiceKind::ByCondition),
                                          1,
                                          {}}
               << TestCatalogue::AutoCity{QStringLiteral("贵阳"),
                                          QStringLiteral("贵州"),
                                          int(AutoChoiceKind::ByConditionOrNotice),
                                          2,
                                          {}}
               << TestCatalogue::AutoCity{QStringLiteral("兰州"),
                                          QStringLiteral("甘肃"),
                                          int(AutoChoiceKind::ByListedReturnPeriod),
                                          3,
                                          {}};
  return cat;
}

// A started window over `catalogue`. The custom formula file, when given, lies beside the
// "executable" before start-up reads it.
class Fixture {
  QTemporaryDir m_dir; // first: outlives the window

public:
  ModalWatchdog watchdog;
  std::unique_ptr<TFormStormCalc> window;

  // The window's options.ini.
  QString settingsFile() const { return m_dir.filePath(QStringLiteral("settings/options.ini")); }

  explicit Fixture(const TestCatalogue::Catalogue &catalogue = smallCatalogue(),
                   const QStringList &customFormulaLines = {},
                   const QByteArray &settingsFile = QByteArray()) {
    TFormStormCalc::StartupSources sources;
    const QString dbPath = m_dir.filePath(QStringLiteral("catalogue.db"));
    TestCatalogue::writeDatabase(dbPath, catalogue);
    QFile db(dbPath);
    if (db.open(QIODevice::ReadOnly))
      sources.databaseBytes = db.readAll();
    sources.password = QByteArray();
    sources.exeFolder = m_dir.path() + QStringLiteral("/");
    sources.settingsFolder = m_dir.path() + QStringLiteral("/settings/");
    if (!settingsFile.isEmpty()) {
      QDir().mkpath(sources.settingsFolder);
      QFile options(sources.settingsFolder + QStringLiteral("options.ini"));
      if (options.open(QIODevice::WriteOnly))
        options.write(settingsFile);
    }
    if (!customFormulaLines.isEmpty()) {
      QFile custom(m_dir.filePath(QStringLiteral("自定义暴雨强度公式.txt")));
      if (custom.open(QIODevice::WriteOnly))
        custom.write(
            customFormulaLines.join(QStringLiteral("\r\n")).toUtf8().prepend("\xEF\xBB\xBF"));
    }
    window = std::make_unique<TFormStormCalc>(sources);
  }

  // Shows the window and waits until StartupOnIdle has run.
  bool start() {
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowExposed(window.get()))
      return false;
    if (!QTest::qWaitFor([this] { return window->isStartupFinished() || window->startupFailed(); },
                         5000))
      return false;
    if (window->isVisible()) {
      // A message box during start-up took the activation; the tests type into the window.
      window->activateWindow();
      return QTest::qWaitForWindowActive(window.get(), 2000);
    }
    return true;
  }

  QString folder() const { return m_dir.path(); }

  template <typename T = QWidget> T *find(const QString &name) const {
    return window->findChild<T *>(name);
  }

  // Lets pending layout and paint events run so geometries are current.
  static void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
};

// Counts the events of one type that an object receives, so that a test waits for the event
// instead of for a fixed time. Event filters run before the object's own handler; the waits of
// QTRY_* process events again after the count changed, so the handler has run by then.
class EventCounter : public QObject {
public:
  EventCounter(QObject *watched, QEvent::Type type) : m_type(type) {
    watched->installEventFilter(this);
  }
  int count() const { return m_count; }

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == m_type)
      ++m_count;
    return false;
  }

private:
  QEvent::Type m_type;
  int m_count = 0;
};

} // namespace WindowTest
