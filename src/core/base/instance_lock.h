#pragma once
// The lock that keeps a second copy of the program off the same data folder: an operating-system
// lock (flock) held on the lock file for as long as the program runs. The system lets go of it
// when the process ends however it ends, so a copy that crashed never blocks the next start, and
// what the file holds (empty, garbage, another copy's number) does not matter.

#include <QString>

namespace delvo {

class InstanceLock {
public:
    enum class Result { Locked, HeldElsewhere, Failed };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Takes the lock on path. Failed: the folder takes no writes or the disk is full; *error then
    // says which, in Greek, naming the folder.
    Result acquire(const QString &path, QString *error);
    void release();

    // Takes the lock on path for a step that must not run beside the lock's holder. False, after
    // telling the person through the front (heldText under caption while someone else holds it, or
    // why the lock file could not be written), when it is not taken.
    bool acquireOrTell(const QString &path, const QString &caption, const QString &heldText);

private:
    int m_fd = -1;
};

// Takes the program's own lock of the data folder `dataRoot` into `lock`, for a step that must
// not run while the program runs on that folder. Returns the empty text when taken; otherwise
// why not, in Greek (the program runs there, or the lock file cannot be written).
QString HoldProgramOff(const QString &dataRoot, InstanceLock &lock);

}  // namespace delvo
