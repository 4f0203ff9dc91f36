// The project interface: layout and image export of diagrams.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

#include <pugixml.hpp>

#include "baseline_store.h"
#include "layout.h"
#include "modeltool/project_interface.h"
#include "modeltool/tool_registry.h"
#include "objects.h"
#include "picture.h"
#include "platform/text/utf.h"

namespace valdo::modeltool {

// Declared outside the unnamed namespace, because a declaration inside it would name a different
// function local to this file. RunReport is its caller here.
void WritePackageDocument(const Project& project, const std::string& packageGuid, const std::string& templateName,
                          const std::string& file);

namespace {

using storage::Database;

// What the layout and the image need of one stored diagram.
struct Scene {
  // The numeric key found by DiagramIdByGuid; the later queries of LoadScene bind it instead of
  // the GUID.
  int64_t diagramId = 0;
  // The GUID as the row stores it, which may differ in case from the one the caller gave.
  // LayoutDiagram passes this one to GuardedWrite.
  std::string guid;
  // Runs parallel to picture.boxes: instanceIds[i] is the t_diagramobjects row that boxes[i] came
  // from. LayoutDiagram writes positions back by this index, so neither list may be sorted or
  // filtered alone.
  std::vector<int64_t> instanceIds;
  diagrams::Picture picture;
  // The same pairs as picture.lines, as indexes into picture.boxes.
  std::vector<diagrams::Edge> edges;
};

// One "name=value;" item of a style text, or nullopt.
std::optional<std::string> StyleItem(const std::string& style, const std::string& name) {
  // With the style "BCol=255;LWth=2;" and the name LWth, the first pass covers positions 0 to 8
  // and finds BCol; the second starts at 9, finds "LWth=2" and returns "2".
  size_t pos = 0;
  while (pos < style.size()) {
    size_t end = style.find(';', pos);
    // The last item may come without its closing semicolon.
    if (end == std::string::npos) end = style.size();
    std::string_view item(style.data() + pos, end - pos);
    // The character right after the name must be "=", so a longer name that merely starts with the
    // same letters does not match. The size test comes first and keeps item[name.size()] in range.
    if (item.size() > name.size() && item.substr(0, name.size()) == name && item[name.size()] == '=')
      return std::string(item.substr(name.size() + 1));
    pos = end + 1;
  }
  return std::nullopt;
}

// A colour item (a COLORREF number, red in the low byte); -1 or none gives the fallback.
diagrams::Rgb StyleColour(const std::string& style, const char* name, diagrams::Rgb fallback) {
  auto v = StyleItem(style, name);
  if (!v || v->empty()) return fallback;
  char* end = nullptr;
  long long n = std::strtoll(v->c_str(), &end, 10);
  // Text that is not wholly a number leaves end before the terminator and gives the fallback, so
  // "12x" is not read as 12.
  if (*end != '\0' || n < 0) return fallback;
  // 255 becomes {255, 0, 0}, and 16711680 (0xFF0000) becomes {0, 0, 255}. Bits above the lowest 24
  // are dropped.
  return {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>((n >> 8) & 0xFF),
          static_cast<uint8_t>((n >> 16) & 0xFF)};
}

int64_t DiagramIdByGuid(Database& db, const std::string& guid) {
  // The caller's spelling is tried first, then its upper-case form. If several rows share the
  // GUID, the lowest Diagram_ID wins, so repeated calls pick the same diagram.
  for (const std::string& candidate : {guid, text::ToUpperAscii(guid)}) {
    auto st = db.prepare("select Diagram_ID from t_diagram where tl_guid = ? order by Diagram_ID limit 1");
    st.bind(1, candidate);
    if (st.step()) return st.int64(0);
  }
  throw com::Error(kToolError, "No diagram has the GUID " + guid + ".");
}

// Reads the diagram row, then its objects, then its connectors. The connectors come last because
// they are turned into box indexes through the map that the object loop fills.
Scene LoadScene(Database& db, const std::string& guid) {
  Scene scene;
  scene.diagramId = DiagramIdByGuid(db, guid);
  bool showPackageName = false;
  {
    auto st = db.prepare("select coalesce(Name, ''), ShowPackageName, tl_guid from t_diagram where Diagram_ID = ?");
    st.bind(1, scene.diagramId);
    st.step();
    scene.picture.title = st.text(0);
    showPackageName = st.int64(1) != 0;
    scene.guid = st.text(2);
  }
  std::map<int64_t, size_t> boxOfElement;  // the first object of each element
  {
    // The left joins keep a diagram object whose element row is gone: it still gets a box, only
    // without texts, and column 7 tells the two cases apart. Ordering by Sequence and then
    // Instance_ID fixes which box counts as the first of an element.
    auto st = db.prepare(
        "select d.Instance_ID, d.Object_ID, d.RectLeft, d.RectTop, d.RectRight, d.RectBottom, "
        "coalesce(d.ObjectStyle, ''), o.Object_ID is not null, coalesce(o.Name, ''), "
        "coalesce(o.Stereotype, ''), coalesce(p.Name, '') from t_diagramobjects d "
        "left join t_object o on o.Object_ID = d.Object_ID "
        "left join t_package p on p.Package_ID = o.Package_ID "
        "where d.Diagram_ID = ? order by d.Sequence, d.Instance_ID");
    st.bind(1, scene.diagramId);
    while (st.step()) {
      diagrams::PictureBox box;
      box.box = {st.int32(2), st.int32(3), st.int32(4), st.int32(5)};
      std::string style = st.text(6);
      box.fill = StyleColour(style, "BCol", {255, 255, 255});
      box.line = StyleColour(style, "LCol", {0, 0, 0});
      // atoi gives 0 for text that is no number, so the lower bound of 1 also covers unreadable
      // widths.
      if (auto w = StyleItem(style, "LWth")) box.lineWidth = std::max(1, std::atoi(w->c_str()));
      if (st.int64(7)) {
        // The bytes are the UTF-8 forms of the guillemets that enclose a stereotype.
        if (!st.text(9).empty()) box.texts.push_back("\xC2\xAB" + st.text(9) + "\xC2\xBB");
        box.texts.push_back(st.text(8));
        if (showPackageName && !st.text(10).empty()) box.texts.push_back("(from " + st.text(10) + ")");
      }
      // Must run before the push_back below, while size() is still the index this box will get.
      // emplace keeps an existing entry, so an element shown in boxes 0 and 3 stays mapped to 0.
      boxOfElement.emplace(st.int64(1), scene.picture.boxes.size());
      scene.instanceIds.push_back(st.int64(0));
      scene.picture.boxes.push_back(std::move(box));
    }
  }
  {
    // Takes the connectors whose two ends both appear on this diagram, except those that a
    // t_diagramlinks row marks as hidden here; a connector without such a row is shown. ?1 is used
    // repeatedly, so one bind fills every place.
    auto st = db.prepare(
        "select Start_Object_ID, End_Object_ID, coalesce(Connector_Type, '') from t_connector c "
        "where exists (select 1 from t_diagramobjects a where a.Diagram_ID = ?1 and "
        "a.Object_ID = c.Start_Object_ID) and exists (select 1 from t_diagramobjects b where "
        "b.Diagram_ID = ?1 and b.Object_ID = c.End_Object_ID) and not exists (select 1 from "
        "t_diagramlinks l where l.DiagramID = ?1 and l.ConnectorID = c.Connector_ID and "
        "l.Hidden <> 0) order by Connector_ID");
    st.bind(1, scene.diagramId);
    while (st.step()) {
      // Both exists conditions of the query hold for this row, so each end has an entry in the map
      // and at() finds it.
      size_t from = boxOfElement.at(st.int64(0)), to = boxOfElement.at(st.int64(1));
      // A connector from an element to itself gives neither a line nor an edge for the layout.
      if (from == to) continue;
      std::string type = st.text(2);
      scene.picture.lines.push_back({from, to, type == "Dependency" || type == "Realisation"});
      scene.edges.push_back({from, to});
    }
  }
  return scene;
}

// If several direction bits are set, up wins over right and right over left. Any style without
// these three bits lays out downwards.
diagrams::LayoutDirection DirectionOf(int32_t style) {
  using D = diagrams::LayoutDirection;
  if (style & IProjectInterface::kLayoutUp) return D::Up;
  if (style & IProjectInterface::kLayoutRight) return D::Right;
  if (style & IProjectInterface::kLayoutLeft) return D::Left;
  return D::Down;
}

// Methods report failure in two ways: those run through Answer return false and leave the reason
// in GetLastError, those run through Raising let the error reach the caller. A new method has to
// choose the one its callers expect.
class ProjectInterface final : public ToolObject<ProjectInterface, IProjectInterface> {
 public:
  explicit ProjectInterface(std::shared_ptr<ProjectRef> current) : current_(std::move(current)) {}
  static const com::DispatchTable<ProjectInterface>& Table();

