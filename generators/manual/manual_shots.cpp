// Takes the manual's pictures from the program's own windows, offscreen, on fixed data:
//   linsuan_manual_shots OUT_FOLDER EXAMPLE_CHAIN.txt
// The main window starts on the shipped formula catalogue in a temporary folder of its own (no
// settings or custom formulas of the user's are read); each picture is one window as the user
// sees it after the steps named below. Windows and controls are found by their object names and
// menu commands by their action names, as a user finds them by their captions. A picture that
// cannot be made ends the run with an error naming it, so the build stops instead of shipping a
// manual with a stale or missing picture.
#include "chain/ui/chain_calc_panel.h"
#include "shell/qt_translation.h"
#include "shell/ui/form_storm_calc.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {

void say(const QString &text) {
  std::fprintf(stderr, "linsuan_manual_shots: %s\n", text.toLocal8Bit().constData());
}

// Runs the event loop for `ms` milliseconds, so that layouts and queued calculations settle.
void settle(int ms = 150) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool waitFor(const std::function<bool()> &done, int ms = 10000) {
  const QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired())
      return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

QWidget *visibleWindow(const QString &name) {
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->objectName() == name)
      return widget;
  return nullptr;
}

class Shooter {
public:
  explicit Shooter(const QString &out) : m_out(out) {}

  bool save(QWidget *widget, const QString &file) {
    if (!widget) {
      say(QStringLiteral("%1: the window to show is not there").arg(file));
      m_failed.append(file);
      return false;
    }
    settle();
    const QPixmap picture = widget->grab();
    const QString path = QDir(m_out).filePath(file);
    if (picture.isNull() || !picture.save(path, "PNG")) {
      say(QStringLiteral("%1: cannot write %2").arg(file, path));
      m_failed.append(file);
      return false;
    }
    m_made.append(file);
    return true;
  }

  // `window` as two pictures <stem>_1.png and <stem>_2.png, cut at the border between two
  // columns of its table `tableName` nearest the middle; the row headers' column goes into both.
  void saveHalves(QWidget *window, const char *tableName, const char *stem) {
    settle();
    const QString left = QStringLiteral("%1_1.png").arg(QString::fromLatin1(stem));
    const QString right = QStringLiteral("%1_2.png").arg(QString::fromLatin1(stem));
    auto *table = window->findChild<QTableView *>(QString::fromLatin1(tableName));
    if (!table) {
      say(QStringLiteral("%1: no table %2").arg(left, QString::fromLatin1(tableName)));
      m_failed << left << right;
      return;
    }
    const QHeaderView *header = table->horizontalHeader();
    const QPoint corner = table->viewport()->mapTo(window, QPoint(0, 0));
    const int origin = corner.x();
    // Down to the last row and across to the last column, without the empty rest of the window.
    const int lastColumn = header->count() - 1;
    const int lastRow = table->model() ? table->model()->rowCount() - 1 : -1;
    const int bottom =
        lastRow < 0 ? window->height()
                    : std::min(window->height(), corner.y() + table->rowViewportPosition(lastRow) +
                                                     table->rowHeight(lastRow) + 8);
    const int end = std::min(window->width(), origin + header->sectionViewportPosition(lastColumn) +
                                                  header->sectionSize(lastColumn) + 8);
    const QPixmap whole = window->grab(QRect(0, 0, end, bottom));
    int cut = whole.width() / 2;
    int best = whole.width();
    for (int c = 1; c < header->count(); ++c) {
      const int x = origin + header->sectionViewportPosition(c);
      if (std::abs(x - whole.width() / 2) < best) {
        best = std::abs(x - whole.width() / 2);
        cut = x;
      }
    }
    const int first = origin + header->sectionViewportPosition(1);
    QPixmap second(whole.width() - cut + first, whole.height());
    second.fill(Qt::white);
    {
      QPainter painter(&second);
      painter.drawPixmap(0, 0, whole, 0, 0, first, whole.height());
      painter.drawPixmap(first, 0, whole, cut, 0, whole.width() - cut, whole.height());
    }
    for (const auto &[file, picture] :
         {std::pair{left, whole.copy(0, 0, cut, whole.height())}, std::pair{right, second}}) {
      if (!picture.save(QDir(m_out).filePath(file), "PNG")) {
        say(QStringLiteral("%1: cannot write it").arg(file));
        m_failed.append(file);
      } else {
        m_made.append(file);
      }
    }
  }

