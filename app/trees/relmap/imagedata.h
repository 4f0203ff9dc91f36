// CImageData: one relationship map: a picture of a requirement with the requirements (and
// optionally model items) related to it, drawn by the data layer as a diagram of the
// modelling tool, with the box file that tells where each requirement's box lies.
//
// It holds the map's options word (initially from the option map), the picture (PNG), its
// boxes in file order and the diagram's id, and regenerates, hit-tests, copies and saves the
// map. Hit tests take shown pixels: the picture is shown scaled by the screen's dots per inch
// over 96. Each generation writes a new pair of files in the program's temporary folder; the
// previous pair is removed then. No widgets; user-interface thread only.
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/viewimage.h"
#include "platform/com/unknown.h"
#include "tessaly/requirement.h"

namespace dorvane {

// Bits of the diagram options word, as the data layer takes them.
inline constexpr uint32_t kMapDirectionMask = 0x3;
inline constexpr uint32_t kMapColoredReconsider = 0x4;
inline constexpr uint32_t kMapLayoutMask = 0x30;
inline constexpr uint32_t kMapViewPackageName = 0x100;
inline constexpr uint32_t kMapViewUMLItems = 0x1000;
inline constexpr uint32_t kMapSysML = 0x2000;
inline constexpr uint32_t kMapViewReqInTrash = 0x4000;

// The option texts to bits: exactly "DEST" 1, "SRC" 2, else 0; exactly "UP" 0x10, "RIGHT"
// 0x20, "DOWN" 0x30, else 0.
uint32_t MapDirection(std::string_view option);
uint32_t MapLayout(std::string_view option);
// The whole word from the option map.
uint32_t MapOptionsWord(const std::function<std::string(const std::string&)>& option);

// One requirement box, in picture pixels; right and bottom exclusive.
struct MapBox {
  int32_t handle = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const MapBox&) const = default;
};
// A line of the box file: handle, top, bottom, left, right (leading digits of each field,
// none gives 0; the fifth field is the rest of the line).
MapBox ParseBoxLine(std::string_view line);
std::vector<MapBox> ReadBoxFile(const std::string& path);
// The first box in file order that holds the point; -1 for none.
int32_t HitTestBoxes(const std::vector<MapBox>& boxes, int x, int y);

// What the map needs of the main window.
struct MapHost {
  std::function<std::string(const std::string&)> option;
  // The three-pane layout: a box's properties go to the editor pane (update kind 3).
  std::function<bool()> isThreePane;
  std::function<void(int32_t handle)> selectInEditor;
  std::function<valdo::com::ComPtr<tessaly::_Requirement>(int32_t handle)> requirementOf;
  // The stand-alone requirement window, modal.
  std::function<void(int32_t handle)> editModally;
  // The main window's logical dots per inch.
  std::function<double()> dotsPerInch;
};

class CImageData : public ViewImageMap {
 public:
  explicit CImageData(MapHost host, valdo::com::ComPtr<tessaly::_Requirement> requirement = nullptr);
  ~CImageData() override;

  // ViewImageMap (and RelationshipMapViews::Map).
  int MakeRequirementView() override;
  QImage GetImage() const override { return m_image; }
  QSize GetImageSize() const override { return m_shown; }
  bool HasDiagram() const override { return m_requirement && m_nDiagramID != 0; }
  int32_t GetRequirementTLAID() const override;
  int32_t HitTestInRect(int x, int y, const QRect& rect) const override;
  bool ShowProperties(int32_t handle) override;
  void SetRequirement(valdo::com::ComPtr<tessaly::_Requirement> requirement) override;
  void SetDirection(uint32_t command) override;
  uint32_t GetDirectionCommand() const override;
  void SetLayout(uint32_t command) override;
  uint32_t GetLayoutCommand() const override;
  bool Get(Toggle option) const override;
  void Set(Toggle option, bool value) override;

  // An existing picture, without boxes.
  bool LoadMetaFile(const std::string& path);
  // x, y in shown pixels; -1 outside every box.
  int32_t HitTest(int x, int y) const;
  int32_t HitTestSub(int x, int y) const;
  bool ContainsRequirement(int32_t handle) const;
  bool ClipDiagram();
  bool SaveMetaFile(const std::string& path) const;
  QRect GetImageRect() const { return QRect(QPoint(0, 0), m_shown); }
  QSize GetPictureSize() const { return m_picture; }
  // Sizes from the picture's pixels and the dots per inch (96 when unknown).
  void InitSize(QSize picture, double dotsPerInch);

  uint32_t Options() const { return m_nOptions; }
  int32_t DiagramID() const { return m_nDiagramID; }
  const std::vector<MapBox>& Boxes() const { return m_boxes; }
  // The generation's files without extension; empty before one.
  const std::string& FilePath() const { return m_strPath; }

 private:
  static void RemoveFiles(const std::string& path);

  MapHost m_host;
  valdo::com::ComPtr<tessaly::_Requirement> m_requirement;
  uint32_t m_nOptions = 0;
  QImage m_image;
  QSize m_picture, m_shown;
  std::vector<MapBox> m_boxes;
  int32_t m_nDiagramID = 0;
  std::string m_strPath;
};

}  // namespace dorvane