  bool LayoutDiagram(const std::string& diagramGuid, int32_t style, int32_t iterations,
                     int32_t layerSpacing, int32_t columnSpacing, bool save) override {
    return Answer("ProjectInterface::LayoutDiagram", [&] {
      // A copy of the reference, held for the whole call, so the project object outlives the work
      // even if the shared slot is changed meanwhile.
      ProjectRef project = Current();
      Database& db = project->database();
      Scene scene = LoadScene(db, diagramGuid);
      std::vector<diagrams::Box> boxes;
      // Each box first gets room for its text, so the layers are spaced by the boxes as drawn.
      for (const auto& b : scene.picture.boxes) boxes.push_back(diagrams::BoxFittingText(b));
      diagrams::LayeredLayout(boxes, scene.edges, DirectionOf(style), iterations, layerSpacing,
                              columnSpacing);
      // Without save the computed positions are dropped; the call then only tells whether loading
      // and layout succeeded.
      if (!save) return;
      GuardedWrite(*project, lastError_, "ProjectInterface::LayoutDiagram", {scene.guid}, [&](Database& w) {
        auto st = w.prepare("update t_diagramobjects set RectLeft = ?, RectTop = ?, RectRight = ?, "
                            "RectBottom = ? where Instance_ID = ?");
        // The layout changes the boxes in place and keeps their order, which is what lets index i
        // pick the matching instance ID. The statement is prepared once and reset after each row
        // for reuse.
        for (size_t i = 0; i < boxes.size(); ++i) {
          st.bind(1, boxes[i].left).bind(2, boxes[i].top).bind(3, boxes[i].right).bind(4, boxes[i].bottom);
          st.bind(5, scene.instanceIds[i]);
          st.run();
          st.reset();
        }
      });
    });
  }

