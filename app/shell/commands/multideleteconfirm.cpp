/*
 * Asks about one element of a multiple delete and gives two answers: DoModal returns whether to
 * delete this element, and GetChoice tells how to treat the rest of the series. The labels start
 * empty, so SetMessageTexts has to run before DoModal, and GetChoice means something only after
 * it.
 */
#include "shell/commands/multideleteconfirm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/win/message_box.h"
#include "resources/stringtable.h"

namespace dorvane {

namespace win = valdo::win;

namespace {
// The dialog's own result codes, mapped to IDYES and IDNO by DoModal.
constexpr int kYes = 1;
}  // namespace

CMultiDeleteConfirm::CMultiDeleteConfirm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("343"));
  setWindowTitle(QStringLiteral("Delete"));
  first_ = new QLabel(this);
  first_->setObjectName(QStringLiteral("1398"));
  second_ = new QLabel(this);
  second_->setObjectName(QStringLiteral("1399"));
  auto* yes = new QPushButton(QStringLiteral("&Yes"), this);
  yes->setObjectName(QStringLiteral("IDOK"));
  yes->setDefault(true);
  auto* all = new QPushButton(QStringLiteral("Yes to &All"), this);
  all->setObjectName(QStringLiteral("1396"));
  auto* no = new QPushButton(QStringLiteral("&No"), this);
  no->setObjectName(QStringLiteral("IDCANCEL"));
  auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cancel->setObjectName(QStringLiteral("1397"));
  connect(yes, &QPushButton::clicked, this, [this] { done(kYes); });
  // Both yes buttons end with kYes, so only the choice of 2 tells the caller to stop asking.
  connect(all, &QPushButton::clicked, this, [this] {
    choice_ = 2;
    done(kYes);
  });
  // No, Escape and the close box leave the choice at 1.
  connect(no, &QPushButton::clicked, this, [this] { reject(); });
  // Ends in IDNO just as No does; the choice of 3 is what separates stopping the series from
  // skipping one element.
  connect(cancel, &QPushButton::clicked, this, [this] {
    choice_ = 3;
    reject();
  });
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {yes, all, no, cancel}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(first_);
  layout->addWidget(second_);
  layout->addLayout(buttons);
}

void CMultiDeleteConfirm::SetMessageTexts(const std::string& label) {
  first_->setText(QString::fromStdString(ResourceString(632)));
  second_->setText(QString::fromStdString(FormatText(ResourceString(633).c_str(), label.c_str())));
}

int CMultiDeleteConfirm::DoModal() {
  // Without this reset, a dialog shown again would still report the 2 or 3 of its previous run.
  choice_ = 1;
  return exec() == kYes ? win::IDYES : win::IDNO;
}

}  // namespace dorvane
