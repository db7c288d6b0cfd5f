#pragma once
// Turns the fixed rules of a file dialog into the settings of Qt's own file dialog.
#include <QString>

#include "app/FileDialogs.h"

class QFileDialog;

namespace orvanta {

// The filter Qt parses: the patterns, space-separated, in the one pair of parentheses that
// Qt reads them from ("(*.hex *.orb)").
QString qtNameFilter(const FileDialogRules& rules);

// Qt's own dialog keeps its last folder, history and view in QtProject.conf and reads them
// back in the next run; the tool keeps no state between runs. Points Qt's settings, for the
// whole process, to a place that can be neither read nor written. Call before the dialog is
// built: it reads the settings then, and writes them when destroyed.
void keepDialogsFromKeepingState();

// Sets dialog up for rules: open (an existing file) or save (no question before replacing,
// the default extension added to a bare name), listing the files of the rules' patterns
// while showing the rules' filter description as it stands. initialPath, when not empty,
// is offered as the file name. Window thread.
void setUpFileDialog(QFileDialog& dialog, const FileDialogRules& rules, const QString& initialPath);

}  // namespace orvanta
