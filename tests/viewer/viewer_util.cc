#include "tests/viewer/viewer_util.h"

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>

#include "common/felles.h"
#include "common/textfil.h"
#include "latapi/coding.h"
#include "latapi/definitions.h"
#include "latapi/file_system.h"
#include "latapi/open.h"
#include "latapi/value_walk.h"
#include "ls_reg/settings.h"
#include "viewer/painter.h"

namespace lat {

void PrintTo(const TextCall& call, std::ostream* os) {
  *os << "{" << call.x << ", " << call.y << ", \"" << call.text << "\", rgb(" << int{call.color.r}
      << "," << int{call.color.g} << "," << int{call.color.b} << ")" << (call.bold ? ", bold" : "")
      << "}";
}

}  // namespace lat

namespace lat::testing {

std::string ErrorCaseName(const ::testing::TestParamInfo<ErrorCase>& info) {
  return info.param.name;
}

void ViewerTest::ResetProcess() {
  ResetLogForTesting();
  ResetSettingsForTesting();
  ReadOnlyDatabase() = false;
  Options() = {};
  PaintingNow() = false;
  PasswordsShown() = false;
}

FieldDefinition HiddenField(std::string_view name, uint16_t type, uint16_t storage) {
  FieldDefinition entry = Field(name, type, storage, storage);
  entry.SetHidden(1);
  return entry;
}

int32_t AddData(DatabaseFile& db, Direction direction, int32_t definition, const Values& values) {
  const int32_t pos = lat::AddDataRecord(db, direction, definition, values);
  EXPECT_NE(pos, -1);
  return pos;
}

void SetLinks(DatabaseFile& db, int32_t pos, int32_t definition, int32_t data) {
  Datapointer& cursor = db.Datapointer;
  cursor.Load(pos);
  cursor.Current.SetDefinitionLink(definition);
  cursor.Current.SetDataLink(data);
  cursor.Save();
}

void MakeLink(DatabaseFile& db, int32_t pos, std::string_view file, int32_t target,
              std::string_view search) {
  db.Datapointer.Load(pos);
  StoreLink(db, file, target, search);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace lat::testing
