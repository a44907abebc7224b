#include "help/ui/form_about.h"

#include "common/ui/desktop_open.h"
#include "help/about_links.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

TFormAbout::TFormAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      Label_Version(new QLabel(this)), Label_FormulaNum(new QLabel(this)),
      Label_LastUpdateDate(new QLabel(this)), LinkLabel1(new QLabel(this)),
      LinkManual(new QLabel(this)) {
  setObjectName(QStringLiteral("FormAbout"));
  setWindowTitle(QStringLiteral("关于"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 16);
  layout->setSpacing(8);

  auto *name = new QLabel(QStringLiteral("霖算"), this);
  QFont bold = name->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.6);
  name->setFont(bold);
  name->setAlignment(Qt::AlignCenter);
  layout->addWidget(name);

  Label_Version->setObjectName(QStringLiteral("Label_Version"));
  Label_FormulaNum->setObjectName(QStringLiteral("Label_FormulaNum"));
  Label_LastUpdateDate->setObjectName(QStringLiteral("Label_LastUpdateDate"));
  for (QLabel *label : {Label_Version, Label_FormulaNum, Label_LastUpdateDate}) {
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
  }

  LinkLabel1->setObjectName(QStringLiteral("LinkLabel1"));
  LinkLabel1->setAlignment(Qt::AlignCenter);
  const QUrl home = AboutLinks::homePageUrl();
  LinkLabel1->setText(
      QStringLiteral("<a href=\"%1\">%2</a>")
          .arg(home.toString(QUrl::FullyEncoded).toHtmlEscaped(), home.host().toHtmlEscaped()));
  LinkLabel1->setTextFormat(Qt::RichText);
  LinkLabel1->setOpenExternalLinks(false);
  connect(LinkLabel1, &QLabel::linkActivated, this, &TFormAbout::LinkLabel1LinkClick);
  layout->addWidget(LinkLabel1);

  LinkManual->setObjectName(QStringLiteral("LinkManual"));
  LinkManual->setAlignment(Qt::AlignCenter);
  LinkManual->setTextFormat(Qt::RichText);
  LinkManual->setOpenExternalLinks(false);
  LinkManual->hide();
  connect(LinkManual, &QLabel::linkActivated, this,
          [](const QString &link) { DesktopOpen::open(QUrl(link)); });
  layout->addWidget(LinkManual);

  auto *ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("ButtonOK"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormAbout::setTexts(const QString &version, const QString &formulaCount,
                          const QString &lastUpdate) {
  Label_Version->setText(AboutLinks::versionText(version));
  Label_FormulaNum->setText(AboutLinks::formulaCountText(formulaCount));
  Label_LastUpdateDate->setText(AboutLinks::lastUpdateText(lastUpdate));
}

void TFormAbout::setManualFile(const QString &file) {
  LinkManual->setVisible(!file.isEmpty());
  LinkManual->setToolTip(QDir::toNativeSeparators(file));
  LinkManual->setText(
      file.isEmpty()
          ? QString()
          : QStringLiteral("<a href=\"%1\">软件说明书（PDF）</a>")
                .arg(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded).toHtmlEscaped()));
}

void TFormAbout::ShowAbout(const QString &version, const QString &formulaCount,
                           const QString &lastUpdate) {
  setTexts(version, formulaCount, lastUpdate);
  adjustSize();
  // Centred on the window that owns it.
  if (QWidget *owner = parentWidget()) {
    const QRect frame = owner->frameGeometry();
    move(frame.left() + (frame.width() - width()) / 2,
         frame.top() + (frame.height() - height()) / 2);
  }
  exec();
}

void TFormAbout::LinkLabel1LinkClick(const QString &link) {
  const QUrl url(link);
  if (!AboutLinks::isConfigured(url)) {
    QMessageBox::information(this, QStringLiteral("提示"),
                             AboutLinks::notConfiguredText(QStringLiteral("官网")));
    return;
  }
  DesktopOpen::open(url);
}
