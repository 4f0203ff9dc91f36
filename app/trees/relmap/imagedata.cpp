/*
 * Holds one generated relationship map and answers questions about it. An options word, filled
 * from the option texts and changed by the setters, goes to the data layer, which writes a picture
 * and a box file under a fresh temporary name. Both are read back into memory, where hit tests map
 * a point from shown size to picture pixels and search the boxes. Setters change just the stored
 * state, so a new picture needs another call of MakeRequirementView. A failed generation keeps the
 * previous picture and boxes but drops the diagram id.
 */
#include "trees/relmap/imagedata.h"

#include <QString>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "data/datacallerror.h"
#include "shell/messagebox.h"
#include "shell/tempfiles.h"
#include "shell/tracelog.h"

namespace dorvane {

namespace {

constexpr uint32_t kBoth = 32989, kDestination = 32990, kSource = 32991;
constexpr uint32_t kUp = 32969, kDown = 32970, kLeft = 32971, kRight = 32972;
constexpr const char* kPictureExtension = ".png";
constexpr const char* kBoxExtension = ".txt";
constexpr const char* kReservedExtension = ".tmp";

// The whole text has to match apart from case: "TRUE" counts, "1" and " true" do not.
bool IsTrue(const std::string& text) { return QString::fromStdString(text).compare("true", Qt::CaseInsensitive) == 0; }

// Skips spaces, takes one optional sign and reads digits up to the first other character: " -12px"
// gives -12, "abc" gives 0.
int32_t LeadingInteger(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i]))) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  int64_t value = 0;
  for (; i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])); ++i) {
    value = value * 10 + (field[i] - '0');
    if (value > INT32_MAX) break;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

uint32_t ToggleBit(ViewImageMap::Toggle option) {
  switch (option) {
    case ViewImageMap::Toggle::ColoredReconsider: return kMapColoredReconsider;
    case ViewImageMap::Toggle::ViewReqInTrash: return kMapViewReqInTrash;
    case ViewImageMap::Toggle::SysMLFormat: return kMapSysML;
    case ViewImageMap::Toggle::ViewUMLItems: return kMapViewUMLItems;
  }
  // Reached just for a value outside the enumeration; with no bit, Get answers false and Set
  // changes nothing.
  return 0;
}

}  // namespace

uint32_t MapDirection(std::string_view option) {
  if (option == "DEST") return 1;
  if (option == "SRC") return 2;
  return 0;
}

// Any other text, "LEFT" included, gives 0, which GetLayoutCommand reads back as left.
uint32_t MapLayout(std::string_view option) {
  if (option == "UP") return 0x10;
  if (option == "RIGHT") return 0x20;
  if (option == "DOWN") return 0x30;
  return 0;
}

uint32_t MapOptionsWord(const std::function<std::string(const std::string&)>& option) {
  // Without an option source the word is 0: both directions, left layout and every toggle off.
  if (!option) return 0;
  // The parts use separate bits and can be or-ed: "SRC", "DOWN" and a true IsSysML, with the rest
  // unset, give 0x2 | 0x30 | 0x2000 = 0x2032.
  uint32_t word = MapDirection(option("MapDirection")) | MapLayout(option("MapLayout"));
  if (IsTrue(option("MapColoredReconsiderReq"))) word |= kMapColoredReconsider;
  if (IsTrue(option("MapViewPackageName"))) word |= kMapViewPackageName;
  if (IsTrue(option("MapViewUMLItems"))) word |= kMapViewUMLItems;
  if (IsTrue(option("IsSysML"))) word |= kMapSysML;
  if (IsTrue(option("MapViewReqInTrash"))) word |= kMapViewReqInTrash;
  return word;
}

MapBox ParseBoxLine(std::string_view line) {
  // Fields a short line lacks stay 0: "7,10" gives handle 7 and top 10 with no width or height, a
  // box no point can hit.
  int32_t fields[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    const size_t comma = i < 4 ? line.find(',') : std::string_view::npos;
    fields[i] = LeadingInteger(line.substr(0, comma));
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  // The file's order: handle, top, bottom, left, right.
  return MapBox{fields[0], fields[3], fields[1], fields[4], fields[2]};
}

std::vector<MapBox> ReadBoxFile(const std::string& path) {
  std::vector<MapBox> boxes;
  // A file that cannot be opened ends the loop at once, so the caller gets an empty list and no
  // error.
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode leaves the carriage return of a Windows line end in place, so it is cut here;
    // otherwise a blank line would pass for a box.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    boxes.push_back(ParseBoxLine(line));
  }
  return boxes;
}

