// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunJournal.h"

#include "FileHelpers.h"
#include "JsonNames.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The reason is optional: callers pass null when they do not need one.
void setReason(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
}

// "run-" and ".jsonl" together take 10 characters, so requiring more than 10 keeps the two from
// overlapping and leaves something between them.
bool isJournalName(const std::string& name)
{
    return name.rfind("run-", 0) == 0 && name.size() > 10
        && name.compare(name.size() - 6, 6, ".jsonl") == 0;
}

// "run-20261217T051003.123456Z-4242.jsonl": the time the run began (UTC, so that the names sort
// in that order) and the process.
std::string journalName(int attempt)
{
    // micros is only the fraction of the current second, written as six digits, so 123456 µs gives
    // ".123456" after the seconds.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto micros
        = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count()
        % 1000000;
    std::tm utc {};
    ::gmtime_r(&seconds, &utc);
    char stamp[40] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
    char name[96] = {};
    // The string built for a retry lives until the end of this statement, so its c_str() is still
    // valid inside snprintf. Attempt 0 adds nothing, and attempt 3 adds "-3" before ".jsonl".
    std::snprintf(name, sizeof name, "run-%s.%06lldZ-%ld%s.jsonl", stamp,
        static_cast<long long>(micros), static_cast<long>(::getpid()),
        attempt ? ("-" + std::to_string(attempt)).c_str() : "");
    return name;
}

} // namespace

// Closing the descriptor also releases the flock that marks the journal as in use.
RunJournal::~RunJournal()
{
    if (m_fd >= 0)
        ::close(m_fd); // and with it the lock
}

// The override is taken as it is, relative or not, while XDG_STATE_HOME and HOME count only when
// absolute. An empty result makes open() fail with a reason.
std::filesystem::path RunJournal::defaultFolder()
{
    const char* overridden = std::getenv("KESTRANE_STATE_DIR");
    if (overridden && overridden[0])
        return overridden;
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::filesystem::path(state) / "kestrane/journals";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::filesystem::path(home) / ".local/state/kestrane/journals";
    return {};
}

