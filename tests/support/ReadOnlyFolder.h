#pragma once
// A folder that refuses every write, root's too: the running test is run again in a child
// process of this test program, in a private mount namespace where the folder is bind-mounted
// read-only. The rest of the machine sees the folder as it was.

#include <QString>

// Runs the current test again in such a child, with `folder` read-only there, and waits for it.
// Its output goes to this program's. The result is the child's exit status (0 when its test
// passed); -1 when it could not be started, did not finish in time or ended by a signal.
int RunCurrentTestWithReadOnlyFolder(const QString& folder);

// In that child: the folder that is read-only. Empty in every other run.
QString ReadOnlyFolderOfThisRun();
