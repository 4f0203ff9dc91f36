/*
 * Shows the list colours as buttons, loads them from the session's option map and writes them back
 * on apply. MakeWidgets builds the buttons that Button later finds by id, so it must run before
 * OnInitPage, OnColorButton or OnApply. Clicks change only the buttons and set marks; OnApply
 * writes the map, saves it and then sends the hints that the marks call for.
 */
#include "options/optioncolor.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "controls/colorbutton.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "options/lookoptionrules.h"
#include "options/optionboolstr.h"
#include "options/optiontexts.h"

namespace dorvane {

namespace {
constexpr int kHintStatusColors = 1;
constexpr int kHintSelectionColors = 17;
constexpr int kApproved = 1204, kReviewed = 1202, kPastDue = 1054, kReviewRequired = 1206, kUpdatedByOthers = 1286,
              kUpdated = 1403, kSelectedText = 1419, kSelectedBack = 1420, kModifiedBack = 1401;

// The status colours shown as text colour, with the keys they are stored under.
struct TextColorRow {
  int id;
  const char* caption;
  const char* key;
};
// This table drives the layout, loading and saving of the status colours; its order is also their
// order in the grid.
constexpr TextColorRow kTextColors[] = {
    {kApproved, "Approved", "ApprovedColor"},         {kReviewed, "Reviewed", "ConsideredColor"},
    {kPastDue, "Past Due", "TimelimitColor"},         {kReviewRequired, "Review Required", "MustreviewColor"},
    {kUpdatedByOthers, "Updated by others", "ModifiedColor"}, {kUpdated, "Updated", "CurrentLoginModifiedColor"},
};
constexpr const char* kUseProjectColors = "UseTLColor";
constexpr const char* kSelectedTextKey = "SelectedTextColor";
constexpr const char* kSelectedBackKey = "SelectedBackColor";
constexpr const char* kModifiedBackKey = "ModifiedBkColor";

// The custom colours the colour dialog offers first for a button.
std::vector<COLORREF> PresetColors(int id) {
  switch (id) {
    case kApproved: return {9868950};
    case kReviewed: return {9830400};
    case kReviewRequired: return {38400};
    case kModifiedBack: return {16436871};
    case kSelectedText: return {GetSysColorRef(SystemColor::HighlightText), GetSysColorRef(SystemColor::ButtonText)};
    case kSelectedBack: return {GetSysColorRef(SystemColor::Highlight), GetSysColorRef(SystemColor::ButtonFace)};
    default: return {};
  }
}
}  // namespace

COptionColor::COptionColor(const OptionContext& context, QWidget* parent)
    : OptionPage(tr("Colors"), parent), context_(context) {
  setObjectName("Colors");
}

// Gives null for an unknown id and before MakeWidgets has run. The callers in this class use the
// result unchecked, so they depend on the page being made.
CColorButton* COptionColor::Button(int id) const {
  for (const auto& [buttonId, button] : buttons_)
    if (buttonId == id) return button;
  return nullptr;
}

void COptionColor::MakeWidgets() {
  auto make = [this](int id, const char* caption) {
    auto* b = new CColorButton(tr(caption), this);
    b->setObjectName(QString::number(id));
    // Recorded here so that Button can find it; the click handler keeps its own copy of the id.
    buttons_.emplace_back(id, b);
    connect(b, &QPushButton::clicked, this, [this, id] { OnColorButton(id); });
    return b;
  };
  auto* status = new QGroupBox(tr("List item color by Status"), this);
  auto* statusGrid = new QGridLayout(status);
  useProject_ = new QCheckBox(tr("Use colors defined by project."), status);
  useProject_->setObjectName("1310");
  statusGrid->addWidget(useProject_, 0, 0, 1, 2);
  int cell = 0;
  for (const TextColorRow& row : kTextColors) {
    // Two columns, starting below the check box in row 0: the third colour (cell 2) goes to row 2,
    // column 0.
    statusGrid->addWidget(make(row.id, row.caption), 1 + cell / 2, cell % 2);
    ++cell;
  }
  auto* selected = new QGroupBox(tr("Selected Item in Tree/List"), this);
  auto* selectedRow = new QHBoxLayout(selected);
  selectedRow->addWidget(make(kSelectedText, "Text"));
  selectedRow->addWidget(make(kSelectedBack, "Background"));
  auto* updating = new QGroupBox(tr("Updating Attributes"), this);
  auto* updatingRow = new QHBoxLayout(updating);
  updatingRow->addWidget(make(kModifiedBack, "Background"));
  auto* layout = new QVBoxLayout(this);
  for (QGroupBox* g : {status, selected, updating}) layout->addWidget(g);
  layout->addStretch();
  // clicked, unlike toggled, is not emitted by setChecked, so loading the page does not mark it as
  // changed.
  connect(useProject_, &QCheckBox::clicked, this, &COptionColor::OnProjectColors);
}

void COptionColor::OnInitPage() {
  const DorvaneSession* s = context_.session;
  // Without a session each option reads as empty, so the page still opens with its defaults.
  auto option = [s](const std::string& key) { return s ? s->Option(key) : std::string(); };
  std::string useProject = option(kUseProjectColors);
  useProject_->setChecked(COptionBoolStr::IsTrue(useProject.empty() ? "false" : useProject));
  // Of the status colours only these two are locked while the project's colours are in use;
  // OnProjectColors repeats this on each click.
  Button(kApproved)->setEnabled(!useProject_->isChecked());
  Button(kReviewed)->setEnabled(!useProject_->isChecked());
  for (const TextColorRow& row : kTextColors) Button(row.id)->SetTextColor(LookOptionRules::ColorValue(option(row.key)));
  std::string text = option(kSelectedTextKey), back = option(kSelectedBackKey);
  // An empty text means that the colour follows the system, so the present system colour is shown.
  COLORREF textColor = text.empty() ? GetSysColorRef(SystemColor::ButtonText) : LookOptionRules::ColorValue(text);
  COLORREF backColor = back.empty() ? GetSysColorRef(SystemColor::ButtonFace) : LookOptionRules::ColorValue(back);
  // Both buttons carry the same text and background, so each previews the selected item as a
  // whole.
  for (int id : {kSelectedText, kSelectedBack}) {
    Button(id)->SetTextColor(textColor);
    Button(id)->SetBkColor(backColor);
  }
  Button(kModifiedBack)->SetBkColor(LookOptionRules::ShownModifiedBackground(option(kModifiedBackKey)));
  changed_ = statusMark_ = selectionMark_ = false;
}

void COptionColor::MarkChanged() {
  changed_ = true;
  SetModified();
}

void COptionColor::OnColorButton(int id) {
  CColorButton* button = Button(id);
  // The two background buttons edit their background colour, the others their text colour.
  const bool face = id == kModifiedBack || id == kSelectedBack;
  int slot = 0;
  // Fills the dialog's custom slots from 0 up. This has to happen before the dialog opens, and
  // buttons without presets leave the slots as they are.
  for (COLORREF preset : PresetColors(id)) QColorDialog::setCustomColor(slot++, ColorRefToQColor(preset));
  std::optional<uint32_t> chosen = ChooseColor(context_, face ? button->GetBkColor() : button->GetTextColor(), this);
  // A cancelled choice changes no button and sets no mark.
  if (!chosen) return;
  if (id == kSelectedText || id == kSelectedBack) {
    // A new selection colour goes to both buttons of the pair to keep their previews alike.
    for (int pair : {kSelectedText, kSelectedBack}) {
      if (id == kSelectedText) Button(pair)->SetTextColor(*chosen);
      else Button(pair)->SetBkColor(*chosen);
    }
    selectionMark_ = true;
  } else {
    if (face) button->SetBkColor(*chosen);
    else button->SetTextColor(*chosen);
    // The background of updated attributes is not part of the selection pair, so it is announced
    // with the status colours.
    statusMark_ = true;
  }
  MarkChanged();
}

void COptionColor::OnProjectColors() {
  Button(kApproved)->setEnabled(!useProject_->isChecked());
  Button(kReviewed)->setEnabled(!useProject_->isChecked());
  statusMark_ = true;
  MarkChanged();
}

bool COptionColor::OnApply() {
  // With no change or no session there is nothing to write; true lets the sheet go on to the next
  // page.
  if (!changed_ || !context_.session) return true;
  auto& map = context_.session->OptionMap;
  std::string flag;
  COptionBoolStr::ToString(useProject_->isChecked(), flag);
  map[kUseProjectColors] = flag;
  for (const TextColorRow& row : kTextColors) map[row.key] = LookOptionRules::ColorText(Button(row.id)->GetTextColor());
  // A colour equal to the system's is stored empty and keeps following it, even if the user picked
  // that very colour.
  map[kSelectedTextKey] = LookOptionRules::ColorOrEmpty(Button(kSelectedText)->GetTextColor(),
                                                        GetSysColorRef(SystemColor::ButtonText));
  map[kSelectedBackKey] = LookOptionRules::ColorOrEmpty(Button(kSelectedBack)->GetBkColor(),
                                                        GetSysColorRef(SystemColor::ButtonFace));
  map[kModifiedBackKey] = LookOptionRules::StoredModifiedBackground(Button(kModifiedBack)->GetBkColor());
  // Runs after the map is complete, as both calls work on the application settings written above.
  if (context_.data) {
    context_.data->SaveAppSettings();
    context_.data->LoadStatusColors();
  }
  // Sent last, so that views redraw with the new colours already in the map.
  if (statusMark_) SendOptionsHint(context_, kHintStatusColors);
  if (selectionMark_) SendOptionsHint(context_, kHintSelectionColors);
  changed_ = false;
  return true;
}

}  // namespace dorvane

#include "moc_optioncolor.cpp"
