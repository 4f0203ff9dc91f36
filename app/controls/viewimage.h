// CViewImage: the "View" window, a modeless resizable window that shows one relationship map
// (or diagram picture) scaled over its client area, and deletes itself when closed.
//
// The map is a PNG picture with its box file behind ViewImageMap (the map's part implements
// it). The window fits itself to the picture within 0.9 of the main window; with the option
// "FixViewImageAspectRatio" a border drag keeps the picture's proportions (Shift reverses that
// for one drag): the correction is applied on resize, from the edges the drag moved. The
// context menu (only for a map with a requirement and a diagram) redraws the map, opens or
// re-centres on the requirement under the cursor, checks it in the active list and copies the
// picture to the session clipboard or saves it as PNG. User-interface thread only.
#pragma once

#include <QDialog>
#include <QImage>
#include <QMargins>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controls/viewimagesizing.h"
#include "data/relationshipmapviews.h"

class QAction;
class QMenu;

namespace dorvane {

class CDorvaneData;
class DorvaneSession;

// What the viewer uses of a map.
class ViewImageMap : public RelationshipMapViews::Map {
 public:
  enum class Toggle { ColoredReconsider, ViewReqInTrash, SysMLFormat, ViewUMLItems };
  // The picture; null before a map was made.
  virtual QImage GetImage() const = 0;
  // The displayed size of the picture.
  virtual QSize GetImageSize() const = 0;
  virtual bool HasDiagram() const = 0;
  virtual int32_t GetRequirementTLAID() const = 0;
  // The requirement box under the point scaled from the rectangle to the picture, -1 for none.
  virtual int32_t HitTestInRect(int x, int y, const QRect& rect) const = 0;
  // True when the requirement was changed and is shown in the map.
  virtual bool ShowProperties(int32_t handle) = 0;
  virtual void SetRequirement(valdo::com::ComPtr<tessaly::_Requirement> requirement) = 0;
  virtual void SetDirection(uint32_t command) = 0;
  virtual uint32_t GetDirectionCommand() const = 0;
  virtual void SetLayout(uint32_t command) = 0;
  virtual uint32_t GetLayoutCommand() const = 0;
  virtual bool Get(Toggle option) const = 0;
  virtual void Set(Toggle option, bool value) = 0;
};

// Requests to the active list page (its check-box column), and their answer for a row.
inline constexpr int kListCheckRow = 13;
inline constexpr int kListUncheckRow = 14;
inline constexpr int kListRowState = 15;

// What the map's menus share, the viewer's and the map page's. AddMapAction adds a command's
// item (named "cmd<id>") that runs run(command); AddMapOptionItems the Direction and Layout
// submenus, AddMapToggleItems the four flag items, checked as the map's options stand.
QAction* AddMapAction(QMenu* menu, uint32_t command, const char* text, const std::function<void(uint32_t)>& run,
                      bool enabled = true, std::optional<bool> checked = {});
void AddMapOptionItems(QMenu* menu, const ViewImageMap& map, const std::function<void(uint32_t)>& run);
void AddMapToggleItems(QMenu* menu, const ViewImageMap& map, const std::function<void(uint32_t)>& run);
// Applies a direction, layout or flag command to the map; false for another command.
bool ApplyMapOptionCommand(ViewImageMap& map, uint32_t command);
// The save dialog for a map picture (PNG), proposing the name; "" for a cancel. titleId 0
// keeps the dialog's own title.
std::string ChooseMapPictureFile(QWidget* parent, const std::string& proposed, uint32_t titleId);

struct ViewImageMenuStates {
  bool properties = false, showMap = false, addCheck = false, deleteCheck = false;
  bool operator==(const ViewImageMenuStates&) const = default;
};
// hit -1: outside every box; rowState: the page's answer to kListRowState (1 ticked, 0 not,
// else no row), none without an active page.
ViewImageMenuStates MenuStatesAt(int32_t hit, int32_t centre, const std::string& listCheckBoxOption,
                                 std::optional<int> rowState);

class CViewImage : public QDialog {
  Q_OBJECT
 public:
  // mainWindow: the window the viewer sizes itself by and centres on (may be null).
  CViewImage(CDorvaneData& data, DorvaneSession& session, QWidget* mainWindow);
  ~CViewImage() override;

  void SetImage(std::unique_ptr<ViewImageMap> map);
  void SetTitle(const std::string& title);

  // Sends a request about an element to the active list page; none when there is no page.
  std::function<std::optional<int>(int request, int32_t element)> m_activePage;
  // Shift is held (tests replace it).
  std::function<bool()> m_shiftHeld;
  // Tests: the save dialog replaced; "" for a cancel.
  std::function<std::string(const std::string& proposed)> m_chooseFile;

  ViewImageMap* Map() const { return m_map.get(); }
  bool FixedAspect() const { return m_bFixedAspect; }
  ViewSize MaximumSize() const { return m_maxSize; }
  // The context menu for a point of the client area, not shown; null without requirement or diagram.
  std::unique_ptr<QMenu> ContextMenuAt(QPoint client);
  void RunCommand(uint32_t command);

  void OnFixAspectRatio();
  void OnImageClip();
  void OnImageSave();
  void Refresh(bool resize);

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void OnInitDialog();
  ViewSize FrameSize() const;
  void FitToPicture();
  // The aspect correction of a drag from the last geometry to the present one.
  void CorrectDrag();

  CDorvaneData& m_data;
  DorvaneSession& m_session;
  QWidget* m_mainWindow;
  std::unique_ptr<ViewImageMap> m_map;
  QImage m_image;
  std::string m_strTitle;
  ViewSize m_maxSize;
  bool m_bFixedAspect = true;
  int32_t m_nHit = -1;
  bool m_bInitialized = false;
  bool m_bAdjusting = false;
  QRect m_lastFrame;
  QMargins m_lastMargins;  // of the frame around the client area, as last seen
};

}  // namespace dorvane
