#include "latapi/record_builder.h"

#include <algorithm>
#include <cstring>

#include "common/felles.h"
#include "latapi/coding.h"
#include "latapi/database_file.h"
#include "latapi/definitions.h"

namespace lat {

FieldDefinition Field(std::string_view name, uint16_t type, uint16_t storage, uint16_t display,
                      uint16_t decimals) {
  FieldDefinition entry;
  entry.SetFieldName(name);
  entry.SetFieldType(type);
  entry.SetStorageLength(storage);
  entry.SetDisplayWidth(display);
  if (type == kRealType) entry.SetWidth(static_cast<uint16_t>(display - 1));
  entry.SetDecimals(decimals);
  return entry;
}

uint8_t* Values::Grow(size_t n) {
  bytes_.resize(bytes_.size() + n, '\0');
  return reinterpret_cast<uint8_t*>(bytes_.data() + bytes_.size() - n);
}

Values& Values::Integer(int32_t v) {
  EncodeFixed32(Grow(4), static_cast<uint32_t>(v));
  return *this;
}

Values& Values::Real(double v) {
  EncodeDouble(Grow(8), v);
  return *this;
}

Values& Values::YesNo(bool v) {
  *Grow(1) = v ? 1 : 0;
  return *this;
}

Values& Values::Date(int year, int month, int day) {
  EncodeDouble(Grow(8), EncodeDateTime({year, month, day, 0, 0, 0}));
  return *this;
}

Values& Values::String(std::string_view text, uint16_t storage) {
  if (storage == 0) return *this;  // no room even for the length byte
  uint8_t* at = Grow(storage);
  const size_t length = std::min<size_t>(text.size(), storage - 1u);
  at[0] = static_cast<uint8_t>(length);
  std::memcpy(at + 1, text.data(), length);
  return *this;
}

Values& Values::Raw(std::string_view bytes) {
  if (!bytes.empty()) std::memcpy(Grow(bytes.size()), bytes.data(), bytes.size());
  return *this;
}

int32_t AddDefinition(DatabaseFile& db, std::string_view name,
                      const std::vector<FieldDefinition>& fields) {
  BeginDefinition(db, name);
  for (const FieldDefinition& entry : fields) AddField(db, entry);
  EndDefinition(db);
  return db.Datapointer.Current.Pos();
}

int32_t AddDataRecord(DatabaseFile& db, Direction direction, int32_t definition,
                      const Values& values) {
  Datapointer& cursor = db.Datapointer;
  cursor.LastDirection = direction;
  if (cursor.NewInDirection() != 0) return -1;
  AppendData(db, static_cast<int32_t>(values.bytes().size()), values.bytes().data());
  cursor.Current.SetDefinitionLink(definition);
  cursor.Save();
  return cursor.Current.Pos();
}

void StoreLink(DatabaseFile& db, std::string_view file, int32_t target, std::string_view search) {
  DatabaseLink link;
  link.SetLinkFile(file);
  link.SetTargetPos(target);
  link.SetLinkFlags(search.empty() ? 0 : 1);
  link.SetSearchText(search);
  Datapointer& cursor = db.Datapointer;
  AppendData(db, kDatabaseLinkSize, link.data());
  cursor.Current.SetContentKind(kLinkKind);
  cursor.Save();
}

}  // namespace lat
