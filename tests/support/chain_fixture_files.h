#pragma once
// Data files of the outdoor chain that several command-line tests run on, written as the program
// writes them (GBK, CR LF).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QtGlobal>

namespace ChainFixtureFiles {

// The lines in GBK with CR LF; text outside GBK is a broken fixture.
inline QByteArray gbk(const QStringList &lines) {
  QStringEncoder encoder("GBK");
  const QByteArray bytes =
      encoder.encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  if (encoder.hasError())
    qFatal("fixture text outside GBK");
  return bytes;
}

// Writes `bytes` to `path`; false when the file could not be written whole.
inline bool write(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A chain at 重庆 江北区 with ground at every manhole (version 1.40): d400 at 3‰ (50 m), d500 at
// the default 3‰ (60 m), an open ditch 1.2 × 0.5 at 2‰ (80 m); the ground at the four
// manholes 10.00, 9.95, 9.90, 9.70; crown matching, roadway cover 0.7 m, the first start as shallow
// as that allows. Worked out by hand:
//  1-2: start 10.00 − 0.4 − 0.7 = 8.900 (the end allows 9.000), end 8.750;
//  2-3: crowns level: 8.750 + 0.4 − 0.5 = 8.650, end 8.470;
//  3-4: tops level: 8.470, end 8.310, 1.39 m below the ground; the ground falls 2.5‰.
inline QStringList chainWithElevations() {
  return {
      QStringLiteral("室外详细计算文件，版本号1.40，"),
      QStringLiteral("省=重庆"),
      QStringLiteral("市=江北区"),
      QStringLiteral("重现期=3"),
      QStringLiteral("地面集水时间t1=12"),
      QStringLiteral("默认管道材质=钢筋混凝土管"),
      QStringLiteral("按内径计算=0"),
      QStringLiteral("默认坡度=3"),
      QStringLiteral("起点标高方式=最小覆土"),
      QStringLiteral("起点标高值=0"),
      QStringLiteral("管道衔接=管顶平接"),
      QStringLiteral("最小覆土位置=车行道下"),
      QStringLiteral("最小覆土=0.7"),
      QStringLiteral("跌水井限值=1"),
      QStringLiteral("埋深限值=6"),
      QStringLiteral("管段数=3"),
      QStringLiteral("1=50|0.5|0|3|0|0|0|0.6|0|0|0|0|钢筋混凝土管|0|0|0|0|d|400|400|3|0|0|0|0|0|0|"
                     "0|10|9.95"),
      QStringLiteral("2=60|0.7|0|3|0|0|0|0.6|0|0|2|0|钢筋混凝土管|0|0|0|0|d|500|500|0|0|0|0|0|0|0|"
                     "0|9.95|9.9"),
      QStringLiteral("3=80|0.8|0|3|0|0|0|0.6|0|0|0|0|矩形明沟|0.015|1.2|0.5|0||0|0|2|0|0|0|0|0|0|"
                     "0|9.9|9.7")};
}

} // namespace ChainFixtureFiles
