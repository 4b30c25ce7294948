// levelseek --identify: from a level file back to the five values that
// made it. The seed is found by scanning every seed on the vertical
// positions of a few lines alone, which do not depend on the limits; the
// limits then follow from the seed's values and the file's lines, and
// every answer is drawn again with levelgen's own draw and compared with
// the file, line by line.
#pragma once

#include "seek_request.h"

// Runs the identification request asks for and returns the exit status.
// REQUIRES: !request.identify.empty(); checkParameters() accepts
//           request.limits when request.limitsGiven.
int identifyLevel(const SeekRequest& request);
