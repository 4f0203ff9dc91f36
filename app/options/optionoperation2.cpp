/*
 * Lets the user edit the formula of a computed requirement attribute and the texts of a command
 * with its triggers. Loading fills the widgets from the session's option texts, edits set one flag
 * for the page and a second one for the formula, and the apply copies the widgets back into the
 * option map. The formula takes a longer path: it must parse, then it also goes to the live
 * attribute, and a hint is sent. Nothing here starts the command.
 */
#include "options/optionoperation2.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/xfiledialog.h"
#include "data/columns/attributeitem.h"
#include "data/columns/attributelist.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "options/commandhookrules.h"
#include "options/optiontexts.h"
#include "shell/messagebox.h"

namespace dorvane {

namespace {
constexpr int kHintPriorityFormula = 9;
constexpr int32_t kPriorityValue = 244;
constexpr uint32_t kMsgFormulaRefused = 424, kFilterPrograms = 472, kTitleSelectCommand = 688;
// Project option keys of the page.
constexpr const char* kFormulaKey = "PriorityValueCalcExpr";
constexpr const char* kCommandKey = "ExecuteCommand";
constexpr const char* kParameterKey = "ExecuteCommandParameter";
constexpr const char* kTemplateKey = "DataFileTemplate";
constexpr const char* kTriggerKey = "ExecuteCommandFlag";
}  // namespace

COptionOperation2::COptionOperation2(const OptionContext& context, QWidget* parent)
    : OptionPage(tr("General Features 2"), parent), context_(context) {
  setObjectName("GeneralFeatures2");
}

void COptionOperation2::MakeWidgets() {
  // textEdited reports typing but not setText, so loading these three fields does not count as an
  // edit.
  auto edit = [this](const char* id) {
    auto* e = new QLineEdit(this);
    e->setObjectName(id);
    connect(e, &QLineEdit::textEdited, this, &COptionOperation2::MarkChanged);
    return e;
  };
  formula_ = edit("1267");
  // Kept apart from changed_ so that an untouched formula is neither parsed nor sent out again
  // when only the command changes.
  connect(formula_, &QLineEdit::textEdited, this, [this] { formulaChanged_ = true; });
  command_ = edit("1261");
  parameter_ = edit("1262");
  template_ = new QPlainTextEdit(this);
  template_->setObjectName("1294");
  // textChanged also fires for setPlainText, so the loading_ flag keeps OnInitPage from marking
  // the page as changed.
  connect(template_, &QPlainTextEdit::textChanged, this, [this] {
    if (!loading_) MarkChanged();
  });
  browse_ = new QPushButton(tr("Browse"), this);
  browse_->setObjectName("1296");
  connect(browse_, &QPushButton::clicked, this, &COptionOperation2::OnBrowse);
  auto box = [this](const char* id, const char* caption) {
    auto* b = new QCheckBox(tr(caption), this);
    b->setObjectName(id);
    connect(b, &QCheckBox::clicked, this, &COptionOperation2::MarkChanged);
    return b;
  };
  add_ = box("1055", "Add");
  update_ = box("1088", "Update");
  delete_ = box("1090", "Delete");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Priority Value Calculation Expression:"), this));
  layout->addWidget(formula_);
  auto* command = new QGroupBox(tr("Execute Command"), this);
  auto* grid = new QGridLayout(command);
  grid->addWidget(new QLabel(tr("Command:"), command), 0, 0);
  grid->addWidget(command_, 0, 1);
  grid->addWidget(browse_, 0, 2);
  grid->addWidget(new QLabel(tr("Parameter:"), command), 1, 0);
  grid->addWidget(parameter_, 1, 1, 1, 2);
  grid->addWidget(new QLabel(tr("Template:"), command), 2, 0);
  grid->addWidget(template_, 2, 1, 1, 2);
  layout->addWidget(command);
  // The events of the requirement column trigger the command; the columns of comments, files
  // and members are shown as the dialog has them, disabled and bound to nothing.
  auto* trigger = new QGroupBox(tr("Execute Trigger"), this);
  auto* table = new QGridLayout(trigger);
  const char* const columns[] = {"Requirement", "comment", "file", "member"};
  for (int c = 0; c < 4; ++c) table->addWidget(new QLabel(tr(columns[c]), trigger), 0, c, Qt::AlignHCenter);
  QCheckBox* const events[] = {add_, update_, delete_};
  // Indexed by column first, then by event: for r = 1 (Update) and c = 2 (member) the name is
  // unbound[2][1], "1118".
  const char* const unbound[3][3] = {{"1102", "1104", "1108"}, {"1111", "1121", "1114"}, {"1116", "1118", "1120"}};
  for (int r = 0; r < 3; ++r) {
    // Adding the boxes to this grid makes the group box their parent in place of the page.
    table->addWidget(events[r], r + 1, 0);
    for (int c = 0; c < 3; ++c) {
      auto* b = new QCheckBox(trigger);
      b->setObjectName(unbound[c][r]);
      b->setEnabled(false);
      table->addWidget(b, r + 1, c + 1, Qt::AlignHCenter);
      unbound_.push_back(b);
    }
  }
  layout->addWidget(trigger);
  layout->addStretch();
}

void COptionOperation2::OnInitPage() {
  if (!context_.projectOpen || !context_.session) {
    SetReadOnly();
    changed_ = false;
    return;
  }
  const DorvaneSession& s = *context_.session;
  loading_ = true;
  formula_->setText(Q(s.Option(kFormulaKey)));
  command_->setText(Q(s.Option(kCommandKey)));
  parameter_->setText(Q(s.Option(kParameterKey)));
  template_->setPlainText(Q(s.Option(kTemplateKey)));
  loading_ = false;
  // TriggersOf splits the one stored text into the three events and TriggerText in OnApply builds
  // it again, so both must agree on the format.
  CommandHookRules::Triggers triggers = CommandHookRules::TriggersOf(s.Option(kTriggerKey));
  add_->setChecked(triggers.add);
  update_->setChecked(triggers.update);
  delete_->setChecked(triggers.remove);
  changed_ = formulaChanged_ = false;
}

// Text fields become read-only rather than disabled, so their contents can still be selected and
// copied. The null test covers a call before MakeWidgets.
void COptionOperation2::ApplyReadOnly() {
  if (!formula_) return;
  for (QLineEdit* e : {formula_, command_, parameter_}) e->setReadOnly(true);
  template_->setReadOnly(true);
  browse_->setEnabled(false);
  for (QCheckBox* b : {add_, update_, delete_}) b->setEnabled(false);
  for (QCheckBox* b : unbound_) b->setEnabled(false);
}

void COptionOperation2::MarkChanged() {
  changed_ = true;
  SetModified();
}

void COptionOperation2::OnBrowse() {
  CXFileDialog dialog(true, "exe", QString(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, Q(OptionText(kFilterPrograms)),
                      this);
  dialog.SetTitle(kTitleSelectCommand);
  if (dialog.DoModal() != 1) return;
  command_->setText(dialog.GetPathName());
  // setText does not emit textEdited, so the change has to be marked by hand.
  MarkChanged();
}

// Checks the formula before anything is written: a refusal leaves the option map as it was, and
// both flags stay set, so the next apply checks again.
bool COptionOperation2::OnApply() {
  if (!changed_ || !context_.session) return true;
  auto& map = context_.session->OptionMap;
  if (formulaChanged_) {
    const std::string formula = S(formula_->text());
    if (!CommandHookRules::FormulaParses(formula)) {
      ShowMessageBox(OptionText(kMsgFormulaRefused), valdo::win::MB_OK | valdo::win::MB_ICONEXCLAMATION);
      return false;
    }
    map[kFormulaKey] = formula;
    // The attribute may be absent; the formula is then kept only as an option. Otherwise the
    // attribute gets it before the hint is sent, so a view that reads it on the hint finds the new
    // formula.
    if (context_.data && context_.data->m_pRequirementAttributeFactory)
      if (CAttributeItem* item = context_.data->m_pRequirementAttributeFactory->AllItems().GetAttrByID(kPriorityValue))
        item->SetFormula(formula);
    SendOptionsHint(context_, kHintPriorityFormula);
    formulaChanged_ = false;
  }
  // These four are written whenever the page changed, whichever field it was. They go into the map
  // only; no call to the project is made here.
  map[kCommandKey] = S(command_->text());
  map[kParameterKey] = S(parameter_->text());
  map[kTemplateKey] = S(template_->toPlainText());
  map[kTriggerKey] = CommandHookRules::TriggerText(add_->isChecked(), update_->isChecked(), delete_->isChecked());
  changed_ = false;
  return true;
}

bool COptionOperation2::OnQueryCancel() { return QuerySiblings(sibling::kMayCancel) == 0; }

}  // namespace dorvane

#include "moc_optionoperation2.cpp"
