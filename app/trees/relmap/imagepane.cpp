#include "trees/relmap/imagepane.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include "controls/xfiledialog.h"
#include "platform/win/message_box.h"
#include "resources/stringtable.h"
#include "shell/dorvanehint.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"

namespace dorvane {

namespace {

constexpr uint32_t kProperties = 32976, kShowMap = 32986, kRefresh = 32980, kShowTrash = 32988,
                   kShowUmlItems = 32968, kColoredReconsider = 32987, kSysMLFormat = 32978, kCopy = 32932,
                   kSave = 32931;
constexpr uint32_t kDirectionCommands[] = {32989, 32990, 32991};
constexpr uint32_t kLayoutCommands[] = {32969, 32970, 32971, 32972};
constexpr uint32_t kMsgUnexpected = 502;  // "unexpected error occurred."
constexpr uint32_t kFilterPicture = 514;

struct PaneToggle {
  uint32_t command;
  ViewImageMap::Toggle option;
};
constexpr PaneToggle kPaneToggles[] = {{kShowTrash, ViewImageMap::Toggle::ViewReqInTrash},
                                       {kShowUmlItems, ViewImageMap::Toggle::ViewUMLItems},
                                       {kColoredReconsider, ViewImageMap::Toggle::ColoredReconsider},
                                       {kSysMLFormat, ViewImageMap::Toggle::SysMLFormat}};

class WaitCursorScope {
 public:
  WaitCursorScope() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursorScope() { QGuiApplication::restoreOverrideCursor(); }
};

}  // namespace

// The picture at its shown size; the scroll area moves it.
class CImagePane::Canvas : public QWidget {
 public:
  explicit Canvas(CImagePane& pane) : pane_(pane) { setObjectName(QStringLiteral("ImageArea")); }
  void SetPicture(const QImage& image, QSize shown) {
    image_ = image;
    setFixedSize(shown.isEmpty() ? QSize(0, 0) : shown);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!image_.isNull()) painter.drawImage(rect(), image_);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !pane_.m_map) return;
    pane_.m_nHitElement = pane_.m_map->HitTest(event->pos().x(), event->pos().y());
    pane_.RunCommand(kProperties);
  }

 private:
  CImagePane& pane_;
  QImage image_;
};

CImagePane::CImagePane(QWidget* parent) : QScrollArea(parent), m_canvas(new Canvas(*this)) {
  setObjectName(QStringLiteral("294"));
  horizontalScrollBar()->setObjectName(QStringLiteral("1299"));
  verticalScrollBar()->setObjectName(QStringLiteral("1300"));
  setWidget(m_canvas);
  setWidgetResizable(false);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setBackgroundRole(QPalette::Base);
  horizontalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setPageStep(10);
  verticalScrollBar()->setPageStep(10);
  m_canvas->installEventFilter(this);
}

CImagePane::~CImagePane() = default;

void CImagePane::SetImageData(std::unique_ptr<CImageData> map) {
  m_map = std::move(map);
  m_canvas->SetPicture(m_map ? m_map->GetImage() : QImage(), m_map ? m_map->GetImageSize() : QSize());
}

void CImagePane::OnUpdateSheet(int kind, CDorvaneHint* hint) {
  if (kind == hint::kRefreshElement && hint && m_map && m_map->ContainsRequirement(hint->GetValue())) Regenerate();
}

void CImagePane::Regenerate() {
  if (!m_map) return;
  bool made = false;
  {
    WaitCursorScope wait;
    made = m_map->MakeRequirementView() == 1;
  }
  ++m_nRegenerations;
  if (made) m_canvas->SetPicture(m_map->GetImage(), m_map->GetImageSize());
}

bool CImagePane::eventFilter(QObject* watched, QEvent* event) {
  // The canvas's context menu is the pane's (its point is then in picture coordinates).
  if (watched == m_canvas && event->type() == QEvent::ContextMenu) {
    auto* e = static_cast<QContextMenuEvent*>(event);
    const bool keyboard = e->reason() == QContextMenuEvent::Keyboard;
    if (std::unique_ptr<QMenu> menu = ContextMenuAt(e->pos(), keyboard))
      menu->exec(keyboard ? QCursor::pos() : e->globalPos());
    return true;
  }
  return QScrollArea::eventFilter(watched, event);
}

void CImagePane::contextMenuEvent(QContextMenuEvent* event) {
  // Outside the picture: nothing is hit.
  const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
  if (std::unique_ptr<QMenu> menu = ContextMenuAt(QPoint(-1, -1), true))
    menu->exec(keyboard ? QCursor::pos() : event->globalPos());
}

void CImagePane::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape never close the page.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) return;
  QScrollArea::keyPressEvent(event);
}