  bool ExportDiagramImage(const std::string& diagramGuid, const std::string& file,
                          int32_t imageType) override {
    return Answer("ProjectInterface::ExportDiagramImage", [&] {
      // The type and the file name are checked before the diagram is read, so a bad argument costs
      // no database work.
      if (imageType != kImagePng && imageType != kImageBmp)
        throw com::Error(kToolError, "The image type " + std::to_string(imageType) +
                                         " is not supported here (0 PNG, 1 BMP).");
      if (file.empty()) throw com::Error(kToolError, "No image file was given.");
      Scene scene = LoadScene(Current()->database(), diagramGuid);
      scene.picture.frame = SaveImageFrame();
      diagrams::Image image = diagrams::RenderPicture(scene.picture);
      if (imageType == kImagePng)
        diagrams::WritePng(image, file);
      else
        diagrams::WriteBmp(image, file);
    });
  }

  // Empty after a successful call, because Answer and Raising both clear the text once the body
  // has finished.
  std::string GetLastError() override { return lastError_; }
  int32_t get_ObjectType() override { return otProjectInterface; }

  std::string GetBaselines(const std::string& packageGuid, const std::string&) override {
    return Raising("ProjectInterface::GetBaselines", [&] { return BaselineListXml(*Current(), packageGuid); });
  }

  bool CreateBaseline(const std::string& packageGuid, const std::string& version,
                      const std::string& notes) override {
    return Answer("ProjectInterface::CreateBaseline",
                  [&] { CreateBaselineRow(*Current(), packageGuid, version, notes); });
  }

  // A plain conversion that needs no open project and leaves the last error as it was.
  std::string GUIDtoXML(const std::string& guid) override { return MergeIdentifier(guid); }

  std::string DoBaselineMerge(const std::string& package, const std::string& baseline,
                              const std::string& instruction, const std::string&) override {
    return Raising("ProjectInterface::DoBaselineMerge", [&] {
      pugi::xml_document doc;
      // The instruction must parse as XML and have a MergeItem directly under the root Merge whose
      // guid attribute is exactly RestoreAll. Other items beside it are not looked at.
      if (!doc.load_string(instruction.c_str()) ||
          !doc.select_node("/Merge/MergeItem[@guid='RestoreAll']"))
        throw com::Error(kToolError, "The merge instruction must name the item RestoreAll.");
      MergeBaseline(*Current(), GuidOfMergeIdentifier(package), GuidOfMergeIdentifier(baseline));
      // Success is reported by an empty text; a failure is raised instead.
      return std::string();
    });
  }

