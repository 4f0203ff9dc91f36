// Requirement::GenerateDiagram and Requirement::ClipDiagram: the relationship map in the tool,
// its image and its box file.
#include <fstream>
#include <set>

#include "diagram/relationshipdiagram.h"
#include "idmap/guidfactory.h"
#include "idmap/idfuctory.h"
#include "manager/globalvariables.h"
#include "manager/sqldialect.h"
#include "manager/textfunctions.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "modeltool/collection.h"
#include "modeltool/connector.h"
#include "modeltool/diagram.h"
#include "modeltool/project_interface.h"
#include "platform/win/clipboard.h"
#include "requirement/datetext.h"
#include "requirement/requirement.h"

namespace tessaly {

namespace tool = valdo::modeltool;
using namespace RelationshipDiagram;

namespace {

// Stored texts the tool and the library recognise the map by.
constexpr const char* kMapNotes = "[Create by Dorvane]";
// Leaves out the closing bracket of kMapNotes, so notes with further text before the bracket are
// recognised too.
constexpr std::string_view kMapNotesMarker = "[Create by Dorvane";
// The fill colour is already set here, so the trash, reconsider and default colours of
// AddDiagramObject do not touch the centre box. Only its line colour is still open.
constexpr const char* kCentreStyle = "BCol=8421631;LWth=2;BFol=0;LCol=-1;";
// AddDiagramObject searches for "BCol=-1;", "LWth=1;" and "LCol=-1;" literally. Spelling them
// differently here would silently switch off its colouring.
constexpr const char* kPlainStyle = "BCol=-1;LWth=1;BFol=0;LCol=-1;";
constexpr int32_t kFirstLayoutVersion = 1600;

// Only the layout bits count: options 0x2030 give kLayoutDown. Values without a case, 0 among
// them, mean kLayoutLeft.
int32_t LayoutFlag(int32_t options) {
  switch (options & kLayoutMask) {
    case 0x10: return tool::IProjectInterface::kLayoutUp;
    case 0x20: return tool::IProjectInterface::kLayoutRight;
    case 0x30: return tool::IProjectInterface::kLayoutDown;
    default: return tool::IProjectInterface::kLayoutLeft;
  }
}

std::string SupportedTags() {
  std::string tags;
  for (const char* tag : {"IsChange", "IsApproved", "IsFinished", "IsReconsider", "RequirementID", "RiskLevel",
                          "Stability", "TimeLimit", "WorkAmount", "ApprovedUser", "LastModifiedDate",
                          "LastModifiedUser", "RequirementCategory", "UseLinkedDocument", "AutoIDCounter",
                          "UseCaseRefID"})
    tags += (tags.empty() ? "" : "\r\n") + std::string(tag);
  return "SUPTAG=" + tags + ";";
}

// The dependent rows go first and the diagram row last. If a delete fails midway, the diagram row
// remains and the next GenerateDiagram can find it and try again. The ID is a number, so it needs
// no escaping.
void DeleteDiagramRows(int32_t diagramId) {
  const std::string id = std::to_string(diagramId);
  Repository().Execute("delete from t_diagramlinks where DiagramID = " + id);
  Repository().Execute("delete from t_diagramobjects where Diagram_ID = " + id);
  Repository().Execute("delete from t_diagram where Diagram_ID = " + id);
}

}  // namespace

// Replaces the earlier map, inserts a new diagram row, opens it through the tool, places the
// boxes, has them laid out and then writes the image and the box file beside each other as
// filePath plus ".png" and ".txt". Returns the diagram's ID, or 0 for an empty path, a refused
// layout or a failure. The diagram itself stays in the repository when a later step fails.
int32_t Requirement::GenerateDiagram(int32_t diagramOptions, const std::string& filePath) {
  if (filePath.empty()) return 0;
  com::ComPtr<tool::IDiagram> diagram;
  bool locked = false;
  // Shared by the normal path, the refused layout and the failure handler, which is why diagram
  // and locked are declared outside the guarded body. Calling it again after a release does
  // nothing.
  auto releaseLock = [&] {
    if (locked) diagram->ReleaseUserLock();
    locked = false;
  };
  return Guard(
      Handler{"Requirement::GenerateDiagram", &LastError_}, int32_t{0},
      [&] {
        GlobalVariables& g = Globals();
        tool::IElement& element = ToolElement();
        const std::string name = g.LocalizedTextTable[14] + " " + Name;

        // Decides where the map lives: below the requirement itself, or directly in the work
        // package with parent 0. The same place is examined for older maps.
        const bool childMode = CurrentManager().GetOptionByNameFromCache("SaveDiagramAsRequirementsChild") == "true";
        int32_t packageId = 0, parentId = 0;
        com::ComPtr<tool::ICollection> examined;
        if (childMode) {
          packageId = element.get_PackageID();
          parentId = element.get_ElementID();
          examined = element.get_Diagrams();
        } else {
          if (!g.WorkPackage) Raise(kErrObjectNotSet);
          packageId = g.WorkPackage->get_PackageID();
          examined = g.WorkPackage->get_Diagrams();
        }
        examined->Refresh();
        for (int32_t i = 0, n = examined->get_Count(); i < n; ++i) {
          auto old = examined->GetAt(i).As<tool::IDiagram>();
          if (!old) continue;
          // The notes are tested only in child mode, where the diagrams belong to this one
          // requirement; that also removes a map made under an earlier name. In the work package
          // the maps of other requirements carry the same notes, so there only the name may
          // decide.
          if (old->get_Name() == name || (childMode && old->get_Notes().find(kMapNotesMarker) != std::string::npos))
            DeleteDiagramRows(old->get_DiagramID());
        }

        // The insert returns no ID, so the new row is found again by this GUID.
        const std::string guid = GUIDFactory::GetGUID();
        const std::string created = GlobalFunctions::FormatDateForSQL(NowOleDate());
        const std::string modified = GlobalFunctions::FormatDateForSQL(NowOleDate());
        const std::string insert =
            "insert into t_diagram(Package_ID, ParentID, Diagram_Type, CreatedDate, ModifiedDate, tl_guid) values(" +
            std::to_string(packageId) + "," + std::to_string(parentId) + ",'Custom'," + created + "," + modified +
            ",'" + GlobalFunctions::EscapeSQLString(guid) + "')";
        TraceLog("Requirement::GenerateDiagram insert [" + insert + "]");
        Repository().Execute(insert);
        if (g.ToolLibraryVersion >= kFirstLayoutVersion) Repository().RefreshModelView(packageId);

        diagram = Repository().GetDiagramByGuid(guid);
        // The lock is asked for only when the project requires one, and locked records whether it
        // was obtained, so only a lock that was obtained gets released.
        if (g.RequireLockFlag) locked = diagram->ApplyUserLock();
        diagram->put_Name(name);
        diagram->Update();
        std::string styleEx = g.SysMLProfileVersion.empty()
                                  ? std::string("KDGDgm=Extended::Requirements;")
                                  : "KDGDgm=" + g.SysMLProfileVersion + "::Requirement;SF=0;";
        if (diagramOptions & kSysML) {
          if (g.SysMLProfileVersion.empty()) diagram->put_MetaType("SysML Tag Only");
          if (!g.ConnectorOpened) diagram->put_ExtendedStyle("ShowTags=1;");
          styleEx += SupportedTags();
        }
        diagram->put_StyleEx(styleEx);
        diagram->put_Notes(kMapNotes);
        diagram->put_ShowDetails(0);
        diagram->put_ShowPackageName((diagramOptions & kPackageNames) != 0);
        diagram->Update();

        // The centre: a change requirement is drawn around the element it traces.
        std::vector<int32_t> placed;
        std::set<int32_t> placedSet;
        // An element reached in both directions gets one box. IDs for which AddDiagramObject makes
        // no box are not recorded, so the model item search below does not start from them. The
        // vector keeps the order of placing, the set answers the lookup.
        auto place = [&](int32_t id, const char* style) {
          if (placedSet.count(id)) return;
          if (AddDiagramObject(id, *diagram, style, diagramOptions)) {
            placed.push_back(id);
            placedSet.insert(id);
          }
        };
        int32_t centre = element.get_ElementID();
        if (IsChange) {
          com::ComPtr<tool::ICollection> connectors = element.get_Connectors();
          for (int32_t i = 0, n = connectors->get_Count(); i < n; ++i) {
            auto c = connectors->GetAt(i).As<tool::IConnector>();
            // The first trace dependency decides the centre, and the searches below then start
            // from its supplier instead of this requirement.
            if (c && c->get_Type() == "Dependency" && c->get_Stereotype() == "trace") {
              centre = c->get_SupplierID();
              place(centre, kPlainStyle);
              break;
            }
          }
        } else {
          place(centre, kCentreStyle);
        }

        // 0 searches both ways, 1 only against the connectors' direction, 2 only along it.
        const int32_t direction = diagramOptions & kDirectionMask;
        const bool followTrash = (diagramOptions & kFollowTrash) != 0;
        if (direction == 0 || direction == 1)
          for (int32_t id : GetRelationSet(centre, 0, followTrash, LastError_)) place(id, kPlainStyle);
        if (direction == 0 || direction == 2)
          for (int32_t id : GetRelationSet(centre, 1, followTrash, LastError_)) place(id, kPlainStyle);

        if (diagramOptions & kModelItems) {
          std::string list;
          for (int32_t id : placed) list += (list.empty() ? "" : ",") + std::to_string(id);
          std::set<int32_t> items;
          for (const auto& [id, type] : GetRelationUMLItemSet(list, LastError_)) {
            // Requirements are left to the searches above, and an item already drawn, for instance
            // as the owner of a part, is not drawn twice.
            if (IDFuctory::ExistsTLID(TypeRequirement, id) || items.count(id)) continue;
            if (type == "Part" || type == "Port" || type == "ProvidedInterface") {
              int32_t owner = Repository().GetElementByID(id)->get_ParentID();
              // The owner is drawn before the part, port or interface that belongs to it, and
              // recorded so that its own row, if one follows, is skipped. An owner of 0 means
              // there is no parent to draw.
              if (owner != 0 && !items.count(owner)) {
                AddPlainObject(owner, *diagram, nullptr);
                items.insert(owner);
              }
            }
            // Left, top, right, bottom: a port is a small square of 10 by 10, while other items
            // take the tool's default size.
            static constexpr int32_t kPortBox[4] = {0, 0, 10, -10};
            AddPlainObject(id, *diagram, type == "Port" ? kPortBox : nullptr);
            items.insert(id);
          }
        }

        com::ComPtr<tool::IProjectInterface> project = Repository().GetProjectInterface();
        const std::string diagramGuid = diagram->get_DiagramGUID();
        const int32_t flag = LayoutFlag(diagramOptions);
        // A refused layout is an ordinary return, not a raised error, so the failure handler does
        // not run. The message has to be taken over and the lock released here.
        if (!project->LayoutDiagram(diagramGuid, flag, 4, 20, 20, true)) {
          LastError_.Set(project->GetLastError());
          releaseLock();
          return int32_t{0};
        }
        project->LayoutDiagram(diagramGuid, flag, 4, 20, 20, true);

        const int32_t diagramId = diagram->get_DiagramID();
        Repository().ReloadDiagram(diagramId);
        Repository().CloseDiagram(diagramId);
        // Released before the export, so a failure to write the image or the box file happens with
        // no lock held.
        releaseLock();
        if (!project->ExportDiagramImage(diagramGuid, filePath + ".png", tool::IProjectInterface::kImagePng))
          Raise(kErrFileNotFound, project->GetLastError());

        // Must follow the layout, since the lines are computed from the final positions of the
        // boxes.
        const std::string boxes = BoxFileText(*diagram, g.RootPackageTLAID);
        // Binary mode keeps the CR LF of the lines as written; text mode on Windows would add a
        // second CR.
        std::ofstream file(filePath + ".txt", std::ios::binary | std::ios::trunc);
        if (!file) Raise(kErrFileNotFound, "The file " + filePath + ".txt cannot be written.");
        file << boxes;
        file.close();
        // Buffered output may reach the disk only on closing, so a full disk can first show here.
        if (!file) Raise(kErrFileNotFound, "The file " + filePath + ".txt cannot be written.");
        // A search that could not parse its answer may have set the last error without stopping
        // the run; a completed map leaves none behind.
        LastError_.Clear();
        return diagramId;
      },
      [&](const Failure&) {
        // An error from releasing the lock must not leave the handler and take the place of the
        // failure being handled.
        try {
          releaseLock();
        } catch (...) {
        }
      });
}

// Goes through a bitmap file in the temporary folder. Answers false for an unknown diagram and a
// refused export, and also when a step raises.
bool Requirement::ClipDiagram(int32_t diagramID) {
  return Guard(Handler{"Requirement::ClipDiagram", nullptr}, false, [&] {
    com::ComPtr<tool::IDiagram> diagram = Repository().GetDiagramByID(diagramID);
    if (!diagram) return false;
    std::string file = GlobalFunctions::GetTempFileName();
    // Replaces the last ".tmp" only, so "a.tmp.tmp" becomes "a.tmp.bmp"; a name without it is used
    // as it is.
    if (const size_t at = file.rfind(".tmp"); at != std::string::npos) file.replace(at, 4, ".bmp");
    com::ComPtr<tool::IProjectInterface> project = Repository().GetProjectInterface();
    if (!project->ExportDiagramImage(diagram->get_DiagramGUID(), file, tool::IProjectInterface::kImageBmp))
      return false;
    // The file stays in the temporary folder; the main program clears it at exit.
    valdo::win::ReplaceClipboard({{valdo::win::CF_BITMAP, valdo::win::LoadBitmapFile(file)}});
    return true;
  });
}

}  // namespace tessaly
