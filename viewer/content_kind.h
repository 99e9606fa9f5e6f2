// The name of a pointer record's ContentKind, as the window shows it to a person.
#ifndef LAT_VIEWER_CONTENT_KIND_H_
#define LAT_VIEWER_CONTENT_KIND_H_

#include <cstdint>

#include "common/text.h"

namespace lat {

// "Overskrift (1)", "Lenke til database (640)", "Ukjent (7)": the name, then the number.
Text ContentKindName(int32_t kind);

}  // namespace lat

#endif  // LAT_VIEWER_CONTENT_KIND_H_
