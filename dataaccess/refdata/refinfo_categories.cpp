// RefInfo: the category list's loader (with its repairs) and writer, and the category order.
//
// The display order is the enumeration of the tagged value RequirementCategory in
// t_propertytypes ("Type=Enum;" CR LF "Values=A,B;"); t_xref rows carry no position.
#include <set>
#include <vector>

#include "connection/dbconnection.h"
#include "manager/globalvariables.h"
#include "manager/sqldialect.h"
#include "manager/tracelog.h"
#include "refdata/refinfo.h"

namespace tessaly {

namespace {

// The entry of the default category's name in the text table, and the name without one.
constexpr int kDefaultCategoryNameEntry = 62;
constexpr const char* kDefaultCategoryName = "Requirement";

constexpr const char* kDefinitionSql = "select Notes from t_propertytypes where Property='RequirementCategory'";

// The enumeration's names in their order: each name to its 1-based place (a name listed twice
// keeps the later place), and the names as first listed.
struct Positions {
  PositionMap places;
  std::vector<std::string> names;
};

// For "Values=A,B,A;" the names are A, B and the places A 3, B 2, since the count also goes up for
// a repeated name. Without "Values=" or a ";" after it both results stay empty. "Values=;" gives
// one empty name, which GetCategories passes over.
Positions ParsePositions(const std::string& notes) {
  Positions p;
  size_t start = notes.find("Values=");
  if (start == std::string::npos) return p;
  // Steps over the seven characters of "Values=".
  start += 7;
  size_t end = notes.find(';', start);
  if (end == std::string::npos) return p;
  std::string_view list = std::string_view(notes).substr(start, end - start);
  int32_t place = 0;
  size_t from = 0;
  for (;;) {
    size_t comma = list.find(',', from);
    std::string name(list.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
    // Has to come before the place is stored, because storing it makes the name known.
    if (!p.places.count(name)) p.names.push_back(name);
    p.places[name] = ++place;
    if (comma == std::string_view::npos) return p;
    from = comma + 1;
  }
}

// The localized text wins; the fixed name serves when the table's entry is empty.
std::string DefaultCategoryName() {
  const std::string& text = Globals().LocalizedTextTable[kDefaultCategoryNameEntry];
  return text.empty() ? kDefaultCategoryName : text;
}

// Rows are handed on by position, so this column order and the name lists given to ToolRows must
// change together. The tool's path takes Partition in square brackets, the direct one in the
// quoting of its own database.
std::string CategoryRowsSql(bool direct) {
  std::string partition = direct ? GlobalFunctions::QuoteColumnName("Partition") : "[Partition]";
  return "select Name, Description, Visibility, Behavior, " + partition +
         ", Namespace, XrefID from t_xref where Type='DorvaneCategory'";
}

}  // namespace

// Moves the entry with the lowest Tpos over until the argument is empty. With a at 2, b at 1 and c
// at 1 the result is b, c, a. Each entry is keyed anew by its present name, so a renamed one is
// found under its new name afterwards.
KeyedList<RequirementCategory> RefInfo::SortCategoriesByTpos(KeyedList<RequirementCategory>& list) {
  KeyedList<RequirementCategory> sorted;
  while (!list.Empty()) {
    size_t candidate = 0;
    // The strict comparison keeps the earlier of two equal entries; with "less or equal" they
    // would change places on every sort.
    for (size_t i = 1; i < list.Count(); ++i)
      if (list.At(i).get_Tpos() < list.At(candidate).get_Tpos()) candidate = i;
    sorted.Add(list.Ref(candidate), list.At(candidate).get_Name());
    list.RemoveAt(candidate);
  }
  return sorted;
}

void RefInfo::AddCategory(const com::ComPtr<RequirementCategory>& category) {
  categories_.Add(category, category->get_Name());
}

// Closes gaps and ties by position, so 1, 3, 3 becomes 1, 2, 3. The list must be sorted first, or
// the unsorted order would become the lasting one.
void RefInfo::RenumberCategories() {
  for (size_t i = 0; i < categories_.Count(); ++i) categories_.At(i).put_Tpos(static_cast<int32_t>(i) + 1);
}

// Reads the enumeration first, since each row needs its place from it, then the rows, and repairs
// the two where they disagree. Loading can therefore write to the project.
bool RefInfo::GetCategories(DbConnection* connection) {
  if (!connection && !Globals().g_Repository) return false;
  return Guard(Handler{"RefInfo::GetCategories", &last_}, false, [&] {
    ResultRows definition = connection ? DirectRows(*connection, kDefinitionSql) : ToolRows(kDefinitionSql, {""}, last_);
    std::string notes;
    if (!definition.rows.empty()) notes = TextOf(definition.rows.front().front());
    Positions positions = ParsePositions(notes);

    ResultRows rows = connection ? DirectRows(*connection, CategoryRowsSql(true))
                                 : ToolRows(CategoryRowsSql(false),
                                            {"Name", "Description", "Visibility", "Behavior", "Partition", "Namespace",
                                             "XrefID"},
                                            last_);
    // Holds exact names, while the list's keys ignore letter case, and the exact test runs first.
    // Of Safety, Safety, SAFETY the second is deleted from the project as a true duplicate; the
    // third is merely left out of the list.
    std::set<std::string> seen;
    for (const FieldRow& row : rows.rows) {
      auto category = com::MakeCom<RequirementCategory>();
      category->SetAttributes(row, positions.places);
      const std::string name = category->get_Name();
      if (!seen.insert(name).second) {
        // A second row of one name: its requirements are the first one's, so it goes.
        category->Delete();
        category->Update(connection);
        continue;
      }
      if (categories_.HasKey(name)) {
        // Differs from a loaded name in letter case only: kept in the project, left out here.
        TraceLog("RefInfo::GetCategories AddErrHandler [" + name + "]");
        continue;
      }
      AddCategory(category);
    }
    bool changed = false;
    for (const std::string& name : positions.names) {
      // A name in the enumeration without a row of its own gets a category made and written. The
      // two lookups spare names that a row already has, in this spelling or another.
      if (name.empty() || seen.count(name) || categories_.HasKey(name)) continue;
      auto category = com::MakeCom<RequirementCategory>();
      category->put_Name(name);
      category->put_Tpos(positions.places[name]);
      category->Update(connection);
      AddCategory(category);
      changed = true;
    }
    // For an empty list UpdateCategories adds the default category, so a project without
    // categories gets one here. Its answer is not checked, and the load goes on with what the list
    // holds.
    if (categories_.Empty() || changed) UpdateCategories(connection);
    categories_ = SortCategoriesByTpos(categories_);
    RenumberCategories();
    last_.Clear();
    return true;
  });
}

// Reads through the tool's query call even when there is a direct connection. It repairs nothing,
// unlike GetCategories, and stops at the first row whose name matches exactly.
com::ComPtr<com::IDispatch> RefInfo::ReadCategoryAddedElsewhere(const std::string& name) {
  // The key test ignores letter case, so a name that differs only in case from a loaded one gives
  // none.
  if (name.empty() || categories_.HasKey(name) || !Globals().g_Repository) return {};
  using Answer = com::ComPtr<com::IDispatch>;
  return Guard(Handler{"RefInfo::ReadCategoryAddedElsewhere", &last_}, Answer(), [&]() -> Answer {
    ResultRows definition = ToolRows(kDefinitionSql, {""}, last_);
    const Positions positions =
        ParsePositions(definition.rows.empty() ? std::string() : TextOf(definition.rows.front().front()));
    ResultRows rows = ToolRows(CategoryRowsSql(false),
                               {"Name", "Description", "Visibility", "Behavior", "Partition", "Namespace", "XrefID"},
                               last_);
    for (const FieldRow& row : rows.rows) {
      auto category = com::MakeCom<RequirementCategory>();
      category->SetAttributes(row, positions.places);
      if (category->get_Name() != name) continue;
      AddCategory(category);
      // The new category was appended at the end and is moved to its place in the enumeration
      // before the numbers are given out again.
      categories_ = SortCategoriesByTpos(categories_);
      RenumberCategories();
      return Answer(category.Get());
    }
    return {};
  });
}

// Entries are written first and the enumeration after them, because its text is built from the
// list once the deleted entries are gone.
bool RefInfo::UpdateCategories(DbConnection* connection) {
  return Guard(Handler{"RefInfo::UpdateCategories", &last_}, false, [&] {
    // A failed entry ends the update before the enumeration is touched, so its row still has the
    // old order.
    if (!UpdateEntries(categories_, connection, &RequirementCategory::IsDeleted)) return false;
    if (categories_.Empty()) {
      auto category = com::MakeCom<RequirementCategory>();
      category->put_Name(DefaultCategoryName());
      category->put_Tpos(1);
      if (!category->Update(connection)) return false;
      AddCategory(category);
    }
    categories_ = SortCategoriesByTpos(categories_);
    std::string values;
    // With A at 2 and B at 1 the text becomes "Values=B,A;". ParsePositions splits at commas and
    // stops at the first ";", so a name may contain neither.
    for (size_t i = 0; i < categories_.Count(); ++i) values += (i ? "," : "") + categories_.At(i).get_Name();
    // Replaces the whole Notes text; other settings it held are not carried over.
    std::string notes = "Type=Enum;\r\nValues=" + values + ";";
    if (!connection) {
      // The statements on this path carry the text as a literal, so it goes through SqlLiteral;
      // the direct path binds it.
      bool exists = !ToolRows("select Property from t_propertytypes where Property='RequirementCategory'", {""}, last_)
                         .rows.empty();
      if (exists)
        Repository().Execute("update t_propertytypes set Notes = " + SqlLiteral(notes) +
                             ", Description = 'PropertyType' where Property='RequirementCategory'");
      else
        Repository().Execute("insert into t_propertytypes (Property, Notes, Description) values ('RequirementCategory', " +
                             SqlLiteral(notes) + ", 'PropertyType')");
      return true;
    }
    // The look for the row and the write that depends on it share one transaction. An existing
    // Description is kept here, and only a NULL one is filled in.
    DbTransaction transaction(*connection);
    if (DirectRows(*connection, "select * from t_propertytypes where Property='RequirementCategory'").rows.empty())
      connection->Execute(
          "insert into t_propertytypes(Property, Notes, Description) values('RequirementCategory', ?, 'PropertyType')",
          {notes});
    else
      connection->Execute(
          "update t_propertytypes set Notes=?, Description=coalesce(Description, 'PropertyType') where "
          "Property='RequirementCategory'",
          {notes});
    transaction.Commit();
    return true;
  });
}

}  // namespace tessaly