int32_t HitTestBoxes(const std::vector<MapBox>& boxes, int x, int y) {
  for (const MapBox& b : boxes)
    if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return b.handle;
  return -1;
}

// The option texts are read once, here. The word is built from m_host, not from the parameter,
// which has been moved from by then; this relies on m_host being declared before m_nOptions.
CImageData::CImageData(MapHost host, valdo::com::ComPtr<tessaly::_Requirement> requirement)
    : m_host(std::move(host)), m_requirement(std::move(requirement)), m_nOptions(MapOptionsWord(m_host.option)) {}

CImageData::~CImageData() { RemoveFiles(m_strPath); }

void CImageData::RemoveFiles(const std::string& path) {
  // Before the first generation the path is empty, and the loop would then delete files named by a
  // bare extension in the current folder.
  if (path.empty()) return;
  std::error_code ec;
  // The error_code form does not throw for a file that is missing or cannot be removed, which lets
  // the destructor call this.
  for (const char* extension : {kPictureExtension, kBoxExtension, kReservedExtension})
    std::filesystem::remove(path + extension, ec);
}

void CImageData::SetRequirement(valdo::com::ComPtr<tessaly::_Requirement> requirement) {
  // Picture, boxes and diagram id remain those of the former requirement until the next
  // generation.
  m_requirement = std::move(requirement);
}

int32_t CImageData::GetRequirementTLAID() const {
  if (!m_requirement) return 0;
  return CallDataLayer(tessaly::_Requirement::kIID, [&] { return m_requirement->get_TLAID(); });
}

int CImageData::MakeRequirementView() {
  if (!m_requirement) return 0;
  std::string path;
  try {
    path = MakeTempFileName();
  } catch (const std::exception& e) {
    TraceLog("CImageData::MakeRequirementView GenerateDiagram ERROR %s\n", e.what());
    // Nothing has been changed yet, so the previous map stays whole, its diagram id included.
    return 0;
  }
  const int32_t id = CallDataLayer(tessaly::_Requirement::kIID, [&] {
    return m_requirement->GenerateDiagram(static_cast<int32_t>(m_nOptions), path);
  });
  // Id 0 means failure. The files of this attempt are removed, while m_strPath keeps naming the
  // previous ones. With the id at 0, HasDiagram turns false and ClipDiagram refuses.
  if (id == 0) {
    const std::string error = CallDataLayer(tessaly::_Requirement::kIID, [&] { return m_requirement->GetLastError(); });
    RemoveFiles(path);
    m_nDiagramID = 0;
    ShowMessageBox(error);
    TraceLog("CImageData::MakeRequirementView GenerateDiagram ERROR %s\n", error.c_str());
    return 0;
  }
  m_nDiagramID = id;
  m_image = QImage(QString::fromStdString(path + kPictureExtension));
  m_boxes = ReadBoxFile(path + kBoxExtension);
  InitSize(m_image.size(), m_host.dotsPerInch ? m_host.dotsPerInch() : 96.0);
  // The previous generation's files are of no use any more.
  RemoveFiles(m_strPath);
  // From here on the next successful generation or the destructor removes these files.
  m_strPath = path;
  return 1;
}

bool CImageData::LoadMetaFile(const std::string& path) {
  m_image = QImage(QString::fromStdString(path));
  // Boxes of an earlier map would not fit this picture; without them each hit test gives -1.
  m_boxes.clear();
  InitSize(m_image.size(), m_host.dotsPerInch ? m_host.dotsPerInch() : 96.0);
  return !m_image.isNull();
}

void CImageData::InitSize(QSize picture, double dotsPerInch) {
  // An image that failed to load has an empty size; zero sizes make the hit tests answer -1 before
  // they divide.
  if (picture.isEmpty()) {
    m_picture = m_shown = QSize(0, 0);
    return;
  }
  if (dotsPerInch <= 0) dotsPerInch = 96.0;
  const double scale = dotsPerInch / 96.0;
  m_picture = picture;
  // Fractions are cut off: at 120 dots per inch the scale is 1.25, and a picture 101 pixels wide
  // is shown 126 wide.
  m_shown = QSize(static_cast<int>(picture.width() * scale), static_cast<int>(picture.height() * scale));
  TraceLog("CImageData::InitSize dpi [%d][%lf]", static_cast<int>(dotsPerInch), scale);
  TraceLog("CImageData::InitSize x:%d y:%d rx:%d ry:%d", m_picture.width(), m_picture.height(), m_shown.width(),
           m_shown.height());
}

