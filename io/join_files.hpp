#pragma once
// The files of a join run: standard input (read through the process's one
// reader, for answers, keys and an unnamed source), the source and the target.

#include <string>

#include "core/error_slot.hpp"
#include "io/source_reader.hpp"
#include "io/target_writer.hpp"

namespace join {

class JoinFiles : private ErrorSlot {
  public:
    using ErrorSlot::take_error;

    explicit JoinFiles(LineEnds ends);

    SourceReader& console_in() { return console_in_; }
    SourceReader& source() { return *source_; }
    TargetWriter& target() { return target_; }
    // Both readers (standard input and a named source) tell `observer` of their waits.
    void set_read_observer(ReadObserver* observer) {
        console_in_.set_observer(observer);
        file_in_.set_observer(observer);
    }

    // Opens the named source, or takes standard input for an empty name.
    void open_source(const std::string& name);
    // Creates the target named after the source; refuses (EACCES) a target
    // that is the source itself. Call after open_source().
    void create_target(const std::string& source_name);

  private:
    SourceReader console_in_;
    SourceReader file_in_;
    SourceReader* source_ = &console_in_;
    TargetWriter target_;
};

} // namespace join