  bool DeleteBaseline(const std::string& docId) override {
    // The body returns a dummy 0 because Raising stores the result in a variable, which a void
    // body could not supply.
    Raising("ProjectInterface::DeleteBaseline", [&] {
      DeleteBaselineRow(*Current(), docId);
      return 0;
    });
    // Reached only when nothing was raised, so this method does not return false.
    return true;
  }

  std::string DoBaselineCompare(const std::string& packageGuid, const std::string& docId,
                                const std::string&) override {
    return Raising("ProjectInterface::DoBaselineCompare",
                   [&] { return CompareBaseline(*Current(), packageGuid, docId); });
  }

  // The five unnamed numbers are accepted for the interface and have no effect here.
  bool ExportPackageXMI(const std::string& packageGuid, int32_t, int32_t, int32_t, int32_t, int32_t,
                        const std::string& file) override {
    Raising("ProjectInterface::ExportPackageXMI", [&] {
      ExportXmiFile(*Current(), packageGuid, file);
      return 0;
    });
    return true;
  }

  bool ImportPackageXMI(const std::string& packageGuid, const std::string& file, int32_t, int32_t) override {
    Raising("ProjectInterface::ImportPackageXMI", [&] {
      ImportXmiFile(*Current(), packageGuid, file);
      return 0;
    });
    return true;
  }

  bool RunReport(const std::string& packageGuid, const std::string& templateName,
                 const std::string& file) override {
    return Answer("ProjectInterface::RunReport",
                  [&] { WritePackageDocument(*Current(), packageGuid, templateName, file); });
  }

 private:
  // Looks into the shared slot on each call, so an object obtained earlier follows a project
  // closed or opened since.
  ProjectRef Current() const {
    if (!*current_) throw com::Error(kToolError, "No project is open.");
    return *current_;
  }

  // Turns errors derived from std::exception into false. The text is cleared only after the body
  // succeeded, since clearing it in the handler would lose the reason.
  template <class F>
  bool Answer(const char* source, F&& body) {
    try {
      ToolCall(lastError_, source, body);
      lastError_.clear();
      return true;
    } catch (const std::exception&) {
      return false;  // ToolCall kept the reason
    }
  }

  // Lets errors pass through to the caller. The result is kept in a variable so that the old error
  // text can be cleared after success and before returning.
  template <class F>
  auto Raising(const char* source, F&& body) -> decltype(body()) {
    auto answer = ToolCall(lastError_, source, body);
    lastError_.clear();
    return answer;
  }

  // Shared with the Repository that made this object: it fills the slot on opening and empties it
  // on closing. The pointer itself must not be null, while the reference inside may be.
  std::shared_ptr<ProjectRef> current_;
  std::string lastError_;
};

// Built on the first call and shared by all objects of the class afterwards.
const com::DispatchTable<ProjectInterface>& ProjectInterface::Table() {
  using P = ProjectInterface;
  static const com::DispatchTable<ProjectInterface> table{
      com::Method("LayoutDiagram", idLayoutDiagram, &P::LayoutDiagram),
      com::Method("ExportDiagramImage", idExportDiagramImage, &P::ExportDiagramImage),
      com::Method("GetLastError", idGetLastError, &P::GetLastError),
      com::Property("ObjectType", idObjectType, &P::get_ObjectType),
      com::Method("GetBaselines", idGetBaselines, &P::GetBaselines),
      com::Method("CreateBaseline", idCreateBaseline, &P::CreateBaseline),
      com::Method("GUIDtoXML", idGUIDtoXML, &P::GUIDtoXML),
      com::Method("DoBaselineMerge", idDoBaselineMerge, &P::DoBaselineMerge),
      com::Method("DeleteBaseline", idDeleteBaseline, &P::DeleteBaseline),
      com::Method("DoBaselineCompare", idDoBaselineCompare, &P::DoBaselineCompare),
      com::Method("ExportPackageXMI", idExportPackageXMI, &P::ExportPackageXMI),
      com::Method("ImportPackageXMI", idImportPackageXMI, &P::ImportPackageXMI),
      com::Method("RunReport", idRunReport, &P::RunReport),
  };
  return table;
}

}  // namespace

ComPtr<IProjectInterface> MakeProjectInterface(std::shared_ptr<ProjectRef> current) {
  return ComPtr<IProjectInterface>(new ProjectInterface(std::move(current)));
}

}  // namespace valdo::modeltool
