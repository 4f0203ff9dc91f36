// A repository object on a fresh project file, for the automation tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "modeltool/package.h"
#include "modeltool/repository.h"
#include "test_files.h"

namespace valdo::modeltool::testing {

using com::ComPtr;

class RepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = NewBaseProject("repo");
    repo_ = CreateRepository();
    ASSERT_TRUE(repo_->OpenFile(path_)) << repo_->GetLastError();
  }

  template <class I>
  static ComPtr<I> Item(const ComPtr<ICollection>& c, int32_t i) {
    return c->GetAt(i).template As<I>();
  }

  ComPtr<IPackage> Model() { return Item<IPackage>(repo_->get_Models(), 0); }

  ComPtr<IPackage> AddPackage(const ComPtr<IPackage>& parent, const std::string& name) {
    auto p = parent->get_Packages()->AddNew(name, "Package").As<IPackage>();
    p->Update();
    return p;
  }

  ComPtr<IElement> AddElement(const ComPtr<IPackage>& package, const std::string& name,
                              const std::string& type = "Requirement") {
    auto e = package->get_Elements()->AddNew(name, type).As<IElement>();
    e->Update();
    return e;
  }

  ComPtr<ITaggedValue> AddTag(const ComPtr<IElement>& e, const std::string& name,
                              const std::string& value) {
    auto t = e->get_TaggedValues()->AddNew(name, "TaggedValue").As<ITaggedValue>();
    t->put_Value(value);
    t->Update();
    return t;
  }

  std::string Query(const std::string& sql) { return repo_->SQLQuery(sql); }

  std::string path_;
  ComPtr<IRepository> repo_;
};

// The body of a query result without the XML declaration.
inline std::string Body(const std::string& xml) {
  size_t end = xml.find("?>");
  return end == std::string::npos ? xml : xml.substr(end + 2);
}

}  // namespace valdo::modeltool::testing
