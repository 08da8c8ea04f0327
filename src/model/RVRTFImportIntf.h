// What the document needs from its RTF import settings: reading a stream into a
// document. The import layer implements it; the host owns the object.
#pragma once

#include "platform/MemoryStream.h"

class TCustomRVData;

class TRVRTFReaderPropertiesIntf {
 public:
  virtual ~TRVRTFReaderPropertiesIntf() = default;
  // Reads RTF from Stream into RVData; answers the reader's error code (0 = success).
  virtual int ReadFromStream(TRVByteSource& Stream, TCustomRVData* RVData) = 0;
};
