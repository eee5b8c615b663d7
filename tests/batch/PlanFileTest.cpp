// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlanFile.h"

#include "ImageConversion.h"
#include "PlanExecution.h"
#include "RunJournal.h"
#include "TemporaryFileLock.h"
#include "TestSupport.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>

namespace {

// Reads the whole file in binary mode, so bytes come back exactly as written.
std::string contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Parent folders are created first, so a path such as folder / "in" / name can be written before
// its folder exists. The temporary stream closes at the end of the statement, so the bytes are on
// disk before the next line runs.
void writeFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// The names in `folder`, hidden ones too, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    // directory_iterator yields no "." or ".." entries. Sorting makes the result independent of
    // the order the file system lists names in.
    std::vector<std::string> out;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        out.push_back(item.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// `text` with the first `from` replaced by `to`; `from` must be in it.
std::string withReplaced(std::string text, const std::string& from, const std::string& to)
{
    // A missing pattern is reported as a test failure while the text is returned unchanged, so a
    // broken case fails rather than quietly testing the good line.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// ParseShard accepts only "K/N" in plain ASCII digits with 1 <= K <= N. Leading zeros are accepted
// ("01/03" is 1 of 3). Counts up to 1000000 pass, so "1/1000001" and "1/18446744073709551615"
// (UINT64_MAX) are refused even though the second fits in 64 bits.
TEST(PlanFile, ShardPositions)
{
    struct Case {
        const char* text;
        std::optional<std::pair<uint64_t, uint64_t>> shard;
    };
    const Case cases[] = {
        { "1/1", std::pair<uint64_t, uint64_t> { 1, 1 } },
        { "3/4", std::pair<uint64_t, uint64_t> { 3, 4 } },
        { "4/4", std::pair<uint64_t, uint64_t> { 4, 4 } },
        { "0/4", std::nullopt },
        { "5/4", std::nullopt },
        { "1/0", std::nullopt },
        { "0/0", std::nullopt },
        { "/4", std::nullopt },
        { "1/", std::nullopt },
        { "1", std::nullopt },
        { "-1/4", std::nullopt },
        { "+1/4", std::nullopt },
        { "1/+4", std::nullopt },
        { " 1/4", std::nullopt },
        { "1/4 ", std::nullopt },
        { "1.0/4", std::nullopt },
        { "1/4/5", std::nullopt },
        { "18446744073709551616/18446744073709551616", std::nullopt },
        { "1/99999999999999999999", std::nullopt },
        { "1/18446744073709551615", std::nullopt },
        { "1000000/1000000", std::pair<uint64_t, uint64_t> { 1000000, 1000000 } },
        { "1/1000001", std::nullopt },
        { "01/03", std::pair<uint64_t, uint64_t> { 1, 3 } },
        { "1/3\n", std::nullopt },
        { "\xD9\xA1/\xD9\xA3", std::nullopt }, // Arabic-Indic digits
        { "", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto shard = ParseShard(c.text);
        ASSERT_EQ(shard.has_value(), c.shard.has_value());
        if (shard) {
            EXPECT_EQ(shard->index, c.shard->first);
            EXPECT_EQ(shard->count, c.shard->second);
        }
    }

    // Every position in exactly one share, the Kth of N taking K, K+N, K+2N...
    for (uint64_t count : { 1u, 2u, 3u, 7u }) {
        for (uint64_t position = 1; position <= 20; ++position) {
            int holders = 0;
            for (uint64_t index = 1; index <= count; ++index) {
                const bool held = Shard { index, count }.holds(position);
                holders += held;
                EXPECT_EQ(held, (position - 1) % count == index - 1);
            }
            EXPECT_EQ(holders, 1);
        }
    }
    // Positions start at 1, so position 0 belongs to no share.
    EXPECT_FALSE((Shard { 3, 4 }.holds(0)));
    EXPECT_FALSE((Shard { 3, 4 }.holds(2)));
    // A shard built directly with the largest values: (UINT64_MAX - 1) mod UINT64_MAX = UINT64_MAX
    // - 1 = index - 1, so only position UINT64_MAX is held, and position 1 gives 0, which does not
    // match.
    const Shard huge { UINT64_MAX, UINT64_MAX };
    EXPECT_TRUE(huge.holds(UINT64_MAX));
    EXPECT_FALSE(huge.holds(1));
}

// The values are chosen to expose lossy writing: a quality of 0.37, a width with many digits, a
// byte limit above 32 bits and a variant name containing quotes. The second variant sets no
// outputType, so it must read back empty.
PlanHeader sampleHeader(const std::filesystem::path& destination)
{
    PlanHeader header;
    header.destination = destination;
    header.controls.outputType = kImageTypePNG;
    header.controls.qualitySliderValue = 0.37;
    header.controls.preserveMetadata = true;
    header.controls.removePersonalData = true;
    header.controls.maxFileBytes = 5000000000ULL;
    header.controls.currentScaleOption = 1;
    header.controls.widthValue = 12.345678901234;
    header.controls.heightValue = 0.1;
    header.controls.sizeFormatType = 3;
    header.controls.resolutionEnabled = header.controls.resolutionOn = true;
    header.controls.resolutionValue = 300;
    header.keepDates = true;
    SizeVariant web;
    web.name = "web";
    web.controls.widthValue = 2048;
    web.controls.heightValue = 2048;
    web.outputType = 4;
    web.subfolder = "web";
    SizeVariant thumb;
    thumb.name = "thumb \"small\"";
    thumb.controls.widthValue = 100;
    thumb.controls.heightValue = 100;
    thumb.suffix = "_t";
    header.variants = { web, thumb };
    return header;
}

// Names of every kind survive the plan: spaces, quotes, backslashes, a newline, letters of
// other scripts, and bytes that are not UTF-8.
TEST(PlanFile, WrittenAndReadBack)
{
    ScratchFolder folder;
    const std::filesystem::path destination = folder / "out dir";
    const PlanHeader header = sampleHeader(destination);
    // Spaces, quotes, a backslash, a newline, another script, bytes that are not UTF-8, and a
    // leading dash that could pass for an option.
    const std::vector<std::string> names
        = { "plain.jpg", "two  spaces \"quoted\" \\.jpg", "line\nbreak.png",
              "\xe6\x97\xa5\xe6\x9c\xac.tif", "caf\xe9.jpg", "\xff\xfe.jpg", "-dash.JPG" };
    std::vector<PlanEntry> entries;
    for (size_t i = 0; i < names.size(); ++i) {
        PlanEntry entry;
        // Positions are 1-based, like the positions Shard::holds takes.
        entry.position = i + 1;
        entry.source = folder / "in" / names[i];
        // 1234567890123 exceeds 32 bits, and 1765432109876543210 exceeds 2^53, so the time
        // survives only if it is written and read as an exact integer and never passes through a
        // double.
        entry.size = 1234567890123ULL + i;
        entry.modifiedNs = 1765432109876543210LL + static_cast<int64_t>(i);
        entry.outputs.push_back({ destination / "web" / names[i], "web", false, false });
        // The flags vary by entry: the third entry's second output replaces its source and the
        // fourth's is superseded, so each flag is read back in both states.
        entry.outputs.push_back({ destination / names[i], "thumb \"small\"", i == 2, i == 3 });
        entries.push_back(entry);
    }
    const auto plan = folder / "run.plan";
    std::string reason;
    ASSERT_TRUE(WritePlan(plan, header, entries, &reason)) << reason;
    // rfind with position 0 is a starts-with test: the version key must be the line's very first
    // field.
    EXPECT_EQ(contents(plan).rfind("{\"kestrane_plan\":1,", 0), 0u);

    // Reads the whole plan, then reads it as share 2 of 3, which holds positions 2 and 5 of the 7.
    for (const Shard shard : { Shard { 1, 1 }, Shard { 2, 3 } }) {
        PlanHeader readHeader;
        std::vector<PlanEntry> read;
        ASSERT_TRUE(ReadPlan(plan, shard, readHeader, read, &reason)) << reason;
        EXPECT_EQ(readHeader.destination, destination);
        // entries counts every entry in the plan, even when the share reads only some of them.
        EXPECT_EQ(readHeader.entries, names.size());
        EXPECT_EQ(readHeader.controls.outputType, kImageTypePNG);
        EXPECT_EQ(readHeader.controls.qualitySliderValue, 0.37);
        EXPECT_EQ(readHeader.controls.maxFileBytes, 5000000000ULL);
        EXPECT_EQ(readHeader.controls.widthValue, 12.345678901234);
        EXPECT_EQ(readHeader.controls.sizeFormatType, 3);
        EXPECT_EQ(readHeader.controls.resolutionValue, 300);
        EXPECT_TRUE(readHeader.controls.removePersonalData);
        EXPECT_TRUE(readHeader.keepDates);
        // sampleHeader never sets overwrite, so it must come back false.
        EXPECT_FALSE(readHeader.overwrite);
        ASSERT_EQ(readHeader.variants.size(), 2u);
        EXPECT_EQ(readHeader.variants[0].subfolder, "web");
        EXPECT_EQ(readHeader.variants[0].outputType, 4);
        EXPECT_EQ(readHeader.variants[1].name, "thumb \"small\"");
        EXPECT_EQ(readHeader.variants[1].suffix, "_t");
        EXPECT_FALSE(readHeader.variants[1].outputType);

        std::vector<size_t> positions;
        for (const PlanEntry& entry : read) {
            SCOPED_TRACE(entry.position);
            positions.push_back(entry.position);
            // Entries were written in position order, so entry position - 1 is the one written for
            // that position.
            const PlanEntry& written = entries[entry.position - 1];
            // native() compares exact bytes, including the newline and the non-UTF-8 bytes in the
            // names.
            EXPECT_EQ(entry.source.native(), written.source.native());
            EXPECT_EQ(entry.size, written.size);
            EXPECT_EQ(entry.modifiedNs, written.modifiedNs);
            ASSERT_EQ(entry.outputs.size(), 2u);
            for (size_t k = 0; k < 2; ++k) {
                EXPECT_EQ(entry.outputs[k].path.native(), written.outputs[k].path.native());
                EXPECT_EQ(entry.outputs[k].variant, written.outputs[k].variant);
                EXPECT_EQ(entry.outputs[k].replacesSource, written.outputs[k].replacesSource);
                EXPECT_EQ(entry.outputs[k].superseded, written.outputs[k].superseded);
            }
        }
        const std::vector<size_t> expected = shard.count == 1
            ? std::vector<size_t> { 1, 2, 3, 4, 5, 6, 7 }
            : std::vector<size_t> { 2, 5 };
        EXPECT_EQ(positions, expected);
    }
    // Written again over the old one: no temporary file is left beside it.
    ASSERT_TRUE(WritePlan(plan, header, {}, &reason)) << reason;
    size_t files = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(folder.path()))
        ++files;
    EXPECT_EQ(files, 1u);
}

// Lines edited by hand or damaged are refused with a reason, never taken half-way.
TEST(PlanFile, DamagedLinesAreRefused)
{
    // The destination exists only as text, and no folder is created for it here.
    const PlanHeader header = sampleHeader("/data/out");
    // A valid line with one output per variant of the header. Each bad row below alters exactly
    // one piece of it.
    const std::string good
        = "{\"position\":1,\"source\":\"/in/a.jpg\",\"source_size\":5,"
          "\"source_mtime_ns\":7,\"outputs\":[{\"file\":\"/data/out/web/a.jpg\"},"
          "{\"file\":\"/data/out/a_t.jpg\"}]}";
    PlanEntry entry;
    std::string reason;
    // Parsed first, so each refusal below comes from the change in its row and not from the base
    // line.
    ASSERT_TRUE(ParsePlanEntry(good, header, entry, &reason)) << reason;
    auto replaced = [&good](const std::string& from, const std::string& to) {
        return withReplaced(good, from, to);
    };
    // Outputs must lie strictly inside the destination, be absolute with no dot parts, name a
    // visible file with an image extension, and match the variants in number. Numbers must be JSON
    // integers of the right sign, positions must be at least 1, and a byte-encoded name must
    // decode and contain no NUL.
    const std::pair<const char*, std::string> bad[] = {
        { "climbs out", replaced("/data/out/web/a.jpg", "/data/out/../etc/a.jpg") },
        { "the destination itself", replaced("/data/out/web/a.jpg", "/data/out") },
        { "a sibling folder", replaced("/data/out/web/a.jpg", "/data/outside/a.jpg") },
        { "relative output", replaced("/data/out/web/a.jpg", "web/a.jpg") },
        { "dot part", replaced("/data/out/web/a.jpg", "/data/out/./a.jpg") },
        { "relative source", replaced("/in/a.jpg", "in/a.jpg") },
        { "NUL in a name",
            replaced(
                "\"source\":\"/in/a.jpg\"", "\"source\":\"x\",\"source_bytes\":\"L2luAGEuanBn\"") },
        { "bad base64",
            replaced("\"source\":\"/in/a.jpg\"", "\"source\":\"x\",\"source_bytes\":\"!!!\"") },
        { "one output missing", replaced(",{\"file\":\"/data/out/a_t.jpg\"}", "") },
        { "a hidden output", replaced("/data/out/web/a.jpg", "/data/out/.bashrc") },
        { "a hidden output with an image's extension",
            replaced("/data/out/web/a.jpg", "/data/out/.a.jpg") },
        { "an output without an extension", replaced("/data/out/web/a.jpg", "/data/out/a") },
        { "an output that is no image", replaced("/data/out/web/a.jpg", "/data/out/run.sh") },
        { "an output named as a folder", replaced("/data/out/web/a.jpg", "/data/out/web/") },
        { "size as text", replaced("\"source_size\":5", "\"source_size\":\"5\"") },
        { "negative size", replaced("\"source_size\":5", "\"source_size\":-5") },
        { "fractional time", replaced("\"source_mtime_ns\":7", "\"source_mtime_ns\":7.5") },
        { "position 0", replaced("\"position\":1", "\"position\":0") },
        { "not an object", "[1,2,3]" },
        { "cut", good.substr(0, 40) },
    };
    for (const auto& [name, line] : bad) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ParsePlanEntry(line, header, entry, &reason)) << line;
        // Every refusal must give a reason.
        EXPECT_FALSE(reason.empty());
    }
    // Every extension of a format that a run writes is an output's.
    for (const char* name :
        { "a.JPG", "a.jpeg", "a.tif", "a.avif", "a.jxl", "a.webp", "a.psd", "a.b.png", "a.exr" }) {
        SCOPED_TRACE(name);
        // Replacing "web/a.jpg" puts the output directly in the destination. Upper case ("a.JPG")
        // and a name with two dots ("a.b.png") must both pass.
        EXPECT_TRUE(ParsePlanEntry(replaced("web/a.jpg", name), header, entry, &reason)) << reason;
    }

    PlanHeader read;
    // The header is first written and read back whole; each bad header is then this text with one
    // field changed.
    const std::string line = PlanHeaderLine(header);
    ASSERT_TRUE(ParsePlanHeader(line, read, &reason)) << reason;
    auto headerWith = [&line](const std::string& from, const std::string& to) {
        return withReplaced(line, from, to);
    };
    // Every field of the header is checked against what a plan made here holds, and the reason
    // names the field.
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } badHeaders[] = {
        { "version 2", headerWith("\"kestrane_plan\":1", "\"kestrane_plan\":2"), "version 2" },
        { "no version", headerWith("\"kestrane_plan\":1,", ""), "not a plan" },
        { "relative destination", headerWith("\"/data/out\"", "\"out\""), "\"destination\"" },
        { "quality above 1", headerWith("\"quality\":0.37", "\"quality\":37"),
            "\"quality\" is 37, outside 0 to 1" },
        { "quality as text", headerWith("\"quality\":0.37", "\"quality\":\"high\""),
            "no usable \"quality\"" },
        { "an unknown unit", headerWith("\"unit\":3", "\"unit\":99"),
            "\"size.unit\" is 99, outside 1 to 6" },
        { "unit 0", headerWith("\"unit\":3", "\"unit\":0"), "\"size.unit\" is 0" },
        { "a fractional unit", headerWith("\"unit\":3", "\"unit\":2.5"), "\"size.unit\" is 2.5" },
        { "an unknown scale", headerWith("\"scale\":1", "\"scale\":7"),
            "\"size.scale\" is 7, outside 0 to 6" },
        { "a negative scale", headerWith("\"scale\":1", "\"scale\":-1"), "\"size.scale\" is -1" },
        { "a format between codes", headerWith("\"format\":7", "\"format\":8"),
            "\"format\" is 8, which is no format this program writes" },
        { "a format only read", headerWith("\"format\":7", "\"format\":2"), "\"format\" is 2" },
        { "a huge format", headerWith("\"format\":7", "\"format\":4294967303"),
            "\"format\" is 4294967303" },
        { "a resolution above 3000", headerWith("\"resolution\":300", "\"resolution\":3001"),
            "\"size.resolution\" is 3001, outside 0 to 3000" },
        { "a negative resolution", headerWith("\"resolution\":300", "\"resolution\":-72"),
            "\"size.resolution\" is -72" },
        { "a negative height", headerWith("\"height\":0.1", "\"height\":-0.1"),
            "\"size.height\" is -0.1, not a size above 0" },
        { "no height where the scale uses it", headerWith("\"height\":0.1", "\"height\":0"),
            "\"size.height\" is 0, not a size above 0" },
        { "negative entries", headerWith("\"entries\":0", "\"entries\":-1"), "\"entries\" is -1" },
        { "a negative file size",
            headerWith("\"max_file_bytes\":5000000000", "\"max_file_bytes\":-1"),
            "\"max_file_bytes\" is -1" },
        { "a flag as a number", headerWith("\"overwrite\":false", "\"overwrite\":0"),
            "no usable \"overwrite\"" },
        { "a size's unknown unit", headerWith("\"unit\":2", "\"unit\":99"),
            "\"variants[0].size.unit\" is 99" },
        { "a size's format between codes", headerWith("\"format\":4", "\"format\":8"),
            "\"variants[0].format\" is 8" },
        { "a size without its width", headerWith(",\"width\":2048", ""),
            "no usable \"variants[0].size.width\"" },
        { "a size's folder climbing out", headerWith("\"folder\":\"web\"", "\"folder\":\"..\""),
            "" },
        { "a suffix with a slash", headerWith("\"suffix\":\"_t\"", "\"suffix\":\"/t\""), "" },
        { "no options", "{\"kestrane_plan\":1,\"destination\":\"/data/out\"}", "no usable" },
        { "the root folder", headerWith("\"/data/out\"", "\"/\""), "the root folder" },
        { "the root folder, climbed to", headerWith("\"/data/out\"", "\"/data/out/../..\""),
            "its destination / is" },
        { "a folder of the system", headerWith("\"/data/out\"", "\"/etc\""),
            "its destination /etc is" },
        { "a folder of the system, with a slash", headerWith("\"/data/out\"", "\"/etc/\""),
            "its destination /etc is" },
        { "below a folder of the system", headerWith("\"/data/out\"", "\"/usr/share/x\""),
            "a folder of the system" },
        { "the system's folders by another way", headerWith("\"/data/out\"", "\"//proc/1\""),
            "a folder of the system" },
    };
    // An empty expected reason matches any reason, since find("") returns 0, so the folder and
    // suffix rows check only the refusal. "4294967303" is 2^32 + 7: read as 32 bits it would wrap
    // to 7, the header's own format, so this row catches truncation.
    for (const auto& c : badHeaders) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ParsePlanHeader(c.text, read, &reason)) << c.text;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
    // Folders that only look like the system's, and the places where removable drives and web
    // sites live.
    for (const char* destination :
        { "/etcetera", "/data/etc", "/run/media/me/card", "/var/www", "/home/me", "/srv/usr" }) {
        SCOPED_TRACE(destination);
        const std::string text
            = headerWith("\"/data/out\"", std::string("\"") + destination + "\"");
        // These destinations only resemble system folders: "/etcetera" merely starts with the same
        // letters as "/etc", and "/srv/usr" has "usr" below the root rather than at it.
        EXPECT_TRUE(ParsePlanHeader(text, read, &reason)) << reason;
    }
}

