// Datapointer: the cursor over the pointer records of one database. It holds one record in
// memory, moves by following its links and inserts new records keeping both link directions.
// Status codes: 0 success; -1 no such neighbour, nothing to do or no file open; any other
// negative value a short transfer (the bytes moved minus those asked for).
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
  // The database the cursor reads and writes: set by Init.
  DatabaseFile* Owner = nullptr;
  // The direction of the last move, First, GotoRow or NewWithHeader: NewInDirection's.
  uint8_t LastDirection = 0;
  // Where the last Load that read anything read Current's bytes, and how many of them: those
  // past ReadLength are what an earlier read left. A Current set by its caller is not followed.
  int32_t ReadPos = 0;
  int32_t ReadLength = 0;

  // Attaches the cursor to owner and loads the root (position 0) into Current; LastDirection
  // becomes kDown. With no file open Current is left as it was.
  void Init(DatabaseFile* owner);
  // Releases nothing: the cursor owns no resource. Current stays as it is.
  void Done();

  // Reads the 256 bytes at pos into Current. Returns 0 when they were read whole, -1 when no
  // file is open, else the bytes read minus 256 (all of them for a position outside the file);
  // the bytes of Current past those read keep what they held.
  int32_t Load(int32_t pos);
  // Sets Current's Modified to now and writes Current at pos. Returns 0 when written whole, -1
  // when refused (no file open, a read-only database), else the bytes written minus 256 (all
  // of them for a position outside the file). Current's Pos is not changed.
  int32_t StoreAt(int32_t pos);
  // Sets Current's magic and stores it at its own Pos (StoreAt). Returns 0 whenever a file is
  // open, whatever the write gave (LastError tells), -1 when none is.
  int32_t Save();

  // Inserts a new record below Current: Current's Down names it, its Up names Current and its
  // Down Current's old Down, whose Up is rewritten to name it. The new record has its Pos, its
  // two links, Length and Created set and every other field 0. Returns 0, and Current is the
  // new record (stored); -1 when no file is open or the file has no room, and nothing is
  // written. A far neighbour that cannot be read whole is left unchanged.
  int32_t NewDown();
  // NewDown with Right for Down and Left for Up: the new record comes between Current and the
  // record its Right link named.
  int32_t NewRight();
  // NewDown with Left for Down and Right for Up: the new record comes between Current and the
  // record its Left link named.
  int32_t NewLeft();
  // NewDown, NewLeft or NewRight by LastDirection. -1 for kUp (no record is inserted upwards)
  // and any other value, with nothing changed.
  int32_t NewInDirection();

  // Loads the record Current's Down link names. Returns Load's result, or -1 when the link is
  // 0 or no file is open, and Current stays. LastDirection becomes kDown in every case.
  int32_t MoveDown();
  // MoveDown by the Up link; LastDirection becomes kUp.
  int32_t MoveUp();
  // MoveDown by the Left link, to the parent list; LastDirection becomes kLeft.
  int32_t MoveLeft();
  // MoveDown by the Right link, to the sub-list; LastDirection becomes kRight.
  int32_t MoveRight();
  // Follows the Up links to the first record of Current's list. Returns 0 when Current is that
  // record and at least one step was taken; -1 when Current was the first already (Current
  // stays), when no file is open, or after more steps than the file has records (a cycle:
  // Current is where the walk stopped); Load's result when a step cannot be read. LastDirection
  // becomes kDown.
  int32_t First();
  // Whether Current has no Down link: it is the last of its list.
  bool IsLast() const;
  // First, then down to the n-th record of the list (1 the first). Returns 0 when Current is
  // that record; -1 when the list is shorter, n is below 1, a step fails, a cycle is met or no
  // file is open, and Current is the last record reached. LastDirection becomes kDown.
  int32_t GotoRow(int32_t n);

  // The name of Current's header record, read through the HeaderBuffer by its stored Length;
  // empty when HeaderLink is 0 or no file is open. A header that cannot be read whole gives
  // what was read of it. Current is not changed.
  Text ReadHeader();
  // ReadHeader without the copy: a view into the HeaderBuffer, valid until its next read.
  std::string_view ReadHeaderName();
  // Gives Current a header record holding name (cut to 255 characters), or renames the one it
  // has, and saves Current. Without one, an empty name does nothing; otherwise the record is
  // appended, HeaderLink names it and ContentKind grows by kHeaderKind. A header that cannot be
  // read whole is not written back, nor Current saved; a file without room gets nothing.
  void SetHeader(std::string_view name);
  // Inserts a record in direction (which LastDirection becomes) as NewInDirection does, and
  // gives it a header holding name: Current is the new record. When the insert fails nothing
  // is named and Current stays.
  void NewWithHeader(uint8_t direction, std::string_view name);
  // The name of the header record AltHeaderLink names, read whole (264 bytes) through the
  // AltHeaderBuffer; empty when AltHeaderLink is 0 or no file is open. Current is not changed.
  Text ReadAltHeader();
};

}  // namespace lat

#endif  // LAT_LATAPI_DATAPOINTER_H_
