#pragma once
// The copy search's lanes: pieces of work done at once, each lane a thread with a buffer of its
// own, while the calling thread makes the run's check; a stop (the check's, or a lane's
// failure) ends them all.

#include <cstddef>
#include <functional>
#include <span>

namespace velto {

// The check a reader of the search makes before every open and read: on the search's own
// thread the run's check (which may stop the run); on a lane the end of that lane once the
// search stops.
using LaneCheck = std::function<void()>;

// The work of one piece: `piece` among the pieces, the lane's check and its buffer.
using LaneWork =
    std::function<void(std::size_t piece, const LaneCheck& check, std::span<char> buffer)>;

// Does `work` for every piece 0 .. pieces - 1 on min(lanes, pieces) threads, each taking the
// next piece left, a buffer of `buffer_bytes` each; `poll` made on this thread every 20 ms
// until every lane is done. What a lane throws (but its own end) ends the others and is thrown
// here once all are done; so is what `poll` throws.
void RunInLanes(std::size_t lanes, std::size_t pieces, std::size_t buffer_bytes,
                const LaneWork& work, const std::function<void()>& poll);

}  // namespace velto