// A share reads the records of its own outputs only: from its own file, and from the files of
// shares of another count that hold some of its positions; never the files of the other shares
// of its count. A line cut short by a kill is no record.
TEST(PlanFile, DoneRecords)
{
    ScratchFolder folder;
    const auto plan = folder / "p.plan";
    const Shard share { 1, 2 };
    // Only records for these outputs are kept, even from files that are read.
    const std::set<std::filesystem::path> ours
        = { "/out/caf\xe9.jpg", "/out/b.jpg", "/out/c.jpg", "/out/e.jpg", "/out/g.jpg" };
    std::map<std::filesystem::path, DoneRecord> records;
    std::string reason;
    // With no done files yet, the read succeeds and finds nothing.
    ASSERT_TRUE(ReadDoneRecords(plan, share, ours, records, &reason)) << reason;
    EXPECT_TRUE(records.empty());

    // 64 hex characters, the length of a SHA-256 digest in hex. ParseDoneLine refuses a hash such
    // as "XYZ".
    const std::string sha(64, 'a');
    // Each record is one line, so the helper adds the newline.
    const auto line = [&sha](const char* output, uint64_t size) {
        return DoneLine({ output, size, sha }) + "\n";
    };
    {
        // The scope closes the log before the raw append below writes a cut fragment to the same
        // file.
        DoneLog log;
        ASSERT_TRUE(log.open(DoneFile(plan, share), &reason)) << reason;
        ASSERT_TRUE(log.append({ "/out/caf\xe9.jpg", 10, sha }, &reason));
        ASSERT_TRUE(log.append({ "/out/b.jpg", 11, sha }, &reason));
    }
    // Killed while writing a line.
    std::ofstream(DoneFile(plan, share), std::ios::app) << line("/out/c.jpg", 12).substr(0, 20);
    // Files that would fail the read, or give wrong records, if they were read.
    const std::string unreadable = std::string(2 << 20, 'x');
    // 2-of-2 is the other share of this count. 2-of-4 holds 2, 6, 10 and so on, all even
    // positions, none of which share 1-of-2 holds. Both files must go unread despite their b.jpg
    // lines.
    writeFile(DoneFile(plan, { 2, 2 }), line("/out/b.jpg", 99) + unreadable);
    writeFile(DoneFile(plan, { 2, 4 }), line("/out/b.jpg", 99) + unreadable);
    // Shows that the done files live in "p.plan.done". A name there that is not "K-of-N" is
    // ignored.
    writeFile(folder / "p.plan.done" / "notes", unreadable);
    // The plan carried out before in 4 and in 3 shares: 1-of-4 and 1-of-3 share positions with
    // 1-of-2; only the lines of this share's outputs are kept.
    writeFile(DoneFile(plan, { 1, 4 }), line("/out/e.jpg", 14) + line("/out/f.jpg", 15));
    // 1-of-3 holds 1, 4, 7 and so on, and shares positions 1, 7 and 13 with 1-of-2.
    writeFile(DoneFile(plan, { 1, 3 }), line("/out/g.jpg", 16) + line("/out/h.jpg", 17));
    ASSERT_TRUE(ReadDoneRecords(plan, share, ours, records, &reason)) << reason;
    std::map<std::string, uint64_t> sizes;
    for (const auto& [output, record] : records)
        sizes[output.string()] = record.size;
    // c.jpg is absent because its only line was cut. The name with a byte that is not UTF-8 keeps
    // that byte.
    EXPECT_EQ(sizes,
        (std::map<std::string, uint64_t> { { "/out/caf\xe9.jpg", 10 }, { "/out/b.jpg", 11 },
            { "/out/e.jpg", 14 }, { "/out/g.jpg", 16 } }));
    EXPECT_EQ(DoneFile(plan, { 2, 2 }).filename(), "2-of-2");

    // The share run again goes on after the cut line, on a line of its own.
    {
        // Reopening appends after the cut fragment. The new record must start on a line of its
        // own, so the fragment stays unreadable and the record reads whole.
        DoneLog log;
        ASSERT_TRUE(log.open(DoneFile(plan, share), &reason)) << reason;
        ASSERT_TRUE(log.append({ "/out/c.jpg", 12, sha }, &reason));
    }
    ASSERT_TRUE(ReadDoneRecords(plan, share, ours, records, &reason)) << reason;
    // Five records: café, b, c, e and g.
    EXPECT_EQ(records.size(), 5u);
    EXPECT_EQ(records["/out/c.jpg"].size, 12u);
    DoneRecord record;
    EXPECT_FALSE(ParseDoneLine("{\"output\":\"/o\",\"bytes\":1,\"sha256\":\"XYZ\"}", record));

    // A record cut short by a full disk (here the limit of a file's size) within an attempt: the
    // next record of that attempt is whole, on a line of its own.
    {
        DoneLog log;
        ASSERT_TRUE(log.open(DoneFile(plan, share), &reason)) << reason;
        // The file size limit is set to the current size plus 20, so the next append is cut after
        // 20 bytes. SIGXFSZ is ignored so that the write fails with EFBIG ("File too large")
        // instead of killing the test process.
        rlimit unlimited {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
        const auto fileSize
            = static_cast<rlim_t>(std::filesystem::file_size(DoneFile(plan, share)));
        const rlimit small { fileSize + 20, unlimited.rlim_max };
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool cut = log.append({ "/out/b.jpg", 20, sha }, &reason);
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(cut);
        EXPECT_NE(reason.find("File too large"), std::string::npos) << reason;
        // Exactly 20 bytes of the refused record reached the file.
        EXPECT_EQ(std::filesystem::file_size(DoneFile(plan, share)), fileSize + 20);
        // The same log object is used again: its next record must be whole despite the partial one
        // before it.
        ASSERT_TRUE(log.append({ "/out/b.jpg", 21, sha }, &reason)) << reason;
    }
    ASSERT_TRUE(ReadDoneRecords(plan, share, ours, records, &reason)) << reason;
    // The last whole record for an output wins, so 21 replaces the earlier 11.
    EXPECT_EQ(records["/out/b.jpg"].size, 21u);
}

TEST(PlanFile, SharesOfAnotherCount)
{
    struct Case {
        Shard a;
        Shard b;
        bool overlap;
    };
    // Two shares have a common position exactly when gcd(a.count, b.count) divides a.index -
    // b.index. For 2/6 and 1/4, the gcd is 2 and the difference is 1, so they have none.
    const Case cases[] = {
        { { 1, 2 }, { 1, 2 }, true },
        { { 1, 2 }, { 2, 2 }, false },
        { { 1, 2 }, { 1, 4 }, true },
        { { 1, 2 }, { 2, 4 }, false },
        { { 1, 2 }, { 3, 4 }, true },
        { { 2, 3 }, { 1, 2 }, true }, // 5
        { { 3, 6 }, { 1, 4 }, true }, // 9
        { { 2, 6 }, { 1, 4 }, false },
        { { 5, 5 }, { 1, 1 }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a.index) + "/" + std::to_string(c.a.count) + " and "
            + std::to_string(c.b.index) + "/" + std::to_string(c.b.count));
        EXPECT_EQ(SharesOverlap(c.a, c.b), c.overlap);
        EXPECT_EQ(SharesOverlap(c.b, c.a), c.overlap);
        // Checked against the positions themselves.
        bool common = false;
        // Both patterns repeat every lcm of the two counts, at most 12 here, so positions 1 to 100
        // settle every row.
        for (uint64_t position = 1; position <= 100; ++position)
            common |= c.a.holds(position) && c.b.holds(position);
        EXPECT_EQ(common, c.overlap);
    }
    // Done files are named "K-of-N".
    const auto named = ParseDoneFileName("12-of-40");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->index, 12u);
    EXPECT_EQ(named->count, 40u);
    // Refused: an index of 0 or above the count, a missing part, an extra suffix such as ".tmp",
    // and names of another form.
    for (const char* name : { "0-of-4", "5-of-4", "2-of-", "-of-4", "2-of-4.tmp", "notes", "" })
        EXPECT_FALSE(ParseDoneFileName(name)) << name;
}

