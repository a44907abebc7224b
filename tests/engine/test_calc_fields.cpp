// The table of the input fields: everything that lists the fields reads it, so a row out of
// place or a member named twice would feed one field's text into another.
#include "engine/calc_fields.h"
#include "test_registry.h"

#include <QSet>
#include <QTest>

class TestCalcFields : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void everyFieldOnceInTheOrderOfItsEdit() {
    const auto fields = calcFields();
    QCOMPARE(fields.size(), std::size_t(11));
    QSet<QString> names, buttons, options;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const CalcFieldInfo &field = fields[i];
      QCOMPARE(int(field.edit), int(i));
      QCOMPARE(&calcField(field.edit), &field);
      names.insert(QString::fromLatin1(field.objectName));
      buttons.insert(QString::fromLatin1(field.captionButton));
      options.insert(QString::fromLatin1(field.cliOption));
      QVERIFY(field.cliOption[0] == '-' && field.cliOption[1] == '-');
      QVERIFY(!field.caption.isEmpty());
      QVERIFY(!field.initialText.isEmpty());
    }
    QCOMPARE(names.size(), 11);
    QCOMPARE(buttons.size(), 11);
    QCOMPARE(options.size(), 11);
  }

  void eachFieldReadsAndWritesItsOwnMember() {
    CalcInputs in;
    for (const CalcFieldInfo &field : calcFields())
      in.setText(field.edit, QString::fromLatin1(field.objectName));
    // Every member of the inputs holds the name of exactly its own edit.
    const QStringList members = {in.EditRepeatYear,    in.EditStormTime,         in.EditFlowK,
                                 in.EditFlowArea,      in.EditRunoffCoefficient, in.EditPipeNum,
                                 in.EditHengGuanPoDu,  in.EditXuanDiaoGuanPoDu,  in.EditGouKuan,
                                 in.EditGouCuCaoXiShu, in.EditBianPoXiShu};
    for (const CalcFieldInfo &field : calcFields()) {
      QCOMPARE(members[int(field.edit)], QString::fromLatin1(field.objectName));
      QCOMPARE(in.text(field.edit), QString::fromLatin1(field.objectName));
      QCOMPARE(calcEditObjectName(field.edit), QString::fromLatin1(field.objectName));
    }
  }
};

LINSUAN_TEST(TestCalcFields)
#include "test_calc_fields.moc"
