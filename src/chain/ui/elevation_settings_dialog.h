#pragma once
// The elevation settings of the chain (高程设置): how the first segment starts, the connection at
// manholes, the minimum cover and the two limits the findings are judged by. Modal; the panel
// applies what it gives back.
#include "chain/chain_elevation_settings.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

class ElevationSettingsDialog : public QDialog {
  Q_OBJECT
public:
  explicit ElevationSettingsDialog(QWidget *parent = nullptr);

  void setSettings(const ChainElevationSettings &settings);
  // The fields as settings; false with the reason (naming the field) when one is no number or
  // outside its limits.
  bool readSettings(ChainElevationSettings &settings, QString &problem) const;
  // 确定: closes with Accepted only when the fields read; else the reason stays shown.
  void accept() override;
  const ChainElevationSettings &settings() const { return m_settings; }

  QComboBox *cbb_Start, *cbb_Connection, *cbb_CoverPlace;
  QLineEdit *edt_StartValue, *edt_TypedCover, *edt_DropLimit, *edt_BurialLimit;
  QLabel *lbl_Problem;

private:
  void startChanged();
  void coverPlaceChanged();
  ChainElevationSettings m_settings;
};