  // Triggers `open`, waits for the window `name` to show, saves it and closes it again. Windows
  // that run their own event loop (dialogs) are photographed from inside it.
  void shootWindow(const QString &name, const QString &file, const std::function<void()> &open,
                   const std::function<void(QWidget *)> &prepare = {}) {
    // `prepare`, when given, takes the pictures itself.
    bool done = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget *window = visibleWindow(name);
      if (!window || done)
        return;
      done = true;
      poll.stop();
      if (prepare)
        prepare(window);
      else
        save(window, file);
      if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
      else
        window->close();
    });
    poll.start();
    open();
    if (!waitFor([&] { return done; })) {
      say(QStringLiteral("%1: the window %2 did not open").arg(file, name));
      m_failed.append(file);
    }
    poll.stop();
    settle(50);
  }

  const QStringList &failed() const { return m_failed; }
  const QStringList &made() const { return m_made; }

private:
  QString m_out;
  QStringList m_made;
  QStringList m_failed;
};

// Message boxes the steps raise (for example "计算数据载入成功！") are answered as a user would;
// their texts go to the build log.
class BoxAnswerer : public QObject {
public:
  BoxAnswerer() {
    m_timer.setInterval(30);
    QObject::connect(&m_timer, &QTimer::timeout, this, [] {
      for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box || !box->isVisible())
          continue;
        say(QStringLiteral("message box answered: %1").arg(box->text()));
        box->done(box->standardButtons().testFlag(QMessageBox::Yes) ? QMessageBox::Yes
                                                                    : QMessageBox::Ok);
      }
    });
    m_timer.start();
  }

private:
  QTimer m_timer;
};

template <typename T> T *child(QWidget *window, const char *name) {
  T *found = window->findChild<T *>(QString::fromLatin1(name));
  if (!found)
    say(QStringLiteral("no %1 in the window").arg(QString::fromLatin1(name)));
  return found;
}

bool choose(QWidget *window, const char *combo, const QString &text) {
  auto *box = child<QComboBox>(window, combo);
  const int index = box ? box->findText(text) : -1;
  if (index < 0) {
    say(QStringLiteral("%1 has no entry %2").arg(QString::fromLatin1(combo), text));
    return false;
  }
  box->setCurrentIndex(index);
  settle();
  return true;
}

void trigger(QWidget *window, const char *action) {
  if (auto *found = child<QAction>(window, action))
    found->trigger();
}

