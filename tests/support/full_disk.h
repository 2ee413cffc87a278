#pragma once
// A folder on a disk that is full. Where the system lets a test mount (root, or a user namespace),
// a tiny tmpfs is mounted on the folder in a mount namespace of this process alone, so the test
// and the programs it starts see a real full disk and nothing outside the test is touched.
// Elsewhere mount() is false and the test falls back to the file-write fault of WriteFileSafely.

#include <QString>

namespace delvo::test {

class FullDisk {
public:
    ~FullDisk();
    // Mounts a disk of 1 MiB (or sizeKiB) on dir (which must exist and be empty).
    bool mount(const QString &dir, int sizeKiB = 1024);
    // Fills what is left of it: from now on every write there fails with "no space".
    void fill();
    // Fills it but for about `bytes` (whole pages): a nearly full disk, on which a small write
    // goes and a larger one fails half way.
    void fillLeaving(qint64 bytes);
    // Gives back what fill() and fillLeaving() took.
    void release();
    // From now on the disk takes no writes at all.
    bool makeReadOnly();
    bool mounted() const { return !m_dir.isEmpty(); }

private:
    QString m_dir;
};

}  // namespace delvo::test
