#pragma once
// Places for runs at once on Windows: the process's current directory and each drive's read
// once, when the maker is made at the start, and each place a RunPlace of its own there, with
// its own file system and lines file. The process's current directories are never changed.

#include <memory>

#include "platform/place_maker.h"
#include "platform/windows/place_windows.h"

namespace velto {

class WindowsPlaceMaker : public PlaceMaker {
 public:
  // Reads the start, and the system's table of capitals, which places on threads then only
  // read.
  WindowsPlaceMaker();

  // A place at the start.
  std::unique_ptr<PlacedSeams> MakePlace() override;

 private:
  const windows::PlaceStart start_;
};

}  // namespace velto
