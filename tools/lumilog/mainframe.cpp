/*
 * Carries each received line from the serving thread to the table: Receive passes it to
 * OnCopyData, which queues an entry under queueMutex_, and DrainQueue, run by the event loop,
 * hands the queued entries to the view and through it to the document. Close requests and window
 * notices cross over as queued calls. The menus lead to the save methods, which share the
 * document's path name with UpdateTitle. The constructor starts the serving thread last and the
 * destructor joins it first, so the thread meets only live members.
 */
#include "mainframe.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "lumilogstrings.h"
#include "lumilogview.h"
#include "machinedescription.h"
#include "platform/win/log_monitor.h"
#include "platform/win/tick_count.h"

namespace lumilog {

using namespace valdo::win;

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent), view_(new CLumilogView(document_, this)) {
  setCentralWidget(view_);
  BuildMenus();
  statusBar()->showMessage("Ready");
  resize(760, 480);
  endpoint_ = std::make_unique<WindowEndpoint>(kLogMonitorClass, "",
                                               [this](const WindowMessage& m) { return Receive(m); });
  // Needs the endpoint, which was created with an empty title and gets its real one here.
  UpdateTitle();
  serving_ = std::thread([this] { endpoint_->Run(); });
}

CMainFrame::~CMainFrame() {
  // Run has to return before join can, and both must happen before the queue and mutex that
  // Receive uses are destroyed.
  endpoint_->Stop();
  serving_.join();
}

HWND CMainFrame::Handle() const { return endpoint_->Handle(); }

// Runs on the serving thread, so it must not touch widgets directly; whatever concerns the window
// is posted to the event loop.
LRESULT CMainFrame::Receive(const WindowMessage& m) {
  if (m.message == WM_COPYDATA && m.copyData) return OnCopyData(*m.copyData);
  if (m.message == WM_CLOSE) {
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    return 0;
  }
  if (WindowNotice n = ReadWindowNotice(m); n != WindowNotice::None)
    QMetaObject::invokeMethod(this, [this, n] { ApplyNotice(n); }, Qt::QueuedConnection);
  return 0;
}

LRESULT CMainFrame::OnCopyData(const COPYDATASTRUCT& data) {
  auto entry = std::make_unique<CLogData>();
  entry->SetTick(GetTickCount());
  // Keeps the low 32 bits as a signed number: 0xFFFFFFFB is listed as -5.
  entry->SetValue(static_cast<std::int32_t>(data.dwData));
  // The block is the sender's and valid only during this call, so its text is decoded before
  // returning.
  entry->SetMessage(DecodeLogBlock({static_cast<const char*>(data.lpData), data.cbData}));
  entry->SetTime(QDateTime::currentDateTime());
  bool first;
  {
    std::lock_guard lock(queueMutex_);
    // A non-empty queue means a DrainQueue call is already on its way, so only the line that finds
    // it empty posts one. The test and the push must share one lock, or two threads of control
    // could disagree about who posts.
    first = queue_.empty();
    queue_.push_back(std::move(entry));
  }
  // One wake-up for a burst of lines: the user-interface thread takes all that are queued.
  if (first) QMetaObject::invokeMethod(this, &CMainFrame::DrainQueue, Qt::QueuedConnection);
  return 0;
}

void CMainFrame::DrainQueue() {
  std::deque<std::unique_ptr<CLogData>> taken;
  {
    std::lock_guard lock(queueMutex_);
    // Swapping keeps the lock short: new lines can be queued while the table is being filled. The
    // queue is empty again, so the next line posts its own wake-up.
    taken.swap(queue_);
  }
  for (auto& entry : taken) view_->OnLogData(std::move(entry));
}

void CMainFrame::ApplyNotice(WindowNotice notice) {
  switch (notice) {
    case WindowNotice::Activate:
      if (isMinimized()) break;  // raising does not restore, as on the platform
      show();
      raise();
      activateWindow();
      break;
    case WindowNotice::Restore: showNormal(); break;
    case WindowNotice::Minimize: showMinimized(); break;
    case WindowNotice::Show: show(); break;
    case WindowNotice::Hide: hide(); break;
    case WindowNotice::Enable: setEnabled(true); break;
    case WindowNotice::Disable: setEnabled(false); break;
    case WindowNotice::None: break;
  }
}

void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The session's window state follows what the user does to the real window.
  if (event->type() == QEvent::WindowStateChange && IsIconic(Handle()) != isMinimized())
    ShowWindow(Handle(), isMinimized() ? SW_MINIMIZE : SW_RESTORE);
}

void CMainFrame::UpdateTitle() {
  const std::string& path = document_.PathName();
  // Only the file name is shown: a path ending in "/monitor.txt" gives "monitor.txt - Lumilog".
  std::string name = path.empty() ? kDefaultDocumentName : QFileInfo(QString::fromStdString(path)).fileName().toStdString();
  std::string title = name + " - " + kWindowTitle;
  setWindowTitle(QString::fromStdString(title));
  // The endpoint gets the same title, so that finding the window by its title works too.
  endpoint_->SetTitle(title);
}

bool CMainFrame::OnFileSave() {
  if (document_.PathName().empty()) return OnFileSaveAs();
  return document_.OnSaveDocument(document_.PathName());
}

bool CMainFrame::OnFileSaveAs() {
  QFileDialog dialog(this, "Save As");
  dialog.setObjectName("SaveAs");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(kSaveFilter);
  // The suffix is given without its dot: ".txt" becomes "txt".
  dialog.setDefaultSuffix(QString(kDefaultExtension).mid(1));
  const std::string& path = document_.PathName();
  dialog.selectFile(path.empty() ? QString(kDefaultDocumentName) + kDefaultExtension : QString::fromStdString(path));
  // exec runs an event loop of its own, during which SaveDialog() can be used. The pointer is
  // cleared afterwards because the dialog is a local object.
  saveDialog_ = &dialog;
  const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  saveDialog_ = nullptr;
  if (!accepted) return false;
  const std::string chosen = dialog.selectedFiles().front().toStdString();
  // A failed save says nothing and keeps the document's name.
  if (!document_.OnSaveDocument(chosen)) return false;
  // The name changes only after a successful write, so a later Save goes to a file that has been
  // written before.
  document_.SetPathName(chosen);
  UpdateTitle();
  return true;
}

void CMainFrame::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  QAction* save = file->addAction("&Save", this, &CMainFrame::OnFileSave);
  save->setShortcut(QKeySequence("Ctrl+S"));
  save->setObjectName("save");
  file->addAction("Save &As...", this, &CMainFrame::OnFileSaveAs)->setObjectName("saveAs");
  file->addSeparator();
  file->addAction("E&xit", this, &QWidget::close)->setObjectName("exit");

  QMenu* viewMenu = menuBar()->addMenu("&View");
  QAction* bar = viewMenu->addAction("&Status Bar");
  bar->setObjectName("statusBar");
  bar->setCheckable(true);
  // Checked before the connection is made, so this initial change does not reach the status bar.
  bar->setChecked(true);
  connect(bar, &QAction::toggled, statusBar(), &QWidget::setVisible);

  QMenu* help = menuBar()->addMenu("&Help");
  help->addAction("&About Lumilog...", this, [this] {
    QDialog about(this);
    about.setObjectName("100");
    about.setWindowTitle("About Lumilog");
    auto* layout = new QVBoxLayout(&about);
    layout->addWidget(new QLabel(kLumilogAboutText, &about));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
    connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    layout->addWidget(buttons);
    about.exec();
  })->setObjectName("about");
}

}  // namespace lumilog

#include "moc_mainframe.cpp"
