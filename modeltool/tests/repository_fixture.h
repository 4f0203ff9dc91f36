// A repository object on a fresh project, for the automation tests: RepositoryFileTest on a
// project file, RepositoryTest on a file and on a server database (parameterised).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "modeltool/package.h"
#include "modeltool/repository.h"
#include "backends.h"
#include "test_files.h"

namespace valdo::modeltool::testing {

using com::ComPtr;

class RepositoryFileTest : public ::testing::Test {
 protected:
  virtual Backend backend() const { return Backend::File; }
  void SetUp() override {
    path_ = NewBaseProjectOn(backend(), "repo");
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

  // The project string with the tool's login items (before "Connect=" on a server, where the
  // database's own items run to the end).
  std::string WithLogin(const std::string& login, const std::string& password) const {
    return WithItems(";User=" + login + ";Password=" + password);
  }
  std::string WithItems(const std::string& items) const { return WithProjectItems(path_, items); }

  std::string path_;
  ComPtr<IRepository> repo_;
};

class RepositoryTest : public RepositoryFileTest, public ::testing::WithParamInterface<Backend> {
 protected:
  Backend backend() const override { return GetParam(); }
};

// The body of a query result without the XML declaration.
inline std::string Body(const std::string& xml) {
  size_t end = xml.find("?>");
  return end == std::string::npos ? xml : xml.substr(end + 2);
}

}  // namespace valdo::modeltool::testing
