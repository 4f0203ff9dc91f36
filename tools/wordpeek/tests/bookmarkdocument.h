// A document with bookmarks made through the office, and its selection read back: what the
// viewer's tests and the journeys' office probe check the viewer against.
#pragma once

#include <string>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include "office.h"

namespace dorvane::wordpeek::testing {

// The conversion goes through c_str(), so the text ends at its first zero byte.
inline rtl::OUString Utf16(const std::string& s) {
  return rtl::OStringToOUString(rtl::OString(s.c_str()), RTL_TEXTENCODING_UTF8);
}
inline std::string Utf8(const rtl::OUString& s) {
  return std::string(rtl::OUStringToOString(s, RTL_TEXTENCODING_UTF8).getStr());
}

// "Introduction." under the bookmark "Intro", "The goal." under "Goal", stored as .docx.
inline void MakeBookmarkDocument(const Office& office, const std::string& path) {
  namespace uno = css::uno;
  uno::Reference<css::frame::XComponentLoader> loader(office.desktop, uno::UNO_QUERY_THROW);
  // Hidden loads the document without showing a window.
  uno::Sequence<css::beans::PropertyValue> hidden(1);
  hidden.getArray()[0].Name = "Hidden";
  hidden.getArray()[0].Value <<= true;
  auto doc = loader->loadComponentFromURL(rtl::OUString("private:factory/swriter"), rtl::OUString("_blank"), 0, hidden);
  uno::Reference<css::text::XTextDocument> textDocument(doc, uno::UNO_QUERY_THROW);
  // The document itself is the factory for its text contents, so the bookmark below is created by
  // the document it goes into.
  uno::Reference<css::lang::XMultiServiceFactory> factory(doc, uno::UNO_QUERY_THROW);
  auto text = textDocument->getText();
  for (auto [name, content] : {std::pair{"Intro", "Introduction."}, std::pair{"Goal", "The goal."}}) {
    text->insertString(text->getEnd(), Utf16(content), false);
    auto range = text->createTextCursorByRange(text->getEnd());
    // The cursor starts collapsed at the end of the text and goes left while extending, which
    // spans just the string inserted above: 13 characters for "Introduction.", 9 for "The goal.".
    // The byte count serves as the character count because both strings are plain ASCII.
    range->goLeft(static_cast<sal_Int16>(std::string(content).size()), true);
    uno::Reference<css::text::XTextContent> bookmark(
        factory->createInstance(rtl::OUString("com.sun.star.text.Bookmark")), uno::UNO_QUERY_THROW);
    uno::Reference<css::container::XNamed>(bookmark, uno::UNO_QUERY_THROW)->setName(Utf16(name));
    // With true the bookmark spans the cursor's range instead of marking a single point, so going
    // to it can select the whole text.
    text->insertTextContent(uno::Reference<css::text::XTextRange>(range, uno::UNO_QUERY_THROW), bookmark, true);
    // The break comes only after the bookmark is in place. Inserted earlier it would count as one
    // character, and 13 steps left from the end would miss the "I" of "Introduction.". It also
    // puts the second text in a paragraph of its own and leaves an empty last one.
    text->insertControlCharacter(text->getEnd(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
  }
  uno::Sequence<css::beans::PropertyValue> filter(1);
  filter.getArray()[0].Name = "FilterName";
  // The filter decides the format that is written, not the extension of the path.
  filter.getArray()[0].Value <<= rtl::OUString("MS Word 2007 XML");
  uno::Reference<css::frame::XStorable>(doc, uno::UNO_QUERY_THROW)->storeToURL(Utf16(FileUrl(path)), filter);
  // With true, whoever objects to the closing takes over the duty to close the document later.
  uno::Reference<css::util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
}

// The selected text of the open document as the office shows it; "<not open>" when the office
// has no such document.
inline std::string SelectedText(const Office& office, const std::string& path) {
  namespace uno = css::uno;
  uno::Reference<css::container::XEnumerationAccess> components(office.desktop->getComponents(), uno::UNO_SET_THROW);
  auto all = components->createEnumeration();
  while (all->hasMoreElements()) {
    // Not every component of the desktop has to be a document model, so this query may come back
    // empty and the loop moves on.
    uno::Reference<css::frame::XModel> model(all->nextElement(), uno::UNO_QUERY);
    // URLs are compared as text, so the path has to convert to exactly the URL the office holds
    // for the document. The first match decides.
    if (!model.is() || Utf8(model->getURL()) != FileUrl(path)) continue;
    uno::Reference<css::view::XSelectionSupplier> supplier(model->getCurrentController(), uno::UNO_QUERY_THROW);
    // A selection that offers no indexed access throws here and does not pass for an empty text.
    uno::Reference<css::container::XIndexAccess> ranges(supplier->getSelection(), uno::UNO_QUERY_THROW);
    // Only the first range is read. A bare cursor gives an empty string, which stays distinct from
    // the "<not open>" below.
    uno::Reference<css::text::XTextRange> range(ranges->getByIndex(0), uno::UNO_QUERY_THROW);
    return Utf8(range->getString());
  }
  return "<not open>";
}

}  // namespace dorvane::wordpeek::testing
