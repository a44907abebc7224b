#include "update/ui/form_update.h"

#include "common/app_error.h"
#include "update/update_answer.h"
#include "update/update_package.h"

#include <QDir>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString InfoTitle = QStringLiteral("提示");
const QString SecurityNotice =
    QStringLiteral("防护软件可能影响自动升级\r\n如不能正常升级，请关闭防护软件或直接到网站下载");

void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
             const char *name) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  box.setObjectName(QString::fromLatin1(name));
  box.exec();
}
void showError(QWidget *parent, const QString &text) {
  showBox(parent, QMessageBox::Critical, Messages::ErrorTitle, Messages::ErrorPrefix + text,
          "ErrorBox");
}
void showInfo(QWidget *parent, const QString &text) {
  showBox(parent, QMessageBox::Information, InfoTitle, text, "InfoBox");
}
} // namespace

TFormUpdate::TFormUpdate(UpdateSettings settings, QWidget *parent)
    : QDialog(parent), m_settings(std::move(settings)), IdHTTP1(m_settings.readTimeoutMs) {
  setObjectName(QStringLiteral("FormUpdate"));
  setWindowTitle(QStringLiteral("自动升级"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  auto *layout = new QVBoxLayout(this);
  auto *group = new QGroupBox(QStringLiteral("更新内容"), this);
  group->setObjectName(QStringLiteral("GroupBox1"));
  auto *groupLayout = new QVBoxLayout(group);
  Memo_WhatNew = new QPlainTextEdit(group);
  Memo_WhatNew->setObjectName(QStringLiteral("Memo_WhatNew"));
  Memo_WhatNew->setReadOnly(true);
  Memo_WhatNew->setPlainText(UpdateMessages::WhatNewStart);
  groupLayout->addWidget(Memo_WhatNew);
  layout->addWidget(group, 1);

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  layout->addWidget(ProgressBar1);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  Button_OK = new QPushButton(QStringLiteral("升级"), this);
  Button_OK->setObjectName(QStringLiteral("Button_OK"));
  Button_OK->setDefault(true);
  Button_OK->setEnabled(false);
  Button_Cancle = new QPushButton(QStringLiteral("取消"), this);
  Button_Cancle->setObjectName(QStringLiteral("Button_Cancle"));
  buttons->addWidget(Button_OK);
  buttons->addWidget(Button_Cancle);
  layout->addLayout(buttons);
  resize(420, 320);

  connect(Button_OK, &QPushButton::clicked, this, &TFormUpdate::Button_OKClick);
  connect(Button_Cancle, &QPushButton::clicked, this, &TFormUpdate::Button_CancleClick);
  connect(&IdHTTP1, &UpdateClient::workBegin, this, &TFormUpdate::IdHTTP1WorkBegin);
  connect(&IdHTTP1, &UpdateClient::work, this, &TFormUpdate::IdHTTP1Work);

  FormCreate();
}

void TFormUpdate::FormCreate() {
  Bool_UserAbort = false;
  m_shouldShow = true;
  try {
    const QByteArray body = IdHTTP1.get(m_settings.serviceUrl, UpdateAnswerLimits::MaxAnswerBytes);
    ProgressBar1->setValue(0);
    const UpdateAnswer answer = parseUpdateAnswer(body);
    ini_DownZipURL = answer.packageUrl;
    if (!isNewerVersion(answer.version, m_settings.currentVersion)) {
      m_shouldShow = false;
      showInfo(parentWidget(), UpdateMessages::UpToDate);
      return;
    }
    Memo_WhatNew->setPlainText(answer.whatNew.join(u'\n'));
    // The address is checked now, so a bad one is reported before anything is downloaded.
    if (ini_DownZipURL.isEmpty())
      throw AppError(UpdateMessages::NoPackageUrl);
    UpdateClient::requestUrl(ini_DownZipURL);
    // A build without the signing key cannot verify a package and so installs none.
    if (m_settings.publicKeyHex.trimmed().isEmpty())
      throw AppError(UpdateMessages::NoPublicKey);
    Button_OK->setEnabled(true);
  } catch (const UpdateCancelled &) {
    m_shouldShow = false;
  } catch (const std::exception &e) {
    // A check that failed says so and nothing else: no window that reads as "up to date".
    m_shouldShow = false;
    showError(parentWidget(), errorMessage(e));
  }
}

void TFormUpdate::Button_OKClick() {
  showInfo(this, SecurityNotice);
  Button_OK->setEnabled(false);
  const QString updateFolder = QDir(m_settings.exeFolder).filePath(QStringLiteral("update"));
  const QString zipPath = updateFolder + QStringLiteral("/update.zip");
  try {
    IdHTTP1.download(ini_DownZipURL, zipPath, m_settings.maxPackageBytes);
  } catch (const UpdateCancelled &) {
    QFile::remove(zipPath);
    QDir().rmdir(updateFolder);
    return;
  } catch (const std::exception &e) {
    // Without a whole package nothing can be installed: one message, and the partial file goes.
    QFile::remove(zipPath);
    QDir().rmdir(updateFolder);
    showError(this, errorMessage(e));
    return;
  }
  if (Bool_UserAbort)
    return;

  try {
    const UpdatePackage::InstallResult result = UpdatePackage::installPackage(
        m_settings.exeFolder, zipPath, m_settings.publicKeyHex, m_settings.currentVersion,
        UpdatePackage::installedFileList(), m_settings.start,
        [this](int amount) { ProgressBar1->setValue(ProgressBar1->value() + amount); },
        [this] { return Bool_UserAbort; });
    if (Bool_UserAbort)
      return;
    if (m_settings.retire)
      m_settings.retire(result.installed);
    ProgressBar1->setValue(ProgressBar1->value() + 100000);
    // A moment for the new program and the clean-up to start before this one ends.
    pause(m_settings.finishWaitMs);
    pause(m_settings.finishWaitMs);
    m_upgraded = true;
    accept();
  } catch (const std::exception &e) {
    // The refused package is gone already; its empty folder goes too.
    QDir().rmdir(updateFolder);
    showError(this, errorMessage(e));
  }
}

void TFormUpdate::Button_CancleClick() {
  reject();
}

void TFormUpdate::reject() {
  Bool_UserAbort = true;
  IdHTTP1.abort();
  QDialog::reject();
}

void TFormUpdate::IdHTTP1WorkBegin(qint64 expectedBytes) {
  const qint64 top = expectedBytes + 1000000;
  ProgressBar1->setRange(0, int(qMin<qint64>(top, std::numeric_limits<int>::max())));
  ProgressBar1->setValue(0);
}

void TFormUpdate::IdHTTP1Work(qint64 receivedBytes) {
  ProgressBar1->setValue(int(qMin<qint64>(receivedBytes, ProgressBar1->maximum())));
}

void TFormUpdate::pause(int ms) {
  if (ms <= 0)
    return;
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool showUpdateWindow(QWidget *parent, const UpdateSettings &settings) {
  TFormUpdate form(settings, parent);
  if (!form.shouldShow())
    return false;
  form.exec();
  return form.upgraded();
}
