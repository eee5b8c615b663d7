// SPDX-License-Identifier: GPL-3.0-or-later
// Plans, shares of a plan, resumption and merged reports, through the program itself.
#include "CommandLine.h"
#include "PlanFile.h"
#include "ShellCommand.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vips/vips8>

extern char** environ;

namespace {

std::string quoted(const std::filesystem::path& path)
{
    return "'" + path.string() + "'";
}

using ProgramRun = ShellRun;

std::string contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program run by the shell with `arguments`, in `folder` when given, with the environment
// variables `environment` ("NAME=value ...") added.
ProgramRun run(const std::string& arguments, const std::filesystem::path& folder = {},
    const std::string& environment = {})
{
    return RunShell((folder.empty() ? "" : "cd " + quoted(folder) + " && ")
        + (environment.empty() ? "" : "env " + environment + " ") + KESTRANE_CLI + " " + arguments);
}

void writeFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

void writeImage(const std::filesystem::path& file, int width, int height, double shade)
{
    std::filesystem::create_directories(file.parent_path());
    vips::VImage image = vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3))
        + std::vector<double> { shade, 255 - shade, shade / 2 };
    image = image + vips::VImage::xyz(width, height)[0];
    image.cast(VIPS_FORMAT_UCHAR).write_to_file(file.c_str());
}

// Every file below `folder` (hidden ones too), by relative path, with its bytes.
std::map<std::string, std::string> tree(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string relative = std::filesystem::relative(it->path(), folder).string();
        files[relative] = it->is_directory() ? "<folder>" : contents(it->path());
    }
    return files;
}

std::vector<std::string> names(const std::map<std::string, std::string>& files)
{
    std::vector<std::string> out;
    for (const auto& [name, bytes] : files)
        out.push_back(name);
    return out;
}

