/*
 * Opens a window around one glossary form and remembers the form's size for the next one. The menu
 * entry and the form's close signal both lead to closeEvent, which stores the size before the
 * window deletes itself.
 */
#include "glossary/termfrm.h"

#include <QAction>
#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>

#include "glossary/termview.h"
#include "shell/profile.h"

namespace dorvane {

CTermFrm::CTermFrm(CDorvaneData& data, DorvaneSession& session, QWidget* parent)
    : QMainWindow(parent, Qt::Window) {
  setObjectName("487");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Glossary");
  QMenu* file = menuBar()->addMenu("&File");
  QAction* close = file->addAction("&Close");
  close->setObjectName("cmd32924");
  connect(close, &QAction::triggered, this, &QWidget::close);
  view_ = new CTermView(data, session, this);
  setCentralWidget(view_);
  connect(view_, &CTermView::closeRequested, this, &QWidget::close);
  // The view gets the stored size; the frame adds what its menu takes.
  const QSize wanted = view_->StoredSize().expandedTo(view_->DesignSize());
  resize(wanted);
  // The layout has to run now, or the view would not have its real size yet: for 700 x 420 and a
  // 22 pixel menu the view gets 398, so the frame grows to 442.
  layout()->activate();
  resize(wanted + (size() - view_->size()));
}

CTermFrm::~CTermFrm() { SaveSize(); }

void CTermFrm::SaveSize() {
  // The destructor calls this again after a close; the first call alone writes.
  if (saved_) return;
  saved_ = true;
  WriteProfileInt(kSettingsSection, "TermDlgCX", view_->width());
  WriteProfileInt(kSettingsSection, "TermDlgCY", view_->height());
}

void CTermFrm::closeEvent(QCloseEvent* event) {
  SaveSize();
  QMainWindow::closeEvent(event);
}

}  // namespace dorvane

#include "moc_termfrm.cpp"
