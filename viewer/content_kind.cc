#include "viewer/content_kind.h"

#include <string_view>

#include "latapi/record_codes.h"

namespace lat {
namespace {

// The kinds the engine's captions tell apart, and the header record that later got data.
std::string_view KindName(int32_t kind) {
  switch (kind) {
    case kEmptyKind:
      return "Tom";
    case kHeaderKind:
    case kHeaderKind16:
    case kHeaderKind129:
    case kHeaderKind257:
      return "Overskrift";
    case kDataKind:
    case kDataKind10:
      return "Data";
    case kHeaderAndDataKind:
      return "Overskrift og data";
    case kDefinitionKind:
      return "Definisjon";
    case kIndexKind:
      return "Indeks";
    case kKeyValueKind:
      return "Navn og verdi";
    case kAltHeaderKind:
    case kAltHeaderKind513:
      return "Alternativ overskrift";
    case kLinkKind:
      return "Lenke til database";
    case kKvistdataKind:
      return "Kvistdata";
    default:
      break;
  }
  if (IsSupplierKind(kind)) return "Ekstern leverand\xf8r";
  return "Ukjent";
}

}  // namespace

Text ContentKindName(int32_t kind) {
  return Text(KindName(kind)) + " (" + Dec(kind) + ")";
}

}  // namespace lat
