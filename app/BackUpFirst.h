#pragma once
// "Back up first", the check box beside "Update": while it is ticked the dispatcher backs the
// instrument up into the folder before each update. The folder is remembered between runs of
// the window; unticking forgets it, so that the next tick asks for a folder again (the way to
// change it). The rules, without a toolkit: each window supplies its store and folder dialog.
#include <functional>
#include <optional>
#include <string>

namespace orvanta {

class RequestDispatcher;

// Where a window keeps the folder between its runs.
class RememberedFolder {
  public:
    virtual ~RememberedFolder() = default;
    // The folder, or empty when none is remembered.
    virtual std::string recall() const = 0;
    // An empty folder forgets it.
    virtual void remember(const std::string& folder) = 0;
};

// The folder dialog: the chosen folder, or nothing when cancelled.
using FolderQuestion = std::function<std::optional<std::string>()>;

class BackUpFirst {
  public:
    BackUpFirst(RequestDispatcher& dispatcher, RememberedFolder& memory)
        : dispatcher_(dispatcher), memory_(memory) {}

    // Window thread, when the user ticked (or unticked) the box, before any later "Update"
    // is requested. Ticking without a remembered folder asks for one; a cancelled question
    // leaves the box unticked. Returns whether the box is ticked now.
    bool toggled(bool ticked, const FolderQuestion& askForFolder);

  private:
    RequestDispatcher& dispatcher_;
    RememberedFolder& memory_;
};

}  // namespace orvanta
