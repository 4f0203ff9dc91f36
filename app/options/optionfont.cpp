/*
 * Edits the look of the main window and the fonts of the views. OnInitPage copies the stored
 * options into the look box and into one FontField per font; from then on the page works on these
 * copies. SelectFont changes a single copy, and OnApply writes them all back to the session's
 * option map, saves and tells the program. The flag changed_ links these steps: it is set by a
 * user's choice, and without it OnApply writes nothing.
 */
#include "options/optionfont.h"

#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "controls/nametables.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "options/lookoptionrules.h"
#include "options/optiontexts.h"

namespace dorvane {

namespace {
constexpr int kHintFonts = 14;

// Keys of the settings, part of the stored settings; edit and button ids; the label.
struct FontRow {
  // The face is stored under this key itself, the style and size under the key with a suffix:
  // FontTree, FontTreeStyle, FontTreeSize.
  const char* key;
  const char* edit;
  const char* button;
  const char* label;
  bool printer;
};
// The rows must stay in the order of the enum Font, because both this table and fonts_ are indexed
// by it: kPrint is 3 and must find FontPrint.
constexpr FontRow kFontRows[] = {
    {"FontTree", "1142", "1045", "Tree:", false},
    {"FontList", "1143", "1050", "List:", false},
    {"FontMatrix", "1145", "1061", "Matrix:", false},
    {"FontPrint", "1153", "1176", "Printed Document:", true},
    {"FontReqDetail", "1156", "1301", "Requirements\nDetail:", false},
    {"FontDetail", "1157", "1302", "Comments:", false},
};
constexpr const char* kLookKey = "AppLookStyle";

std::optional<QFont> ChooseFont(const OptionContext& context, const QFont& initial, bool printer, QWidget* parent) {
  if (context.chooseFont) return context.chooseFont(initial, printer, parent);
  bool ok = false;
  QFont chosen = QFontDialog::getFont(&ok, initial, parent, QString(), QFontDialog::FontDialogOptions());
  if (!ok) return std::nullopt;
  return chosen;
}
}  // namespace

COptionFont::COptionFont(const OptionContext& context, QWidget* parent)
    : OptionPage(tr("App. Look"), parent), context_(context) {
  setObjectName("AppLook");
}

void COptionFont::MakeWidgets() {
  auto* grid = new QGridLayout(this);
  look_ = new QComboBox(this);
  look_->setObjectName("1476");
  grid->addWidget(new QLabel(tr("Style:"), this), 0, 0);
  grid->addWidget(look_, 0, 1, 1, 2);
  for (int i = 0; i < kFontCount; ++i) {
    const FontRow& row = kFontRows[i];
    FontField& field = fonts_[static_cast<size_t>(i)];
    field.edit = new QLineEdit(this);
    field.edit->setObjectName(row.edit);
    // The text changes only through the page, so the label and the FontField behind it stay in
    // step.
    field.edit->setReadOnly(true);
    field.edit->setBackgroundRole(QPalette::Button);
    field.button = new QPushButton(tr("Select"), this);
    field.button->setObjectName(row.button);
    grid->addWidget(new QLabel(tr(row.label), this), i + 1, 0);
    grid->addWidget(field.edit, i + 1, 1);
    grid->addWidget(field.button, i + 1, 2);
    connect(field.button, &QPushButton::clicked, this, [this, i] { SelectFont(static_cast<Font>(i)); });
  }
  // The fonts take grid rows 1 to 6; the empty row 7 takes the spare height and keeps them
  // together at the top.
  grid->setRowStretch(kFontCount + 1, 1);
  // The signal activated comes only from the user, so filling the box in OnInitPage does not count
  // as a change.
  connect(look_, &QComboBox::activated, this, &COptionFont::MarkChanged);
}

void COptionFont::OnInitPage() {
  const DorvaneSession* s = context_.session;
  auto option = [s](const std::string& key) { return s ? s->Option(key) : std::string(); };
  QStringList looks;
  for (const char* name : AppLookStyleNames)
    if (*name) looks << name;
  // After sorting, an index in the box no longer matches the table of names, so the look is found
  // and stored by its text.
  looks.sort();
  look_->clear();
  look_->addItems(looks);
  look_->setCurrentIndex(look_->findText(Q(LookOptionRules::ShownLook(option(kLookKey)))));
  for (int i = 0; i < kFontCount; ++i) {
    FontField& field = fonts_[static_cast<size_t>(i)];
    const std::string key = kFontRows[i].key;
    field.face = option(key);
    field.style = option(key + "Style");
    field.size = LookOptionRules::FontSize(option(key + "Size"));
    field.edit->setText(Q(LookOptionRules::FontLabel(field.face, field.size)));
  }
  changed_ = false;
}

void COptionFont::MarkChanged() {
  changed_ = true;
  SetModified();
}

void COptionFont::SelectFont(Font font) {
  FontField& field = fonts_[font];
  QFont initial(Q(field.face));
  // Qt accepts only point sizes above zero; otherwise the font keeps its default size.
  if (field.size > 0) initial.setPointSize(field.size);
  if (!field.style.empty()) initial.setStyleName(Q(field.style));
  std::optional<QFont> chosen = ChooseFont(context_, initial, kFontRows[font].printer, this);
  if (!chosen) return;
  field.face = S(chosen->family());
  field.size = LookOptionRules::KeptPoints(chosen->pointSizeF());
  field.style = S(chosen->styleName());
  field.edit->setText(Q(LookOptionRules::FontLabel(field.face, field.size)));
  MarkChanged();
}

bool COptionFont::OnApply() {
  if (!changed_ || !context_.session) return true;
  auto& map = context_.session->OptionMap;
  map[kLookKey] = S(look_->currentText());
  // All fonts are written, even when only one was chosen; the others get back the values read in
  // OnInitPage.
  for (int i = 0; i < kFontCount; ++i) {
    const FontField& field = fonts_[static_cast<size_t>(i)];
    const std::string key = kFontRows[i].key;
    map[key] = field.face;
    map[key + "Style"] = field.style;
    map[key + "Size"] = std::to_string(field.size);
  }
  if (context_.data) context_.data->SaveAppSettings();
  // The look is read from the option map, so this call must follow the writing of AppLookStyle
  // above.
  if (context_.applyLook) context_.applyLook();
  SendOptionsHint(context_, kHintFonts);
  changed_ = false;
  return true;
}

}  // namespace dorvane

#include "moc_optionfont.cpp"
