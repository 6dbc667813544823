#pragma once
// The standard descriptors 0, 1 and 2 at the start of the process.

namespace velto::posix {

// Opens a standard descriptor that the process was started without (`>&-`) on /dev/null, so
// that no file of the run takes its number: the stop's text would otherwise go into the
// report. Called first thing, before any other file is opened.
void OpenClosedStandardDescriptors();

}  // namespace velto::posix
