// The detail of a requirement in its three forms (the tool's stored note form, plain text,
// RTF), the rich-text detail tag, the linked document and the translations per language.
#include "connection/dbconnection.h"
#include "manager/globalvariables.h"
#include "manager/textfunctions.h"
#include "modeltool/collection.h"
#include "package/treeaccess.h"
#include "requirement/requirement.h"
#include "richtext/requirementtxdata.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// The text a linked document is in (the tool hands it out as RTF).
bool IsRtfText(const std::string& text) { return text.rfind("{\\rtf", 0) == 0; }

}  // namespace

std::string Requirement::get_DetailText() { return Repository().GetFormatFromField("TXT", DetailText); }

void Requirement::put_DetailText(const std::string& text) { DetailText = Repository().GetFieldFromFormat("TXT", text); }

std::string Requirement::get_RTFDetail() {
  if (DbConnection* direct = Globals().DirectConnection.get()) {
    DbConnection::Recordset rows = direct->Open(
        "select Notes from t_objectproperties where property = 'RTFDetail' and Object_ID = " +
        std::to_string(ToolKeyOf(TLAID)));
    return rows.Next() ? rows.Text(0) : std::string();
  }
  com::ComPtr<tool::ICollection> tags = ToolElement().get_TaggedValues();
  tags->Refresh();
  auto tag = tags->GetByName("RTFDetail").As<tool::ITaggedValue>();
  return tag ? tag->get_Notes() : std::string();
}

std::string Requirement::get_RTFEDDetail() {
  return Guard(Handler{"Requirement::GetRTFEDDetail", &LastError_}, std::string(),
               [&] { return Repository().GetFormatFromField("RTF", DetailText) + "\r\n"; });
}

void Requirement::put_RTFEDDetail(const std::string& rtf) {
  GuardStep(Handler{"Requirement::SetRTFEDDetail", &LastError_}, [&] {
    DetailText = GlobalFunctions::TrimTrailingNewline(Repository().GetFieldFromFormat("RTF", rtf));
  });
}

std::string Requirement::GetLinkedDocumentString() {
  return Guard(Handler{"Requirement::GetLinkedDocumentString"}, std::string(),
               [&] { return ToolElement().GetLinkedDocument(); });
}

bool Requirement::SetLoadLinkedDocumentFilename(const std::string& filename) {
  PendingLinkedDocumentFile = filename;
  return true;
}

std::string Requirement::GetTLRTFEDLinkedDocumentString() {
  return Guard(Handler{"Requirement::GetTLRTFEDLinkedDocumentString", &LastError_}, std::string(), [&] {
    std::string document = ToolElement().GetLinkedDocument();
    // The tool's note-to-RTF step is for note text; a document that is RTF already goes on
    // as it is, so that its formats, not its RTF source, reach the note form.
    if (!IsRtfText(document)) document = Repository().GetFormatFromField("RTF", document);
    return Repository().GetFieldFromFormat("RTF", document);
  });
}

com::Variant Requirement::SetUseLinkedDocument(bool bUse) {
  UseLinkedDocument = bUse;
  return com::Variant();
}

com::ComPtr<_RequirementTXData> Requirement::GetTXData(const std::string& lang) {
  return Guard(Handler{"Requirement::GetTXData"}, com::ComPtr<_RequirementTXData>(),
               [&] { return com::ComPtr<_RequirementTXData>(TranslationOf(lang).Get()); });
}

com::ComPtr<RequirementTXData> Requirement::TranslationOf(const std::string& lang) {
  if (!Translations) Translations.emplace();
  for (const auto& [code, data] : *Translations)
    if (code == lang) return data;
  ToolElement();
  auto data = com::MakeCom<RequirementTXData>();
  data->Init(Element, lang);
  Translations->emplace_back(lang, data);
  return data;
}

std::vector<com::ComPtr<RequirementTXData>> Requirement::CachedTranslations() const {
  std::vector<com::ComPtr<RequirementTXData>> all;
  if (Translations)
    for (const auto& entry : *Translations) all.push_back(entry.second);
  return all;
}

}  // namespace tessaly
