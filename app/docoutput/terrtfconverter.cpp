/*
 * Swaps the references in an RTF file for values of the open project and writes the file back
 * under its path. convert sets up the GUID map, reads the whole file into a document model and
 * walks the paragraphs that hold the opening mark. For a found reference it asks GetReplaceString
 * for the value and its kind, and the kind decides between a text and a document insertion. Saving
 * comes last, so an earlier failure leaves the file alone. The host's pump runs between these
 * steps.
 */
#include "docoutput/terrtfconverter.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include "data/columns/attributeitem.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "platform/com/error.h"
#include "platform/rtf/reader.h"
#include "platform/rtf/textview.h"
#include "platform/rtf/writer.h"
#include "shell/tracelog.h"
#include "tessaly/requirement.h"

namespace dorvane {

namespace {

namespace rtf = valdo::rtf;

// Attribute numbers of the columns the converter treats apart.
constexpr int32_t kIdColumn = 177;
constexpr int32_t kDetailColumn = 185;
constexpr std::string_view kReferenceOpening = "{DV_";

std::optional<std::string> ReadWhole(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // Straight into the text: a document of a large project is tens of megabytes.
  std::string bytes(static_cast<size_t>(file.size()), '\0');
  // A short read is no failure: the buffer is cut to the count that arrived, and a negative count
  // is the error.
  const qint64 read = file.read(bytes.data(), static_cast<qint64>(bytes.size()));
  if (read < 0) return std::nullopt;
  bytes.resize(static_cast<size_t>(read));
  return bytes;
}

bool SaveReplacing(const std::string& path, const std::string& content) {
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) return false;
  // A partial write counts as a failure. The target is replaced in commit, so giving up before it
  // keeps the old content.
  if (file.write(content.data(), static_cast<qint64>(content.size())) != static_cast<qint64>(content.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace

CTerRTFConverter::CTerRTFConverter(const CAttributeListRequirementFactory& columns) : m_columns(columns) {}

CTerRTFConverter::~CTerRTFConverter() = default;

bool CTerRTFConverter::convert(const std::string& path, valdo::com::ComPtr<tessaly::_TLManager> manager) {
  if (!manager) throw valdo::com::Error(valdo::com::E_POINTER, "no manager");
  auto mapper = manager->GetIDMapper().As<tessaly::_IDMapper>();
  if (!mapper) throw valdo::com::Error(valdo::com::E_POINTER, "no ID mapper");
  mapper->InitGUIDmap();

  Pump();
  std::optional<std::string> source = ReadWhole(path);
  if (!source || !rtf::LooksLikeRtf(*source)) {
    TraceLog("CTerRTFConverter::convert load file NG [%s]\n", path.c_str());
    return false;
  }
  rtf::Document doc = rtf::ReadRtf(*source, nullptr, m_pump);
  source.reset();
  Pump();
  rtf::EditParagraphsHolding(doc, kReferenceOpening, [&](rtf::Document& part) {
    Pump();
    std::size_t from = 0;
    // The text view is built anew on each pass, because a replacement changes the part and moves
    // the offsets behind it.
    while (auto ref = rtf::FindDvReference(rtf::TextView(part).Text(), from)) {
      TraceLog("CTerRTFConverter::convert Start DEBUG %zu %zu\n", ref->begin, ref->guidBegin);
      std::string value;
      int32_t kind = kText;
      bool ok = GetReplaceString(mapper, ref->guid, ref->caption, value, kind);
      TraceLog("CTerRTFConverter::convert guid = [%s], termName = [%s], result = [%d]\n", ref->guid.c_str(),
               ref->caption.c_str(), ok ? 1 : 0);
      if (!ok) {
        // Going on past the start of the unresolved reference keeps the loop from finding the same
        // one for ever.
        from = ref->guidBegin;
        continue;
      }
      // A value whose kind announces a document but which holds no RTF, such as an empty string,
      // goes in as plain text.
      if (kind == kText || !rtf::LooksLikeRtf(value)) {
        from = rtf::ReplaceText(part, ref->begin, ref->end, value);
      } else {
        // A linked document keeps its own formats; a detail takes the reference's font.
        from = rtf::ReplaceWithDocument(part, ref->begin, ref->end, rtf::ReadRtf(value), kind == kRtfDetail);
      }
    }
  });
  TraceLog("CTerRTFConverter::convert save file\n");
  const std::string converted = rtf::WriteRtf(doc, {.pump = m_pump});
  Pump();
  if (!SaveReplacing(path, converted)) {
    TraceLog("CTerRTFConverter::convert save file NG [%s]\n", path.c_str());
    return false;
  }
  return true;
}

bool CTerRTFConverter::GetReplaceString(valdo::com::ComPtr<tessaly::_IDMapper> mapper, const std::string& guid,
                                        const std::string& caption, std::string& value, int32_t& kind) {
  auto requirement = mapper->GetElementByGUID(guid).As<tessaly::_Requirement>();
  if (!requirement) return false;
  const CAttributeItem* item = m_columns.GetAttrByName(caption);
  if (!item) {
    TraceLog("CTerRTFConverter::GetReplaceString NG [%s]\n", caption.c_str());
    value.clear();
    return false;
  }
  kind = kText;
  const int32_t id = item->GetId();
  value = requirement->GetAttributeString(id);
  // The two IDs are joined without a separator: package "PK1" and value "REQ00001" give
  // "PK1REQ00001".
  if (id == kIdColumn && m_nOptions != 0) value = requirement->GetParentPackageID() + value;
  if (id == kDetailColumn) {
    // A linked document wins over the formatted detail. With neither, the attribute's text read
    // above stands and the kind stays kText.
    if (requirement->IsUseLinkedDocument()) {
      value = requirement->GetLinkedDocumentString();
      kind = kLinkedDocument;
    } else if (std::string detail = requirement->get_RTFEDDetail(); !detail.empty()) {
      value = std::move(detail);
      kind = kRtfDetail;
    }
  }
  return true;
}

}  // namespace dorvane
