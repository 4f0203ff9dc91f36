/*
 * Gives the editor's pages their common behaviour: a movable bar between two panes, the entry
 * buttons, stored widths and positions, keyboard commands, and the loading of a requirement's
 * detail into a rich text pane. Requests about the requirement or the editor's state are passed on
 * to the EditorController. For a split page the order matters: SplitInto leaves a hidden
 * placeholder, InitDialog replaces it with the real bar, and from then on each resize or drag goes
 * through ResizeControls, which does nothing while there is no bar.
 */
#include "editor/requestsheet.h"

#include <algorithm>
#include <optional>

#include <QAbstractButton>
#include <QAction>
#include <QFont>
#include <QKeyEvent>
#include <QResizeEvent>

#include "controls/xrichedit.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "editor/editorcontroller.h"
#include "editor/listpageentrystate.h"
#include "platform/rtf/error.h"
#include "platform/rtf/reader.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/profile.h"
#include "ui/richtext/richtexteditor.h"
#include "ui/splitter/splitterbar.h"
#include "editor/editorids.h"

namespace dorvane {

namespace {

using editorids::kDiscardQuestion;

// Controls are found by their object name, which is the ID in decimal. The result is null on a
// page without that button, so callers have to test it.
QAbstractButton* Button(const QWidget& page, int id) {
  return page.findChild<QAbstractButton*>(QString::number(id));
}

}  // namespace

CRequestSheet::CRequestSheet(int templateId, const QString& caption, EditorController& editor, QWidget* parent)
    : QWidget(parent), editor_(editor), templateId_(templateId) {
  setWindowTitle(caption);
  setObjectName(QString::number(templateId));
}

CRequestSheet::~CRequestSheet() = default;

CDorvaneData& CRequestSheet::Data() const { return editor_.Data(); }
const DorvaneSession& CRequestSheet::Session() const { return editor_.Session(); }

void CRequestSheet::InitDialog() {
  QWidget* placeholder = findChild<QWidget*>(QString::number(kSplitterControlId), Qt::FindDirectChildrenOnly);
  // The new bar takes over the placeholder's object name, so a second call finds the bar itself
  // and this test leaves it alone.
  if (placeholder && !qobject_cast<valdo::ui::SplitterBar*>(placeholder)) {
    const QRect r = placeholder->geometry();
    const QRect client = rect();
    placeholder->setObjectName(QString());
    placeholder->hide();
    m_wndSplitter = new valdo::ui::SplitterBar(this);
    m_wndSplitter->setObjectName(QString::number(kSplitterControlId));
    m_wndSplitter->setGeometry(r.left(), r.top(), r.width(), std::max(r.height(), 4));
    // No travel is allowed until ResizeControls has worked out the real range.
    m_wndSplitter->SetRange(0, 0);
    m_wndSplitter->show();
    m_nSplitterLeft = r.left() - client.left();
    // Both side margins are kept relative to the page's edges, so the page must still have its
    // design size here. At a width of 600, a bar from 9 to 591 gives left 9 and right -9; at 800,
    // ResizeControls then makes it 782 wide. The + 1 is there because QRect::right() is the last
    // pixel inside.
    m_nSplitterRight = r.right() + 1 - (client.right() + 1);
    m_nSplitterHeight = m_wndSplitter->height();
    // With anchor 1 the top is counted from the bottom edge and is negative: a bar at 300 on a
    // page 400 high gives -100.
    m_nSplitterTop = m_nSplitterAnchor == 1 ? r.top() - (client.bottom() + 1) : r.top() - client.top();
    connect(m_wndSplitter, &valdo::ui::SplitterBar::moved, this, [this](int delta) {
      OnSplitterMoved(delta);
      ResizeControls();
    });
  }
  if (!m_strPageName.empty()) m_nSplitterPos = GetSettingInt(SplitterSettingKey(m_strPageName));
}

void CRequestSheet::ResizeControls() {
  if (!m_wndSplitter) return;
  SplitterTemplate t{m_nSplitterTop, m_nSplitterAnchor, m_nSplitterMinTop, m_nSplitterMinBottom};
  const QRect client = rect();
  SplitterPlacement p = PlaceSplitter(t, client.height(), m_nSplitterPos);
  // The offset that was really placed is written back, so the next drag adds its delta to what is
  // on screen.
  m_nSplitterPos = p.offset;
  const int x = m_nSplitterLeft + client.left();
  m_wndSplitter->setGeometry(x, p.y, m_nSplitterRight + client.right() + 1 - x, m_nSplitterHeight);
  m_wndSplitter->SetRange(p.maxUp, p.maxDown);
  m_wndSplitter->update();
  const int belowTop = p.y + m_nSplitterHeight;
  // The panes share what the bar leaves over. With the bar at 200, 6 high, on a page 500 high, the
  // upper pane gets 200 and the lower one 294 from 206 on; neither goes below 0.
  if (splitAbove_) splitAbove_->setGeometry(client.left(), client.top(), client.width(), std::max(0, p.y - client.top()));
  if (splitBelow_)
    splitBelow_->setGeometry(client.left(), belowTop, client.width(), std::max(0, client.bottom() + 1 - belowTop));
}

void CRequestSheet::SplitInto(QWidget* above, QWidget* below, QSize design, int barTop) {
  splitAbove_ = above;
  splitBelow_ = below;
  // The placeholder's geometry is only meaningful against this size, from which InitDialog takes
  // the margins.
  resize(design);
  constexpr int kInset = 9, kBarHeight = 6;
  auto* placeholder = new QWidget(this);
  placeholder->setObjectName(QString::number(kSplitterControlId));
  placeholder->setGeometry(kInset, barTop, design.width() - 2 * kInset, kBarHeight);
  placeholder->hide();
}

void CRequestSheet::OnSplitterMoved(int delta) {
  m_nSplitterPos += delta;
  if (!m_strPageName.empty()) WriteSettingInt(SplitterSettingKey(m_strPageName), m_nSplitterPos);
}

void CRequestSheet::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ResizeControls();
}

