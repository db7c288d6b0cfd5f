/*
 * Turns a tick into a folder for the dispatcher, remembered or freshly asked for; an empty folder
 * goes to it when the box ends up unticked.
 */
#include "app/BackUpFirst.h"

#include "app/RequestDispatcher.h"

namespace orvanta {

bool BackUpFirst::toggled(bool ticked, const FolderQuestion& askForFolder) {
    if (!ticked) {
        dispatcher_.backUpBeforeUpdate("");
        memory_.remember("");
        return false;
    }
    std::string folder = memory_.recall();
    if (folder.empty()) {
        const std::optional<std::string> chosen = askForFolder ? askForFolder() : std::nullopt;
        // A cancelled or empty answer is not remembered, so the next tick asks again.
        if (!chosen || chosen->empty()) {
            dispatcher_.backUpBeforeUpdate("");
            return false;
        }
        folder = *chosen;
        memory_.remember(folder);
    }
    dispatcher_.backUpBeforeUpdate(folder);
    return true;
}

}  // namespace orvanta