// A failure of create_directories is ignored here; it shows up as an error from the first ::open
// below.
bool RunJournal::open(const std::filesystem::path& folder, std::string* reason, size_t keep)
{
    if (folder.empty()) {
        setReason(reason, "there is no folder for the run's journal");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // O_EXCL makes each journal a new file, and a name already taken (same microsecond and
    // process) moves on to the next numbered attempt. O_NOFOLLOW refuses a symbolic link in the
    // final name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = folder / journalName(attempt);
        const int fd = ::open(candidate.c_str(),
            O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            setReason(reason,
                "cannot write the run's journal in " + folder.string() + ": "
                    + std::strerror(errno));
            return false;
        }
        ::flock(fd, LOCK_EX);
        // The exclusive lock is held for as long as the journal is open, which is how pruning by
        // any process recognises a journal still in use.
        m_fd = fd;
        m_path = candidate;
        break;
    }
    // Reached when all 100 candidate names already existed.
    if (m_fd < 0) {
        setReason(reason, "cannot write the run's journal in " + folder.string());
        return false;
    }
    // The oldest journals go, except one whose run or undo is going on.
    std::vector<std::filesystem::path> journals = ListJournals(folder);
    // The list is sorted by name, oldest first, and the count includes the new journal, so only
    // the newest `keep` survive. With keep 3 and 5 journals, indices 0 and 1 are tried. A
    // non-blocking lock that fails means a run or undo holds that journal, and it is left in
    // place.
    for (size_t i = 0; i + keep < journals.size(); ++i) {
        const int fd = ::open(journals[i].c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(journals[i].c_str());
        ::close(fd);
    }
    return true;
}

bool RunJournal::writeLine(const std::string& line, bool flush, std::string* reason)
{
    // Only a flushed write waits for fdatasync; every caller holds m_mutex, so lines from
    // different threads never interleave.
    if (m_fd < 0 || !WriteAll(m_fd, line.data(), line.size())
        || (flush && ::fdatasync(m_fd) != 0)) {
        setReason(reason, "cannot write the run's journal " + m_path.string());
        return false;
    }
    return true;
}

// Numbers start at 1 and are given under the lock, so they are unique and rise in file order. The
// number is written back into the caller's record so that a later markMoved or markAbandoned can
// name it.
bool RunJournal::append(JournalRecord& record, std::string* reason)
{
    std::lock_guard lock(m_mutex);
    record.number = ++m_numbers;
    if (!writeLine(JournalLine(record) + "\n", true, reason))
        return false;
    // Counted only once the line is on disk.
    ++m_records;
    return true;
}

bool RunJournal::markMoved(uint64_t number, std::string* reason)
{
    std::lock_guard lock(m_mutex);
    // Not synced here; the next append's fdatasync flushes all of the file's data, this line
    // included.
    return writeLine("{\"moved\":" + std::to_string(number) + "}\n", false, reason);
}

bool RunJournal::markAbandoned(uint64_t number, std::string* reason)
{
    std::lock_guard lock(m_mutex);
    // Decremented so that a run whose every record was abandoned counts as empty when it closes.
    if (!writeLine("{\"abandoned\":" + std::to_string(number) + "}\n", false, reason))
        return false;
    --m_records;
    return true;
}

// Returns true only when the journal held no live records and was removed; false when it was never
// open or was kept.
bool RunJournal::close()
{
    if (m_fd < 0)
        return false;
    // Removed while still locked, so that no undo reads it half gone.
    const bool empty = m_records == 0 && ::unlink(m_path.c_str()) == 0;
    ::close(m_fd);
    m_fd = -1;
    return empty;
}

std::string JournalLine(const JournalRecord& record)
{
    QJsonObject object;
    PutJsonName(object, "source", record.source);
    PutJsonName(object, "output", record.output);
    // Sizes go out as JSON doubles; wholeNumber only accepts them back below 2^53, where a double
    // is still exact.
    object.insert(QLatin1String("size"), static_cast<double>(record.size));
    object.insert(QLatin1String("sha256"), QString::fromStdString(record.sha256));
    if (record.replaced) {
        PutJsonName(object, "replaced", record.replaced->original);
        PutJsonName(object, "trash_file", record.replaced->file);
        PutJsonName(object, "trash_info", record.replaced->info);
        // The replaced file's size and hash are optional together; ParseJournalLine requires the
        // hash whenever the size is present.
        if (!record.replacedSha256.empty()) {
            object.insert(QLatin1String("replaced_size"), static_cast<double>(record.replacedSize));
            object.insert(
                QLatin1String("replaced_sha256"), QString::fromStdString(record.replacedSha256));
        }
    }
    // Only a record that moves a temporary file carries its number, which the moved and abandoned
    // marks refer to.
    if (!record.temporary.empty()) {
        object.insert(QLatin1String("n"), static_cast<double>(record.number));
        PutJsonName(object, "temporary", record.temporary);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

namespace {

// A whole number that JSON keeps exactly (below 2^53), or nothing.
std::optional<uint64_t> wholeNumber(const QJsonValue& value)
{
    // The !(…) form also rejects NaN, because every comparison with NaN is false. A fraction fails
    // the round trip: 3.5 truncates to 3, and 3.0 is not 3.5.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!(number >= 0 && number < 9007199254740992.0)
        || number != static_cast<double>(static_cast<uint64_t>(number)))
        return std::nullopt;
    return static_cast<uint64_t>(number);
}

} // namespace

// Mark lines such as {"moved":5} have no source, so they fail here, and ReadJournal then reads
// them as marks.
bool ParseJournalLine(const std::string& line, JournalRecord& record)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    // Reset first, so fields absent from the line keep their defaults; number stays 0 unless the
    // record has a temporary file.
    record = {};
    const std::optional<uint64_t> size = wholeNumber(object.value(QLatin1String("size")));
    const QJsonValue hash = object.value(QLatin1String("sha256"));
    if (!GetJsonName(object, "source", record.source)
        || !GetJsonName(object, "output", record.output) || !size || !hash.isString()
        || hash.toString().size() != 64)
        return false;
    record.size = *size;
    // Lowercased so that comparing with HashFile's output, which is lowercase hex, does not depend
    // on the case written in the line.
    record.sha256 = hash.toString().toLower().toStdString();
    if (object.contains(QLatin1String("replaced"))) {
        TrashEntry entry;
        if (!GetJsonName(object, "replaced", entry.original)
            || !GetJsonName(object, "trash_file", entry.file)
            || !GetJsonName(object, "trash_info", entry.info))
            return false;
        record.replaced = entry;
        if (object.contains(QLatin1String("replaced_size"))) {
            const auto replacedSize = wholeNumber(object.value(QLatin1String("replaced_size")));
            const QJsonValue replacedHash = object.value(QLatin1String("replaced_sha256"));
            if (!replacedSize || !replacedHash.isString() || replacedHash.toString().size() != 64)
                return false;
            record.replacedSize = *replacedSize;
            record.replacedSha256 = replacedHash.toString().toLower().toStdString();
        }
    }
    if (object.contains(QLatin1String("temporary"))) {
        const std::optional<uint64_t> number = wholeNumber(object.value(QLatin1String("n")));
        if (!GetJsonName(object, "temporary", record.temporary) || record.temporary.empty()
            || !number || *number == 0)
            return false;
        record.number = *number;
        // A temporary move counts as not moved until a later moved mark says otherwise.
        record.moved = false;
    }
    return true;
}

bool HashFile(const std::filesystem::path& file, uint64_t& size, std::string& sha256)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> buffer(1 << 16);
    size = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // A read interrupted by a signal is retried rather than treated as an error.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        hash.addData(QByteArrayView(buffer.data(), n));
        size += static_cast<uint64_t>(n);
    }
    ::close(fd);
    // toHex gives lowercase hex, matching the lowercased hashes read from journals.
    sha256 = hash.result().toHex().toStdString();
    return true;
}

