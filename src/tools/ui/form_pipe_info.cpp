#include "tools/ui/form_pipe_info.h"

#include "catalogue/formula_database.h"
#include "common/app_error.h"
#include "common/number_format.h"
#include "hydraulics/custom_pipe_file.h"
#include "hydraulics/ditch_hydraulics.h"
#include "session/calc_session.h"
#include "tools/ui/tool_widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <tuple>

namespace {
// The categories the hydraulics and the checks know (plastic and concrete are non-metal pipes,
// limited to 5 m/s; cast iron and steel metal ones, 10 m/s). The list offers these first, then
// any other category the catalogue's or the user's materials use, so that a material always
// shows, and saves, the category it has.
const QStringList KnownPipeTypes{QStringLiteral("塑料管"), QStringLiteral("混凝土管"),
                                 QStringLiteral("铸铁管"), QStringLiteral("钢管")};

QStringList pipeTypeChoices(const QList<PipeRow> &rows, const QList<CustomPipeSection> &sections) {
  QStringList types = KnownPipeTypes;
  const auto add = [&types](const QString &type) {
    const QString trimmed = type.trimmed();
    if (!trimmed.isEmpty() && !types.contains(trimmed))
      types.append(trimmed);
  };
  for (const PipeRow &row : rows)
    add(row.pipeType);
  for (const CustomPipeSection &section : sections)
    add(section.pipeType);
  return types;
}

QString cellText(const QTableWidget *grid, int row, int column) {
  const QTableWidgetItem *item = grid->item(row, column);
  return item ? item->text() : QString();
}
} // namespace

TFormPipeInfo::TFormPipeInfo(CalcSession &session, QWidget *parent)
    : QDialog(parent), m_session(session) {
  setObjectName(QStringLiteral("FormPipeInfo"));
  setWindowTitle(QStringLiteral("编辑管道参数"));
  auto *grid = new QGridLayout(this);
  grid->addWidget(newToolCaption(this, "btn_Pipe", QStringLiteral("管道材质：")), 0, 0);
  cbb_Pipe = new QComboBox(this);
  cbb_Pipe->setObjectName(QStringLiteral("cbb_Pipe"));
  cbb_Pipe->setEditable(true);
  cbb_Pipe->setInsertPolicy(QComboBox::NoInsert);
  // A typed name is a new material, not the start of a listed one.
  cbb_Pipe->setCompleter(nullptr);
  grid->addWidget(cbb_Pipe, 0, 1);
  grid->addWidget(newToolCaption(this, "btn_Pre", QStringLiteral("管径符号：")), 1, 0);
  edt_Pre = new QLineEdit(QStringLiteral("dn"), this);
  edt_Pre->setObjectName(QStringLiteral("edt_Pre"));
  grid->addWidget(edt_Pre, 1, 1);
  grid->addWidget(newToolCaption(this, "btn_PipeType", QStringLiteral("管道类别：")), 2, 0);
  cbb_PipeType = new QComboBox(this);
  cbb_PipeType->setObjectName(QStringLiteral("cbb_PipeType"));
  cbb_PipeType->addItems(KnownPipeTypes);
  grid->addWidget(cbb_PipeType, 2, 1);
  // The value is the Manning roughness the hydraulics divide by, so it is captioned as such.
  grid->addWidget(newToolCaption(this, "btn_HW", QStringLiteral("粗糙系数：")), 3, 0);
  edt_HW = newToolNumberEdit(this, "edt_HW", QStringLiteral("0.011"));
  grid->addWidget(edt_HW, 3, 1);

  StringGrid1 = new QTableWidget(0, 2, this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setHorizontalHeaderLabels({QStringLiteral("管径"), QStringLiteral("计算内径(mm)")});
  StringGrid1->horizontalHeader()->setDefaultSectionSize(104);
  StringGrid1->verticalHeader()->setDefaultSectionSize(19);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->addWidget(StringGrid1, 4, 0, 1, 2);

  auto *buttons = new QHBoxLayout;
  const QList<std::tuple<const char *, QString, int>> commands{
      {"Button2", QStringLiteral("增加"), 1}, {"Button3", QStringLiteral("删除"), 2},
      {"Button5", QStringLiteral("上移"), 3}, {"Button4", QStringLiteral("下移"), 4},
      {"Button6", QStringLiteral("保存"), 5}, {"Button1", QStringLiteral("退出"), 6}};
  for (const auto &[name, text, tag] : commands) {
    auto *button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, t = tag] { Button1Click(t); });
    buttons->addWidget(button);
  }
  grid->addLayout(buttons, 5, 0, 1, 2);

  confirmDelete = [this](const QString &text) {
    return QMessageBox::question(this, QStringLiteral("确认"), text,
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
  };
  showSaved = [this](const QString &text) {
    QMessageBox::information(this, QStringLiteral("确认"), text);
  };
  showError = [this](const QString &text) {
    QMessageBox::critical(this, Messages::ErrorTitle, Messages::ErrorPrefix + text);
  };
  connect(cbb_Pipe, &QComboBox::currentIndexChanged, this, [this] { cbb_PipeChange(); });
  connect(cbb_Pipe, &QComboBox::editTextChanged, this, [this](const QString &text) {
    // Typing a name that is no list item starts a new material.
    if (cbb_Pipe->currentIndex() < 0 || cbb_Pipe->itemText(cbb_Pipe->currentIndex()) != text) {
      const QSignalBlocker blocker(cbb_Pipe);
      cbb_Pipe->setCurrentIndex(-1);
      cbb_Pipe->setEditText(text);
      cbb_PipeChange();
    }
  });
}

