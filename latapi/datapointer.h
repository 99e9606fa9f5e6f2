// Datapointer: the cursor over the pointer records of one database. It holds one record in
// memory, moves by following its links and inserts new records keeping both link directions.
// Status codes: 0 success; -1 no such neighbour, nothing to do or positioning failed; any
// other negative value a short read.
#ifndef LAT_LATAPI_DATAPOINTER_H_
#define LAT_LATAPI_DATAPOINTER_H_

#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "latapi/records.h"

namespace lat {

class DatabaseFile;

enum Direction : uint8_t { kDown = 1, kUp = 2, kLeft = 3, kRight = 4 };

class Datapointer {
 public:
  PointerRecord Current;  // the current record; callers read and change its fields directly
  DatabaseFile* Owner = nullptr;
  uint8_t LastDirection = 0;

  void Init(DatabaseFile* owner);
  void Done();

  int32_t Load(int32_t pos);
  int32_t StoreAt(int32_t pos);
  int32_t Save();

  int32_t NewDown();
  int32_t NewRight();
  int32_t NewLeft();
  int32_t NewInDirection();

  int32_t MoveDown();
  int32_t MoveUp();
  int32_t MoveLeft();
  int32_t MoveRight();
  int32_t First();
  bool IsLast() const;
  int32_t GotoRow(int32_t n);

  Text ReadHeader();
  // ReadHeader without the copy: a view into the HeaderBuffer, valid until its next read.
  std::string_view ReadHeaderName();
  void SetHeader(std::string_view name);
  void NewWithHeader(uint8_t direction, std::string_view name);
  Text ReadAltHeader();
};

}  // namespace lat

#endif  // LAT_LATAPI_DATAPOINTER_H_