std::vector<std::filesystem::path> ListJournals(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> journals;
    std::error_code ec;
    // An error ends the listing quietly, and whatever was found so far is returned.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (isJournalName(it->path().filename().string()) && it->is_regular_file(ec))
            journals.push_back(it->path());
    }
    // The UTC time stamp at the start of each name makes name order the order in which the runs
    // began.
    std::sort(journals.begin(), journals.end(),
        [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    return journals;
}

bool ReadJournal(
    const std::filesystem::path& journal, JournalContents& contents, std::string* reason)
{
    contents = {};
    // The "e" mode flag is glibc's close-on-exec, matching the O_CLOEXEC used elsewhere in this
    // file.
    FILE* file = std::fopen(journal.c_str(), "rbe");
    if (!file) {
        setReason(
            reason, "cannot read the journal " + journal.string() + ": " + std::strerror(errno));
        return false;
    }
    // A line is a few hundred bytes: a million files' journal fits many times over. Anything
    // bigger is not a run's journal, and is not read into memory.
    constexpr size_t kLargestJournal = size_t(1) << 30;
    struct stat info { };
    // Checked once before reading and again while reading, because the file can grow in between.
    // The loop stops as soon as the text passes the limit, at most one buffer beyond it.
    if (::fstat(::fileno(file), &info) == 0 && info.st_size > off_t(kLargestJournal)) {
        std::fclose(file);
        setReason(reason, journal.string() + " is too large to be a run's journal");
        return false;
    }
    std::string text;
    char buffer[65536];
    for (size_t n;
         text.size() <= kLargestJournal && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed) {
        setReason(reason, "cannot read the journal " + journal.string());
        return false;
    }
    if (text.size() > kLargestJournal) {
        setReason(reason, journal.string() + " is too large to be a run's journal");
        return false;
    }
    std::vector<std::string> lines;
    // Blank lines are skipped, and a last line without a newline is still kept.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // The records by number, for the lines that say how their moves ended.
    std::map<uint64_t, size_t> numbered;
    std::vector<bool> abandoned;
    const auto markOf = [](const std::string& line) {
        return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        JournalRecord record;
        if (ParseJournalLine(lines[i], record)) {
            // Only numbered (temporary) records are indexed, and the same number twice means the
            // file is not a run's journal.
            if (record.number != 0
                && !numbered.emplace(record.number, contents.records.size()).second) {
                setReason(reason,
                    journal.string() + " is not a run's journal (line " + std::to_string(i + 1)
                        + ")");
                return false;
            }
            contents.records.push_back(std::move(record));
            abandoned.push_back(false);
            continue;
        }
        // A line that is not valid JSON gives an empty object, which matches no mark and falls
        // through to the broken-last-line test.
        const QJsonObject mark = markOf(lines[i]);
        if (mark.value(QLatin1String("undone")).isString()) {
            contents.undone = true;
            contents.undoneAt = mark.value(QLatin1String("undone")).toString().toStdString();
            continue;
        }
        const bool moved = mark.contains(QLatin1String("moved"));
        if (const auto number
            = wholeNumber(mark.value(QLatin1String(moved ? "moved" : "abandoned")))) {
            const auto found = numbered.find(*number);
            if (found != numbered.end()) {
                // When several marks name the same record, the last one decides whether it counts
                // as moved or abandoned.
                contents.records[found->second].moved = moved;
                abandoned[found->second] = !moved;
                continue;
            }
        }
        // The run was killed in the middle of its last line; an undo mark may follow it.
        const bool lastRecord = i + 1 == lines.size()
            || (i + 2 == lines.size()
                && markOf(lines[i + 1]).value(QLatin1String("undone")).isString());
        if (lastRecord) {
            contents.brokenLastLine = true;
            continue;
        }
        setReason(reason,
            journal.string() + " is not a run's journal (line " + std::to_string(i + 1) + ")");
        return false;
    }
    // A move that failed was taken back by its run: nothing of it is left to undo.
    std::vector<JournalRecord> kept;
    // Abandoned records are dropped only after every mark has been read, since a mark can come
    // after other records.
    for (size_t i = 0; i < contents.records.size(); ++i) {
        if (!abandoned[i])
            kept.push_back(std::move(contents.records[i]));
    }
    contents.records = std::move(kept);
    return true;
}
