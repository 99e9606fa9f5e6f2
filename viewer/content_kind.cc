#include "viewer/content_kind.h"

#include <string_view>

namespace lat {
namespace {

// The kinds the engine's captions tell apart; 3 is a header record that later got data.
std::string_view KindName(int32_t kind) {
  switch (kind) {
    case 0:
      return "Tom";
    case 1:
    case 16:
    case 129:
    case 257:
      return "Overskrift";
    case 2:
    case 10:
      return "Data";
    case 3:
      return "Overskrift og data";
    case 4:
      return "Definisjon";
    case 32:
      return "Indeks";
    case 64:
      return "Navn og verdi";
    case 512:
    case 513:
      return "Alternativ overskrift";
    case 640:
      return "Lenke til database";
    case 2048:
      return "Kvistdata";
    default:
      break;
  }
  if (kind >= 4096 && kind <= 4608) return "Ekstern leverand\xf8r";
  return "Ukjent";
}

}  // namespace

Text ContentKindName(int32_t kind) {
  return Text(KindName(kind)) + " (" + Dec(kind) + ")";
}

}  // namespace lat