// A share converts into the planned paths, records each output before it is in place, and a
// second attempt converts only what the first did not finish.
TEST(PlanFile, ASecondAttemptConvertsOnlyWhatIsLeft)
{
    ScratchFolder folder;
    PlanHeader header;
    header.destination = folder / "out";
    header.controls.widthValue = 10;
    header.controls.heightValue = 10;
    std::vector<PlanEntry> entries;
    // Each source holds its own name as content, and SourceStamp then reads its real size and
    // time.
    for (const char* name : { "a.jpg", "bad.jpg", "c.jpg", "d.jpg", "e.jpg" }) {
        PlanEntry entry;
        entry.position = entries.size() + 1;
        entry.source = folder / "in" / name;
        writeFile(entry.source, name);
        ASSERT_TRUE(SourceStamp(entry.source, entry.size, entry.modifiedNs));
        entry.outputs.push_back({ header.destination / "sub" / name, "", false, false });
        entries.push_back(entry);
    }
    // With overwriting, a later output that writes the same file leaves the earlier one out.
    entries[3].outputs[0].superseded = true;
    const auto plan = folder / "p.plan";
    std::vector<std::string> converted;
    // A fake converter that records each source and fails bad.jpg. Otherwise it writes "converted
    // <name>" into the temporary path it is given.
    const FileConverter convert
        = [&](const std::filesystem::path& source, const std::filesystem::path& output,
              const ImageConversion&, const FileAttributes*, std::string* reason) {
              converted.push_back(source.filename().string());
              // Never asked to write where a file exists: into the share's own temporary file,
              // beside the output (a move from another folder may cross file systems).
              EXPECT_EQ(output.parent_path(), header.destination / "sub");
              EXPECT_TRUE(output.filename().string().starts_with(".kst-1-of-1-")) << output;
              if (source.filename() == "bad.jpg") {
                  *reason = "the decoder gave up";
                  return false;
              }
              writeFile(output, "converted " + source.filename().string());
              return true;
          };
    // A file under the name of e.jpg's temporary file that no attempt of this share noted (a
    // user's, or left by an attempt whose records are gone) is never replaced nor removed.
    const auto sub = header.destination / "sub";
    // This file occupies e.jpg's temporary name without any attempt having noted it. e.jpg must
    // therefore fail rather than overwrite or delete it.
    writeFile(sub / ".kst-1-of-1-5-0.jpg", "someone's");
    PlanRunReport report;
    std::string reason;
    ASSERT_TRUE(
        ExecutePlan(header, entries, plan, Shard {}, convert, nullptr, 1, {}, report, &reason))
        << reason;
    // d.jpg never reaches the converter because its only output is superseded. e.jpg never does
    // either, because its temporary name is taken.
    EXPECT_EQ(converted, (std::vector<std::string> { "a.jpg", "bad.jpg", "c.jpg" }));
    // written counts the two successes, a and c.
    EXPECT_EQ(report.run.written, 2);
    ASSERT_EQ(report.run.failures.size(), 2u);
    EXPECT_EQ(report.run.failures[0].source, entries[1].source);
    // The second failure is e.jpg, entries[4], which fails without reaching the converter.
    EXPECT_EQ(report.run.failures[1].source, entries[4].source);
    EXPECT_EQ(contents(header.destination / "sub" / "c.jpg"), "converted c.jpg");
    EXPECT_FALSE(std::filesystem::exists(header.destination / "sub" / "d.jpg"));
    // The unnoted file survives beside the two outputs.
    EXPECT_EQ(namesIn(sub), (std::vector<std::string> { ".kst-1-of-1-5-0.jpg", "a.jpg", "c.jpg" }));
    EXPECT_EQ(contents(sub / ".kst-1-of-1-5-0.jpg"), "someone's");
    std::map<std::filesystem::path, DoneRecord> records;
    const std::set<std::filesystem::path> outputs
        = { header.destination / "sub" / "a.jpg", header.destination / "sub" / "c.jpg" };
    // Only a and c get records, since bad.jpg failed and d and e never ran.
    ASSERT_TRUE(ReadDoneRecords(plan, Shard {}, outputs, records, &reason)) << reason;
    ASSERT_EQ(records.size(), 2u);
    uint64_t size = 0;
    std::string sha256;
    // The record's hash must equal a fresh hash of the output as it is now.
    ASSERT_TRUE(HashFile(header.destination / "sub" / "a.jpg", size, sha256));
    EXPECT_EQ(records[header.destination / "sub" / "a.jpg"].sha256, sha256);

    // What a killed attempt of this share left at its outputs goes, whatever becomes of the
    // output (done before, failed again); the temporary files of other shares, of ordinary
    // runs and of other programs stay, and so do names of this share that no attempt noted
    // (d.jpg's: superseded, never begun; e.jpg's), a link under a noted name, and a noted file
    // that a task still holds (a.jpg's: another attempt is writing it).
    const std::vector<std::string> theirs
        = { ".kst-1-of-2-1-0.jpg", ".kst-1-of-11-1-0.jpg", ".kst-AbCdEf.jpg", ".kst-1-of-1-9-0.jpg",
              ".kst-1-of-1-4-0.jpg", "photo.jpg.tmp", ".kst-1-of-1-1-0.jpg" };
    TemporaryFileLock held;
    int error = 0;
    // The lock holds a.jpg's temporary name as a running attempt would. The writes below overwrite
    // its content, and the file must still survive.
    ASSERT_TRUE(held.create(sub / ".kst-1-of-1-1-0.jpg", error)) << std::strerror(error);
    for (const std::string& name : theirs)
        writeFile(sub / name, "theirs");
    // This name is not among the expected survivors below, so the second attempt must remove it.
    writeFile(sub / ".kst-1-of-1-2-0.jpg", "left over");
    // A link under this share's name must stay, and so must its target photo.jpg.tmp.
    std::filesystem::create_symlink(sub / "photo.jpg.tmp", sub / ".kst-1-of-1-3-0.jpg");
    converted.clear();
    ASSERT_TRUE(
        ExecutePlan(header, entries, plan, Shard {}, convert, nullptr, 2, {}, report, &reason))
        << reason;
    // a and c are done before, d is superseded and e's temporary name is taken, so only bad.jpg is
    // tried again.
    EXPECT_EQ(converted, (std::vector<std::string> { "bad.jpg" }));
    EXPECT_EQ(report.run.written, 0);
    // doneBefore holds a and c.
    EXPECT_EQ(report.doneBefore.size(), 2u);
    EXPECT_EQ(report.run.failures.size(), 2u);
    std::vector<std::string> left = theirs;
    // Survivors are the others' files, the link, the unnoted file at e.jpg's name and the two
    // outputs.
    left.insert(left.end(), { ".kst-1-of-1-3-0.jpg", ".kst-1-of-1-5-0.jpg", "a.jpg", "c.jpg" });
    std::sort(left.begin(), left.end());
    EXPECT_EQ(namesIn(sub), left);
    EXPECT_EQ(contents(sub / ".kst-1-of-2-1-0.jpg"), "theirs");
    EXPECT_EQ(contents(sub / ".kst-1-of-1-1-0.jpg"), "theirs");

    // A cancel before the first entry begins none.
    PlanRunHooks hooks;
    // With a cancel that is always true, ExecutePlan still returns true, but no entry begins and
    // all five are reported as not begun.
    hooks.isCancelled = [] { return true; };
    converted.clear();
    ASSERT_TRUE(
        ExecutePlan(header, entries, plan, Shard {}, convert, nullptr, 1, hooks, report, &reason));
    EXPECT_TRUE(converted.empty());
    EXPECT_TRUE(report.run.cancelled);
    EXPECT_EQ(report.run.notBegun.size(), entries.size());
}