// The names in `folder`, hidden ones too, sorted.
std::vector<std::string> namesOf(const std::filesystem::path& folder)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(folder, ec))
        out.push_back(item.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The number of lines of `text`.
size_t lineCount(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A small tree with mirrored folders, two sources whose outputs take one name (the second is
// numbered), a name with spaces and one that is not UTF-8.
std::vector<std::filesystem::path> makeTree(const std::filesystem::path& in)
{
    writeImage(in / "a" / "one.jpg", 64, 48, 20);
    writeImage(in / "a" / "two words.png", 50, 70, 90);
    writeImage(in / "b" / "same.jpg", 40, 40, 140);
    writeImage(in / "b" / "same.png", 30, 60, 200);
    writeImage(in / "b" / "deep" / "x.tif", 80, 20, 60);
    writeImage(in / "b" / "caf\xe9.jpg", 33, 44, 110);
    return { in / "a", in / "b" };
}

TEST(PlanCommand, NewOptionsAreReadAndChecked)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool ok;
        const char* message; // part of the message when not ok
    };
    const std::vector<std::string> size = { "--width", "10", "--height", "10", "-o", "out" };
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = size;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const Case cases[] = {
        { "plan out", with({ "--plan-out", "p.plan", "a.jpg" }), true, "" },
        { "files from alone", with({ "--files-from", "list" }), true, "" },
        { "files from and null", with({ "--files-from=-", "--null" }), true, "" },
        { "null without a list", with({ "--null", "a.jpg" }), false, "--null" },
        { "shard without a plan", with({ "--shard", "2/3", "a.jpg" }), true, "" },
        { "shard 1/1", with({ "--shard", "1/1", "a.jpg" }), true, "" },
        { "shard 0/3", with({ "--shard", "0/3", "a.jpg" }), false, "--shard" },
        { "shard 4/3", with({ "--shard", "4/3", "a.jpg" }), false, "--shard" },
        { "shard 1/0", with({ "--shard", "1/0", "a.jpg" }), false, "--shard" },
        { "shard -1/3", with({ "--shard", "-1/3", "a.jpg" }), false, "--shard" },
        { "shard +1/3", with({ "--shard", "+1/3", "a.jpg" }), false, "--shard" },
        { "shard 1/3/4", with({ "--shard", "1/3/4", "a.jpg" }), false, "--shard" },
        { "shard 1 / 3", with({ "--shard", "1 / 3", "a.jpg" }), false, "--shard" },
        { "shard 2", with({ "--shard", "2", "a.jpg" }), false, "--shard" },
        { "shard overflow", with({ "--shard", "1/99999999999999999999", "a.jpg" }), false,
            "--shard" },
        { "plan out and shard", with({ "--plan-out", "p", "--shard", "1/2", "a" }), false,
            "--plan-out" },
        { "plan out and dry run", with({ "--plan-out", "p", "--dry-run", "a" }), false,
            "--plan-out" },
        { "plan with share, jobs, json",
            { "--plan", "p", "--shard", "3/8", "--jobs", "2", "--json" }, true, "" },
        { "plan with an output folder", { "--plan", "p", "-o", "out" }, false, "-o" },
        { "plan with a size", { "--plan", "p", "--width", "10" }, false, "--width" },
        { "plan with a name", { "--plan", "p", "--overwrite" }, false, "--overwrite" },
        { "plan with a path", { "--plan", "p", "a.jpg" }, false, "a.jpg" },
        { "plan with a list", { "--plan", "p", "--files-from", "l" }, false, "--files-from" },
        { "empty plan name", { "--plan=" }, false, "--plan" },
        { "merge", { "--merge-reports", "a.json", "b.json" }, true, "" },
        { "merge as json", { "--merge-reports", "--json", "a.json" }, true, "" },
        { "merge nothing", { "--merge-reports" }, false, "report" },
        { "merge with a size", { "--merge-reports", "--width", "5", "a.json" }, false,
            "--merge-reports" },
        { "merge with a plan's options", { "--merge-reports", "--shard", "1/2", "a.json" }, false,
            "--merge-reports" },
        { "merge with jobs", { "--merge-reports", "--jobs", "2", "a.json" }, false,
            "--merge-reports" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandLineOptions options;
        std::string message;
        ASSERT_EQ(ParseCommandLine(c.arguments, options, message), c.ok) << message;
        if (!c.ok) {
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }

    CommandLineOptions options;
    std::string message;
    ASSERT_TRUE(ParseCommandLine(
        with({ "x", "--files-from", "one", "y", "--files-from", "two" }), options, message));
    ASSERT_EQ(options.nameLists.size(), 2u);
    EXPECT_EQ(options.nameLists[0].at, 1u);
    EXPECT_EQ(options.nameLists[1].at, 2u);
    ASSERT_TRUE(ParseCommandLine(with({ "--shard", "3/8", "a" }), options, message));
    EXPECT_TRUE(options.sharded);
    EXPECT_EQ(options.shard.index, 3u);
    EXPECT_EQ(options.shard.count, 8u);
}

TEST(PlanCommand, NameListsByLinesOrNulBytes)
{
    struct Case {
        const char* name;
        std::string text;
        bool nul;
        std::vector<std::string> names; // empty with `ok` false: refused
        bool ok = true;
    };
    const Case cases[] = {
        { "lines", "a.jpg\nb c.jpg\n\n  d.jpg\n", false, { "a.jpg", "b c.jpg", "  d.jpg" } },
        { "no last newline", "a\nb", false, { "a", "b" } },
        { "nul", std::string("a\nb\0c.jpg\0\0", 11), true, { "a\nb", "c.jpg" } },
        { "nul, none last", std::string("x\0y", 3), true, { "x", "y" } },
        { "not utf-8", "caf\xe9.jpg\n", false, { "caf\xe9.jpg" } },
        { "CR LF", "a.jpg\r\nb c.jpg\r\n\r\nd\r", false, { "a.jpg", "b c.jpg", "d" } },
        { "one CR a line", "a\r\r\n\rb\n", false, { "a\r", "\rb" } },
        { "CR inside a name", "a\rb\n", false, { "a\rb" } },
        { "CR with nul", std::string("a\r\0b\r\n\0", 8), true, { "a\r", "b\r\n" } },
        { "nul in a line", std::string("a\0b\n", 4), false, {}, false },
        { "empty", "", false, {} },
        { "a name too long", std::string(70000, 'x'), false, {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        std::vector<std::filesystem::path> read;
        std::string reason;
        ASSERT_EQ(ReadNameList(in, c.nul, read, reason), c.ok) << reason;
        if (!c.ok) {
            EXPECT_FALSE(reason.empty());
            continue;
        }
        std::vector<std::string> got;
        for (const auto& name : read)
            got.push_back(name.string());
        EXPECT_EQ(got, c.names);
    }
}

// A list written on Windows names its files as any list does; a name that is not there shows
// its control characters written out, in the message on stderr and in a dry run's lines.
TEST(PlanCommand, AListWithCrLfLineEnds)
{
    ScratchFolder folder;
    writeImage(folder / "a.png", 20, 20, 30);
    writeImage(folder / "b\tc.png", 20, 20, 30);
    writeFile(folder / "list", "a.png\r\nb\tc.png\r\nmissing\x1b[2J.jpg\r\n");
    const std::string options = "--width 10 --height 10 --files-from list -o out";
    const ProgramRun converted = run(options, folder.path());
    EXPECT_EQ(converted.status, 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "out" / "a.png")) << converted.errors;
    EXPECT_TRUE(std::filesystem::exists(folder / "out" / "b\tc.png")) << converted.errors;
    EXPECT_EQ(converted.errors, "missing\\x1b[2J.jpg: the file does not exist\n");
    const ProgramRun dry = run(options + " --dry-run", folder.path());
    EXPECT_NE(dry.out.find("b\\tc.png -> "), std::string::npos) << dry.out;
    EXPECT_EQ(dry.out.find('\t'), std::string::npos) << dry.out;
}

// The run planned once and converted in three shares writes, byte for byte, what one job
// writes; the shares' summaries merge into the run's totals, and a share run again writes
// nothing more.
TEST(PlanCommand, SharesOfAPlanWriteWhatOneJobWrites)
{
    ScratchFolder folder;
    const std::vector<std::filesystem::path> folders = makeTree(folder / "in");
    writeImage(folder / "loose.png", 20, 20, 30);
    // The loose file and the second folder come through a NUL-separated list, in their place.
    writeFile(folder / "list", std::string("loose.png\0", 10) + folders[1].string() + '\0');
    const std::string paths
        = quoted(folders[0]) + " --files-from list --null " + quoted(folder / "missing.jpg");
    struct Case {
        const char* name;
        std::string options;
        std::vector<std::string> outputs; // some of them
        size_t files; // and folders
    };
    const Case cases[] = {
        // Every source to one name, each replacing the one before: the last one's stays.
        { "one name replaced", "--format jpeg --overwrite --no-mirror --name one --number none",
            { "one.jpg" }, 1 },
        { "a name taken", "--format jpeg", { "same.jpg", "same 1.jpg", "deep/x.jpg" }, 7 + 1 },
        { "running numbers", "--format png --name pic --zeros 2 --start 7",
            { "pic007.png", "pic013.png" }, 7 + 1 },
    };
    std::vector<std::string> reports;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string options = "--width 24 --height 24 " + c.options + " ";
        const std::string one = std::string("one-") + c.name;
        const std::string many = std::string("many-") + c.name;
        const ProgramRun single
            = run(options + "--jobs 1 -o '" + one + "' " + paths, folder.path());
        EXPECT_EQ(single.status, 1) << single.errors; // the missing file
        if (std::filesystem::exists(folder / "run.plan.done")) {
            // The records of the last plan of this name are in the way: they would pass for the
            // new plan's. The refusal comes before the planning.
            const ProgramRun refused
                = run(options + "-o '" + many + "' --plan-out run.plan " + paths, folder.path());
            EXPECT_EQ(refused.status, 2);
            EXPECT_NE(refused.errors.find("run.plan.done holds the records of an earlier plan"),
                std::string::npos)
                << refused.errors;
            EXPECT_EQ(refused.errors.find("missing.jpg"), std::string::npos) << refused.errors;
            std::filesystem::remove_all(folder / "run.plan.done");
        }
        const ProgramRun planned
            = run(options + "-o '" + many + "' --plan-out run.plan " + paths, folder.path());
        EXPECT_EQ(planned.status, 1) << planned.errors;
        EXPECT_NE(planned.errors.find("missing.jpg"), std::string::npos) << planned.errors;
        EXPECT_FALSE(std::filesystem::exists(folder / many)); // a plan writes no image
        const std::string plan = contents(folder / "run.plan");
        EXPECT_EQ(plan.rfind("{\"kestrane_plan\":1,", 0), 0u) << plan;
        EXPECT_EQ(lineCount(plan), 8u); // the header and 7 sources

        reports.clear();
        for (int k = 1; k <= 3; ++k) {
            const std::string share = "--shard " + std::to_string(k) + "/3";
            const ProgramRun task
                = run("--plan run.plan " + share + " --jobs 2 --json", folder.path());
            EXPECT_EQ(task.status, 0) << task.errors;
            reports.push_back("report" + std::to_string(k) + ".json");
            writeFile(folder / reports.back(), task.out);
        }
        const auto expected = tree(folder / one);
        const auto got = tree(folder / many);
        EXPECT_EQ(names(got), names(expected));
        EXPECT_TRUE(got == expected);
        for (const std::string& output : c.outputs)
            EXPECT_EQ(expected.count(output), 1u)
                << output << " in " << ::testing::PrintToString(names(expected));
        EXPECT_EQ(expected.size(), c.files);
    }
    const std::filesystem::path many = folder / "many-running numbers";
    const std::filesystem::path last = many / "pic013.png";

    const ProgramRun merged
        = run("--merge-reports " + reports[0] + " " + reports[1] + " " + reports[2], folder.path());
    EXPECT_EQ(merged.status, 0) << merged.errors;
    EXPECT_NE(merged.out.find("7 written, 0 written before, 0 skipped, 0 failed, 0 failed and "
                              "written when run again, 0 cancelled"),
        std::string::npos)
        << merged.out;

    // Again: every output is found done, and none is written again.
    const auto before = std::filesystem::last_write_time(last);
    const ProgramRun again = run("--plan run.plan --shard 2/3 --json", folder.path());
    EXPECT_EQ(again.status, 0) << again.errors;
    const QJsonObject summary
        = QJsonDocument::fromJson(QByteArray::fromStdString(again.out)).object();
    EXPECT_EQ(summary.value("written").toArray().size(), 0);
    EXPECT_EQ(summary.value("done_before").toArray().size(), 2);
    EXPECT_EQ(std::filesystem::last_write_time(last), before);
    EXPECT_TRUE(tree(many) == tree(folder / "one-running numbers"));
    // Run again in another number of shares: the records of the three shares still count.
    const ProgramRun halves = run("--plan run.plan --shard 1/2 --json", folder.path());
    EXPECT_EQ(halves.status, 0) << halves.errors;
    const QJsonObject half
        = QJsonDocument::fromJson(QByteArray::fromStdString(halves.out)).object();
    EXPECT_EQ(half.value("written").toArray().size(), 0);
    EXPECT_EQ(half.value("done_before").toArray().size(), 4); // positions 1, 3, 5 and 7
    writeFile(folder / "again.json", again.out);
    const ProgramRun mergedJson
        = run("--merge-reports --json " + reports[0] + " again.json", folder.path());
    const QJsonObject total
        = QJsonDocument::fromJson(QByteArray::fromStdString(mergedJson.out)).object();
    EXPECT_EQ(total.value("written").toArray().size(), 3);
    EXPECT_EQ(total.value("done_before").toArray().size(), 2);
    EXPECT_EQ(total.value("cancelled").toBool(true), false);
    // Shares 1 and 2 of 3 are not the whole run, though nothing failed.
    EXPECT_EQ(mergedJson.status, 1) << mergedJson.errors;
    EXPECT_EQ(total.value("complete").toBool(true), false);
    EXPECT_EQ(total.value("unfinished").toArray(), QJsonArray({ "3/3" }));
    EXPECT_NE(mergedJson.errors.find("not complete; not finished: 3/3"), std::string::npos)
        << mergedJson.errors;
}

// A folder that yields one image keeps its tree as one of several images does, in every way of
// running: converted, dry run, planned and converted from the plan, and shared without a plan.
// A file given alone goes straight into the destination.
TEST(PlanCommand, AFolderOfOneImageKeepsItsTree)
{
    ScratchFolder folder;
    writeImage(folder / "t1" / "sub" / "deeper" / "x.jpg", 20, 20, 30);
    writeImage(folder / "loose" / "y.png", 20, 20, 30);
    struct Case {
        const char* name;
        std::string given;
        std::string output; // below the destination
    };
    const Case cases[] = {
        { "a folder", quoted(folder / "t1"), "sub/deeper/x.jpg" },
        { "a folder with a slash", quoted(folder / "t1") + "/", "sub/deeper/x.jpg" },
        { "a sub-folder", quoted(folder / "t1" / "sub"), "deeper/x.jpg" },
        { "a folder, not mirrored", "--no-mirror " + quoted(folder / "t1"), "x.jpg" },
        { "a file", quoted(folder / "loose" / "y.png"), "y.png" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string size = "--width 10 --height 10 " + c.given + " -o ";
        const std::filesystem::path out = folder / ("out" + std::to_string(++n));
        const ProgramRun converted = run(size + quoted(out / "run"));
        ASSERT_EQ(converted.status, 0) << converted.errors;
        EXPECT_EQ(names(tree(out / "run")).back(), c.output);
        const ProgramRun dry = run(size + quoted(out / "dry") + " --dry-run");
        EXPECT_NE(
            dry.out.find(" -> " + (out / "dry" / c.output).string() + "\n"), std::string::npos)
            << dry.out;
        const std::filesystem::path plan = out / "p.plan";
        ASSERT_EQ(run(size + quoted(out / "plan") + " --plan-out " + quoted(plan)).status, 0);
        ASSERT_EQ(run("--plan " + quoted(plan)).status, 0);
        EXPECT_EQ(names(tree(out / "plan")).back(), c.output);
        ASSERT_EQ(run(size + quoted(out / "share") + " --shard 1/1").status, 0);
        EXPECT_EQ(names(tree(out / "share")).back(), c.output);
    }
}

// Without a plan, --shard converts its share of the run as one machine would have named it.
TEST(PlanCommand, ASharedRunWithoutAPlanNamesAsOneRun)
{
    ScratchFolder folder;
    const std::vector<std::filesystem::path> folders = makeTree(folder / "in");
    const std::string options = "--width 24 --height 24 --format jpeg --name pic --start 7 ";
    const std::string paths = quoted(folders[0]) + " " + quoted(folders[1]);
    EXPECT_EQ(run(options + "--jobs 1 -o one " + paths, folder.path()).status, 0);
    for (const char* share : { "1/2", "2/2" }) {
        const ProgramRun task
            = run(options + "--shard " + share + " -o many " + paths, folder.path());
        EXPECT_EQ(task.status, 0) << task.errors;
    }
    // A dry run of a share lists that share and writes nothing.
    const ProgramRun dry = run(options + "--shard 2/2 --dry-run -o dry " + paths, folder.path());
    EXPECT_EQ(dry.status, 0) << dry.errors;
    EXPECT_EQ(lineCount(dry.out), 3u) << dry.out; // sources 2, 4 and 6 of 6
    EXPECT_NE(dry.out.find("dry/pic8.jpg"), std::string::npos) << dry.out;
    EXPECT_EQ(dry.out.find("pic7.jpg"), std::string::npos) << dry.out;
    EXPECT_FALSE(std::filesystem::exists(folder / "dry"));
    EXPECT_TRUE(tree(folder / "many") == tree(folder / "one"))
        << ::testing::PrintToString(names(tree(folder / "many")));
}

// What a task finds before it writes: an output of the plan written by an earlier attempt is
// done; a file it did not write, or one changed since it wrote it, is never replaced; a source
// changed since the plan was made is refused.
TEST(PlanCommand, ResumingNeverReplacesWhatThePlanDidNotWrite)
{
    ScratchFolder folder;
    for (const char* name : { "a.png", "b.png", "c.png", "d.png" })
        writeImage(folder / "in" / name, 30, 30, 80);
    // The outputs' folder is named with words of the libraries' reasons: the reasons that name
    // an output still say what happened.
    ASSERT_EQ(
        run("--width 10 --height 10 -o missing --plan-out p.plan in", folder.path()).status, 0);
    const auto out = folder / "missing";
    writeFile(out / "a.png", "not ours");
    // The same size, another time: the plan's record of the source no longer holds.
    std::filesystem::last_write_time(folder / "in" / "b.png",
        std::filesystem::last_write_time(folder / "in" / "b.png") - std::chrono::seconds(5));

    const ProgramRun first = run("--plan p.plan --json", folder.path());
    EXPECT_EQ(first.status, 1);
    EXPECT_NE(first.errors.find("a.png: the file \"" + (out / "a.png").string()
                  + "\" exists and was not written by this plan: it is not replaced\n"),
        std::string::npos)
        << first.errors;
    EXPECT_NE(first.errors.find("b.png: changed since the plan was made"), std::string::npos)
        << first.errors;
    EXPECT_EQ(contents(out / "a.png"), "not ours");
    EXPECT_FALSE(std::filesystem::exists(out / "b.png"));
    EXPECT_TRUE(std::filesystem::exists(out / "c.png"));
    EXPECT_TRUE(std::filesystem::exists(out / "d.png"));

    // An output changed after its record is not the plan's any more.
    writeFile(out / "c.png", "edited by hand");
    std::filesystem::remove(out / "d.png"); // removed: written again
    const ProgramRun second = run("--plan p.plan", folder.path());
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.errors.find("c.png: "), std::string::npos) << second.errors;
    EXPECT_EQ(contents(out / "c.png"), "edited by hand");
    EXPECT_EQ(vips::VImage::new_from_file((out / "d.png").c_str()).width(), 10);
    EXPECT_EQ(namesOf(out), (std::vector<std::string> { "a.png", "c.png", "d.png" }));

    // The file in the way removed, a third attempt writes a.png: merged with the first, a.png is
    // no failure of the run any more; b.png and c.png, never written, still are.
    std::filesystem::remove(out / "a.png");
    const ProgramRun third = run("--plan p.plan --json", folder.path());
    EXPECT_EQ(third.status, 1);
    writeFile(folder / "first.json", first.out);
    writeFile(folder / "third.json", third.out);
    const ProgramRun merged = run("--merge-reports --json first.json third.json", folder.path());
    EXPECT_EQ(merged.status, 1) << merged.errors;
    const QJsonObject total
        = QJsonDocument::fromJson(QByteArray::fromStdString(merged.out)).object();
    std::vector<std::string> failed;
    for (const QJsonValue& failure : total.value("failed").toArray())
        failed.push_back(
            std::filesystem::path(failure["source"].toString().toStdString()).filename());
    std::sort(failed.begin(), failed.end());
    EXPECT_EQ(failed, (std::vector<std::string> { "b.png", "b.png", "c.png" }));
    ASSERT_EQ(total.value("retried").toArray().size(), 1);
    EXPECT_EQ(total.value("retried")[0]["file"].toString().toStdString(), (out / "a.png").string());
    EXPECT_EQ(merged.errors.find("a.png"), std::string::npos) << merged.errors;
}

// Merged reports of tasks run again: a failure is the run's only when no report has its output
// (by path, or by source and size for reports that do not name it) as written or written before.
TEST(PlanCommand, MergedReportsLeaveOutFailuresWrittenWhenRunAgain)
{
    ScratchFolder folder;
    const std::string stopped = "{\"written\": [], \"skipped\": [], \"cancelled\": true, "
                                "\"shard\": \"1/1\", \"started_ns\": 2000, "
                                "\"failed\": [{\"source\": \"/in/a.jpg\", \"reason\": "
                                "\"stopped\", \"details\": \"\", \"file\": \"/out/a.jpg\"}, "
                                "{\"source\": \"/in/b.jpg\", \"size\": \"web\", \"reason\": "
                                "\"broken\", \"details\": \"\"}]}";
    writeFile(folder / "stopped.json", stopped);
    struct Case {
        const char* name;
        std::string again; // the report of the attempt run again
        int status;
        int failed;
        int retried;
    };
    // Run again later; or earlier (its outputs changed since, and then failed); or undated.
    const auto report = [](const std::string& written, const std::string& doneBefore,
                            const std::string& started = ", \"started_ns\": 3000") {
        return "{\"written\": [" + written + "], \"failed\": [], \"skipped\": [], "
            + "\"done_before\": [" + doneBefore + "], \"cancelled\": false, \"shard\": \"1/1\""
            + started + "}";
    };
    const std::string a = "{\"file\": \"/out/a.jpg\", \"source\": \"/in/a.jpg\"}";
    const std::string b = "{\"file\": \"/out/web/b.jpg\", \"source\": \"/in/b.jpg\", "
                          "\"size\": \"web\"}";
    const Case cases[] = {
        { "both written again", report(a + ", " + b, ""), 0, 0, 2 },
        { "both written before", report("", a + ", " + b), 0, 0, 2 },
        { "one of each", report(a, b), 0, 0, 2 },
        { "only a", report(a, ""), 1, 1, 1 },
        { "both written by an earlier attempt", report(a + ", " + b, "", ", \"started_ns\": 1000"),
            1, 2, 0 },
        { "both written, undated", report(a + ", " + b, "", ""), 0, 0, 2 },
        { "nothing", report("", ""), 1, 2, 0 },
        { "a's source to another output",
            report("{\"file\": \"/out/a 1.jpg\", \"source\": \"/in/a.jpg\"}", b), 1, 1, 1 },
        { "b's source in another size",
            report(a,
                "{\"file\": \"/out/b.jpg\", \"source\": \"/in/b.jpg\", \"size\": "
                "\"thumb\"}"),
            1, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(folder / "again.json", c.again);
        const ProgramRun merged
            = run("--merge-reports --json stopped.json again.json", folder.path());
        EXPECT_EQ(merged.status, c.status) << merged.errors;
        const QJsonObject total
            = QJsonDocument::fromJson(QByteArray::fromStdString(merged.out)).object();
        EXPECT_EQ(total.value("failed").toArray().size(), c.failed) << merged.out;
        EXPECT_EQ(total.value("retried").toArray().size(), c.retried) << merged.out;
        EXPECT_EQ(total.value("cancelled_tasks").toInt(), 1);
        const ProgramRun text = run("--merge-reports again.json stopped.json", folder.path());
        EXPECT_EQ(text.status, c.status);
        EXPECT_NE(text.out.find(std::to_string(c.failed) + " failed, " + std::to_string(c.retried)
                      + " failed and written when run again"),
            std::string::npos)
            << text.out;
    }
}

TEST(PlanCommand, UnusablePlansAndReportsAreRefused)
{
    ScratchFolder folder;
    writeImage(folder / "in" / "a.png", 30, 30, 80);
    ASSERT_EQ(
        run("--width 10 --height 10 -o out --plan-out good.plan in/a.png", folder.path()).status,
        0);
    const std::string good = contents(folder / "good.plan");
    const std::string header = good.substr(0, good.find('\n') + 1);
    const std::string entry = good.substr(header.size());
    std::string climbing = entry;
    const std::string out = (folder / "out").string();
    climbing.replace(climbing.find(out), out.size(), out + "/..");
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        { "empty", "", "empty" },
        { "not a plan", "{\"written\": []}\n", "not a plan" },
        { "another version", "{\"kestrane_plan\":2}\n", "version 2" },
        { "cut short", header, "cut short" },
        { "last line cut", header + entry.substr(0, entry.size() / 2), "cut short" },
        { "an output climbing out", header + climbing, "not below" },
        { "a huge line", header + std::string(3 << 20, ' ') + "\n",
            "cannot be used: line 2 is longer than 1 MiB\n" },
        { "NUL bytes", header + std::string("{\"position\":1,\0}\n", 17), "line 2" },
        { "binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "not a plan" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(folder / "bad.plan", c.text);
        const ProgramRun task = run("--plan bad.plan", folder.path());
        EXPECT_EQ(task.status, 2);
        EXPECT_NE(task.errors.find(c.reason), std::string::npos) << task.errors;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "out"));

    writeFile(folder / "good.json",
        "{\"written\": [], \"failed\": [{\"source\": \"x\", "
        "\"reason\": \"broken\"}], \"skipped\": [], "
        "\"cancelled\": true}");
    const ProgramRun failed = run("--merge-reports good.json", folder.path());
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.errors.find("x: broken"), std::string::npos) << failed.errors;
    EXPECT_NE(failed.out.find("1 failed, 0 failed and written when run again, 1 cancelled"),
        std::string::npos)
        << failed.out;
    for (const std::string& bad : { std::string("{\"written\": 3}"), std::string("[]"),
             std::string("{\"written\": [], \"failed\": [], \"skipped\": []"), std::string() }) {
        SCOPED_TRACE(bad);
        writeFile(folder / "bad.json", bad);
        const ProgramRun merged = run("--merge-reports good.json bad.json", folder.path());
        EXPECT_EQ(merged.status, 2);
        EXPECT_NE(merged.errors.find("bad.json"), std::string::npos) << merged.errors;
    }
    EXPECT_EQ(run("--merge-reports missing.json", folder.path()).status, 2);
    // Folders where files are expected, and files that are missing.
    for (const std::string& arguments : { std::string("--plan in"),
             std::string("--plan missing.plan"), std::string("--merge-reports in"),
             std::string("--width 5 --height 5 -o out --files-from in"),
             std::string("--width 5 --height 5 -o out --files-from missing --null") }) {
        SCOPED_TRACE(arguments);
        const ProgramRun refused = run(arguments, folder.path());
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.errors.find("kestrane-resize: "), std::string::npos) << refused.errors;
    }
}

// A summary's share is read as --shard reads one: a share that cannot be one refuses the
// summary (exit 2) with its reason, where it was once taken for a run of its own and the run
// called complete.
TEST(PlanCommand, MergedReportsReadTheirSharesStrictly)
{
    ScratchFolder folder;
    struct Case {
        const char* name;
        std::string shard; // JSON
        int status;
    };
    const Case cases[] = {
        { "the only share", "\"1/1\"", 0 },
        { "one of two", "\"1/2\"", 1 },
        { "no shares", "\"1/0\"", 2 },
        { "a share past the count", "\"5/3\"", 2 },
        { "a count beyond 64 bits", "\"1/99999999999999999999\"", 2 },
        { "a count past the bound", "\"1/1000001\"", 2 },
        { "share 0", "\"0/3\"", 2 },
        { "a sign", "\"+1/3\"", 2 },
        { "spaces", "\" 1/3\"", 2 },
        { "not K/N", "\"first\"", 2 },
        { "empty", "\"\"", 2 },
        { "a number", "3", 2 },
        { "null", "null", 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(folder / "share.json",
            "{\"written\": [], \"failed\": [], \"skipped\": [], \"cancelled\": false, "
            "\"shard\": "
                + c.shard + "}");
        const ProgramRun merged = run("--merge-reports --json share.json", folder.path());
        EXPECT_EQ(merged.status, c.status) << merged.errors;
        if (c.status == 2) {
            EXPECT_NE(merged.errors.find("cannot read the report share.json: its shard " + c.shard
                          + " is not K/N, whole numbers with 1 <= K <= N <= 1000000"),
                std::string::npos)
                << merged.errors;
            EXPECT_EQ(merged.out, "");
        } else {
            const QJsonObject summary = QJsonDocument::fromJson(merged.out.c_str()).object();
            EXPECT_EQ(summary.value("complete").toBool(), c.status == 0) << merged.out;
        }
    }
}

// A plan is a file that users pass around: a hand-edited one never writes outside the destination
// its header names, nor into a folder of the system, nor through a link out of its destination,
// and a header field out of its range is refused (exit 2) before anything is written.
TEST(PlanCommand, HandEditedPlansWriteOnlyBelowTheirDestination)
{
    ScratchFolder folder;
    writeImage(folder / "in" / "a.png", 30, 30, 80);
    writeFile(folder / "victim.png", "precious");
    ASSERT_EQ(
        run("--width 10 --height 10 -o out --plan-out good.plan in/a.png", folder.path()).status,
        0);
    const std::string good = contents(folder / "good.plan");
    const std::string out = (folder / "out").string();
    const std::string victim = (folder / "victim.png").string();
    // `good` with each pair of `edits` replaced, the first place of each.
    const auto edited = [&good](std::vector<std::pair<std::string, std::string>> edits) {
        std::string text = good;
        for (const auto& [from, to] : edits) {
            const size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos)
                text.replace(at, from.size(), to);
        }
        return text;
    };
    const std::string destination = "\"destination\":\"" + out + "\"";
    const std::string output = "\"file\":\"" + out + "/a.png\"";
    struct Case {
        const char* name;
        std::string plan;
        const char* reason;
    };
    const Case cases[] = {
        { "the root folder and an output anywhere",
            edited({ { destination, "\"destination\":\"/\"" },
                { output, "\"file\":\"" + victim + "\"" } }),
            "its destination / is the root folder" },
        { "the same, overwriting",
            edited({ { destination, "\"destination\":\"/\"" },
                { output, "\"file\":\"" + victim + "\"" },
                { "\"overwrite\":false", "\"overwrite\":true" } }),
            "its destination / is the root folder" },
        { "an output outside, overwriting",
            edited({ { output, "\"file\":\"" + victim + "\"" },
                { "\"overwrite\":false", "\"overwrite\":true" } }),
            "is not below the plan's destination" },
        { "an output climbing out",
            edited({ { output, "\"file\":\"" + out + "/../victim.png\"" } }),
            "is not below the plan's destination" },
        // /proc: a folder that would take no file even if the plan were carried out.
        { "a folder of the system",
            edited({ { destination, "\"destination\":\"/proc\"" },
                { output, "\"file\":\"/proc/a.png\"" } }),
            "its destination /proc is" },
        { "a hidden output", edited({ { output, "\"file\":\"" + out + "/.profile\"" } }),
            "is not an image's name" },
        { "an unknown unit", edited({ { "\"unit\":2", "\"unit\":99" } }),
            "its header's \"size.unit\" is 99, outside 1 to 6" },
        { "an unknown scale", edited({ { "\"scale\":2", "\"scale\":9" } }),
            "its header's \"size.scale\" is 9, outside 0 to 6" },
        { "an unknown format", edited({ { "\"format\":0", "\"format\":99" } }),
            "its header's \"format\" is 99, which is no format this program writes" },
        { "a resolution out of range", edited({ { "\"resolution\":0", "\"resolution\":100000" } }),
            "its header's \"size.resolution\" is 100000, outside 0 to 3000" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(folder / "bad.plan", c.plan);
        const ProgramRun task = run("--plan bad.plan", folder.path());
        EXPECT_EQ(task.status, 2);
        EXPECT_NE(task.errors.find(c.reason), std::string::npos) << task.errors;
        EXPECT_EQ(contents(folder / "victim.png"), "precious");
        EXPECT_FALSE(std::filesystem::exists(folder / "out"));
        EXPECT_FALSE(std::filesystem::exists(folder / "bad.plan.done"));
    }

    // The task says where it writes: the plan's destination.
    const ProgramRun task = run("--plan good.plan", folder.path());
    EXPECT_EQ(task.status, 0) << task.errors;
    EXPECT_NE(task.errors.find("share 1/1 of " + (folder / "good.plan").string() + ", into " + out),
        std::string::npos)
        << task.errors;
    EXPECT_TRUE(std::filesystem::exists(folder / "out" / "a.png"));
}

// Links: a destination reached through a link is written through it; a link inside the
// destination never leads an output out of it, and a destination that leads into a folder of
// the system is refused.
TEST(PlanCommand, LinksNeverLeadAPlansOutputsOutOfItsDestination)
{
    ScratchFolder folder;
    writeImage(folder / "in" / "sub" / "a.png", 30, 30, 80);
    writeImage(folder / "in" / "b.png", 30, 30, 80);
    std::filesystem::create_directories(folder / "real");
    std::filesystem::create_directory_symlink(folder / "real", folder / "linked");
    ASSERT_EQ(
        run("--width 10 --height 10 -o linked --plan-out through.plan in", folder.path()).status,
        0);
    ASSERT_EQ(run("--plan through.plan", folder.path()).status, 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "real" / "sub" / "a.png"));
    EXPECT_TRUE(std::filesystem::exists(folder / "real" / "b.png"));

    // "out/sub" made a link to a folder outside after the planning.
    std::filesystem::create_directories(folder / "outside");
    ASSERT_EQ(
        run("--width 10 --height 10 -o out --plan-out inside.plan in", folder.path()).status, 0);
    std::filesystem::create_directories(folder / "out");
    std::filesystem::create_directory_symlink(folder / "outside", folder / "out" / "sub");
    const ProgramRun inside = run("--plan inside.plan", folder.path());
    EXPECT_EQ(inside.status, 1);
    EXPECT_NE(inside.errors.find("the folder of " + (folder / "out" / "sub" / "a.png").string()
                  + " leads out of the plan's destination " + (folder / "out").string()
                  + " through a link"),
        std::string::npos)
        << inside.errors;
    EXPECT_TRUE(std::filesystem::is_empty(folder / "outside"));
    EXPECT_TRUE(std::filesystem::exists(folder / "out" / "b.png"));

    // A destination that is a link into the system's folders (to /proc here, which takes no
    // file even if it were tried).
    std::filesystem::create_directory_symlink("/proc", folder / "system");
    ASSERT_EQ(
        run("--width 10 --height 10 -o system --plan-out system.plan in", folder.path()).status, 0);
    const ProgramRun system = run("--plan system.plan", folder.path());
    EXPECT_EQ(system.status, 2);
    EXPECT_NE(system.errors.find("leads through links to /proc"), std::string::npos)
        << system.errors;
    // Planning straight into one is refused at once.
    const ProgramRun planned
        = run("--width 10 --height 10 -o /etc --plan-out etc.plan in", folder.path());
    EXPECT_EQ(planned.status, 2);
    EXPECT_NE(planned.errors.find("its destination /etc is"), std::string::npos) << planned.errors;
    EXPECT_FALSE(std::filesystem::exists(folder / "etc.plan"));
}

// A share killed in the middle of a file and run again, as the same share or in another number
// of shares: what was written is done before, the file cut short is written whole, nothing is
// written twice and nothing partial is left. While it runs, a second attempt of it is refused.
TEST(PlanCommand, AKilledShareRunAgainCompletesTheRun)
{
    struct Case {
        const char* name;
        std::vector<std::string> shares; // of the attempts after the kill
    };
    const Case cases[] = {
        { "the same share", { "1/1" } },
        { "two shares", { "1/2", "2/2" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const auto in = folder / "in";
        writeImage(in / "a.png", 30, 30, 80);
        // The test worker holds a file named slow*.jpg half written until "release" exists.
        std::filesystem::copy_file(testData("formats/jpeg/rgb-baseline.jpg"), in / "slow1.jpg");
        writeImage(in / "z.png", 30, 30, 120);
        ASSERT_EQ(
            run("--width 10 --height 10 -o out --plan-out p.plan in", folder.path()).status, 0);
        const auto out = folder / "out";
        const std::string worker
            = std::string("KESTRANE_WORKER=") + KESTRANE_CRASHING_WORKER_PROGRAM;

        std::vector<std::string> arguments
            = { KESTRANE_CLI, "--plan", (folder / "p.plan").string(), "--jobs", "1" };
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment = { worker };
        for (char** variable = environ; *variable; ++variable)
            environment.emplace_back(*variable);
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        ASSERT_EQ(::posix_spawn(&pid, KESTRANE_CLI, nullptr, nullptr, argv.data(), envp.data()), 0);
        // Killed once a.png is recorded and slow1.jpg is being written, beside its output.
        const auto leftover = out / ".kst-1-of-1-2-0.jpg";
        bool reached = false;
        for (int i = 0; i < 12000 && !reached; ++i) {
            std::error_code ec;
            reached = contents(DoneFile(folder / "p.plan", Shard {})).find("\"sha256\"")
                    != std::string::npos
                && std::filesystem::exists(leftover, ec);
            if (!reached)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A second attempt of the share while the first runs is refused, and touches nothing.
        const ProgramRun twice = run("--plan p.plan --json", folder.path());
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(reached);
        EXPECT_EQ(twice.status, 1);
        EXPECT_NE(twice.errors.find("another task is converting this share"), std::string::npos)
            << twice.errors;
        writeFile(in / "release", "");
        EXPECT_EQ(namesOf(out), (std::vector<std::string> { ".kst-1-of-1-2-0.jpg", "a.png" }));

        int64_t written = 0;
        int64_t doneBefore = 0;
        for (const std::string& share : c.shares) {
            const ProgramRun again = run(
                "--plan p.plan --shard " + share + " --json", folder.path(), "'" + worker + "'");
            EXPECT_EQ(again.status, 0) << again.errors;
            const QJsonObject summary
                = QJsonDocument::fromJson(QByteArray::fromStdString(again.out)).object();
            written += summary.value("written").toArray().size();
            doneBefore += summary.value("done_before").toArray().size();
        }
        EXPECT_EQ(written, 2);
        EXPECT_EQ(doneBefore, 1);
        EXPECT_EQ(namesOf(out), (std::vector<std::string> { "a.png", "slow1.jpg", "z.png" }));
    }
}

// Outputs that replace their sources (the destination is the sources' folder, with
// overwriting): the shares write what one job writes, the replaced sources go to the Trash, and
// a share run again finds its outputs done, though its sources are no longer the planned ones.
TEST(PlanCommand, OutputsInPlaceOfTheirSourcesAreDoneWhenRunAgain)
{
    ScratchFolder folder;
    for (const char* copy : { "one", "many" }) {
        writeImage(folder / copy / "a.png", 40, 30, 80);
        writeImage(folder / copy / "b.jpg", 30, 40, 160);
        writeImage(folder / copy / "c.tif", 36, 36, 30);
    }
    const std::string options = "--width 12 --height 12 --overwrite ";
    ASSERT_EQ(run(options + "--jobs 1 -o one one", folder.path()).status, 0);
    ASSERT_EQ(run(options + "-o many --plan-out p.plan many", folder.path()).status, 0);
    for (const char* share : { "1/2", "2/2" })
        EXPECT_EQ(run("--plan p.plan --shard " + std::string(share), folder.path()).status, 0);
    EXPECT_TRUE(tree(folder / "many") == tree(folder / "one"))
        << ::testing::PrintToString(names(tree(folder / "many")));
    EXPECT_EQ(vips::VImage::new_from_file((folder / "many" / "a.png").c_str()).width(), 12);

    for (const char* share : { "1/2", "2/2", "1/1" }) {
        SCOPED_TRACE(share);
        const ProgramRun again
            = run("--plan p.plan --shard " + std::string(share) + " --json", folder.path());
        EXPECT_EQ(again.status, 0) << again.errors;
        const QJsonObject summary
            = QJsonDocument::fromJson(QByteArray::fromStdString(again.out)).object();
        EXPECT_EQ(summary.value("written").toArray().size(), 0);
        EXPECT_EQ(summary.value("failed").toArray().size(), 0);
    }
    EXPECT_TRUE(tree(folder / "many") == tree(folder / "one"));
}

} // namespace
