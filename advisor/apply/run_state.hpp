#pragma once
// What the workers of a folder conversion share: the temporaries being
// written, the outcomes so far, and whether the run is stopping. A stop
// removes every temporary at once, whatever the workers are doing, and from
// then on no result is renamed into place: the finished files stay, and no
// half-written one is left under any name.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "advisor/apply/file_outcome.hpp"

namespace whichjoin {

class RunState {
  public:
    // `on_record` is called (under the state's lock) for each outcome recorded.
    explicit RunState(std::function<void(const FileOutcome&)> on_record)
        : on_record_(std::move(on_record)) {}

    bool stopping() const { return stopped_.load(std::memory_order_relaxed); }

    // A temporary that is being written; false when the run is stopping.
    bool add_temporary(const std::string& path);
    // Removes a temporary and forgets it.
    void drop_temporary(const std::string& path);
    // Renames the temporary onto `target` (replacing a file there only when
    // `replace`) and forgets it; 0, the errno value, or ECANCELED when the
    // run is stopping (the temporary is gone then).
    int commit(const std::string& temporary, const std::string& target, bool replace);

    // Records what became of a file; nothing once the run is stopping.
    void record(FileOutcome outcome);
    // Stops the run: every temporary is removed; the outcomes recorded.
    std::vector<FileOutcome> stop();
    std::vector<FileOutcome> outcomes();

    std::uint64_t files_done() const { return files_done_.load(); }
    std::uint64_t bytes_done() const { return bytes_done_.load(); }

  private:
    std::function<void(const FileOutcome&)> on_record_;
    std::atomic<bool> stopped_{false};
    std::atomic<std::uint64_t> files_done_{0}, bytes_done_{0};
    std::mutex mutex_;
    std::vector<std::string> temporaries_;
    std::vector<FileOutcome> outcomes_;
};

} // namespace whichjoin
