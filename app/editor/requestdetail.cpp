/*
 * Edits the detail text, four level lists, the effort and the keywords, and shows a priority value
 * calculated from an attribute formula. On a load that value is computed from the requirement;
 * after an edit to a level or the effort it is computed from variables the editor collects, to
 * which this page contributes its current fields. loading_ suppresses the change handlers during a
 * load. Applying validates the effort, writes a changed detail, and then writes the remaining
 * values.
 */
#include "editor/requestdetail.h"

#include <QGridLayout>
#include <QLabel>
#include <cstdlib>

#include "controls/dorvanecolorcombobox.h"
#include "controls/xedit.h"
#include "controls/xrichedit.h"
#include "data/attributevalues.h"
#include "data/columns/attributeitem.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "editor/editorcontroller.h"
#include "editor/requestcontent.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "editor/editorids.h"

namespace dorvane {

namespace {

// String ids of the captions. The captions also serve as the variable names handed to the priority
// formula, so the same ids must be used for both purposes.
constexpr uint32_t kPriorityCaption = 179;
constexpr uint32_t kEffortCaption = 181;
constexpr uint32_t kDifficultyCaption = 223;
constexpr uint32_t kStabilityCaption = 224;
constexpr uint32_t kRiskCaption = 225;
constexpr uint32_t kMedium = 167;
using editorids::kNotANumber;
constexpr int32_t kPriorityValueId = 244;

int32_t ReadInteger(const QString& text) { return ReadInteger32(text.toStdString()); }

CDorvaneColorComboBox* LevelList(QWidget* parent, const char* id) {
  auto* list = new CDorvaneColorComboBox(parent);
  list->setObjectName(id);
  list->setEditable(false);
  return list;
}

CXEdit* Edit(QWidget* parent, const char* id) {
  auto* edit = new CXEdit(parent);
  edit->setObjectName(id);
  return edit;
}

}  // namespace

// Accepts only the exact form in which the number would be printed, by converting it back and
// comparing. "12" passes; "012", "+5", "1.5" and an empty text do not, and neither does
// "3000000000", which no 32-bit value prints as.
std::optional<int32_t> ParseEffort(const QString& text) {
  const int32_t n = ReadInteger(text);
  if (QString::number(n) != text) return std::nullopt;
  return n;
}

CRequestDetail::CRequestDetail(int templateId, EditorController& editor, QWidget* parent)
    : CRequestSheet(templateId, "Detail", editor, parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(9, 9, 9, 9);
  pane_ = new CXRichEditCtrl(Session(), this);
  pane_->setObjectName("1075");
  pane_->Create();
  grid->addWidget(pane_, 0, 0, 1, 4);
  grid->setRowStretch(0, 1);

  priority_ = LevelList(this, "1028");
  difficulty_ = LevelList(this, "1077");
  risk_ = LevelList(this, "1026");
  stability_ = LevelList(this, "1031");
  effort_ = Edit(this, "1024");
  effort_->setAlignment(Qt::AlignRight);
  priorityValue_ = Edit(this, "1269");
  priorityValue_->setAlignment(Qt::AlignRight);
  // The value is a calculated result, so it is never typed; it also gets no change tracking or
  // modified colour and is not written by OnApply.
  priorityValue_->SetReadOnly(true);
  keywords_ = Edit(this, "1352");
  // Labels stand in columns 0 and 2 with their fields one column to the right, which makes the
  // four columns the pane spans. Keywords takes the remaining three columns of its row.
  const struct {
    const char* id;
    const char* text;
    QWidget* field;
    int row, column;
  } fields[] = {{"1225", "Priority:", priority_, 1, 0},     {"1226", "Difficulty:", difficulty_, 1, 2},
                {"1227", "Risk:", risk_, 2, 0},             {"1229", "Stability:", stability_, 2, 2},
                {"1228", "Effort:", effort_, 3, 0},         {"1268", "Priority Value:", priorityValue_, 3, 2},
                {"1353", "Keywords:", keywords_, 4, 0}};
  for (const auto& f : fields) {
    auto* label = new QLabel(f.text, this);
    label->setObjectName(f.id);
    grid->addWidget(label, f.row, f.column);
    grid->addWidget(f.field, f.row, f.column + 1, 1, f.field == keywords_ ? 3 : 1);
  }

  UpdateFont();
  // A decimal colour value; text that does not parse gives 0, which leaves the controls with their
  // default colours.
  const COLORREF changed = static_cast<COLORREF>(std::strtoul(Session().Option("ModifiedBkColor").c_str(), nullptr, 10));
  if (changed != 0) {
    pane_->SetModifiedColor(changed);
    for (CDorvaneColorComboBox* list : {priority_, difficulty_, risk_, stability_}) list->SetHighlightColor(changed);
    effort_->SetModifiedBkColor(changed);
    keywords_->SetModifiedBkColor(changed);
  }
  for (CDorvaneColorComboBox* list : {priority_, difficulty_, risk_, stability_})
    connect(list, &QComboBox::currentIndexChanged, this, &CRequestDetail::OnValueChanged);
  // textChanged, unlike textEdited, is also emitted when code sets the text, so the handlers
  // depend on loading_ to ignore a load.
  connect(effort_, &QLineEdit::textChanged, this, &CRequestDetail::OnValueChanged);
  connect(keywords_, &QLineEdit::textChanged, this, &CRequestDetail::OnKeywordsChanged);
  connect(pane_, &CXRichEditCtrl::richEditModified, this, &CRequestDetail::OnDetailModified);
}

CRequestDetail::~CRequestDetail() = default;

void CRequestDetail::SetReadOnly(bool readOnly) {
  pane_->SetReadOnly(readOnly);
  for (QWidget* w : std::initializer_list<QWidget*>{priority_, difficulty_, risk_, stability_, effort_, keywords_})
    w->setEnabled(!readOnly);
}

void CRequestDetail::UpdateFont() {
  QFont font;
  if (CreateDetailFont(Session(), font, 0)) pane_->SetFont(font, true);
}

void CRequestDetail::SetInitialFocus() {
  CRequestSheet::SetInitialFocus();
  pane_->setFocus();
}

void CRequestDetail::FillLevelLists() {
  // The four lists are filled together, so one of them having entries shows that all are done.
  // Without this test every load would append the names again.
  if (difficulty_->count() > 0) return;
  for (const std::string& name : Data().m_aPriorityNames)
    for (CDorvaneColorComboBox* list : {difficulty_, risk_, priority_, stability_}) list->addItem(QString::fromStdString(name));
}

// A new requirement gets effort 0, empty texts and the medium level in all four lists. If an
// existing one cannot be obtained, the fields keep their contents and just the change flags are
// reset.
void CRequestDetail::InitData() {
  loading_ = true;
  FillLevelLists();
  QFont font;
  const bool haveFont = CreateDetailFont(Session(), font, 0);
  if (IsNewRequirement()) {
    effort_->SetText("0");
    keywords_->SetText(QString());
    pane_->SetRTFText(CXRichEditCtrl::TextFormat::PlainText, "");
    if (haveFont) pane_->SetFont(font, true);
    const QString medium = QString::fromStdString(ResourceString(kMedium));
    for (CDorvaneColorComboBox* list : {difficulty_, risk_, priority_, stability_}) list->SelectOrSetText(medium);
    priorityValue_->SetText(QString());
  } else if (valdo::com::ComPtr<tessaly::_Requirement> r = GetRequirement()) {
    SetDetail(*pane_, *r, haveFont ? &font : nullptr, Session());
    effort_->SetText(QString::number(r->get_WorkAmount()));
    keywords_->SetText(QString::fromStdString(r->get_KeyWords()));
    // Sets the stored level as text, so a name missing from the list is passed on to the control
    // too, not matched by index here.
    difficulty_->SelectOrSetText(QString::fromStdString(r->get_Difficulty()));
    risk_->SelectOrSetText(QString::fromStdString(r->get_RiskLevel()));
    priority_->SelectOrSetText(QString::fromStdString(r->get_Priority()));
    stability_->SelectOrSetText(QString::fromStdString(r->get_Stability()));
    // Calculated from the stored requirement, not through UpdatePriorityValue, which works from
    // the editor's collected variables. Without the attribute the field is left empty.
    const CAttributeItem* attribute = PriorityValueAttribute();
    priorityValue_->SetText(
        attribute ? QString::fromStdString(attribute->GetCalculatedText(
                        *GetPriorityValueVariables({&Data(), &Session()}, r.Get())))
                  : QString());
  }
  // Cleared at the end of the load, so the next edit of the keywords or detail notifies the editor
  // again.
  entryNotified_ = false;
  detailChanged_ = false;
  loading_ = false;
}

// Returns null when there is no attribute factory or it lacks this attribute; both callers test
// for that. The pointer belongs to the factory's collection and is not to be deleted.
const CAttributeItem* CRequestDetail::PriorityValueAttribute() const {
  const auto& factory = Data().m_pRequirementAttributeFactory;
  if (!factory || !factory->AllItems().HasAttr(kPriorityValueId)) return nullptr;
  return factory->AllItems().GetAttrByID(kPriorityValueId);
}

// Turns the level name shown in a list into the number the formula works with.
int CRequestDetail::Level(const CDorvaneColorComboBox& list) const {
  return GetLevelValue({&Data(), &Session()}, list.GetText().toStdString());
}

// Asks the editor for the variables instead of reading the requirement, so the shown value follows
// entries that have not been applied yet.
void CRequestDetail::UpdatePriorityValue() {
  const CAttributeItem* attribute = PriorityValueAttribute();
  if (!attribute) return;
  priorityValue_->SetText(QString::fromStdString(attribute->GetCalculatedText(Editor().CollectPriorityVariables())));
}

// Adds this page's five values, keyed by caption. The effort is read without ParseEffort's strict
// check, so a half-typed number still yields a value for the calculation instead of a message.
void CRequestDetail::CollectPriorityVariables(CalcValues& variables) {
  variables[ResourceString(kPriorityCaption)] = Level(*priority_);
  variables[ResourceString(kEffortCaption)] = ReadInteger(effort_->GetText());
  variables[ResourceString(kDifficultyCaption)] = Level(*difficulty_);
  variables[ResourceString(kStabilityCaption)] = Level(*stability_);
  variables[ResourceString(kRiskCaption)] = Level(*risk_);
}

// Has no once-only latch, unlike OnKeywordsChanged: each change of a level or the effort must
// recalculate the priority value.
void CRequestDetail::OnValueChanged() {
  if (loading_) return;
  NotifyModified();
  UpdatePriorityValue();
}

// Notifies once per load; keywords and detail do not enter the priority formula, so later edits
// need no further work.
void CRequestDetail::OnKeywordsChanged() {
  if (loading_ || entryNotified_) return;
  NotifyModified();
  entryNotified_ = true;
}

void CRequestDetail::OnDetailModified() {
  if (loading_) return;
  // Recorded before the call below, which returns early once the editor has been notified; OnApply
  // relies on this flag to write the detail.
  detailChanged_ = true;
  OnKeywordsChanged();
}

bool CRequestDetail::OnApply(bool /*silent*/) {
  valdo::com::ComPtr<tessaly::_Requirement> r = GetRequirement();
  if (!r) return false;
  // Effort is checked before anything is written, so a refusal leaves the object untouched.
  const std::optional<int32_t> effort = ParseEffort(effort_->GetText());
  // Brings the page to the front before the message, so the user sees the field that was refused.
  if (!effort) {
    ActivatePage();
    ShowMessageBox(FormatText(ResourceString(kNotANumber).c_str(), ResourceString(kEffortCaption).c_str()));
    return false;
  }
  // The one write that can fail comes first: if it does, the levels, effort and keywords are not
  // written either. An unchanged detail is left as stored.
  if (detailChanged_ && !WriteDetailPane(*pane_, Session(), *r)) return false;
  r->put_Difficulty(difficulty_->GetText().toStdString());
  // Uses the number checked above rather than reading the field again, so what was validated is
  // what is stored.
  r->put_WorkAmount(*effort);
  r->put_RiskLevel(risk_->GetText().toStdString());
  r->put_Priority(priority_->GetText().toStdString());
  r->put_Stability(stability_->GetText().toStdString());
  r->put_KeyWords(keywords_->GetText().toStdString());
  return true;
}

}  // namespace dorvane

#include "moc_requestdetail.cpp"
