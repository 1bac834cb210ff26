// The lock that keeps a second engine out of a data folder.
#include "config/data_folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config_test_support.h"

TEST(DataFolderLock, OneHolderAtATimeNamedByItsProcess) {
    // Declared before the locks, so it is destroyed after them and the folder is still there when
    // they are released.
    TempFolder folder;
    CDataFolderLock first = CDataFolderLock::TryAcquire(folder.path());
    ASSERT_TRUE(first.IsHeld()) << first.GetError();

    // A second holder, even in the same process, is refused and told who holds the folder.
    const CDataFolderLock second = CDataFolderLock::TryAcquire(folder.path());
    EXPECT_EQ(second.GetState(), CDataFolderLock::State::kHeldByOther);
    // The holder is reported as a process number, here the test's own because both attempts come
    // from one process.
    EXPECT_EQ(second.GetHolder(), ::getpid());
    EXPECT_EQ(second.DescribeHolder(), "Another ZelTennis (process " + std::to_string(::getpid()) +
                                           ") is running in " + folder.path().string() +
                                           "; stop it first.");

    // Moving keeps it held; releasing lets the next one in.
    CDataFolderLock moved = std::move(first);
    EXPECT_TRUE(moved.IsHeld());
    EXPECT_EQ(CDataFolderLock::TryAcquire(folder.path()).GetState(),
              CDataFolderLock::State::kHeldByOther);
    // Needs an explicit release because the object lives to the end of the test.
    moved.Release();
    EXPECT_TRUE(CDataFolderLock::TryAcquire(folder.path()).IsHeld());
}

// The holder has to be a separate process, since only then can it be killed without running any
// destructor.
TEST(DataFolderLock, AKilledHolderNeverBlocksTheNextOne) {
    TempFolder folder;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must never return from this block: it would go on with the parent's checks and its
    // own TempFolder would delete the shared folder.
    if (child == 0) {
        CDataFolderLock lock = CDataFolderLock::TryAcquire(folder.path());
        const char state = lock.IsHeld() ? 'y' : 'n';
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &state, 1);
        ::pause();  // until killed
        ::_exit(0);
    }
    ::close(ready[1]);
    // Waits until the child has tried to take the lock, so the next attempt cannot come too early.
    // With the parent's write end closed, a child that dies first ends the read with 0 instead of
    // blocking it.
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(state, 'y');

    const CDataFolderLock whileRunning = CDataFolderLock::TryAcquire(folder.path());
    EXPECT_EQ(whileRunning.GetState(), CDataFolderLock::State::kHeldByOther);
    EXPECT_EQ(whileRunning.GetHolder(), child);

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child has been waited for, so it is certainly gone by now.
    const CDataFolderLock after = CDataFolderLock::TryAcquire(folder.path());
    EXPECT_TRUE(after.IsHeld()) << after.GetError();
}

// A missing folder must be told apart from one that another process holds, and the error carries
// the system's own text.
TEST(DataFolderLock, AFolderThatIsNotThereCannotBeLocked) {
    TempFolder folder;
    const CDataFolderLock lock = CDataFolderLock::TryAcquire(folder.path() / "gone");
    EXPECT_EQ(lock.GetState(), CDataFolderLock::State::kUnavailable);
    EXPECT_NE(lock.GetError().find("No such file or directory"), std::string::npos)
        << lock.GetError();
}
