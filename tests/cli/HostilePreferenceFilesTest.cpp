// SPDX-License-Identifier: GPL-3.0-or-later
// The command line with hostile preference files: it reads the presets for --list-presets and
// --preset, and must end normally, as with no presets, within bounded memory and time.
#include "HostilePropertyLists.h"
#include "TestSupport.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

struct ChildResult {
    bool exited = false;
    int status = -1;
    std::string output;
    std::string errors;
};

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Runs the program with `arguments` and the preference folder `config`, under limits that end a
// run that grows without bound: 4 GiB of address space (not under the address sanitizer, which
// reserves far more for itself) and a minute of processor time, which no load on the machine
// makes it reach.
ChildResult runLimited(const std::vector<std::string>& arguments,
    const std::filesystem::path& config, const ScratchFolder& scratch)
{
    const std::string environment = "KESTRANE_CONFIG_DIR=" + config.string();
    std::vector<std::string> words { KESTRANE_CLI };
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    std::vector<std::string> inherited;
    for (char** variable = environ; *variable; ++variable) {
        if (std::string(*variable).rfind("KESTRANE_CONFIG_DIR=", 0) != 0)
            inherited.emplace_back(*variable);
    }
    inherited.push_back(environment);
    for (std::string& variable : inherited)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    const std::filesystem::path out = scratch / "stdout";
    const std::filesystem::path err = scratch / "stderr";
    const int outFile = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errFile = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ChildResult result;
    if (outFile < 0 || errFile < 0)
        return result;
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls until exec.
        if (!kAddressSanitizer) {
            const rlimit memory { rlim_t(4) << 30, rlim_t(4) << 30 };
            ::setrlimit(RLIMIT_AS, &memory);
        }
        const rlimit processor { 60, 60 };
        ::setrlimit(RLIMIT_CPU, &processor);
        ::dup2(outFile, STDOUT_FILENO);
        ::dup2(errFile, STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(outFile);
    ::close(errFile);
    if (child < 0)
        return result;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    result.exited = WIFEXITED(status);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    result.output = readAll(out);
    result.errors = readAll(err);
    return result;
}

void writeFile(const std::filesystem::path& path, const QByteArray& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.constData(), bytes.size());
}

TEST(HostilePreferenceFiles, PresetsAreReadAsNone)
{
    ScratchFolder scratch;
    const std::filesystem::path config = scratch / "config";
    std::filesystem::create_directories(config);
    for (const QByteArray& bytes : HostilePropertyLists()) {
        SCOPED_TRACE(bytes.left(60).toStdString());
        writeFile(config / "org.kestrane.resize-ResizePref.plist", bytes);
        writeFile(config / "org.kestrane.resize-Pref.plist", bytes);

        const ChildResult list = runLimited({ "--list-presets" }, config, scratch);
        EXPECT_TRUE(list.exited) << "ended by signal " << -list.status;
        EXPECT_EQ(list.status, 0) << list.errors;
        EXPECT_EQ(list.output, "");

        const ChildResult preset = runLimited(
            { "--preset", "k", "-o", (scratch / "out").string(), (scratch / "a.jpg").string() },
            config, scratch);
        EXPECT_TRUE(preset.exited) << "ended by signal " << -preset.status;
        EXPECT_EQ(preset.status, 2) << preset.errors;
        EXPECT_NE(preset.errors.find("no preset named \"k\""), std::string::npos) << preset.errors;
    }
}

} // namespace
