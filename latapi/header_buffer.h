// A buffer through which the names of records are read and written.
#ifndef LAT_LATAPI_HEADER_BUFFER_H_
#define LAT_LATAPI_HEADER_BUFFER_H_

#include <cstdint>

#include "latapi/records.h"

namespace lat {

class DatabaseFile;

struct HeaderBuffer {
  HeaderRecord Record;
  DatabaseFile* Owner = nullptr;
  int32_t Capacity = 256;  // name bytes; a header written through the buffer is Capacity + 8
};

}  // namespace lat

#endif  // LAT_LATAPI_HEADER_BUFFER_H_
