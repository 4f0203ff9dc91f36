/*
 * Shows a relationship map scaled over a window's client area and runs the map's commands.
 * SetImage hands over the map, and the first show sizes and centres the window; after that, menu
 * choices and double clicks go through RunCommand, which may change the map and redraw it through
 * Refresh. Move and resize events go to CorrectDrag, which compares the frame with m_lastFrame to
 * find the dragged edge. The fitting and correcting code sets m_bAdjusting meanwhile, so that its
 * own events are not taken for a drag. Hit tests leave their result in m_nHit, which RunCommand
 * reads later.
 */
#include "controls/viewimage.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "controls/xfiledialog.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "platform/win/clipboard.h"
#include "platform/win/message_box.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/profile.h"
#include "shell/tracelog.h"
#include "tessaly/requirement.h"

namespace dorvane {

namespace {

namespace win = valdo::win;

// Commands of the viewer's popup menu.
constexpr uint32_t kProperties = 32976, kShowMap = 32986, kAddCheck = 32954, kDeleteCheck = 32955,
                   kRefresh = 32980, kFixAspect = 32979, kShowTrash = 32988, kShowUmlItems = 32968,
                   kColoredReconsider = 32987, kSysMLFormat = 32978, kCopy = 32932, kSave = 32931;
// The order of this array and the next is that of the label arrays in AddMapOptionItems, which
// pairs them by index.
constexpr uint32_t kDirections[] = {32989, 32990, 32991};
constexpr uint32_t kLayouts[] = {32969, 32970, 32971, 32972};
constexpr uint32_t kMsgUnexpected = 502;  // "unexpected error occurred."
constexpr uint32_t kFilterPicture = 514, kTitleSaveAs = 685;
constexpr const char* kFixAspectOption = "FixViewImageAspectRatio";

bool IsTrue(const std::string& value) { return QString::fromStdString(value).compare("true", Qt::CaseInsensitive) == 0; }

struct ToggleCommand {
  uint32_t command;
  ViewImageMap::Toggle option;
};
constexpr ToggleCommand kToggles[] = {{kShowTrash, ViewImageMap::Toggle::ViewReqInTrash},
                                      {kShowUmlItems, ViewImageMap::Toggle::ViewUMLItems},
                                      {kColoredReconsider, ViewImageMap::Toggle::ColoredReconsider},
                                      {kSysMLFormat, ViewImageMap::Toggle::SysMLFormat}};

// The edge a drag moved, from the window's rectangle before and after.
std::optional<SizingEdge> DraggedEdge(const QRect& before, const QRect& after) {
  // Dragging a border moves one edge per axis, while a move shifts both: a window 100 wide going
  // from left 10 to left 20 changes its right from 109 to 119 as well. Corners are tested before
  // single edges, since a corner drag also satisfies the single-edge tests.
  const bool left = before.left() != after.left(), right = before.right() != after.right();
  const bool top = before.top() != after.top(), bottom = before.bottom() != after.bottom();
  if (left && right) return std::nullopt;  // a move, not a drag
  if (top && bottom) return std::nullopt;
  if (top && left) return SizingEdge::TopLeft;
  if (top && right) return SizingEdge::TopRight;
  if (bottom && left) return SizingEdge::BottomLeft;
  if (bottom && right) return SizingEdge::BottomRight;
  if (left) return SizingEdge::Left;
  if (right) return SizingEdge::Right;
  if (top) return SizingEdge::Top;
  if (bottom) return SizingEdge::Bottom;
  return std::nullopt;
}

// ViewRect's right and bottom lie one past the last pixel, unlike QRect's: left 10 and width 100
// give right 110, where QRect::right() is 109.
ViewRect ToView(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect ToQt(const ViewRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

ViewImageMenuStates MenuStatesAt(int32_t hit, int32_t centre, const std::string& listCheckBoxOption,
                                 std::optional<int> rowState) {
  ViewImageMenuStates s;
  s.properties = hit >= 0;
  s.showMap = hit >= 0 && hit != centre;
  // Without a row for the box, or with a state other than 0 and 1, both check items stay disabled.
  if (IsTrue(listCheckBoxOption) && hit >= 0 && rowState) {
    s.addCheck = *rowState == 0;
    s.deleteCheck = *rowState == 1;
  }
  return s;
}

QAction* AddMapAction(QMenu* menu, uint32_t command, const char* text, const std::function<void(uint32_t)>& run,
                      bool enabled, std::optional<bool> checked) {
  QAction* a = menu->addAction(QString::fromUtf8(text));
  a->setObjectName("cmd" + QString::number(command));
  a->setEnabled(enabled);
  if (checked) {
    a->setCheckable(true);
    a->setChecked(*checked);
  }
  // The lambda holds its own copy of run, so the caller's may go out of scope before the item is
  // chosen. The signal is triggered and not toggled, so ticking an item from code does not run its
  // command.
  QObject::connect(a, &QAction::triggered, menu, [run, command] { run(command); });
  return a;
}

void AddMapOptionItems(QMenu* menu, const ViewImageMap& map, const std::function<void(uint32_t)>& run) {
  QMenu* direction = menu->addMenu(QStringLiteral("Direction"));
  const char* directions[] = {"Both", "Destination Requirements", "Source Requirements"};
  for (int i = 0; i < 3; ++i)
    AddMapAction(direction, kDirections[i], directions[i], run, true, map.GetDirectionCommand() == kDirections[i]);
  QMenu* layout = menu->addMenu(QStringLiteral("Layout"));
  const char* layouts[] = {"Up", "Down", "Left", "Right"};
  for (int i = 0; i < 4; ++i)
    AddMapAction(layout, kLayouts[i], layouts[i], run, true, map.GetLayoutCommand() == kLayouts[i]);
}

void AddMapToggleItems(QMenu* menu, const ViewImageMap& map, const std::function<void(uint32_t)>& run) {
  using T = ViewImageMap::Toggle;
  AddMapAction(menu, kShowTrash, "Show Requirements In Trash", run, true, map.Get(T::ViewReqInTrash));
  AddMapAction(menu, kShowUmlItems, "Show &UMLItems", run, true, map.Get(T::ViewUMLItems));
  AddMapAction(menu, kColoredReconsider, "Colored Reconsiders", run, true, map.Get(T::ColoredReconsider));
  AddMapAction(menu, kSysMLFormat, "Show SysML Format", run, true, map.Get(T::SysMLFormat));
}

bool ApplyMapOptionCommand(ViewImageMap& map, uint32_t command) {
  for (uint32_t d : kDirections)
    if (command == d) {
      map.SetDirection(command);
      return true;
    }
  for (uint32_t l : kLayouts)
    if (command == l) {
      map.SetLayout(command);
      return true;
    }
  for (const ToggleCommand& t : kToggles)
    if (command == t.command) {
      // Flips the map's current value, not the item's tick mark, so the command works without a
      // menu too.
      map.Set(t.option, !map.Get(t.option));
      return true;
    }
  return false;
}

std::string ChooseMapPictureFile(QWidget* parent, const std::string& proposed, uint32_t titleId) {
  CXFileDialog dialog(false, QStringLiteral("png"), QString::fromStdString(proposed),
                      OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, QString::fromStdString(ResourceString(kFilterPicture)),
                      parent);
  if (titleId) dialog.SetTitle(titleId);
  // A result other than IDOK becomes an empty path, which OnImageSave takes as a cancel.
  return dialog.DoModal() == win::IDOK ? dialog.GetPathName().toStdString() : std::string();
}

CViewImage::CViewImage(CDorvaneData& data, DorvaneSession& session, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_data(data),
      m_session(session),
      m_mainWindow(mainWindow) {
  setObjectName(QStringLiteral("244"));
  setWindowTitle(QStringLiteral("View"));
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  resize(300, 280);
  // Asks the system for the keys as they are now: keyboardModifiers() only knows the events the
  // application has received, and during a border drag the key press may not reach it.
  m_shiftHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); };
}

CViewImage::~CViewImage() = default;

// Takes over the map and keeps its current picture for painting, copying and saving; a null map
// leaves a null image, painted as plain white. Neither resizes nor repaints, so the map should be
// set before the first show, which fits the window to it.
void CViewImage::SetImage(std::unique_ptr<ViewImageMap> map) {
  m_map = std::move(map);
  m_image = m_map ? m_map->GetImage() : QImage();
}

void CViewImage::SetTitle(const std::string& title) {
  m_strTitle = title;
  if (!title.empty()) setWindowTitle(QString::fromStdString(title));
}

void CViewImage::showEvent(QShowEvent* event) {
  // Show events come again, for instance after hiding, and must not undo the size and place the
  // user gave the window.
  if (!m_bInitialized) {
    m_bInitialized = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
  m_lastFrame = frameGeometry();
}

// What the frame adds to the client size, both sides together; zero as long as the window has no
// frame.
ViewSize CViewImage::FrameSize() const {
  return {frameGeometry().width() - width(), frameGeometry().height() - height()};
}

void CViewImage::OnInitDialog() {
  const QSize main = m_mainWindow ? m_mainWindow->size() : QSize();
  m_maxSize = MaxViewerSize({main.width(), main.height()});
  TraceLog("CViewImage:OnInitDialog max [%d][%d]\n", m_maxSize.width, m_maxSize.height);
  // Needs m_maxSize from above and must come before the centring, which reads the frame size that
  // results.
  FitToPicture();
  if (m_mainWindow) {
    const QRect m = m_mainWindow->frameGeometry();
    const QSize frame = frameGeometry().size();
    // A main window at left 100 and 1000 wide, with a viewer frame 300 wide, gives x = 100 + (500
    // - 150) = 450.
    QPoint at(m.left() + (m.width() / 2 - frame.width() / 2), m.top() + (m.height() / 2 - frame.height() / 2));
    // Centred on a main window that is not placed yet (a busy window manager), it would open
    // off the screen: its whole frame stays on it.
    if (const QScreen* screen = m_mainWindow->screen()) {
      const QRect on = screen->availableGeometry();
      // On a screen from 0 to 1919 a frame 400 wide gets an x of at most 1919 + 1 - 400 = 1520.
      // The inner max keeps the upper limit from falling below the lower, which std::clamp does
      // not allow; a frame wider than the screen thus starts at its left edge.
      at.setX(std::clamp(at.x(), on.left(), std::max(on.left(), on.right() + 1 - frame.width())));
      at.setY(std::clamp(at.y(), on.top(), std::max(on.top(), on.bottom() + 1 - frame.height())));
    }
    m_bAdjusting = true;
    move(at);
    m_bAdjusting = false;
  }
  auto it = m_session.OptionMap.find(kFixAspectOption);
  // Passes separately whether the option exists, so that a missing option can be told from an
  // empty value.
  m_bFixedAspect = IsFixedAspectOption(it == m_session.OptionMap.end() ? std::string_view() : it->second,
                                       it != m_session.OptionMap.end());
}

void CViewImage::FitToPicture() {
  if (!m_map) return;
  const QSize picture = m_map->GetImageSize();
  const ViewSize frame = FrameSize();
  // The result is an outer size, while resize() takes the client size, so the frame is taken off
  // below: 416 by 439 with a frame of 16 by 39 gives 400 by 400.
  const ViewSize window = CalcWindowSize({picture.width(), picture.height()}, m_maxSize, frame);
  m_bAdjusting = true;
  resize(window.width - frame.width, window.height - frame.height);
  m_bAdjusting = false;
  m_lastFrame = frameGeometry();
}

void CViewImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  // Stretches the picture to the client area without regard to its proportions; only the shape of
  // the window keeps them.
  if (!m_image.isNull()) painter.drawImage(rect(), m_image);
}

void CViewImage::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  if (!m_bAdjusting) CorrectDrag();
}

void CViewImage::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (!m_bAdjusting) CorrectDrag();
  update();
}

void CViewImage::CorrectDrag() {
  const QRect now = frameGeometry();
  const QRect before = m_lastFrame;
  // Stored before any of the returns, so the next event is compared with this one even if nothing
  // is corrected. A second event for the same geometry then finds no moved edge.
  m_lastFrame = now;
  // The window manager framing the window moves every edge of the frame: no drag of the user's
  // does, and correcting it as one moved the window (seen: its title bar above the screen).
  const QRect inner = geometry();
  const QMargins margins(inner.left() - now.left(), inner.top() - now.top(), now.right() - inner.right(),
                         now.bottom() - inner.bottom());
  if (margins != m_lastMargins) {
    m_lastMargins = margins;
    return;
  }
  // A null previous frame offers nothing to compare with. Shift is read at each event that gets
  // this far, so pressing or releasing it in mid-drag takes effect at the next one.
  if (!m_map || before.isNull() || !SizingKeepsAspect(m_bFixedAspect, m_shiftHeld && m_shiftHeld())) return;
  std::optional<SizingEdge> edge = DraggedEdge(before, now);
  if (!edge) return;
  const QSize picture = m_map->GetImageSize();
  ViewRect fixed = ApplyAspectSizing(*edge, ToView(now), {picture.width(), picture.height()}, FrameSize(),
                                     minimumSizeHint().width());
  TraceLog("%d %d\n", fixed.Height(), fixed.Width());
  if (fixed == ToView(now)) return;
  const ViewSize frame = FrameSize();
  m_bAdjusting = true;
  // The frame's outer rectangle to the client geometry.
  QRect client = ToQt(fixed);
  // setGeometry() wants the client rectangle, so the present offset between frame and client is
  // added and the frame size taken off. With the frame at 100 and its client at 108, a corrected
  // frame left of 90 puts the client at 98; a width of 416 less a frame of 16 gives 400.
  setGeometry(client.left() + (geometry().left() - now.left()), client.top() + (geometry().top() - now.top()),
              client.width() - frame.width, client.height() - frame.height);
  m_bAdjusting = false;
  // Records the geometry reached, so the correction is not read as the next drag.
  m_lastFrame = frameGeometry();
}

void CViewImage::Refresh(bool resize) {
  if (!m_map) return;
  {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // A result other than 1 leaves the old picture in place.
    const bool made = m_map->MakeRequirementView() == 1;
    QGuiApplication::restoreOverrideCursor();
    if (made) {
      m_image = m_map->GetImage();
      update();
    }
  }
  // Callers pass true where the picture's size may have changed, and false after a property edit,
  // to keep the user's window size.
  if (resize) FitToPicture();
}

std::unique_ptr<QMenu> CViewImage::ContextMenuAt(QPoint client) {
  if (!m_map || !m_map->GetRequirementTLAID() || !m_map->HasDiagram()) return nullptr;
  // The picture fills the whole client area, so rect() is the scale for the hit test. The result
  // stays in m_nHit for the command chosen later.
  m_nHit = m_map->HitTestInRect(client.x(), client.y(), rect());
  std::optional<int> row;
  if (m_nHit >= 0 && m_activePage) row = m_activePage(kListRowState, m_nHit);
  ViewImageMenuStates states =
      MenuStatesAt(m_nHit, m_map->GetRequirementTLAID(), m_session.Option("ListCheckBox"), row);

  auto menu = std::make_unique<QMenu>(this);
  const std::function<void(uint32_t)> run = [this](uint32_t command) { RunCommand(command); };
  menu->setDefaultAction(AddMapAction(menu.get(), kProperties, "&Properties...", run, states.properties));
  AddMapAction(menu.get(), kShowMap, "Show Map", run, states.showMap);
  menu->addSeparator();
  AddMapAction(menu.get(), kAddCheck, "&Add Check on Current List", run, states.addCheck);
  AddMapAction(menu.get(), kDeleteCheck, "&Delete Check on Current List", run, states.deleteCheck);
  menu->addSeparator();
  AddMapAction(menu.get(), kRefresh, "Refresh", run);
  AddMapOptionItems(menu.get(), *m_map, run);
  AddMapAction(menu.get(), kFixAspect, "Fix Aspectratio", run, true, m_bFixedAspect);
  AddMapToggleItems(menu.get(), *m_map, run);
  menu->addSeparator();
  AddMapAction(menu.get(), kCopy, "Copy to &Clipboard", run);
  AddMapAction(menu.get(), kSave, "&Save to File", run);
  return menu;
}

void CViewImage::contextMenuEvent(QContextMenuEvent* event) {
  // A menu opened by key takes the mouse position, so its commands apply to the box under the
  // cursor and not to the event's own point.
  QPoint client = event->reason() == QContextMenuEvent::Keyboard ? mapFromGlobal(QCursor::pos()) : event->pos();
  if (std::unique_ptr<QMenu> menu = ContextMenuAt(client)) menu->exec(mapToGlobal(client));
}

void CViewImage::mouseDoubleClickEvent(QMouseEvent* event) {
  if (m_map) {
    // RunCommand takes no target, so the box under the click is put into m_nHit first.
    m_nHit = m_map->HitTestInRect(event->pos().x(), event->pos().y(), rect());
    RunCommand(kProperties);
  }
  QDialog::mouseDoubleClickEvent(event);
}

void CViewImage::RunCommand(uint32_t command) {
  if (!m_map) return;
  // Option commands are tried first; each one needs a redraw and, since the picture may change its
  // size, a new fit.
  if (ApplyMapOptionCommand(*m_map, command)) return Refresh(true);
  switch (command) {
    case kProperties:
      if (m_map->ShowProperties(m_nHit)) Refresh(false);
      break;
    case kShowMap:
      // Only a handle above 0 that leads to a requirement re-centres the map; otherwise it stays
      // as it was.
      if (m_nHit > 0) {
        if (auto requirement = m_data.GetElementByTLAID(m_nHit).As<tessaly::_Requirement>()) {
          m_map->SetRequirement(requirement);
          Refresh(true);
        }
      }
      break;
    case kAddCheck:
    case kDeleteCheck:
      if (m_activePage) m_activePage(command == kAddCheck ? kListCheckRow : kListUncheckRow, m_nHit);
      break;
    case kRefresh:
      Refresh(true);
      break;
    case kFixAspect:
      OnFixAspectRatio();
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

void CViewImage::OnFixAspectRatio() {
  m_bFixedAspect = !m_bFixedAspect;
  // Turning the option on reshapes the window at once, as if its bottom right corner had been
  // dragged, so the top left stays put. Turning it off leaves the size alone.
  if (m_bFixedAspect && m_map) {
    const QSize picture = m_map->GetImageSize();
    const QRect now = frameGeometry();
    ViewRect fixed = ApplyAspectSizing(SizingEdge::BottomRight, ToView(now), {picture.width(), picture.height()},
                                       FrameSize(), minimumSizeHint().width());
    const ViewSize frame = FrameSize();
    m_bAdjusting = true;
    resize(fixed.Width() - frame.width, fixed.Height() - frame.height);
    m_bAdjusting = false;
    m_lastFrame = frameGeometry();
  }
  const char* value = m_bFixedAspect ? "true" : "false";
  // OnInitDialog of the next viewer reads the option from this map.
  m_session.OptionMap[kFixAspectOption] = value;
  // Kept at once: a project close empties the option map before the settings are saved.
  WriteProfileString(kSettingsSection, kFixAspectOption, value);
}

void CViewImage::OnImageClip() {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // Each step runs only if the one before succeeded, and a failure ends in the message below. The
  // full picture is encoded, not the scaled window content.
  bool ok = !m_image.isNull() && buffer.open(QIODevice::WriteOnly) && m_image.save(&buffer, "BMP");
  if (ok) {
    try {
      // The length is passed because BMP data can contain zero bytes, at which a plain C string
      // would end.
      win::ReplaceClipboard({{win::CF_BITMAP, std::string(bytes.constData(), static_cast<size_t>(bytes.size()))}});
    } catch (const std::exception&) {
      ok = false;
    }
  }
  if (!ok) {
    TraceLog("CViewImage::OnImageClip ERROR\n");
    ShowMessageBox(ResourceString(kMsgUnexpected));
  }
}

void CViewImage::OnImageSave() {
  const std::string path = m_chooseFile ? m_chooseFile(m_strTitle) : ChooseMapPictureFile(this, m_strTitle, kTitleSaveAs);
  if (path.empty()) return;
  // The format is named, so the file is PNG whatever extension the path has.
  if (m_image.isNull() || !m_image.save(QString::fromStdString(path), "PNG")) {
    TraceLog("CViewImage::OnImageSave ERROR\n");
    ShowMessageBox(ResourceString(kMsgUnexpected));
  }
}

}  // namespace dorvane

#include "moc_viewimage.cpp"
