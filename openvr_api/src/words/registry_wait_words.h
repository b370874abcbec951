// The trace's words for the wait while a program may be writing the registry.
#ifndef OPENVR_API_REGISTRY_WAIT_WORDS_H
#define OPENVR_API_REGISTRY_WAIT_WORDS_H

#include <string>

#include "answer/registry_read.h"

namespace openvr_api {

// A pass of the wait, as a line of the trace: "the registry file is empty, and it changed 40 ms
// ago, so it is read again within 1 ms: a program may be writing it".
std::string WaitPassInWords(const WaitPass& pass);

// How the wait ended, as a line of the trace: "the registry file settled after 12 ms of waiting".
std::string WaitEndInWords(const WaitEnd& end);

}  // namespace openvr_api

#endif  // OPENVR_API_REGISTRY_WAIT_WORDS_H
