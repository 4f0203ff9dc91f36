// CImagePane: a relationship map as a page of the main view: the picture at its shown size in
// a scrolling area, and a context menu that changes the map's options and regenerates it,
// opens a box's requirement, re-centres the map on it, copies and saves the picture. A
// refresh of a requirement the map contains (update kind 4) regenerates it.
//
// The pane owns its map (it is the page the map was handed to). It never closes itself.
// User-interface thread only.
#pragma once

#include <QScrollArea>
#include <functional>
#include <memory>
#include <string>

#include "shell/pages/sheetpage.h"
#include "trees/relmap/imagedata.h"

class QMenu;

namespace dorvane {

class CImagePane : public QScrollArea, public SheetPageWindow {
  Q_OBJECT
 public:
  explicit CImagePane(QWidget* parent = nullptr);
  ~CImagePane() override;

  void SetImageData(std::unique_ptr<CImageData> map);
  void SetFileName(const std::string& name) { m_strFileName = name; }
  CImageData* ImageData() const { return m_map.get(); }

  // SheetPageWindow.
  QWidget* Window() override { return this; }
  void OnUpdateSheet(int kind, CDorvaneHint* hint) override;

  // The requirement a box holds, for "Show Map" (the frame's data object).
  std::function<valdo::com::ComPtr<tessaly::_Requirement>(int32_t handle)> m_requirementOf;
  // Tests: the save dialog replaced; "" for a cancel.
  std::function<std::string(const std::string& proposed)> m_chooseFile;

  // The context menu at a point of the picture (scroll offsets already added), not shown;
  // keyboard: no box is hit.
  std::unique_ptr<QMenu> ContextMenuAt(QPoint picturePoint, bool keyboard);
  void RunCommand(uint32_t command);
  void Regenerate();
  int32_t HitElement() const { return m_nHitElement; }
  // How many times the map was regenerated.
  int Regenerations() const { return m_nRegenerations; }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Canvas;
  void OnImageClip();
  void OnImageSave();

  std::unique_ptr<CImageData> m_map;
  Canvas* m_canvas;
  int32_t m_nHitElement = -1;
  std::string m_strFileName;
  int m_nRegenerations = 0;
};

}  // namespace dorvane
