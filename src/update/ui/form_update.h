#pragma once
// TFormUpdate: the "自动升级" window. Made for one check: its construction asks the update
// service for the newest version (FormCreate); when that is newer it shows what is new and
// offers "升级", which downloads the signed package, installs it and asks the program to end.
// A check that fails (no host, time-out, an answer that does not parse, no usable package
// address) shows only its error: the window stays closed.
#include "update/update_client.h"

#include <QDialog>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TFormUpdate : public QDialog {
  Q_OBJECT
public:
  TFormUpdate(UpdateSettings settings, QWidget *parent = nullptr);

  // False when the check found nothing newer or failed (and said so): the window is not shown.
  bool shouldShow() const { return m_shouldShow; }
  // True once an upgrade ran through: the program must end now.
  bool upgraded() const { return m_upgraded; }

  void Button_OKClick();
  void Button_CancleClick();
  // Closing the window any way (取消, Esc, the title bar) cancels what is running.
  void reject() override;

private:
  void FormCreate();
  void IdHTTP1WorkBegin(qint64 expectedBytes);
  void IdHTTP1Work(qint64 receivedBytes);
  void pause(int ms);

  UpdateSettings m_settings;
  UpdateClient IdHTTP1;
  QString ini_DownZipURL;
  bool Bool_UserAbort = false;
  bool m_shouldShow = true;
  bool m_upgraded = false;

  QPlainTextEdit *Memo_WhatNew = nullptr;
  QProgressBar *ProgressBar1 = nullptr;
  QPushButton *Button_OK = nullptr;
  QPushButton *Button_Cancle = nullptr;
};

// Checks for a newer version and, when there is one, shows the window modally. True when an
// upgrade ran through and the program must end.
bool showUpdateWindow(QWidget *parent, const UpdateSettings &settings);