int32_t CImageData::HitTest(int x, int y) const {
  if (m_shown.isEmpty() || m_picture.isEmpty()) return -1;
  // Undoes the scaling: with 800 picture pixels shown as 1000, x 250 becomes 200. The product is
  // formed in 64 bits so that it cannot overflow.
  return HitTestSub(static_cast<int>(int64_t(x) * m_picture.width() / m_shown.width()),
                    static_cast<int>(int64_t(y) * m_picture.height() / m_shown.height()));
}

int32_t CImageData::HitTestInRect(int x, int y, const QRect& rect) const {
  // An empty rectangle (a window shrunk to nothing) hits nothing.
  if (rect.width() <= 0 || rect.height() <= 0 || m_picture.isEmpty()) return -1;
  // The rectangle's position is not used, so x and y have to count from its top left corner.
  return HitTestSub(static_cast<int>(int64_t(x) * m_picture.width() / rect.width()),
                    static_cast<int>(int64_t(y) * m_picture.height() / rect.height()));
}

int32_t CImageData::HitTestSub(int x, int y) const {
  const int32_t hit = HitTestBoxes(m_boxes, x, y);
  if (hit != -1) TraceLog("CImageData::HitTestSub match tlaid = %d\n", hit);
  return hit;
}

bool CImageData::ContainsRequirement(int32_t handle) const {
  for (const MapBox& b : m_boxes)
    if (b.handle == handle) return true;
  return false;
}

// The result tells the caller whether the map has to be drawn again.
bool CImageData::ShowProperties(int32_t handle) {
  if (handle < 0) return false;
  if (m_host.isThreePane && m_host.isThreePane()) {
    if (m_host.selectInEditor) m_host.selectInEditor(handle);
    // The editor pane has just been told what to select; no edit has been made yet, so there is
    // nothing to redraw.
    return false;
  }
  valdo::com::ComPtr<tessaly::_Requirement> requirement = m_host.requirementOf ? m_host.requirementOf(handle) : nullptr;
  if (!requirement) return false;
  auto modified = [&] { return CallDataLayer(tessaly::_Requirement::kIID, [&] { return requirement->get_ModifiedDate(); }); };
  // Comparing the modification date before and after tells whether the user changed anything. This
  // works because editModally returns once the window is closed.
  const double before = modified();
  if (m_host.editModally) m_host.editModally(handle);
  if (modified() == before) return false;
  if ((m_nOptions & kMapSysML) && !IsTrue(m_host.option ? m_host.option("IsSysML") : std::string()))
    CallDataLayer(tessaly::_Requirement::kIID, [&] { return requirement->RewriteTextTag(); });
  return true;
}

bool CImageData::ClipDiagram() {
  // Also makes sure that m_requirement is set before the call below uses it.
  if (!HasDiagram()) return false;
  return CallDataLayer(tessaly::_Requirement::kIID, [&] { return m_requirement->ClipDiagram(m_nDiagramID); });
}

bool CImageData::SaveMetaFile(const std::string& path) const {
  // The format is PNG whatever extension the path has.
  return !m_image.isNull() && m_image.save(QString::fromStdString(path), "PNG");
}

void CImageData::SetDirection(uint32_t command) {
  const uint32_t direction = command == kDestination ? 1 : command == kSource ? 2 : 0;
  // The mask clears the old direction and keeps the other bits: 0x2031 with kSource becomes
  // 0x2032.
  m_nOptions = (m_nOptions & ~kMapDirectionMask) | direction;
}

uint32_t CImageData::GetDirectionCommand() const {
  switch (m_nOptions & kMapDirectionMask) {
    case 1: return kDestination;
    case 2: return kSource;
    default: return kBoth;
  }
}

void CImageData::SetLayout(uint32_t command) {
  const uint32_t layout = command == kUp ? 0x10 : command == kDown ? 0x30 : command == kRight ? 0x20 : 0;
  // Clearing first is needed because down, 0x30, contains the bits of up and right: or-ing 0x10
  // onto it would leave it at down.
  m_nOptions = (m_nOptions & ~kMapLayoutMask) | layout;
}

uint32_t CImageData::GetLayoutCommand() const {
  switch (m_nOptions & kMapLayoutMask) {
    case 0x10: return kUp;
    case 0x20: return kRight;
    case 0x30: return kDown;
    default: return kLeft;
  }
}

bool CImageData::Get(Toggle option) const { return (m_nOptions & ToggleBit(option)) != 0; }

void CImageData::Set(Toggle option, bool value) {
  if (value)
    m_nOptions |= ToggleBit(option);
  else
    m_nOptions &= ~ToggleBit(option);
}

}  // namespace dorvane