void CRequestSheet::SetEntriesReadOnly(bool readOnly) {
  m_bEntriesReadOnly = readOnly;
  if (QAbstractButton* update = Button(*this, kEntryUpdateButton)) update->setEnabled(!readOnly);
  // Delete goes off in both cases; SetEntryButtons decides when it is available again.
  if (QAbstractButton* remove = Button(*this, kEntryDeleteButton)) remove->setEnabled(false);
}

void CRequestSheet::SetEntryButtons(int mode) {
  QAbstractButton* newButton = Button(*this, kEntryNewButton);
  QAbstractButton* update = Button(*this, kEntryUpdateButton);
  QAbstractButton* remove = Button(*this, kEntryDeleteButton);
  if (!newButton || !update || !remove) return;
  const EntryButtonState state = EntryButtonsFor(mode, m_bEntriesReadOnly);
  newButton->setText(QString::fromStdString(ResourceString(state.newText)));
  update->setText(QString::fromStdString(ResourceString(state.updateText)));
  remove->setEnabled(state.deleteEnabled);
}

bool CRequestSheet::ConfirmDiscardEntry() {
  // True means the caller may go on. The question is asked only when an editable entry has changes
  // to lose.
  if (m_bEntriesReadOnly || !m_bEntryModified) return true;
  return AskDiscardEntry();
}

bool CRequestSheet::AskDiscardEntry() {
  using namespace valdo::win;
  // The second button, No, is the default, so a hasty Enter keeps the entry.
  return ShowMessageBox(ResourceString(kDiscardQuestion), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

int CRequestSheet::LoadColumnWidth(const std::string& listName, int column) const {
  return GetSettingInt(ColumnWidthSettingKey(listName, column));
}

void CRequestSheet::SaveColumnWidth(const std::string& listName, int column, int width) const {
  WriteSettingInt(ColumnWidthSettingKey(listName, column), width);
}

// A missing key reads as 0, so callers cannot tell it from a stored 0.
int CRequestSheet::GetSettingInt(const std::string& key) { return GetProfileInt(kSettingsSection, key, 0); }

void CRequestSheet::WriteSettingInt(const std::string& key, int value) {
  WriteProfileInt(kSettingsSection, key, value);
}

valdo::com::ComPtr<tessaly::_Requirement> CRequestSheet::GetRequirement() const { return editor_.GetRequirement(); }

bool CRequestSheet::IsNewRequirement() const { return editor_.IsNewRequirement(); }

valdo::com::ComPtr<tessaly::_AutoIDCounter> CRequestSheet::GetAutoIDCounter() const {
  return editor_.GetAutoIDCounter();
}

std::string CRequestSheet::GetPackageIDPrefix(tessaly::_Requirement* requirement) const {
  // The namespace is needed: inside the class the bare name would find this method and not the
  // free function.
  return dorvane::GetPackageIDPrefix(editor_.Data(), editor_.Session(), requirement, editor_.GetParentTLAID());
}

void CRequestSheet::ActivatePage() { editor_.ShowSheet(this); }

void CRequestSheet::SetEditorReadOnly(bool readOnly) { editor_.SetReadOnly(readOnly); }

void CRequestSheet::NotifyModified() { editor_.SetModified(true); }

uint32_t CRequestSheet::EditorAccelerator(int key, Qt::KeyboardModifiers modifiers) {
  // Table 293.
  if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) != Qt::ControlModifier) return 0;
  if (key == Qt::Key_N) return 32800;
  if (key == Qt::Key_U) return 32914;
  // Qt numbers the function keys in sequence: F1 gives 30020, F3 30022 and F10 30029.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F10) return 30020 + static_cast<uint32_t>(key - Qt::Key_F1);
  return 0;
}

