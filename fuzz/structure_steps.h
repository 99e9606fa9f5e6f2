// The steps of an input of the structure target (fuzz/structure_fuzzer.cc), named for the seeds
// that make_seeds writes. A step is four bytes: what, a, b, c. Where a step names a record by a
// byte, it is the record made that many records after the root (the root is 0), modulo the
// records made.
#ifndef LAT_FUZZ_STRUCTURE_STEPS_H_
#define LAT_FUZZ_STRUCTURE_STEPS_H_

#include <cstdint>

namespace lat::fuzz {

// Below 128 a step builds (what modulo 6), from 128 it damages ((what - 128) modulo 6).
enum StructureStep : uint8_t {
  kBuildBelow = 0,       // a named record below record a; name b
  kBuildRight = 1,       // the same as the first of record a's sub-list
  kBuildChain = 2,       // 1 + 16 b records from record a, c bit 0: each the sub-list of the last
  kBuildDefinition = 3,  // fields a.. of the user table, 1 + b % 6 of them, named b >> 3
  kBuildRow = 4,         // a row after record a, b bit 0 right, bit 1 without definition; values c
  kBuildLink = 5,        // a link below record a to record b; c % 4 the file, c bit 2 by name
  kDamageLink = 128,     // link b % 11 of record a set to the value of kind c
  kDamageBlock = 129,    // the data block Length of record a, kind b, short length c
  kDamageDefinition = 130,  // record a's definition link or its definition's header, kind b
  kDamageHeader = 131,      // record a's header (b bit 0 the alternate one), kind b >> 1
  kDamageRecord = 132,      // record a's Length, ContentKind or mark, kind b
  kDamageCut = 133,         // the file cut where the value of kind c points
};

// The kinds of link value c % 8, of record c >> 3 ("other"): other itself, -other, into the
// middle of other, 0x7FFFFF00, the extremes of int32, straddling the file's end, the record's
// own position, 0.
enum LinkValue : uint8_t {
  kToOther = 0,
  kNegative = 1,
  kIntoRecord = 2,
  kPastEnd = 3,
  kExtreme = 4,
  kStraddling = 5,
  kToSelf = 6,
  kZero = 7,
};

// The pointer record fields that kDamageLink sets, by b % 11.
enum LinkField : uint8_t {
  kUpLink = 0,
  kDownLink = 1,
  kLeftLink = 2,
  kRightLink = 3,
  kPrefixLink = 4,
  kDataLink = 5,
  kSourceLink = 6,
  kDefinitionLink = 7,
  kHeaderLink = 8,
  kAltHeaderLink = 9,
  kPosField = 10,
};

}  // namespace lat::fuzz

#endif  // LAT_FUZZ_STRUCTURE_STEPS_H_
