#include "chain/profile_dxf.h"

#include "common/app_error.h"
#include "common/text_file.h"

#include <QStringEncoder>
#include <array>
#include <cctype>
#include <charconv>
#include <dl_dxf.h>
#include <numbers>

namespace {

constexpr double SheetGap = 20;
constexpr double TextWidth = 0.8; // the width factor of the HZ style and of every text
const std::string StyleName = "HZ";

struct LayerSpec {
  ProfileLayer layer;
  int color;
};
constexpr std::array<LayerSpec, 4> Layers{{{ProfileLayer::Ground, 3},
                                           {ProfileLayer::Pipe, 1},
                                           {ProfileLayer::Text, 7},
                                           {ProfileLayer::Table, 7}}};

// Text as DXF 2000 carries it: in the drawing's code page (ANSI_936, GBK), which every CAD
// program of the field and every DXF reader decodes; a character GBK lacks as \U+XXXX, which
// AutoCAD and its kin read. Control characters are dropped.
std::string dxfText(const QString &text) {
  QStringEncoder gbk("GB18030");
  std::string out;
  for (const char32_t c : text.toUcs4()) {
    if (c < 0x20 || c == 0x7F)
      continue;
    const QByteArray bytes = gbk.encode(QString::fromUcs4(&c, 1));
    // GB18030's one- and two-byte forms are GBK; its four-byte forms are not.
    if (!gbk.hasError() && (bytes.size() == 1 || bytes.size() == 2))
      out.append(bytes.constData(), size_t(bytes.size()));
    else
      out += QStringLiteral("\\U+%1").arg(uint(c), 4, 16, QChar(u'0')).toUpper().toStdString();
  }
  return out;
}

// dxflib's writer puts every group through four virtual functions into a file it flushes after
// each number, a system call per coordinate; this one keeps the text in memory instead and
// writes numbers in their shortest exact form. Its file is never opened.
class MemoryDxfWriter : public DL_WriterA {
public:
  MemoryDxfWriter() : DL_WriterA("", DL_Codes::AC1015) { m_text.reserve(1 << 20); }

  void dxfReal(int gc, double value) const override {
    char digits[64];
    const auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    std::string text = error == std::errc() ? std::string(digits, end) : std::string("0.0");
    if (text.find('.') == std::string::npos)
      text += ".0";
    dxfString(gc, text);
  }
  void dxfInt(int gc, int value) const override { dxfString(gc, std::to_string(value)); }
  void dxfHex(int gc, int value) const override {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, unsigned(value), 16).ptr;
    std::string text(digits, end);
    for (char &c : text)
      c = char(std::toupper(static_cast<unsigned char>(c)));
    dxfString(gc, text);
  }
  void dxfString(int gc, const char *value) const override { dxfString(gc, std::string(value)); }
  void dxfString(int gc, const std::string &value) const override {
    // The group code right-aligned in three places, as AutoCAD writes it.
    if (gc < 10)
      m_text += "  ";
    else if (gc < 100)
      m_text += ' ';
    m_text += std::to_string(gc);
    m_text += '\n';
    m_text += value;
    m_text += '\n';
  }

  QByteArray bytes() const { return QByteArray(m_text.data(), qsizetype(m_text.size())); }

private:
  mutable std::string m_text;
};

std::string layerName(ProfileLayer layer) {
  return profileLayerName(layer).toStdString();
}