void TFormPipeInfo::fillFromMainWindow(const QStringList &materials, int materialIndex) {
  QStringList items = materials;
  setDitchKindsInList(items, true);
  {
    const QSignalBlocker blocker(cbb_Pipe);
    cbb_Pipe->clear();
    cbb_Pipe->addItems(items);
    cbb_Pipe->setCurrentIndex(materialIndex < items.size() ? materialIndex : -1);
    if (cbb_Pipe->currentIndex() < 0 && cbb_Pipe->count() > 0)
      cbb_Pipe->setCurrentIndex(0);
  }
  cbb_PipeChange();
}

void TFormPipeInfo::cbb_PipeChange() {
  const QString name =
      cbb_Pipe->currentIndex() >= 0 ? cbb_Pipe->itemText(cbb_Pipe->currentIndex()) : QString();
  CustomPipeSection s;
  bool known = false;
  const CustomPipeFile file = readCustomPipeFile(m_session.pipes().customFilePath());
  if (const auto section =
          name.isEmpty() ? std::nullopt : findCustomPipeSection(file.sections, name)) {
    s = *section;
    known = true;
  } else if (!name.isEmpty()) {
    if (const auto row = m_session.database().pipe(name)) {
      s = {name,
           row->diameter,
           row->innerDiameter,
           row->prefix,
           formatGeneral(row->crudeRadio),
           row->pipeType};
      known = true;
    }
  }
  edt_Pre->setText(s.prefix);
  edt_HW->setText(s.crudeRadio);
  // The categories in use may have changed with the user's file.
  const QStringList types = pipeTypeChoices(m_session.database().pipes(), file.sections);
  QStringList shown;
  for (int i = 0; i < cbb_PipeType->count(); ++i)
    shown.append(cbb_PipeType->itemText(i));
  if (shown != types) {
    cbb_PipeType->clear();
    cbb_PipeType->addItems(types);
  }
  // A new material starts as the first category; a listed one shows its own, and one without
  // any shows none rather than a category it does not have.
  cbb_PipeType->setCurrentIndex(known ? int(types.indexOf(s.pipeType.trimmed())) : 0);
  const QStringList diameters = splitQuotedPipeList(s.diameters);
  const QStringList inner = splitQuotedPipeList(s.innerDiameters);
  StringGrid1->setRowCount(int(diameters.size()));
  for (int i = 0; i < diameters.size(); ++i) {
    StringGrid1->setItem(i, 0, new QTableWidgetItem(diameters[i]));
    StringGrid1->setItem(i, 1, new QTableWidgetItem(i < inner.size() ? inner[i] : QString()));
  }
}

void TFormPipeInfo::swapRows(int a, int b) {
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (int column = 0; column < 2; ++column) {
    QTableWidgetItem *first = StringGrid1->takeItem(a, column);
    QTableWidgetItem *second = StringGrid1->takeItem(b, column);
    StringGrid1->setItem(a, column, second ? second : new QTableWidgetItem);
    StringGrid1->setItem(b, column, first ? first : new QTableWidgetItem);
  }
  StringGrid1->setCurrentCell(b, qMax(0, StringGrid1->currentColumn()));
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
}

void TFormPipeInfo::Button1Click(int tag) {
  const int row = StringGrid1->currentRow();
  switch (tag) {
  case 1: {
    const int added = StringGrid1->rowCount();
    StringGrid1->insertRow(added);
    StringGrid1->setItem(added, 0, new QTableWidgetItem);
    StringGrid1->setItem(added, 1, new QTableWidgetItem);
    StringGrid1->setCurrentCell(added, 0);
    break;
  }
  case 2:
    if (row < 0)
      return;
    if (confirmDelete(QStringLiteral("确定删除[直径-%1 计算内径-%2]吗？")
                          .arg(cellText(StringGrid1, row, 0), cellText(StringGrid1, row, 1)))) {
      StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
      StringGrid1->removeRow(row);
      StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    }
    break;
  case 3:
    if (row >= 1)
      swapRows(row, row - 1);
    break;
  case 4:
    if (row >= 0 && row + 1 < StringGrid1->rowCount())
      swapRows(row, row + 1);
    break;
  case 5: {
    QStringList diameters;
    QStringList inner;
    for (int i = 0; i < StringGrid1->rowCount(); ++i) {
      diameters.append(cellText(StringGrid1, i, 0));
      inner.append(cellText(StringGrid1, i, 1));
    }
    const CustomPipeSection section{cbb_Pipe->currentText(), joinPipeList(diameters),
                                    joinPipeList(inner),     edt_Pre->text(),
                                    edt_HW->text(),          cbb_PipeType->currentText()};
    try {
      writeCustomPipeSection(m_session.pipes().customFilePath(), section);
    } catch (const AppError &e) {
      // A save that did not happen is said so, never reported as saved.
      showError(e.message());
      return;
    }
    m_session.pipes().invalidate();
    showSaved(QStringLiteral("保存成功"));
    break;
  }
  case 6:
    close();
    break;
  default:
    break;
  }
}
