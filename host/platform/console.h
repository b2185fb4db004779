#pragma once
// The program's diagnostic output: started from a terminal it already goes there; nothing to attach.

namespace host {

void AttachParentConsole();

}  // namespace host
