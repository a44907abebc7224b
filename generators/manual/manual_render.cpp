// Renders the user manual (doc/manual.md, with its pictures) for the help window and for print:
//   linsuan_manual_render MANUAL.md PICTURE_FOLDER OUT_FOLDER
// writes OUT_FOLDER/manual/manual.html with the pictures beside it in OUT_FOLDER/manual/images/,
// and OUT_FOLDER/软件说明书.pdf (A4, page numbers). Qt's own Markdown reader and PDF writer do
// the work, so the build needs no typesetting system; the CJK font is the one the window uses.
// A picture the text names that cannot be read, or a text that is not UTF-8, ends the run with
// an error, so a manual with a hole in it is never installed.
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <cstdio>

namespace {

// The widest a picture is shown, in the document's pixels: about the text column of an A4 page
// (170 mm at 96 dpi).
constexpr double MaxPictureWidth = 640;

void fail(const QString &text) {
  std::fprintf(stderr, "linsuan_manual_render: %s\n", text.toLocal8Bit().constData());
}

QFont manualFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei"),
                    QStringLiteral("WenQuanYi Micro Hei")});
  font.setPointSizeF(10.5);
  return font;
}

// Every picture the text names: its name as written, for the checks and the copying.
QStringList pictureNames(const QTextDocument &doc) {
  QStringList names;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (format.isImageFormat())
        names.append(format.toImageFormat().name());
    }
  }
  return names;
}

// Pictures wider than the text column are shown scaled down to it, keeping their proportions.
void fitPictures(QTextDocument &doc, const QString &pictureFolder) {
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      QTextImageFormat format = fragment.charFormat().toImageFormat();
      if (!format.isValid())
        continue;
      const QSize size =
          QImageReader(QDir(pictureFolder).filePath(QFileInfo(format.name()).fileName())).size();
      if (size.width() <= MaxPictureWidth)
        continue;
      format.setWidth(MaxPictureWidth);
      format.setHeight(MaxPictureWidth * size.height() / size.width());
      QTextCursor cursor(&doc);
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      cursor.setCharFormat(format);
    }
  }
}

// Tables as wide as the text, with some room in their cells: Markdown's tables are only as wide
// as their longest words, which squeezes the explanations into a narrow column.
void widenTables(QTextFrame *frame) {
  for (QTextFrame *child : frame->childFrames()) {
    if (auto *table = qobject_cast<QTextTable *>(child)) {
      QTextTableFormat format = table->format();
      format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
      format.setCellPadding(3);
      format.setCellSpacing(0);
      format.setBorderCollapse(true);
      table->setFormat(format);
    }
    widenTables(child);
  }
}

bool writeFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    fail(QStringLiteral("cannot write %1").arg(path));
    return false;
  }
  return true;
}

} // namespace

int main(int argc, char *argv[]) {
  QGuiApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 4) {
    fail(QStringLiteral("usage: linsuan_manual_render MANUAL.md PICTURE_FOLDER OUT_FOLDER"));
    return 2;
  }
  const QString source = args[1];
  const QString pictureFolder = args[2];
  const QDir out(args[3]);

  QFile file(source);
  if (!file.open(QIODevice::ReadOnly)) {
    fail(QStringLiteral("cannot read %1").arg(source));
    return 1;
  }
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(file.readAll());
  if (utf8.hasError()) {
    fail(QStringLiteral("%1 is not UTF-8").arg(source));
    return 1;
  }

  QTextDocument doc;
  doc.setDefaultFont(manualFont());
  // Pictures are written "images/<name>.png" in the text; they are read from the picture folder.
  doc.setBaseUrl(QUrl::fromLocalFile(QDir(pictureFolder).absolutePath() + QStringLiteral("/../")));
  doc.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);

  const QStringList pictures = pictureNames(doc);
  if (!out.mkpath(QStringLiteral("manual/images"))) {
    fail(QStringLiteral("cannot make %1").arg(out.filePath(QStringLiteral("manual/images"))));
    return 1;
  }
  int missing = 0;
  for (const QString &name : pictures) {
    const QString base = QFileInfo(name).fileName();
    const QString from = QDir(pictureFolder).filePath(base);
    if (!name.startsWith(QLatin1String("images/")) || QImageReader(from).size().isEmpty()) {
      fail(QStringLiteral("picture %1 named in %2 cannot be read (%3)").arg(name, source, from));
      ++missing;
      continue;
    }
    const QString to = out.filePath(QStringLiteral("manual/images/") + base);
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
      fail(QStringLiteral("cannot copy %1 to %2").arg(from, to));
      ++missing;
    }
  }
  if (missing > 0)
    return 1;
  fitPictures(doc, pictureFolder);
  widenTables(doc.rootFrame());

  // The help window's page: the same document as HTML, its pictures beside it.
  if (!writeFile(out.filePath(QStringLiteral("manual/manual.html")), doc.toHtml().toUtf8()))
    return 1;

  // The printed manual: A4. QTextDocument lays the pages out with margins of its own (2 cm) and
  // numbers them, so the writer adds none.
  const QString pdf = out.filePath(QStringLiteral("软件说明书.pdf"));
  QPdfWriter writer(pdf);
  writer.setTitle(QStringLiteral("霖算 软件说明书"));
  writer.setCreator(QStringLiteral("霖算"));
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
  writer.setResolution(300);
  doc.print(&writer);
  if (QFileInfo(pdf).size() == 0) {
    fail(QStringLiteral("cannot write %1").arg(pdf));
    return 1;
  }
  return 0;
}
