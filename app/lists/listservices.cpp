/*
 * Answers option lookups through the session, or as empty text and so false when there is none,
 * and gives the small-icon width.
 */
#include "lists/listservices.h"

#include <algorithm>
#include <cctype>

#include <QApplication>
#include <QStyle>

#include "data/session.h"
#include "platform/com/variant.h"

namespace dorvane {

std::string ListServices::Option(const std::string& key) const { return session ? session->Option(key) : std::string(); }

bool IsTrueText(const std::string& text) {
  // The size test comes first, so std::equal cannot run past the literal: "TRUE" matches, "true "
  // does not.
  return text.size() == 4 && std::equal(text.begin(), text.end(), "true", [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

int SmallIconWidth() {
  return qApp && QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize) : 16;
}

bool ListServices::OptionIsTrue(const std::string& key) const { return IsTrueText(Option(key)); }

}  // namespace dorvane
