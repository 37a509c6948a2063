// Writes into a folder someone else can put things in: planted links, devices, leftovers of a
// crashed save, and a second game on the same data folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

#include "TempDataFolder.h"
#include "engine/services/DataFolderLock.h"

using engine::AtomicFile;
using engine::DataFolderLock;
using engine::KeyValueStore;

namespace {

class HostileWrite : public TempDataFolder {};

// The second name contains the process id, which others can find out. A save that opened either
// name and followed the link would overwrite outside.txt.
TEST_F(HostileWrite, LinksPlantedAtEveryPredictableNameRedirectNothing) {
    const fs::path outside = Root() / "outside.txt";
    WriteFile(outside, "untouched");
    // The names earlier versions wrote their temporaries to.
    for (const std::string& name :
         {std::string("prefs.json.tmp"), "prefs.json.tmp-" + std::to_string(::getpid())})
        fs::create_symlink(outside, Root() / name);

    KeyValueStore::SetString("k", "v");
    ASSERT_TRUE(KeyValueStore::Save());
    EXPECT_EQ(ReadFile(outside), "untouched");
    // Drops the values in memory, so the next read proves that the save reached prefs.json despite
    // the planted links.
    KeyValueStore::Reload();
    EXPECT_EQ(KeyValueStore::GetString("k"), "v");
}

TEST_F(HostileWrite, OnlyARegularFileIsReplaced) {
    const fs::path outside = Root() / "outside.txt";
    WriteFile(outside, "untouched");
    fs::create_symlink(outside, Root() / "link.json");
    // Opening a FIFO for writing normally blocks until a reader appears, so the kind of file has
    // to be checked before any such open or the test would hang.
    ASSERT_EQ(::mkfifo((Root() / "fifo.json").c_str(), 0600), 0);
    fs::create_directories(Root() / "folder.json");
    // Each name is paired with the words its error must contain. The link has to be reported as a
    // link, although the file it points to is a regular one.
    const std::pair<std::string, std::string> cases[] = {
        {"link.json", "symbolic link"}, {"fifo.json", "not a regular file"}, {"folder.json", "folder"}};
    for (const auto& [name, said] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(AtomicFile::Write((Root() / name).string(), "new", error));
        EXPECT_NE(error.find("will not replace"), std::string::npos) << error;
        EXPECT_NE(error.find(said), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_symlink(Root() / "link.json"));
    EXPECT_TRUE(fs::is_fifo(Root() / "fifo.json"));
    EXPECT_EQ(ReadFile(outside), "untouched");
    // The whole listing is compared, so one extra entry of any name fails the test.
    EXPECT_EQ(FolderEntries(),
              (std::vector<std::string>{"fifo.json", "folder.json", "link.json", "outside.txt"}))
        << "no temporary is left behind";
}

// Each file tests one condition: the stale one has the store's prefix and an old time, the fresh
// one has the prefix but a current time, and the other one is old but has a foreign prefix. Only
// the first may go.
TEST_F(HostileWrite, TemporariesOfACrashedSaveAreRemovedOnStartOnlyWhenStale) {
    const fs::path stale = Root() / "prefs.json.tmp-0123456789abcdef";
    const fs::path fresh = Root() / "prefs.json.tmp-fedcba9876543210";
    const fs::path other = Root() / "notes.tmp-0123";
    for (const fs::path& p : {stale, fresh, other}) WriteFile(p, "half a save");
    // The two entries are access time and modification time, each as seconds and nanoseconds, set
    // one hour (3600 s) back.
    const timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, stale.c_str(), old, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), old, 0), 0);

    KeyValueStore::GetString("k");  // the first use reads the store
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh)) << "may belong to a save running right now";
    EXPECT_TRUE(fs::exists(other)) << "not one of the store's";
}

TEST_F(HostileWrite, FailedSavesAreCountedAcrossReloads) {
    // The counter belongs to the process and other tests may have raised it, so only the
    // difference is checked.
    const int before = KeyValueStore::FailedSaves();
    WriteFile(Root() / "file", "not a folder");
    {
        ScopedEnv env("GATERUNNER_DATA_DIR", (Root() / "file").c_str());
        // The folder is looked up again on Reload, so the changed variable takes effect here. The
        // second Reload below discards the memory but must leave the count alone.
        KeyValueStore::Reload();
        KeyValueStore::SetString("k", "v");
        EXPECT_FALSE(KeyValueStore::Save());
        KeyValueStore::Reload();
    }
    EXPECT_EQ(KeyValueStore::FailedSaves(), before + 1);
}

// Whether a separate process gets the folder's lock within `wait` seconds (its exit code).
bool OtherProcessLocks(const fs::path& folder, double wait) {
    // A second process is needed because a repeated Acquire in the holding process succeeds and
    // would prove nothing about others.
    const pid_t child = ::fork();
    if (child == 0) {
        DataFolderLock::ReleaseAllForTests();  // the copies of the parent's files, not its locks
        // The child leaves through _exit, which skips exit handlers and the flushing of output
        // buffers copied from the parent. Exit code 0 means that it got the lock.
        std::string error;
        ::_exit(DataFolderLock::Acquire(folder.string(), wait, error) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit code and counts as not having got the lock.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(HostileWrite, OneGameAtATimeHoldsTheDataFolder) {
    const fs::path folder = Root() / "data";
    // The child's lock ends with the child, so this probe does not stand in the way of the Acquire
    // below.
    EXPECT_TRUE(OtherProcessLocks(folder, 0)) << "free while nobody holds it";
    std::string error;
    ASSERT_TRUE(DataFolderLock::Acquire(folder.string(), 0, error)) << error;
    EXPECT_TRUE(DataFolderLock::Acquire(folder.string(), 0, error)) << "this process holds it already";
    // The short wait lets the child keep trying for 0.1 seconds before it has to give up.
    EXPECT_FALSE(OtherProcessLocks(folder, 0.1));
    DataFolderLock::ReleaseAllForTests();
    EXPECT_TRUE(OtherProcessLocks(folder, 0));

    WriteFile(Root() / "file", "not a folder");
    // A regular file where the folder should be must give false and an error text, not a lock on
    // that file.
    EXPECT_FALSE(DataFolderLock::Acquire((Root() / "file").string(), 0, error));
    EXPECT_NE(error.find("cannot lock the data folder"), std::string::npos) << error;
}

}  // namespace
