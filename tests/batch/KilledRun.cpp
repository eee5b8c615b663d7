// SPDX-License-Identifier: GPL-3.0-or-later
// A run of the batch that is killed on purpose, for the tests of what a killed run leaves behind
// and of its undo:
//   killed-run POINT SOURCES OUT JOURNALS overwrite|keep
// converts every file in the folder SOURCES into OUT (1 MB of bytes each, as the test's
// converter writes them), replacing files there with "overwrite", keeping its journal in
// JOURNALS, and is killed by the kernel (SIGSYS, through a seccomp filter) at POINT:
// - "at-trash": as the file that an output replaces is linked into the Trash;
// - "at-move": as the output is moved into place (any rename);
// - "after-move": as it writes the journal's line that says the move was done;
// - "never": not at all.
// With POINT "hold" it makes one temporary file in OUT as a run makes it, fills it, prints its
// path and holds it until its input closes or it is killed; it then ends without removing it.
// Exit status 77: no seccomp filter can be set here.

#include "AtomicFile.h"
#include "EntryFor.h"
#include "RecordingRunHost.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iostream>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
constexpr uint32_t kArch = 0;
#endif

// The length of {"moved":N}\n for N below 10.
constexpr uint32_t kMovedLineLength = 12;

sock_filter load(uint32_t offset)
{
    return BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset);
}

sock_filter killIf(uint32_t value)
{
    // Equal: go on to the kill that follows; else skip it.
    return BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 1);
}

// Kills the process at the system calls of `point`; false when no filter can be set.
bool killAt(const std::string& point)
{
    if (kArch == 0)
        return false;
    const sock_filter allow = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    const sock_filter kill = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS);
    std::vector<sock_filter> program {
        load(offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        allow,
        load(offsetof(seccomp_data, nr)),
    };
    const auto killSyscall = [&](long number) {
        program.push_back(killIf(static_cast<uint32_t>(number)));
        program.push_back(kill);
    };
    if (point == "at-trash") {
        // linkat(..., 0): the Trash's link; a temporary file gets its name with AT_SYMLINK_FOLLOW.
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_linkat, 0, 3));
        program.push_back(load(offsetof(seccomp_data, args) + 4 * sizeof(uint64_t)));
        program.push_back(killIf(0));
        program.push_back(kill);
    } else if (point == "at-move") {
#ifdef SYS_rename
        killSyscall(SYS_rename);
#endif
        killSyscall(SYS_renameat);
        killSyscall(SYS_renameat2);
    } else if (point == "after-move") {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 0, 5));
        program.push_back(load(offsetof(seccomp_data, args) + 2 * sizeof(uint64_t)));
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kMovedLineLength, 0, 3));
        program.push_back(load(offsetof(seccomp_data, args)));
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, 2, 0, 1)); // not stdout, stderr
        program.push_back(kill);
    }
    program.push_back(allow);
    sock_fprog filter { static_cast<unsigned short>(program.size()), program.data() };
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

class Host : public RecordingRunHost {
public:
    explicit Host(std::filesystem::path journals)
        : m_journals(std::move(journals))
    {
    }
    std::filesystem::path journalFolder() override { return m_journals; }

private:
    std::filesystem::path m_journals;
};

std::string megabyteFor(const std::filesystem::path& source)
{
    return "output of " + source.filename().string() + std::string(1 << 20, 'x');
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string point = argv[1];
    // No core file for the deaths asked for.
    const rlimit noCore { 0, 0 };
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (point == "hold") {
        std::filesystem::path temporary;
        TemporaryFileLock lock;
        std::string reason;
        if (!CreateTemporaryFile(argv[2], temporary, &reason, ".jpg", &lock)) {
            std::cerr << reason << "\n";
            return 1;
        }
        std::ofstream(temporary, std::ios::binary) << megabyteFor("held.jpg");
        std::cout << temporary.string() << std::endl;
        char byte = 0;
        while (::read(STDIN_FILENO, &byte, 1) > 0) { }
        return 0;
    }
    if (argc != 6)
        return 2;
    std::vector<ImageListEntry> snapshot;
    for (const auto& item : std::filesystem::directory_iterator(argv[2]))
        snapshot.push_back(entryFor(item.path()));
    std::sort(snapshot.begin(), snapshot.end(),
        [](const auto& a, const auto& b) { return a.imageURL < b.imageURL; });
    Host host(argv[4]);
    host.overwrite = std::string(argv[5]) == "overwrite";
    const FileConverter convert
        = [](const std::filesystem::path& source, const std::filesystem::path& output,
              const ImageConversion&, const FileAttributes*, std::string*) {
              std::ofstream(output, std::ios::binary) << megabyteFor(source);
              return true;
          };
    if (point != "never" && !killAt(point)) {
        std::cerr << "no seccomp filter can be set here: " << std::strerror(errno) << "\n";
        return 77;
    }
    const RunReport report = ConvertImage(snapshot, argv[3], host, convert, 1);
    return report.written == static_cast<int64_t>(snapshot.size()) ? 0 : 1;
}