// Whether the attempts of a run's tasks, as their summaries tell, make the whole run: the latest
// attempt of every share of one count finished.
TEST(PlanFile, UnfinishedShares)
{
    // A share's attempt with a start time (which may be unknown) and a cancelled flag.
    const auto share = [](uint64_t k, uint64_t n, std::optional<int64_t> started, bool cancelled) {
        return TaskAttempt { Shard { k, n }, started, cancelled, {} };
    };
    // A plain run has no shard and is named by its summary file.
    const TaskAttempt plainStopped { std::nullopt, 0, true, "stopped.json" };
    const TaskAttempt plainDone { std::nullopt, {}, false, "done.json" };
    struct Case {
        const char* name;
        std::vector<TaskAttempt> attempts;
        std::vector<std::string> unfinished;
    };
    // Per share, the latest attempt by start time decides. An attempt with an unknown start time
    // counts as finished if it finished and as unfinished if it was cancelled. Among equal start
    // times, a finished attempt prevails. Any count whose every share finished completes the run;
    // otherwise the count with the most finished shares has its missing shares named.
    const Case cases[] = {
        { "all shares finished", { share(2, 2, 5, false), share(1, 2, 5, false) }, {} },
        { "a share missing", { share(1, 3, 5, false), share(3, 3, 5, false) }, { "2/3" } },
        { "cancelled, run again",
            { share(1, 2, 5, true), share(1, 2, 9, false), share(2, 2, 5, false) }, {} },
        { "finished, then cancelled",
            { share(1, 2, 5, false), share(1, 2, 9, true), share(2, 2, 5, false) }, { "1/2" } },
        { "two at once, one cancelled", { share(1, 1, 5, true), share(1, 1, 5, false) }, {} },
        { "finished at a time not known", { share(1, 1, 5, true), share(1, 1, {}, false) }, {} },
        { "cancelled at a time not known", { share(1, 1, {}, true) }, { "1/1" } },
        { "another count completes the run",
            { share(2, 4, 5, true), share(1, 2, 9, false), share(2, 2, 9, false) }, {} },
        { "the count with most finished named",
            { share(1, 4, 5, false), share(3, 4, 5, false), share(1, 2, 9, true) },
            { "2/4", "4/4" } },
        { "plain runs", { plainDone, plainStopped }, { "stopped.json" } },
        { "plain run finished", { plainDone }, {} },
        { "nothing", {}, {} },
        { "a huge count, named up to the limit", { share(2, UINT64_MAX, 1, false) },
            { "1/18446744073709551615", "3/18446744073709551615", "4/18446744073709551615" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 3 caps how many names are listed: with count UINT64_MAX and only share 2 finished,
        // the first three missing shares are 1, 3 and 4.
        EXPECT_EQ(UnfinishedShares(c.attempts, 3), c.unfinished);
    }
}

} // namespace
