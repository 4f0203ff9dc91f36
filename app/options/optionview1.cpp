/*
 * Loads and applies a settings page whose values live in three places: the session's option map,
 * the modelling tool's registry key and the program's own profile. Widgets are made first, then
 * filled, and user actions from then on mark the page as changed. Apply writes the three stores in
 * turn, then tells the user about a needed restart or reload and sends the attribute hint if a
 * related flag was clicked. Table rows and flag boxes share one index.
 */
#include "options/optionview1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <array>

#include "controls/colorstatic.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "options/optionboolstr.h"
#include "options/optiontexts.h"
#include "platform/text/utf.h"
#include "platform/win/registry.h"
#include "shell/messagebox.h"
#include "shell/profile.h"
#include "shell/toolinstallation.h"
#include "shell/tracelog.h"

namespace dorvane {

namespace reg = valdo::win::registry;
using valdo::win::Hive;

namespace {
constexpr int kHintAttributeDisplay = 16;
constexpr uint32_t kMsgRestart = 589, kMsgReload = 590, kTextReload = 438, kTextRestart = 463;
// These ids are looked up through Box and used without a null check, so each must keep its row in
// the table below.
constexpr int kListForm = 1283, kOrderMatchesList = 1292, kOtherAttributes = 1402, kExclusiveLock = 1459;
// Stored names: the tool's options and the program's layout value.
constexpr const char* kAuthor = "AUTHOR";
constexpr const char* kStatusAsColor = "STATUS_AS_COLOR";
// The spelling is the stored name; a corrected one would no longer find values already saved.
constexpr const char* kThreePane = "ThreePain";

// Shared by all instances of the page, so a page opened later still shows the restart reason.
bool colorRestartMark = false;

struct View1Flag {
  int id;
  const char* caption;
  const char* key;
  bool fallback;
  bool attributeDisplay;
};
// In the order they are written.
constexpr View1Flag kView1Flags[] = {
    {1307, "Allow more than one instance to run at the same time", "AllowMulti", false, false},
    {1362, "Open All Requirement List at Project Open", "ListOpenAtProjectOpen", false, false},
    {1283, "Display Attributes by List Form", "ViewMode2", false, true},
    {1292, "Adjust Attributes Order to the Active List", "AttributeOrderMatchListOrder", false, true},
    {1402, "Display Attributes (Src/Dest Req ID, Num. of) in Attrs Tab", "DispETCAttrsInAttrtab", false, true},
    {1309, "Show in List place", "MapViewInList", false, false},
    {1471, "Colored Reconsider Requirements", "MapColoredReconsiderReq", true, false},
    {1323, "Show package name", "MapViewPackageName", true, false},
    {1425, "Show UMLItems", "MapViewUMLItems", false, false},
    {1472, "Show Requirements In Trash Package", "MapViewReqInTrash", false, false},
    {1383, "Word Wrap at multiline fields", "WordWrap", true, true},
    {1459, "Exclusive Lock: Change when selecting requirement", "ExclusiveLockAtSelect", false, false},
    {1470, "Display Alias on requirement Summary/Description tabs", "ViewAlias", true, true},
};
// The order must match the items added to the direction box, because the list position is the
// index here: 1 is "DEST".
constexpr std::array<const char*, 3> kDirections{"BOTH", "DEST", "SRC"};
// Same order as the items of the layout box. kLeft below is an index into this array and must move
// with "LEFT".
constexpr std::array<const char*, 4> kLayouts{"UP", "DOWN", "LEFT", "RIGHT"};
constexpr int kLeft = 2;

template <size_t N>
int PositionOf(const std::array<const char*, N>& texts, const std::string& stored, int fallback) {
  // Letter case is ignored: "dest" gives 1 among the directions, while an unknown text gives the
  // caller's fallback.
  for (size_t i = 0; i < N; ++i)
    if (valdo::text::EqualsNoCase(stored, texts[i])) return static_cast<int>(i);
  return fallback;
}

std::string ToolOptionsKey() { return ToolInstallation::Instance().ToolOptionsKey(); }
}  // namespace

// The position must be 0 to 2. Nothing is checked here, so a combo box's -1 for no selection has
// to be replaced by the caller.
std::string MapDirectionText(int position) { return kDirections[static_cast<size_t>(position)]; }
int MapDirectionPosition(const std::string& stored) { return PositionOf(kDirections, stored, 0); }
// The position must be 0 to 3, unchecked as above.
std::string MapLayoutText(int position) { return kLayouts[static_cast<size_t>(position)]; }
int MapLayoutPosition(const std::string& stored) { return PositionOf(kLayouts, stored, kLeft); }

void COptionView1::ForgetColorRestart() { colorRestartMark = false; }

COptionView1::COptionView1(const OptionContext& context, QWidget* parent)
    : OptionPage(tr("View1"), parent), context_(context) {
  setObjectName("View1");
}

QCheckBox* COptionView1::Box(int id) const {
  // These two boxes are stored outside the option map, so they have no table row and need their
  // own cases.
  if (id == 1311) return threePane_;
  if (id == 1315) return coloring_;
  for (size_t i = 0; i < boxes_.size(); ++i)
    if (kView1Flags[i].id == id) return boxes_[i];
  return nullptr;
}

QLabel* COptionView1::ReasonLabel(int id) const {
  switch (id) {
    case 1316: return reload_;
    case 1317: return restart_;
    case 1319: return colorRestart_;
    default: return nullptr;
  }
}

// The reasons' text colour, as a COLORREF (0x00BBGGRR).
constexpr COLORREF kReasonRed = 0x0000FF;

void COptionView1::MakeWidgets() {
  // Each label starts hidden and empty; UpdateRestartLabels gives it a text and shows it when its
  // reason applies.
  auto reason = [this](const char* id) {
    auto* label = new CColorStatic(QString(), this);
    label->setObjectName(id);
    label->SetTextColor(kReasonRed);
    label->hide();
    return label;
  };
  currentUser_ = new QLineEdit(this);
  currentUser_->setObjectName("1313");
  currentUser_->setReadOnly(true);
  currentUser_->setBackgroundRole(QPalette::Button);
  defaultUser_ = new QLineEdit(this);
  defaultUser_->setObjectName("1312");
  threePane_ = new QCheckBox(tr("Always Display Requirement"), this);
  threePane_->setObjectName("1311");
  coloring_ = new QCheckBox(tr("Colored by requirement status"), this);
  coloring_->setObjectName("1315");
  direction_ = new QComboBox(this);
  direction_->setObjectName("1473");
  direction_->addItems({tr("Both"), tr("Destination Requirements"), tr("Source Requirements")});
  layout_ = new QComboBox(this);
  layout_->setObjectName("1474");
  layout_->addItems({tr("Up"), tr("Down"), tr("Left"), tr("Right")});
  reload_ = reason("1316");
  restart_ = reason("1317");
  colorRestart_ = reason("1319");
  for (const View1Flag& row : kView1Flags) {
    auto* box = new QCheckBox(tr(row.caption), this);
    box->setObjectName(QString::number(row.id));
    boxes_.push_back(box);
    // The flag is captured by value because the handler runs long after the loop's row reference
    // has ended. UpdateEnabled runs on every click, since the list-form box governs two others.
    connect(box, &QCheckBox::clicked, this, [this, attribute = row.attributeDisplay] {
      if (attribute) attributeMark_ = true;
      UpdateEnabled();
      MarkChanged();
    });
  }

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(tr("Current UserName:"), this), 0, 0);
  grid->addWidget(currentUser_, 0, 1);
  grid->addWidget(new QLabel(tr("Default UserName:"), this), 1, 0);
  grid->addWidget(defaultUser_, 1, 1);
  grid->addWidget(reload_, 1, 2);
  grid->addWidget(threePane_, 2, 0, 1, 2);
  grid->addWidget(restart_, 2, 2);
  // The thirteen flags take grid rows 3 to 15, which puts the colouring box and its reason in row
  // 16, the direction in 17 and the layout in 18.
  int row = 3;
  for (QCheckBox* box : boxes_) grid->addWidget(box, row++, 0, 1, 2);
  grid->addWidget(coloring_, row, 0, 1, 2);
  grid->addWidget(colorRestart_, row++, 2);
  grid->addWidget(new QLabel(tr("Direction:"), this), row, 0);
  grid->addWidget(direction_, row++, 1);
  grid->addWidget(new QLabel(tr("Layout:"), this), row, 0);
  grid->addWidget(layout_, row++, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();

  connect(threePane_, &QCheckBox::clicked, this, [this] {
    // Compared with the layout in the context, not with the last click, so ticking the box and
    // clearing it again withdraws the restart.
    restartPending_ = threePane_->isChecked() != context_.threePane;
    UpdateEnabled();
    MarkChanged();
  });
  connect(coloring_, &QCheckBox::clicked, this, [this] {
    // Once set, the mark stays: with a stored 0, ticking the box sets it and clearing the box does
    // not take it back.
    if (!colorRestartMark) colorRestartMark = (coloring_->isChecked() ? 1u : 0u) != storedColoring_;
    MarkChanged();
  });
  // textEdited is emitted for typing and not for setText, so filling in the stored name does not
  // count as an edit.
  connect(defaultUser_, &QLineEdit::textEdited, this, [this] {
    userNameEdited_ = true;
    MarkChanged();
  });
  connect(direction_, &QComboBox::activated, this, &COptionView1::MarkChanged);
  connect(layout_, &QComboBox::activated, this, &COptionView1::MarkChanged);
}

void COptionView1::OnInitPage() {
  const DorvaneSession* s = context_.session;
  // No session and a missing key both give nullopt, so callers supply the default in one place.
  auto option = [s](const char* key) -> std::optional<std::string> {
    if (!s) return std::nullopt;
    auto it = s->OptionMap.find(key);
    if (it == s->OptionMap.end()) return std::nullopt;
    return it->second;
  };
  for (size_t i = 0; i < boxes_.size(); ++i) {
    auto value = option(kView1Flags[i].key);
    boxes_[i]->setChecked(value ? COptionBoolStr::IsTrue(*value) : kView1Flags[i].fallback);
  }
  direction_->setCurrentIndex(MapDirectionPosition(option("MapDirection").value_or("BOTH")));
  layout_->setCurrentIndex(MapLayoutPosition(option("MapLayout").value_or("LEFT")));
  const std::string toolKey = ToolOptionsKey();
  // Without the tool's key the name stays empty and the colouring counts as 0, which leaves its
  // box cleared.
  if (reg::KeyExists(Hive::CurrentUser, toolKey)) {
    defaultUser_->setText(Q(reg::GetString(Hive::CurrentUser, toolKey, kAuthor).value_or("")));
    storedColoring_ = reg::GetDword(Hive::CurrentUser, toolKey, kStatusAsColor).value_or(0);
  }
  coloring_->setChecked(storedColoring_ != 0);
  if (s) currentUser_->setText(Q(s->m_strLoginUserName));
  threePane_->setChecked(GetProfileInt(kSettingsSection, kThreePane, 0) != 0);
  // A saved layout that differs from the context's shows the restart reason as soon as the page
  // opens, before any click.
  restartPending_ = threePane_->isChecked() != context_.threePane;
  // Must follow the setChecked calls, as it reads the boxes to decide which others are enabled.
  UpdateEnabled();
  UpdateRestartLabels();
}

void COptionView1::UpdateEnabled() {
  // The order and other-attributes boxes depend on the list form, the exclusive lock on the
  // three-pane box. Disabling leaves the check state alone, so apply still saves it.
  bool listForm = Box(kListForm)->isChecked();
  Box(kOrderMatchesList)->setEnabled(listForm);
  Box(kOtherAttributes)->setEnabled(listForm);
  Box(kExclusiveLock)->setEnabled(threePane_->isChecked());
}

void COptionView1::UpdateRestartLabels() {
  auto show = [](QLabel* label, bool on, uint32_t text) {
    label->setText(on ? Q(OptionText(text)) : QString());
    label->setVisible(on);
  };
  // The reload flag belongs to the context's owner and may be absent, hence the null test before
  // reading it.
  show(reload_, context_.reloadPending && *context_.reloadPending, kTextReload);
  show(restart_, restartPending_, kTextRestart);
  show(colorRestart_, colorRestartMark, kTextRestart);
}

void COptionView1::MarkChanged() {
  changed_ = true;
  SetModified();
}

bool COptionView1::OnApply() {
  // Without a session nothing at all is written, neither registry nor profile, and the apply still
  // counts as successful.
  if (!changed_ || !context_.session) return true;
  auto& map = context_.session->OptionMap;
  for (size_t i = 0; i < boxes_.size(); ++i) {
    std::string text;
    COptionBoolStr::ToString(boxes_[i]->isChecked(), text);
    map[kView1Flags[i].key] = text;
  }
  // currentIndex is -1 when nothing is selected; max turns that into 0, "BOTH", and the next line
  // turns it into "LEFT".
  map["MapDirection"] = MapDirectionText(std::max(0, direction_->currentIndex()));
  map["MapLayout"] = MapLayoutText(layout_->currentIndex() < 0 ? kLeft : layout_->currentIndex());
  if (context_.data) context_.data->SaveAppSettings();
  const std::string toolKey = ToolOptionsKey();
  if (reg::KeyExists(Hive::CurrentUser, toolKey)) {
    // Each write has its own try block, so a failed name does not stop the colouring from being
    // written. A failure is only traced and the apply goes on.
    try {
      reg::SetString(Hive::CurrentUser, toolKey, kAuthor, S(defaultUser_->text()));
    } catch (const std::exception&) {
      TraceLog("COptionView1::OnApply AUTHOR write error\n");
    }
    try {
      reg::SetDword(Hive::CurrentUser, toolKey, kStatusAsColor, coloring_->isChecked() ? 1 : 0);
    } catch (const std::exception&) {
      TraceLog("COptionView1::OnApply STATUS_AS_COLOR write error\n");
    }
  }
  WriteProfileInt(kSettingsSection, kThreePane, threePane_->isChecked() ? 1 : 0);
  // Set before UpdateRestartLabels below, which reads this flag to show or hide the reload reason.
  if (context_.reloadPending) *context_.reloadPending = userNameEdited_;
  if (restartPending_ || userNameEdited_ || colorRestartMark) {
    // A restart outranks a reload: with both the user name and the three-pane box changed, only
    // message 589 appears.
    ShowMessageBox(OptionText(restartPending_ || colorRestartMark ? kMsgRestart : kMsgReload),
                   valdo::win::MB_OK | valdo::win::MB_ICONINFORMATION);
    UpdateRestartLabels();
  }
  if (attributeMark_) SendOptionsHint(context_, kHintAttributeDisplay);
  changed_ = false;
  return true;
}

}  // namespace dorvane

#include "moc_optionview1.cpp"
