/*
 * Shows a map's picture in a scroll area and runs the commands on it. A canvas child paints the
 * picture; a double click or a context menu stores the box under the pointer in m_nHitElement,
 * which RunCommand reads later, so the hit has to be stored before a command runs. Commands that
 * outdate the picture end in Regenerate, which has the map drawn again and passes the result to
 * the canvas. The pane owns its map and, without one, ignores commands.
 */
#include "shell/waitcursor.h"
#include "trees/relmap/imagepane.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include "resources/stringtable.h"
#include "shell/dorvanehint.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"

namespace dorvane {

namespace {

constexpr uint32_t kProperties = 32976, kShowMap = 32986, kRefresh = 32980, kCopy = 32932, kSave = 32931;
constexpr uint32_t kMsgUnexpected = 502;  // "unexpected error occurred."

}  // namespace

// The picture at its shown size; the scroll area moves it.
class CImagePane::Canvas : public QWidget {
 public:
  explicit Canvas(CImagePane& pane) : pane_(pane) { setObjectName(QStringLiteral("ImageArea")); }
  void SetPicture(const QImage& image, QSize shown) {
    image_ = image;
    // The pane does not resize its widget, so this size sets how far the scroll bars reach.
    setFixedSize(shown.isEmpty() ? QSize(0, 0) : shown);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Drawing into the whole widget stretches the picture from its own pixels to the shown size.
    if (!image_.isNull()) painter.drawImage(rect(), image_);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !pane_.m_map) return;
    // The scroll area moves the canvas itself, so its coordinates count from the picture's corner
    // at any scroll position, as HitTest expects. A miss stores -1, which ShowProperties refuses.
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
  // Lets eventFilter take the canvas's context menu events before the canvas handles them.
  m_canvas->installEventFilter(this);
}

CImagePane::~CImagePane() = default;

void CImagePane::SetImageData(std::unique_ptr<CImageData> map) {
  // The former map is destroyed here, and its temporary files go with it.
  m_map = std::move(map);
  // Shows what the map already holds; nothing is generated here. A null map empties the canvas.
  m_canvas->SetPicture(m_map ? m_map->GetImage() : QImage(), m_map ? m_map->GetImageSize() : QSize());
}

void CImagePane::OnUpdateSheet(int kind, CDorvaneHint* hint) {
  // An element without a box in this map cannot alter the picture, so the costly redrawing is left
  // out.
  if (kind == hint::kRefreshElement && hint && m_map && m_map->ContainsRequirement(hint->GetValue())) Regenerate();
}

void CImagePane::Regenerate() {
  if (!m_map) return;
  bool made = false;
  {
    WaitCursor wait;
    made = m_map->MakeRequirementView() == 1;
  }
  // Counts attempts, failed ones included.
  ++m_nRegenerations;
  // After a failure the previous picture stays on the canvas.
  if (made) m_canvas->SetPicture(m_map->GetImage(), m_map->GetImageSize());
}

bool CImagePane::eventFilter(QObject* watched, QEvent* event) {
  // The canvas's context menu is the pane's (its point is then in picture coordinates).
  if (watched == m_canvas && event->type() == QEvent::ContextMenu) {
    auto* e = static_cast<QContextMenuEvent*>(event);
    const bool keyboard = e->reason() == QContextMenuEvent::Keyboard;
    // exec returns after the menu has closed, so the menu lives as long as its actions can be
    // triggered.
    if (std::unique_ptr<QMenu> menu = ContextMenuAt(e->pos(), keyboard))
      menu->exec(keyboard ? QCursor::pos() : e->globalPos());
    // Marks the event as dealt with, or it could travel on to the pane and open a second menu
    // through contextMenuEvent.
    return true;
  }
  return QScrollArea::eventFilter(watched, event);
}

void CImagePane::contextMenuEvent(QContextMenuEvent* event) {
  // Outside the picture: nothing is hit.
  const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
  // The second argument is true whatever the reason, as this is what makes ContextMenuAt skip the
  // hit test.
  if (std::unique_ptr<QMenu> menu = ContextMenuAt(QPoint(-1, -1), true))
    menu->exec(keyboard ? QCursor::pos() : event->globalPos());
}

void CImagePane::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape never close the page.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) return;
  QScrollArea::keyPressEvent(event);
}

std::unique_ptr<QMenu> CImagePane::ContextMenuAt(QPoint picturePoint, bool keyboard) {
  // Cleared first, so that a box hit by an earlier click or menu cannot become the target of this
  // menu's commands.
  m_nHitElement = -1;
  if (!m_map) return nullptr;
  if (!keyboard) m_nHitElement = m_map->HitTest(picturePoint.x(), picturePoint.y());
  auto menu = std::make_unique<QMenu>(this);
  const std::function<void(uint32_t)> run = [this](uint32_t command) { RunCommand(command); };
  const bool hit = m_nHitElement != -1;
  menu->setDefaultAction(AddMapAction(menu.get(), kProperties, "&Properties...", run, hit));
  // The box of the requirement the map is already drawn for does not count, as showing its map
  // again would lead nowhere new.
  AddMapAction(menu.get(), kShowMap, "Show Map", run, hit && m_nHitElement != m_map->GetRequirementTLAID());
  menu->addSeparator();
  AddMapAction(menu.get(), kRefresh, "Refresh", run);
  AddMapOptionItems(menu.get(), *m_map, run);
  AddMapToggleItems(menu.get(), *m_map, run);
  menu->addSeparator();
  AddMapAction(menu.get(), kCopy, "Copy to &Clipboard", run);
  AddMapAction(menu.get(), kSave, "&Save to File", run);
  return menu;
}

void CImagePane::RunCommand(uint32_t command) {
  if (!m_map) return;
  // Option commands are tried first; one that applies makes the picture out of date, and the
  // switch is skipped.
  if (ApplyMapOptionCommand(*m_map, command)) return Regenerate();
  switch (command) {
    case kProperties:
      if (m_map->ShowProperties(m_nHitElement)) Regenerate();
      break;
    case kShowMap:
      // Leaves out both -1, no box hit, and a box whose handle was read as 0.
      if (m_nHitElement > 0 && m_requirementOf) {
        if (auto requirement = m_requirementOf(m_nHitElement)) {
          // The options word is untouched, so direction, layout and toggles carry over to the new
          // requirement's map.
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
  // Relies on RunCommand having checked m_map. The message also appears when there is no diagram
  // to copy, for instance after a failed generation.
  if (!m_map->ClipDiagram()) {
    TraceLog("CImagePane::OnImageClip ERROR");
    ShowMessageBox(ResourceString(kMsgUnexpected));
  }
}

void CImagePane::OnImageSave() {
  const std::string path = m_chooseFile ? m_chooseFile(m_strFileName) : ChooseMapPictureFile(this, m_strFileName, 0);
  // An empty path means no file was chosen, which ends the command without a message.
  if (path.empty()) return;
  if (!m_map->SaveMetaFile(path)) {
    TraceLog("CImagePane::OnImageSave ERROR");
    ShowMessageBox(ResourceString(kMsgUnexpected));
  }
}

}  // namespace dorvane

#include "moc_imagepane.cpp"
