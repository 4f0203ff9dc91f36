// The program's own help window: the help page shipped in the program folder, shown in a text
// browser, so help shows on a machine without a web browser. Links inside the help folder are
// followed in the window; any other link goes to the `external` handler (the desktop's opener).
#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <functional>
#include <string>

namespace dorvane {

class CHelpWindow : public QTextBrowser {
  Q_OBJECT
 public:
  CHelpWindow(const std::string& page, std::function<void(const std::string&)> external, QWidget* parent);

  // Whether the browser shows the link itself: a place in a page of the help folder.
  bool IsHelpLink(const QUrl& url) const;

 private:
  void Follow(const QUrl& url);

  QUrl folder_;
  std::function<void(const std::string&)> external_;
};

}  // namespace dorvane
