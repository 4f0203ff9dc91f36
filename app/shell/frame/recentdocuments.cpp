/*
 * Enters one file in the desktop's store by reading the old store into memory, building the new
 * bytes and writing them in one go. AddToRecentDocuments fills an Entry and hands it with the old
 * bytes to EditedStore, which copies the XML token by token and adds the new bookmark last. An
 * empty result, from a missing or unusable store, leads to NewStore instead. Both build the
 * bookmark through WriteEntry, so it has the same structure either way.
 */
#include "shell/frame/recentdocuments.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cstdlib>
#include <stdexcept>

namespace dorvane {

namespace {

// Names of the store's format (the desktop bookmark specification).
constexpr const char* kStoreName = "recently-used.xbel";
constexpr const char* kBookmarkNamespace = "http://www.freedesktop.org/standards/desktop-bookmarks";
constexpr const char* kMimeNamespace = "http://www.freedesktop.org/standards/shared-mime-info";
constexpr const char* kMetadataOwner = "http://freedesktop.org";

QString StorePath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A variable that is set but empty counts as unset.
  QString folder = data && *data ? QString::fromLocal8Bit(data) : QDir::homePath() + QStringLiteral("/.local/share");
  return folder + QLatin1Char('/') + QLatin1String(kStoreName);
}

struct Entry {
  QString href;
  QString mimeType;
  QString now;
  QString added;  // of the entry it replaces, else now
};

void WriteEntry(QXmlStreamWriter& w, const Entry& e) {
  w.writeStartElement(QStringLiteral("bookmark"));
  w.writeAttribute(QStringLiteral("href"), e.href);
  w.writeAttribute(QStringLiteral("added"), e.added);
  w.writeAttribute(QStringLiteral("modified"), e.now);
  w.writeAttribute(QStringLiteral("visited"), e.now);
  w.writeStartElement(QStringLiteral("info"));
  w.writeStartElement(QStringLiteral("metadata"));
  w.writeAttribute(QStringLiteral("owner"), QLatin1String(kMetadataOwner));
  // writeEmptyElement leaves the tag open for attributes, so the type written next belongs to
  // mime-type; the following start element closes it.
  w.writeEmptyElement(QLatin1String(kMimeNamespace), QStringLiteral("mime-type"));
  w.writeAttribute(QStringLiteral("type"), e.mimeType);
  w.writeStartElement(QLatin1String(kBookmarkNamespace), QStringLiteral("applications"));
  w.writeEmptyElement(QLatin1String(kBookmarkNamespace), QStringLiteral("application"));
  w.writeAttribute(QStringLiteral("name"), QCoreApplication::applicationName());
  // arg fills only %1, so %u stays in the text for the launcher to replace: a program at
  // /opt/x/app gives '/opt/x/app %u'.
  w.writeAttribute(QStringLiteral("exec"), QStringLiteral("'%1 %u'").arg(QCoreApplication::applicationFilePath()));
  w.writeAttribute(QStringLiteral("modified"), e.now);
  // Starts at 1 again for a replaced entry too; only the added time is carried over from the old
  // one.
  w.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
  w.writeEndElement();  // applications
  w.writeEndElement();  // metadata
  w.writeEndElement();  // info
  w.writeEndElement();  // bookmark
}

QByteArray NewStore(const Entry& e) {
  QByteArray bytes;
  QXmlStreamWriter w(&bytes);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  // Declared before the root is started, so both prefixes land on xbel and the elements inside can
  // use them.
  w.writeNamespace(QLatin1String(kBookmarkNamespace), QStringLiteral("bookmark"));
  w.writeNamespace(QLatin1String(kMimeNamespace), QStringLiteral("mime"));
  w.writeStartElement(QStringLiteral("xbel"));
  w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
  WriteEntry(w, e);
  w.writeEndElement();
  w.writeEndDocument();
  return bytes;
}

// The store with the entry in place of the file's old one; empty when the old store is no
// bookmark file.
QByteArray EditedStore(const QByteArray& old, Entry e) {
  QByteArray bytes;
  QXmlStreamWriter w(&bytes);
  w.setAutoFormatting(true);
  QXmlStreamReader r(old);
  // The number of elements open in the output: 0 outside the root, 1 directly inside xbel.
  int depth = 0;
  while (!r.atEnd()) {
    switch (r.readNext()) {
      case QXmlStreamReader::StartDocument:
        w.writeStartDocument();
        continue;
      case QXmlStreamReader::EndDocument:
        continue;
      case QXmlStreamReader::Characters:
        // The writer indents by itself.
        if (r.isWhitespace()) continue;
        break;
      case QXmlStreamReader::StartElement:
        if (depth == 0 && r.name() != QLatin1String("xbel")) return {};
        // Only direct children of xbel are compared, and the href must match character for
        // character. The old added time survives unless it is missing or empty.
        if (depth == 1 && r.name() == QLatin1String("bookmark") &&
            r.attributes().value(QLatin1String("href")) == e.href) {
          QStringView added = r.attributes().value(QLatin1String("added"));
          if (!added.isEmpty()) e.added = added.toString();
          // Reads up to the matching end tag, so depth stays right and nothing of the old bookmark
          // reaches the writer.
          r.skipCurrentElement();
          continue;
        }
        ++depth;
        break;
      case QXmlStreamReader::EndElement:
        // Depth falls to 0 at the root's end tag, which is copied only after the switch; the new
        // entry therefore becomes the last child of xbel.
        if (--depth == 0) WriteEntry(w, e);
        break;
      default:
        break;
    }
    w.writeCurrentToken(r);
  }
  // Malformed or cut-off XML shows up only once the reader stops, so the half-copied output is
  // dropped here.
  if (r.hasError()) return {};
  return bytes;
}

}  // namespace

void AddToRecentDocuments(const std::string& filePath) {
  QFileInfo file(QString::fromStdString(filePath));
  Entry e;
  e.href = QString::fromLatin1(QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded());
  // By the name alone: opening the file to look inside would, on closing, drop the locks the
  // library's database connection holds on it in this process.
  e.mimeType = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).name();
  e.now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  e.added = e.now;

  const QString path = StorePath();
  QByteArray old;
  // A store that is absent or cannot be opened leaves old empty, which leads to a new store.
  if (QFile in(path); in.open(QIODevice::ReadOnly)) old = in.readAll();
  QByteArray bytes = old.isEmpty() ? QByteArray() : EditedStore(old, e);
  if (bytes.isEmpty()) bytes = NewStore(e);

  // QSaveFile creates no folders. A failure here needs no check of its own, because the open below
  // then fails.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile out(path);
  // Until commit succeeds the old store stays untouched, so a failed open or write loses no
  // entries.
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
    throw std::runtime_error("the recent documents (" + path.toStdString() + ") cannot be written: " +
                             out.errorString().toStdString());
}

}  // namespace dorvane