void click(QWidget *window, const char *button) {
  if (auto *found = child<QAbstractButton>(window, button))
    found->click();
}

} // namespace

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("linsuan"));
  QtTranslation::installChinese();
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 3) {
    say(QStringLiteral("usage: linsuan_manual_shots OUT_FOLDER EXAMPLE_CHAIN.txt"));
    return 2;
  }
  const QString out = args[1];
  const QString chain = args[2];
  if (!QDir().mkpath(out) || !QFile::exists(chain)) {
    say(QStringLiteral("cannot make %1 or read %2").arg(out, chain));
    return 1;
  }

  QTemporaryDir home;
  if (!home.isValid()) {
    say(QStringLiteral("no temporary folder"));
    return 1;
  }
  TFormStormCalc::StartupSources sources;
  sources.exeFolder = home.path() + u'/';
  sources.settingsFolder = home.filePath(QStringLiteral("settings")) + u'/';
  sources.temporaryFolder = home.path();
  QDir().mkpath(sources.settingsFolder);

  BoxAnswerer answerer;
  Shooter shooter(out);
  {
    TFormStormCalc window(sources);
    // No area picture window beside it: it is not part of what the pictures explain.
    window.show();
    if (!waitFor([&] { return window.isStartupFinished(); }) || window.startupFailed()) {
      say(QStringLiteral("the window did not start"));
      return 1;
    }
    if (auto *area = window.findChild<QAction *>(QStringLiteral("menu_ShowAreaDefine"));
        area && area->isChecked())
      area->trigger();
    settle(300);

    // 1. Getting started: 北京, 屋面单斗重力流 with its calculation text. The pickers are set
    // as a user's choice would set them, then their handlers run.
    if (choose(&window, "cbb_Province", QStringLiteral("北京")))
      window.cbb_ProvinceChange();
    settle();
    if (choose(&window, "cbb_City", QStringLiteral("北京")))
      window.cbb_CityChange();
    if (auto *radio = child<QRadioButton>(&window, "RadioButton1"))
      window.RadioButton1Click(radio);
    shooter.save(&window, QStringLiteral("main_window.png"));

    // 2. The outdoor estimate with its checks below the calculation text, scrolled to its end.
    trigger(&window, "menu_ScrollCalcBookToBotoom");
    if (auto *radio = child<QRadioButton>(&window, "RadioButton3"))
      window.RadioButton1Click(radio);
    shooter.save(&window, QStringLiteral("outdoor_estimate.png"));
    trigger(&window, "menu_ScrollCalcBookToBotoom");

    // 3. The outdoor chain: the worked example loaded (载入数据 runs 复算 on it), then 初算.
    if (auto *radio = child<QRadioButton>(&window, "RadioButton4"))
      window.RadioButton1Click(radio);
    if (auto *panel = window.findChild<DetailCalcPanel *>()) {
      panel->askOpenFileName = [chain](const QString &) { return chain; };
      click(&window, "btn_XiangSuan3");
      settle(300);
      click(&window, "btn_XiangSuan4");
      settle(300);
    } else {
      say(QStringLiteral("no outdoor chain panel in the window"));
    }
    shooter.save(&window, QStringLiteral("chain_window.png"));
    // The whole table, as 最大化计算区 shows it in a window of its own.
    // Too wide for a page: two pictures, split at the column border nearest the middle.
    shooter.shootWindow(
        QStringLiteral("TFormDetailCalc"), QStringLiteral("chain_table.png"),
        [&] { trigger(&window, "mni_MaxXiangSuanArea"); },
        [&](QWidget *table) { shooter.saveHalves(table, "SG_DetailCalc", "chain_table"); });
    // The segment dialog, as 修改 ... of the grid's pop-up menu opens it for segment 2.
    shooter.shootWindow(QStringLiteral("FormAddDetailData"), QStringLiteral("segment_dialog.png"),
                        [&] {
                          if (auto *panel = window.findChild<DetailCalcPanel *>()) {
                            panel->selectRow(2);
                            trigger(&window, "mni_Modify");
                          }
                        });

    // 4. The tools, the intensity window, the formula dialog, the pipe editor, the about box.
    if (auto *radio = child<QRadioButton>(&window, "RadioButton1"))
      window.RadioButton1Click(radio);
    shooter.shootWindow(QStringLiteral("FormPipeCalc"), QStringLiteral("pipe_tool.png"),
                        [&] { trigger(&window, "N12"); });
    shooter.shootWindow(QStringLiteral("FormRectDitchCalc"), QStringLiteral("ditch_tool.png"),
                        [&] { trigger(&window, "N13"); });
    shooter.shootWindow(QStringLiteral("FormIntensity"), QStringLiteral("intensity_window.png"),
                        [&] { trigger(&window, "mni_IntensityTable"); });
    shooter.shootWindow(QStringLiteral("FormAddModifyFormula"),
                        QStringLiteral("formula_dialog.png"),
                        [&] { trigger(&window, "Menu_AddNew"); });
    shooter.shootWindow(QStringLiteral("FormPipeInfo"), QStringLiteral("pipe_editor.png"),
                        [&] { trigger(&window, "menu_PipeInfo"); });
    shooter.shootWindow(QStringLiteral("FormAbout"), QStringLiteral("about_box.png"),
                        [&] { trigger(&window, "Menu_About"); });
    window.close();
    settle(50);
  }

  for (const QString &file : shooter.made())
    say(QStringLiteral("made %1").arg(file));
  if (!shooter.failed().isEmpty()) {
    say(QStringLiteral("pictures not made: %1").arg(shooter.failed().join(QStringLiteral(", "))));
    return 1;
  }
  return 0;
}
