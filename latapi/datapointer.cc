#include "latapi/datapointer.h"

#include <algorithm>

#include "common/felles.h"
#include "common/textfil.h"
#include "latapi/database_file.h"
#include "latapi/record_codes.h"

namespace lat {
namespace {

using Getter = int32_t (PointerRecord::*)() const;
using Setter = void (PointerRecord::*)(int32_t);
using Step = int32_t (Datapointer::*)();

// One direction of the grid and its opposite, for the inserts that work alike.
struct Axis {
  Getter link;
  Setter set_link;
  Setter set_back;
  Step forward;
  Step backward;
};

constexpr Axis kDownAxis{&PointerRecord::Down, &PointerRecord::SetDown, &PointerRecord::SetUp,
                         &Datapointer::MoveDown, &Datapointer::MoveUp};
constexpr Axis kRightAxis{&PointerRecord::Right, &PointerRecord::SetRight, &PointerRecord::SetLeft,
                          &Datapointer::MoveRight, &Datapointer::MoveLeft};
constexpr Axis kLeftAxis{&PointerRecord::Left, &PointerRecord::SetLeft, &PointerRecord::SetRight,
                         &Datapointer::MoveLeft, &Datapointer::MoveRight};

bool Attached(const Datapointer& dp) {
  return dp.Owner != nullptr && dp.Owner->IsOpen();
}

int32_t Move(Datapointer& dp, Getter link, Direction direction, const char* word) {
  dp.LastDirection = direction;
  if (!Attached(dp)) return -1;
  int32_t to = (dp.Current.*link)();
  if (to != 0) return dp.Load(to);
  if (Log().VerboseLogging) {
    WriteLog(Text("LATAPI: There is no pointer ") + word + " from pos " + Dec(dp.Current.Pos()));
  }
  return -1;
}

// The neighbour is rewritten first, then the new record appended, then the far neighbour.
int32_t Insert(Datapointer& dp, const Axis& axis) {
  if (!Attached(dp)) return -1;
  int32_t near = dp.Current.Pos();
  int32_t far = (dp.Current.*axis.link)();
  int32_t pos = dp.Owner->AppendPosFor(kPointerRecordSize);
  if (pos <= 0) return -1;  // no size, no place: a link must never hold it
  (dp.Current.*axis.set_link)(pos);
  dp.Save();

  dp.Current.Clear();
  dp.Current.SetPos(pos);
  (dp.Current.*axis.set_back)(near);
  (dp.Current.*axis.set_link)(far);
  dp.Current.SetLength(kPointerRecordSize);
  dp.Current.SetCreated(Now());
  dp.Save();
  if (far <= 0) return 0;

  PointerRecord fresh = dp.Current;
  if ((dp.*axis.forward)() != 0) {
    // A far neighbour that cannot be read whole is not rewritten: its image is not its own.
    dp.Current = fresh;
    return 0;
  }
  (dp.Current.*axis.set_back)(pos);
  dp.Save();
  (dp.*axis.backward)();
  return 0;
}

// Reads the header record at link into buf. The buffer is cleared first, so that a header
// that cannot be read whole never shows the bytes of the one read before.
std::string_view ReadName(DatabaseFile& db, HeaderRecord& buf, int32_t link, bool stored_length) {
  buf.Clear();
  uint32_t length = kHeaderRecordSize;
  if (stored_length) {
    db.SeekPos(link);
    if (db.ReadBytes(buf.data(), 4) != 0) return {};
    length = std::min<uint32_t>(DecodeFixed32(buf.data()), kHeaderRecordSize);
  }
  db.SeekPos(link);
  db.ReadBytes(buf.data(), static_cast<int32_t>(length));
  return buf.NameView();
}

}  // namespace

void Datapointer::Init(DatabaseFile* owner) {
  Owner = owner;
  Load(0);
  LastDirection = kDown;
}

void Datapointer::Done() {}

int32_t Datapointer::Load(int32_t pos) {
  if (!Attached(*this)) return -1;
  Owner->SeekPos(pos);
  const int32_t result = Owner->ReadBytes(Current.data(), kPointerRecordSize);
  if (Owner->BytesDone > 0) {
    ReadPos = pos;
    ReadLength = Owner->BytesDone;
  }
  return result;
}

int32_t Datapointer::StoreAt(int32_t pos) {
  if (!Attached(*this)) return -1;
  Owner->SeekPos(pos);
  Current.SetModified(Now());
  return Owner->WriteBytes(Current.data(), kPointerRecordSize);
}

int32_t Datapointer::Save() {
  if (!Attached(*this)) return -1;
  Current.SetMagic();
  StoreAt(Current.Pos());
  return 0;
}

int32_t Datapointer::NewDown() {
  int32_t result = Insert(*this, kDownAxis);
  if (result == 0 && Log().VerboseLogging) {
    WriteLog("LATAPI: Datapointer.NewDown pos: " + Dec(Current.Pos()));
  }
  return result;
}

int32_t Datapointer::NewRight() {
  return Insert(*this, kRightAxis);
}
int32_t Datapointer::NewLeft() {
  return Insert(*this, kLeftAxis);
}

int32_t Datapointer::NewInDirection() {
  switch (LastDirection) {
    case kDown:
      return NewDown();
    case kLeft:
      return NewLeft();
    case kRight:
      return NewRight();
    default:
      return -1;
  }
}

int32_t Datapointer::MoveDown() {
  return Move(*this, &PointerRecord::Down, kDown, "down");
}
int32_t Datapointer::MoveUp() {
  return Move(*this, &PointerRecord::Up, kUp, "up");
}
int32_t Datapointer::MoveLeft() {
  return Move(*this, &PointerRecord::Left, kLeft, "left");
}
int32_t Datapointer::MoveRight() {
  return Move(*this, &PointerRecord::Right, kRight, "right");
}

// A list holds at most RecordLimit records, so more steps than that mean a cycle.
int32_t Datapointer::First() {
  int32_t result = -1;
  if (Attached(*this)) {
    int32_t limit = Owner->RecordLimit();
    for (int32_t steps = 0; Current.Up() != 0; ++steps) {
      if (steps >= limit) {
        result = -1;
        break;
      }
      result = Load(Current.Up());
      if (result != 0) break;
    }
  }
  LastDirection = kDown;
  return result;
}

bool Datapointer::IsLast() const {
  return Current.Down() == 0;
}

int32_t Datapointer::GotoRow(int32_t n) {
  if (!Attached(*this)) {
    LastDirection = kDown;
    return -1;
  }
  First();
  int32_t limit = Owner->RecordLimit();
  int32_t row = 1;
  bool reached = true;
  while (Current.Down() > 0 && row < n) {
    if (row >= limit || MoveDown() != 0) {
      reached = false;
      break;
    }
    ++row;
  }
  LastDirection = kDown;
  return reached && row == n ? 0 : -1;
}

Text Datapointer::ReadHeader() {
  return Text(ReadHeaderName());
}

std::string_view Datapointer::ReadHeaderName() {
  if (!Attached(*this) || Current.HeaderLink() == 0) return {};
  return ReadName(*Owner, Owner->HeaderBuffer.Record, Current.HeaderLink(), true);
}

Text Datapointer::ReadAltHeader() {
  if (!Attached(*this) || Current.AltHeaderLink() == 0) return {};
  return Text(ReadName(*Owner, Owner->AltHeaderBuffer.Record, Current.AltHeaderLink(), false));
}

void Datapointer::SetHeader(std::string_view name) {
  if (!Attached(*this)) return;
  lat::HeaderBuffer& buffer = Owner->HeaderBuffer;
  int32_t link = Current.HeaderLink();
  if (link == 0) {
    if (name.empty()) return;
    link = Owner->AppendPosFor(kHeaderRecordSize);
    if (link <= 0) return;
    Current.SetHeaderLink(link);
    Current.SetContentKind(Current.ContentKind() + kHeaderKind);
    buffer.Record.SetLength(static_cast<uint16_t>(buffer.Capacity + 8));
    buffer.Record.SetReserved(0);
    buffer.Record.SetOwnerPos(Current.Pos());
    buffer.Record.SetName(name);
    if (Log().VerboseLogging) {
      WriteLog("LATAPI: creating header \"" + Cut(name, 255) + "\" at offset " + Dec(link));
    }
  } else {
    Owner->SeekPos(link);
    // Writing back a header that was not read whole would store another record's bytes.
    if (Owner->ReadBytes(buffer.Record.data(), kHeaderRecordSize) != 0) return;
    buffer.Record.SetName(name);
    Owner->SeekPos(link);
  }
  Owner->WriteBytes(buffer.Record.data(), kHeaderRecordSize);
  Save();
}

void Datapointer::NewWithHeader(uint8_t direction, std::string_view name) {
  LastDirection = direction;
  // Naming the record the cursor stayed on would rename a record nobody meant to touch.
  if (NewInDirection() != 0) return;
  SetHeader(name);
}

}  // namespace lat
