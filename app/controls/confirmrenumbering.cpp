/*
 * Builds a question with four buttons and reduces each answer to one number. A click ends the
 * modal loop through done(), and DoModal hands that number to the caller. Both renumbering buttons
 * end with IDYES, so a caller that gets IDYES must also read IsFromCurrentValue to tell them
 * apart.
 */
#include "controls/confirmrenumbering.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/win/message_box.h"

namespace dorvane {

namespace {
// Serves only as the button's object name; DoModal does not return it.
constexpr int kFromCurrentValueButton = 1468;
}

CConfirmRenumbering::CConfirmRenumbering(QWidget* parent) : QDialog(parent) {
  setWindowTitle("ID reassign");
  auto* question = new QLabel("Do you want to reassign the IDs?", this);
  question->setObjectName("1398");
  question->setMinimumHeight(40);
  question->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto button = [this](const char* text, int id) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::number(id));
    // Without this a focused button would take over Enter; now Enter on the other three falls to
    // the default, Cancel.
    b->setAutoDefault(false);
    return b;
  };
  QPushButton* fromOne = button("from 1", valdo::win::IDYES);
  QPushButton* fromCurrent = button("from cur. value", kFromCurrentValueButton);
  QPushButton* no = button("&No", valdo::win::IDNO);
  QPushButton* cancel = button("&Cancel", valdo::win::IDCANCEL);
  cancel->setDefault(true);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {fromOne, fromCurrent, no, cancel}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(question);
  layout->addLayout(buttons);

  connect(fromOne, &QPushButton::clicked, this, [this] { done(valdo::win::IDYES); });
  connect(fromCurrent, &QPushButton::clicked, this, [this] {
    // Set before done(), so the flag is ready when exec() returns.
    m_bFromCurrentValue = 1;
    done(valdo::win::IDYES);
  });
  connect(no, &QPushButton::clicked, this, [this] { done(valdo::win::IDNO); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(valdo::win::IDCANCEL); });
  setFocusProxy(cancel);
}

int CConfirmRenumbering::DoModal() {
  // Escape rejects, which QDialog answers with 0: that is Cancel too.
  int result = exec();
  return result == QDialog::Rejected ? valdo::win::IDCANCEL : result;
}

}  // namespace dorvane

#include "moc_confirmrenumbering.cpp"