bool CRequestSheet::TranslateEditorKey(QKeyEvent& event) {
  const bool ctrl = event.modifiers() & Qt::ControlModifier;
  // Qt reports Tab with Shift as Key_Backtab, so both keys are tested.
  if (ctrl && (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab)) {
    const bool backwards = event.key() == Qt::Key_Backtab || (event.modifiers() & Qt::ShiftModifier);
    editor_.MoveToAdjacentPage(backwards);
    return true;
  }
  const uint32_t command = EditorAccelerator(event.key(), event.modifiers());
  if (command == 0) return false;
  QWidget* top = window();
  QAction* action = top ? top->findChild<QAction*>("cmd" + QString::number(command)) : nullptr;
  if (!action) return false;
  // A disabled command still uses up its key; only a command with no action in the window lets the
  // key go on.
  if (action->isEnabled()) action->trigger();
  return true;
}

void CRequestSheet::keyPressEvent(QKeyEvent* event) {
  if (TranslateEditorKey(*event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

namespace {

// The RTF detail read, when it is RTF; hasText true only when it surely has text: more than
// one paragraph (a line break in plain text), or words in its one paragraph. The plain form of
// a note is empty only where its RTF form reads as no text.
std::optional<valdo::rtf::Document> ReadRtfDetail(const std::string& rtf, bool& hasText) {
  hasText = false;
  if (!valdo::rtf::LooksLikeRtf(rtf)) return std::nullopt;
  try {
    valdo::rtf::Document doc = valdo::rtf::ReadRtf(rtf);
    // A picture alone does not count as text, nor does a single block that is no paragraph;
    // SetDetail then asks for the plain form. Two empty paragraphs do count.
    const auto* para = doc.blocks.size() == 1 ? std::get_if<valdo::rtf::Paragraph>(&doc.blocks.front()) : nullptr;
    hasText = doc.blocks.size() > 1 ||
              (para && std::any_of(para->runs.begin(), para->runs.end(),
                                   [](const valdo::rtf::Run& run) { return !run.picture && !run.text.empty(); }));
    return doc;
  } catch (const valdo::rtf::RtfError&) {
    return std::nullopt;
  }
}

}  // namespace

void CRequestSheet::SetDetail(CXRichEditCtrl& pane, tessaly::_Requirement& requirement, const QFont* font,
                              const DorvaneSession& session) {
  using Format = CXRichEditCtrl::TextFormat;
  const bool useExFormat = session.bUseExFormat != 0;
  // With a font the RTF detail is read here rather than by the pane, and tells whether the
  // detail has text: the plain form need not be converted for that as well.
  const bool readHere = font && pane.Editor() && !font->family().isEmpty();
  DetailSources sources = ReadDetailSources(requirement, useExFormat, readHere);
  std::vector<DetailStep> steps = PlanDetail(sources, useExFormat, font);
  std::string source = DetailContentSource(steps, font);
  // A pane that shows this very detail, untouched since, is not built again.
  auto shownAlready = [&] {
    // The source is captured by reference, so the second call below compares the text of the new
    // plan.
    if (!pane.Editor() || pane.ContentSource() != source) return false;
    pane.RestartAsLoaded();
    pane.SetModified(false);
    return true;
  };
  if (shownAlready()) return;
  std::optional<valdo::rtf::Document> read;
  if (!sources.detailTextRead) {
    bool hasText = false;
    read = ReadRtfDetail(sources.rtfEdDetail, hasText);
    // Without sure text the plain form has to decide. The plan and its source are made again with
    // it, and the document already read is dropped if the new plan no longer starts with RTF.
    if (!hasText) {
      sources.detailText = requirement.get_DetailText();
      sources.detailTextRead = true;
      steps = PlanDetail(sources, useExFormat, font);
      source = DetailContentSource(steps, font);
      if (shownAlready()) return;
      if (steps[0].kind != DetailStep::LoadRtf) read.reset();
    }
  }
  const bool oneText = steps[0].kind == DetailStep::LoadRtf &&
                       (steps.size() == 1 || (steps.size() == 2 && steps[1].kind == DetailStep::ApplyFont));
  if (read && oneText && steps.size() == 2) {
    // Hands over the document already read, so the RTF is not parsed a second time.
    pane.LoadDetail(std::move(*read), *font);
  } else if (oneText) {
    // Built with its font at once, or not at all when the pane shows it already.
    pane.LoadDetail(steps[0].text, steps.size() == 2 ? font : nullptr);
  } else {
    // The detail's steps are laid out once, after the last.
    std::optional<valdo::ui::RichTextEditor::LayoutDeferred> deferred;
    if (pane.Editor()) deferred.emplace(*pane.Editor());
    for (const DetailStep& step : steps) {
      switch (step.kind) {
        case DetailStep::LoadRtf: pane.SetDetail(Format::Rtf, step.text); break;
        case DetailStep::InsertRtf:
          if (pane.Editor()) pane.Editor()->InsertRtf(step.text);
          break;
        case DetailStep::Plain: pane.SetDetail(Format::PlainText, step.text); break;
        // The font is dereferenced here, so a plan may hold this step only when a font was given.
        case DetailStep::ApplyFont: pane.ApplyDetailFont(*font); break;
      }
    }
  }
  // Recorded after the loading, so that the next call with the same detail can stop at
  // shownAlready.
  pane.SetContentSource(std::move(source));
  pane.SetModified(false);
}

}  // namespace dorvane

#include "moc_requestsheet.cpp"