// Line weight in hundredths of a mm, one of the values DXF allows.
int lineWeight(double mm) {
  constexpr std::array<int, 24> allowed{0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                        53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  const int wanted = int(std::lround(mm * 100));
  int best = allowed.front();
  for (const int w : allowed)
    if (std::abs(w - wanted) < std::abs(best - wanted))
      best = w;
  return best;
}

DL_Attributes attributes(ProfileLayer layer, ProfileCurve curve = ProfileCurve::Other) {
  // Colour and line type by layer; the weight of its own.
  return DL_Attributes(layerName(layer), 256, lineWeight(profileStrokeWidth(layer, curve)),
                       "BYLAYER", 1.0);
}

// A text style with a font file and a big font file. dxflib's own writeStyle puts the font into
// extended data as a TrueType family and leaves the big font out, which an SHX style needs.
void writeStyle(DL_WriterA &dw, const std::string &name, double width, const std::string &font,
                const std::string &bigFont) {
  dw.dxfString(0, "STYLE");
  dw.handle();
  dw.dxfString(100, "AcDbSymbolTableRecord");
  dw.dxfString(100, "AcDbTextStyleTableRecord");
  dw.dxfString(2, name);
  dw.dxfInt(70, 0);
  dw.dxfReal(40, 0.0);
  dw.dxfReal(41, width);
  dw.dxfReal(50, 0.0);
  dw.dxfInt(71, 0);
  dw.dxfReal(42, 2.5);
  dw.dxfString(3, font);
  dw.dxfString(4, bigFont);
}

void writeTables(DL_Dxf &dxf, DL_WriterA &dw) {
  dw.sectionTables();
  dxf.writeVPort(dw);
  dw.tableLinetypes(3);
  dxf.writeLinetype(dw, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
  dxf.writeLinetype(dw, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
  dxf.writeLinetype(dw, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
  dw.tableEnd();
  dw.tableLayers(int(Layers.size()) + 1);
  dxf.writeLayer(dw, DL_LayerData("0", 0),
                 DL_Attributes("", DL_Codes::black, 100, "CONTINUOUS", 1.0));
  for (const LayerSpec &spec : Layers)
    dxf.writeLayer(dw, DL_LayerData(layerName(spec.layer), 0),
                   DL_Attributes("", spec.color, -3, "CONTINUOUS", 1.0));
  dw.tableEnd();
  dw.tableStyle(2);
  writeStyle(dw, "Standard", 1.0, "txt", "");
  writeStyle(dw, StyleName, TextWidth, "gbenor.shx", "gbcbig.shx");
  dw.tableEnd();
  dxf.writeView(dw);
  dxf.writeUcs(dw);
  dw.tableAppid(1);
  dxf.writeAppid(dw, "ACAD");
  dw.tableEnd();
  dxf.writeDimStyle(dw, 2.5, 0.625, 0.625, 0.625, 2.5);
  dxf.writeBlockRecord(dw);
  dw.tableEnd();
  dw.sectionEnd();
  dw.sectionBlocks();
  dxf.writeBlock(dw, DL_BlockData("*Model_Space", 0, 0.0, 0.0, 0.0));
  dxf.writeEndBlock(dw, "*Model_Space");
  dxf.writeBlock(dw, DL_BlockData("*Paper_Space", 0, 0.0, 0.0, 0.0));
  dxf.writeEndBlock(dw, "*Paper_Space");
  dxf.writeBlock(dw, DL_BlockData("*Paper_Space0", 0, 0.0, 0.0, 0.0));
  dxf.writeEndBlock(dw, "*Paper_Space0");
  dw.sectionEnd();
}

void writeSheet(DL_Dxf &dxf, DL_WriterA &dw, const ProfilePage &page, double dx) {
  for (const ProfileLine &l : page.lines)
    dxf.writeLine(dw, DL_LineData(l.from.x + dx, l.from.y, 0, l.to.x + dx, l.to.y, 0),
                  attributes(l.layer));
  for (const ProfilePolyline &p : page.polylines) {
    dxf.writePolyline(dw, DL_PolylineData(int(p.points.size()), 0, 0, p.closed ? 1 : 0),
                      attributes(p.layer, p.curve));
    for (const ProfilePoint &pt : p.points)
      dxf.writeVertex(dw, DL_VertexData(pt.x + dx, pt.y, 0, 0));
    dxf.writePolylineEnd(dw);
  }
  for (const ProfileText &t : page.texts) {
    // Left-aligned on the middle line (hJust 0, vJust 2), centred (1, 2) or right-aligned
    // (2, 2): the alignment point is the anchor.
    const int hJust = t.anchor == TextAnchor::Start ? 0 : t.anchor == TextAnchor::Middle ? 1 : 2;
    const double x = t.at.x + dx;
    dxf.writeText(dw,
                  DL_TextData(x, t.at.y, 0, x, t.at.y, 0, t.height, TextWidth, 0, hJust, 2,
                              dxfText(t.text), StyleName, t.angle * std::numbers::pi / 180),
                  attributes(t.layer));
  }
}

} // namespace

double profileDxfSheetOffset(const ProfileDrawing &drawing, int index) {
  double x = 0;
  for (int i = 0; i < index && i < int(drawing.pages.size()); ++i)
    x += drawing.pages[size_t(i)].width + SheetGap;
  return x;
}

QByteArray profileDxf(const ProfileDrawing &drawing) {
  DL_Dxf dxf;
  MemoryDxfWriter dw;
  dxf.writeHeader(dw);
  dw.dxfString(9, "$INSUNITS");
  dw.dxfInt(70, 4);
  dw.dxfString(9, "$DWGCODEPAGE");
  dw.dxfString(3, "ANSI_936");
  dw.dxfString(9, "$TEXTSTYLE");
  dw.dxfString(7, StyleName);
  dw.sectionEnd();
  writeTables(dxf, dw);
  dw.sectionEntities();
  for (size_t i = 0; i < drawing.pages.size(); ++i)
    writeSheet(dxf, dw, drawing.pages[i], profileDxfSheetOffset(drawing, int(i)));
  dw.sectionEnd();
  dxf.writeObjects(dw);
  dxf.writeObjectsEnd(dw);
  dw.dxfEOF();
  return dw.bytes();
}

void writeProfileDxf(const QString &path, const ProfileDrawing &drawing) {
  writeFileAtomically(path, profileDxf(drawing));
}
