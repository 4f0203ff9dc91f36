// The manager's status statistics of a package, with the daily snapshot of the root package.
#include <cstdio>

#include "manager/datafactory.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "options/taggedvalues.h"
#include "package/package.h"
#include "platform/com/variant.h"
#include "requirement/datetext.h"
#include "services/counter.h"

namespace tessaly {

namespace tool = valdo::modeltool;

// Counts the states under the package that TLAID names, or under the root package for 0, and
// returns "name,yyyy/mm/dd,statistics". SaveFlag has an effect only for TLAID 0, so the count of
// another package is never stored.
std::string TLManager::GetNowStateCount(int32_t TLAID, bool SaveFlag) {
  return Guard(Handler{"TLManager::GetNowStateCount", &last_}, std::string(), [&] {
    TraceLog("TLManager::GetNowStateCount() start");
    com::ComPtr<Counter> counter = com::MakeCom<Counter>();
    com::ComPtr<_Package> package;
    bool store = false;
    if (TLAID != 0) {
      com::ComPtr<com::IDispatch> object = DataFactory::GetByTLAID(TLAID);
      if (object) {
        package = object.As<_Package>();
        // An object that is found but is no package is an error; a TLAID that finds nothing ends
        // in the empty result below.
        if (!package) Raise(kErrTypeMismatch);
      }
    } else {
      package = GetRootPackage();
      store = SaveFlag;
    }
    if (!package) return std::string();

    TraceLog("TLManager::GetNowStateCount count start");
    counter->CountState(package);
    TraceLog("TLManager::GetNowStateCount count end");
    std::string statistics = counter->GetDataAsString();
    valdo::com::DateParts p = valdo::com::OleDateToParts(NowOleDate());
    char date[40];
    // Zero padding gives each day one spelling, such as "2024/03/05", which matters because the
    // text is also the snapshot's tag name.
    std::snprintf(date, sizeof date, "%04d/%02d/%02d", p.year, p.month, p.day);
    std::string result = package->get_Name() + "," + date + "," + statistics;

    if (store) {
      if (!RootPackage) Raise(kErrObjectNotSet);
      com::ComPtr<tool::IElement> element = RootPackage->get_Element();
      if (!element) Raise(kErrObjectNotSet);
      com::ComPtr<tool::ICollection> tags = element->get_TaggedValues();
      tags->Refresh();
      // Looked up by date, so a second save on the same day rewrites that day's tag instead of
      // adding another. The refresh before it makes the search see the tags as they are now.
      com::ComPtr<tool::ITaggedValue> tag = OptionTags::FindOrAdd(*tags, date);
      tag->put_Value(std::string(OptionTags::kMemoValue));
      // The statistics go into the notes; the value only holds the memo marker.
      tag->put_Notes(statistics);
      OptionTags::Save(*tag);
      tags->Refresh();
    }
    TraceLog("TLManager::GetNowStateCount() end");
    last_.Clear();
    return result;
  });
}

}  // namespace tessaly
