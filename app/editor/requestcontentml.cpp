/*
 * Shows a requirement's primary fields above a splitter and one translation of them below it.
 * InitDialog measures the design layout, and ResizeControls later derives the field and pane
 * positions from those measurements and the splitter offset. translation_ holds the object whose
 * values the lower fields show; choosing another language first writes the fields into it and then
 * replaces it. Applying writes the primary fields first and the translation after them. loading_
 * keeps programmatic changes from being taken for edits or language choices.
 */
#include "editor/requestcontentml.h"

#include <QLabel>

#include "controls/colorcombobox.h"
#include "controls/xedit.h"
#include "controls/xrichedit.h"
#include "data/columns/multilanguagesettings.h"
#include "data/session.h"
#include "editor/editorcontroller.h"
#include "ui/splitter/splitterbar.h"

namespace dorvane {

namespace {

// The page as its template draws it, in pixels.
constexpr int kContentDesignWidth = 478;
constexpr int kContentDesignHeight = 362;
constexpr int kFieldHeight = 26;

// Vertical positions for the two templates. In kPlain the upper pane ends at 96 + 126 = 222, the
// splitter lies at 224 to 228, and the lower pane ends at 228 + 122 = 350, 12 above the page's
// bottom. The zero alias positions are not used, as that template creates no alias fields.
struct Layout {
  int secondSummaryY, aliasY, alias2Y, detailLabelY, paneY, paneH, splitterY, pane2Y, pane2H, minTop;
};
constexpr Layout kPlain{44, 0, 0, 74, 96, 126, 224, 228, 122, 140};
constexpr Layout kWithAlias{44, 80, 114, 146, 168, 86, 258, 264, 86, 190};

CXEdit* MakeEdit(QWidget* parent, const char* id, int y) {
  auto* edit = new CXEdit(parent);
  edit->setObjectName(id);
  edit->setGeometry(94, y, 372, kFieldHeight);
  return edit;
}

}  // namespace

CRequestContentML::CRequestContentML(int templateId, EditorController& editor, QWidget* parent)
    : DescriptionSheet(templateId, editor, parent) {
  m_strPageName = "ContentML";
  const bool withAlias = templateId == 383;
  const Layout& l = withAlias ? kWithAlias : kPlain;
  m_nSplitterMinTop = l.minTop;
  m_nSplitterMinBottom = 40;
  // The design size must be in force when InitDialog measures the children, because their fixed
  // coordinates are relative to it.
  resize(kContentDesignWidth, kContentDesignHeight);

  (new QLabel("Summary:", this))->setGeometry(12, 16, 80, 20);
  summary_ = MakeEdit(this, "1068", 12);
  languages_ = new CColorComboBox(this);
  languages_->setObjectName("1482");
  languages_->setGeometry(12, l.secondSummaryY, 74, kFieldHeight);
  summary2_ = MakeEdit(this, "1481", l.secondSummaryY);
  if (withAlias) {
    (new QLabel("Alias:", this))->setGeometry(12, l.aliasY + 4, 80, 20);
    alias_ = MakeEdit(this, "1469", l.aliasY);
    alias2_ = MakeEdit(this, "1470", l.alias2Y);
  }
  (new QLabel("Detail:", this))->setGeometry(12, l.detailLabelY, 80, 20);
  pane_ = new CXRichEditCtrl(Session(), this);
  pane_->setObjectName("1075");
  pane_->Create();
  pane_->setGeometry(12, l.paneY, 454, l.paneH);
  pane2_ = new CXRichEditCtrl(Session(), this);
  pane2_->setObjectName("1076");
  pane2_->Create();
  pane2_->setGeometry(12, l.pane2Y, 454, l.pane2H);
  placeholder_ = new QWidget(this);
  placeholder_->setObjectName(QString::number(kSplitterControlId));
  placeholder_->setGeometry(14, l.splitterY, 450, 4);
  placeholder_->hide();

  // Without an alias the last two entries are null, which Track skips. Both languages share the
  // change flags, so the first edit in either one notifies the editor.
  for (CXEdit* edit : {summary_, summary2_, alias_, alias2_}) Track(edit);
  Track(pane_);
  Track(pane2_);
  // The combo box also emits this signal when it is filled or set from code; the guard leaves
  // those cases to InitData, which loads the language itself.
  connect(languages_, &QComboBox::currentIndexChanged, this, [this] {
    if (!loading_) OnSelchangeLanguage();
  });
}

CRequestContentML::~CRequestContentML() = default;

void CRequestContentML::InitDialog() {
  CRequestSheet::InitDialog();
  const int w = width();
  const int h = height();
  // QRect::right() is left + width - 1, hence the extra 1. At the design size a field ends at 94 +
  // 372 - 1 = 465, giving a right margin of 478 - 465 - 1 = 12.
  fieldsRight_ = w - summary_->geometry().right() - 1;
  const QRect p = pane_->geometry();
  // Four separate numbers stored in a QRect, not a rectangle: left and top offsets, then the
  // distances to the right and bottom edges. For kPlain these are 12, 96, 12 and 362 - 221 - 1 =
  // 140.
  paneMargins_ = QRect(QPoint(p.left(), p.top()), QPoint(w - p.right() - 1, h - p.bottom() - 1));
  const QRect q = pane2_->geometry();
  pane2Left_ = q.left();
  // Measured from the bottom edge and therefore negative: for kPlain the top is 228 - 362 = -134
  // and the bottom 350 - 362 = -12.
  pane2Top_ = q.top() - h;
  pane2Bottom_ = q.bottom() + 1 - h;
  pane2Right_ = q.right() + 1 - w;
  UpdateFont();
  SetModifiedColors({summary_, summary2_, alias_, alias2_}, {pane_, pane2_});
  // Adding the first item to an empty combo box selects it and emits the change signal, which must
  // not start a language load here.
  loading_ = true;
  languages_->clear();
  if (const CMultiLanguageSettings* settings = Session().m_pMultiLanguageSettings.get())
    for (const std::string& language : settings->aSecondaryLangs) languages_->addItem(QString::fromStdString(language));
  loading_ = false;
  translation_.Reset();
  ResizeControls();
}

void CRequestContentML::ResizeControls() {
  CRequestSheet::ResizeControls();
  // A resize can arrive before InitDialog has taken the measurements; paneMargins_ is still null
  // then and the children keep their geometry.
  if (!pane_ || paneMargins_.isNull()) return;
  const int w = width();
  const int h = height();
  for (CXEdit* edit : {summary_, summary2_, alias_, alias2_}) {
    if (!edit) continue;
    const QRect g = edit->geometry();
    edit->setGeometry(g.left(), g.top(), std::max(0, w - fieldsRight_ - g.left()), g.height());
  }
  // Extra height goes to the upper pane, and a positive offset moves the boundary down. For kPlain
  // at height 462 and offset 0, the upper pane runs from 96 to 322 and the lower from 328 to 450;
  // offset 20 gives 342 and 348, keeping the gap of 6.
  const int pos = m_nSplitterPos;
  const int paneBottom = h - paneMargins_.bottom() + pos;
  pane_->setGeometry(paneMargins_.left(), paneMargins_.top(), std::max(0, w - paneMargins_.right() - paneMargins_.left()),
                     std::max(0, paneBottom - paneMargins_.top()));
  const int top = h + pane2Top_ + pos;
  const int bottom = h + pane2Bottom_;
  pane2_->setGeometry(pane2Left_, top, std::max(0, w + pane2Right_ - pane2Left_), std::max(0, bottom - top));
  update();
}

void CRequestContentML::OnSplitterMoved(int delta) {
  CRequestSheet::OnSplitterMoved(delta);
  update();
}

void CRequestContentML::SetReadOnly(bool readOnly) {
  summary_->SetReadOnly(readOnly);
  if (alias_) alias_->SetReadOnly(readOnly);
  pane_->SetReadOnly(readOnly);
  summary2_->SetReadOnly(readOnly);
  if (alias2_) alias2_->SetReadOnly(readOnly);
  pane2_->SetReadOnly(readOnly || IsNewRequirement());
}

void CRequestContentML::UpdateFont() {
  QFont font;
  if (!CreateDetailFont(Session(), font, 0)) return;
  pane_->SetFont(font, true);
  pane2_->SetFont(font, true);
}

void CRequestContentML::InitData() {
  loading_ = true;
  QFont font;
  const bool haveFont = CreateDetailFont(Session(), font, 0);
  if (languages_->count() > 0) languages_->setCurrentIndex(0);
  // Dropped before OnSelchangeLanguage runs; otherwise that call would first write the fields into
  // the translation object of the previously loaded requirement.
  translation_.Reset();
  valdo::com::ComPtr<tessaly::_Requirement> r = IsNewRequirement() ? nullptr : GetRequirement();
  LoadPrimary(r.Get(), haveFont ? &font : nullptr);
  if (!r) {
    summary2_->SetText(QString());
    if (alias2_) alias2_->SetText(QString());
    pane2_->SetRTFText(CXRichEditCtrl::TextFormat::PlainText, "");
  } else {
    // Called directly because the signal from setCurrentIndex is ignored while loading_ is set,
    // and is not emitted at all when the index was already 0.
    OnSelchangeLanguage();
  }
  const bool stored = static_cast<bool>(r);
  summary2_->setEnabled(stored);
  if (alias2_) alias2_->setEnabled(stored);
  pane2_->EnableWindow(stored);
  languages_->setEnabled(stored);
  if (haveFont) pane2_->SetFont(font, true);
  loading_ = false;
  modified_ = false;
  detailChanged_ = false;
}

void CRequestContentML::OnSelchangeLanguage() {
  valdo::com::ComPtr<tessaly::_Requirement> r = IsNewRequirement() ? nullptr : GetRequirement();
  if (!r) return;
  if (translation_) {
    // Has to happen while translation_ still refers to the old language, since the combo box
    // already shows the new one.
    SaveTranslation();
    summary2_->setModified(false);
    if (alias2_) alias2_->setModified(false);
    pane2_->SetModified(false);
  }
  // InitData calls this with loading_ already set; restoring the earlier value instead of clearing
  // it keeps the rest of that load guarded.
  const bool wasLoading = loading_;
  loading_ = true;
  translation_ = r->GetTXData(languages_->currentText().toStdString());
  if (translation_) {
    summary2_->SetText(QString::fromStdString(translation_->get_TXName()));
    // The modified marks come from the translation object's own flags, not from this filling, so
    // returning to a language shows the state its object recorded.
    summary2_->setModified(translation_->get_bNameModified());
    if (alias2_) {
      alias2_->SetText(QString::fromStdString(translation_->get_TXAlias()));
      alias2_->setModified(translation_->get_bAliasModified());
    }
    pane2_->SetRTFText(CXRichEditCtrl::TextFormat::Rtf, translation_->get_RTFEDTXNote());
    if (translation_->get_bNoteModified()) pane2_->SetModified(true);
  }
  loading_ = wasLoading;
}

// Writes the fields whether or not they changed, into the object only; it does nothing while no
// translation is loaded.
void CRequestContentML::SaveTranslation() {
  if (!translation_) return;
  translation_->put_TXName(summary2_->GetText().toStdString());
  if (alias2_) translation_->put_TXAlias(alias2_->GetText().toStdString());
  std::string rtf;
  pane2_->GetRTFText(CXRichEditCtrl::TextFormat::Rtf, rtf);
  translation_->put_RTFEDTXNote(rtf);
}

bool CRequestContentML::OnApply(bool silent) {
  valdo::com::ComPtr<tessaly::_Requirement> r = GetRequirement();
  if (!r) return false;
  // A refused summary or failed detail returns here, before the translation object is touched.
  if (!ApplyPrimary(*r, silent)) return false;
  if (!IsNewRequirement()) SaveTranslation();
  return true;
}

}  // namespace dorvane

#include "moc_requestcontentml.cpp"
