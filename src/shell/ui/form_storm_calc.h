#pragma once
// TFormStormCalc: the main window of 霖算.
//
// Map of the program: the window reads its controls into the core (src/engine, src/catalogue,
// src/hydraulics ...), calls the core, and shows what the core returns (calculation text, formula
// texts, list entries, messages). The window computes nothing itself.
#include <QWidget>

class TFormStormCalc : public QWidget {
  Q_OBJECT
public:
  explicit TFormStormCalc(QWidget *parent = nullptr);
  ~TFormStormCalc() override;

  static QString windowCaption();
};
