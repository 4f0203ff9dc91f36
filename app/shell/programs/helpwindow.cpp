/*
 * Shows help pages in a text browser and follows a clicked link in the same window when it
 * resolves to a file under the first page's folder; other links go to the external handler.
 */
#include "shell/programs/helpwindow.h"

#include <QDir>
#include <QFileInfo>

namespace dorvane {

namespace {
constexpr QSize kHelpSize(760, 620);
}

CHelpWindow::CHelpWindow(const std::string& page, std::function<void(const std::string&)> external, QWidget* parent)
    : QTextBrowser(parent), external_(std::move(external)) {
  setWindowFlag(Qt::Window);
  setObjectName(QStringLiteral("DorvaneHelp"));
  setAttribute(Qt::WA_DeleteOnClose);
  // Clicks must reach Follow through anchorClicked instead of being loaded by the browser itself.
  setOpenLinks(false);
  const QFileInfo file(QString::fromStdString(page));
  // The trailing slash keeps a sibling folder such as help2 from passing the prefix test in
  // IsHelpLink.
  folder_ = QUrl::fromLocalFile(file.absolutePath() + QLatin1Char('/'));
  setSearchPaths({file.absolutePath()});
  connect(this, &QTextBrowser::anchorClicked, this, &CHelpWindow::Follow);
  connect(this, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(documentTitle()); });
  setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
  setWindowTitle(documentTitle());
  resize(kHelpSize);
}

bool CHelpWindow::IsHelpLink(const QUrl& url) const {
  const QUrl resolved = source().resolved(url);
  if (!resolved.isLocalFile()) return false;
  // Folds '..' away before the prefix test, so help/../a.html does not count as inside help/.
  const QString path = QDir::cleanPath(resolved.toLocalFile());
  return path.startsWith(folder_.toLocalFile());
}

void CHelpWindow::Follow(const QUrl& url) {
  if (IsHelpLink(url)) {
    setSource(source().resolved(url));
    return;
  }
  if (external_) external_(url.toString().toStdString());
}

}  // namespace dorvane

#include "moc_helpwindow.cpp"