std::unique_ptr<QMenu> CImagePane::ContextMenuAt(QPoint picturePoint, bool keyboard) {
  m_nHitElement = -1;
  if (!m_map) return nullptr;
  if (!keyboard) m_nHitElement = m_map->HitTest(picturePoint.x(), picturePoint.y());
  auto menu = std::make_unique<QMenu>(this);
  auto add = [&](QMenu* to, uint32_t command, const char* text, bool enabled = true, std::optional<bool> checked = {}) {
    QAction* a = to->addAction(QString::fromUtf8(text));
    a->setObjectName("cmd" + QString::number(command));
    a->setEnabled(enabled);
    if (checked) {
      a->setCheckable(true);
      a->setChecked(*checked);
    }
    connect(a, &QAction::triggered, this, [this, command] { RunCommand(command); });
    return a;
  };
  const bool hit = m_nHitElement != -1;
  menu->setDefaultAction(add(menu.get(), kProperties, "&Properties...", hit));
  add(menu.get(), kShowMap, "Show Map", hit && m_nHitElement != m_map->GetRequirementTLAID());
  menu->addSeparator();
  add(menu.get(), kRefresh, "Refresh");
  QMenu* direction = menu->addMenu(QStringLiteral("Direction"));
  const char* directions[] = {"Both", "Destination Requirements", "Source Requirements"};
  for (int i = 0; i < 3; ++i)
    add(direction, kDirectionCommands[i], directions[i], true, m_map->GetDirectionCommand() == kDirectionCommands[i]);
  QMenu* layout = menu->addMenu(QStringLiteral("Layout"));
  const char* layouts[] = {"Up", "Down", "Left", "Right"};
  for (int i = 0; i < 4; ++i)
    add(layout, kLayoutCommands[i], layouts[i], true, m_map->GetLayoutCommand() == kLayoutCommands[i]);
  add(menu.get(), kShowTrash, "Show Requirements In Trash", true, m_map->Get(ViewImageMap::Toggle::ViewReqInTrash));
  add(menu.get(), kShowUmlItems, "Show &UMLItems", true, m_map->Get(ViewImageMap::Toggle::ViewUMLItems));
  add(menu.get(), kColoredReconsider, "Colored Reconsiders", true,
      m_map->Get(ViewImageMap::Toggle::ColoredReconsider));
  add(menu.get(), kSysMLFormat, "Show SysML Format", true, m_map->Get(ViewImageMap::Toggle::SysMLFormat));
  menu->addSeparator();
  add(menu.get(), kCopy, "Copy to &Clipboard");
  add(menu.get(), kSave, "&Save to File");
  return menu;
}

void CImagePane::RunCommand(uint32_t command) {
  if (!m_map) return;
  for (uint32_t d : kDirectionCommands)
    if (command == d) {
      m_map->SetDirection(command);
      return Regenerate();
    }
  for (uint32_t l : kLayoutCommands)
    if (command == l) {
      m_map->SetLayout(command);
      return Regenerate();
    }
  for (const PaneToggle& t : kPaneToggles)
    if (command == t.command) {
      m_map->Set(t.option, !m_map->Get(t.option));
      return Regenerate();
    }
  switch (command) {
    case kProperties:
      if (m_map->ShowProperties(m_nHitElement)) Regenerate();
      break;
    case kShowMap:
      if (m_nHitElement > 0 && m_requirementOf) {
        if (auto requirement = m_requirementOf(m_nHitElement)) {
          m_map->SetRequirement(requirement);
          Regenerate();
        }
      }
      break;
    case kRefresh:
      Regenerate();
      break;
    case kCopy:
      OnImageClip();
      break;
    case kSave:
      OnImageSave();
      break;
    default:
      break;
  }
}

void CImagePane::OnImageClip() {
  if (!m_map->ClipDiagram()) {
    TraceLog("CImagePane::OnImageClip ERROR");
    ShowMessageBox(ResourceString(kMsgUnexpected));
  }
}

void CImagePane::OnImageSave() {
  std::string path;
  if (m_chooseFile) {
    path = m_chooseFile(m_strFileName);
  } else {
    CXFileDialog dialog(false, QStringLiteral("png"), QString::fromStdString(m_strFileName),
                        OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, QString::fromStdString(ResourceString(kFilterPicture)),
                        this);
    if (dialog.DoModal() == valdo::win::IDOK) path = dialog.GetPathName().toStdString();
  }
  if (path.empty()) return;
  if (!m_map->SaveMetaFile(path)) {
    TraceLog("CImagePane::OnImageSave ERROR");
    ShowMessageBox(ResourceString(kMsgUnexpected));
  }
}

}  // namespace dorvane
