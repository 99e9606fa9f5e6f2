#include "tests/support/database_fixture.h"

#include "common/textfil.h"
#include "latapi/database_file.h"
#include "latapi/options.h"
#include "latapi/record_builder.h"
#include "latapi/value_walk.h"
#include "ls_reg/environment.h"
#include "tests/support/test_db.h"

namespace lat::testing {

Text DataList(int n) {
  Text outline = "Data\n";
  for (int i = 1; i <= n; ++i) outline += "  R" + Dec(i) + "\n";
  return outline;
}

void DatabaseFixture::SetUp() {
  ResetLogForTesting();
  ResetEnvironmentForTesting();
  fs_.Install();
}

void DatabaseFixture::TearDown() {
  ResetEnvironmentForTesting();
  PasswordsShown() = false;
  ReadOnlyDatabase() = false;
}

std::vector<int32_t> DatabaseFixture::MakeDatabase(const Text& path, std::string_view outline) {
  DatabaseFile db;
  EXPECT_TRUE(AttachNewDatabase(db, path));
  return BuildTree(db, outline);
}

void DatabaseFixture::MakeLink(const Text& path, int32_t pos, const Text& file, int32_t target) {
  DatabaseFile db;
  ASSERT_TRUE(AttachExistingDatabase(db, path));
  db.Datapointer.Load(pos);
  StoreLink(db, file, target, "");
}

}  // namespace lat::testing
